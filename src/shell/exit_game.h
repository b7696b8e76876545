#pragma once
// The exit routine: writes the saves that wait, releases what start-up took, writes
// "Game.ini" and ends the process. The end of a normal run, of a failed start and of
// the commands that end the game.

#include <cstdint>
#include <string>

// What the exit calls; the default runs the kit and the subsystems, tests log it.
class ExitServices {
 public:
  virtual ~ExitServices() = default;
  virtual void FlushPendingSaves();
  virtual bool DebugWindowOpen();
  virtual void DestroyDebugWindow();
  virtual void AbortDownload();
  virtual void ReleaseArchive(const std::string& path);
  // The mask screen, every image and soft image, every font handle and every sound.
  virtual void DeleteKitResources();
  virtual void EnsureMidiPlayer();
  virtual void ClearMidiList();
  virtual void WriteGameIni(int32_t start, int32_t frame_mode);
  virtual void Sleep(int ms);
  virtual void SetCurrentFolder(const std::string& folder);
  virtual void RemovePrivateFont(const std::string& path);
};

// Lets the last writes and sounds settle before the kit goes.
inline constexpr int kExitSettleMilliseconds = 100;

// Every step of the exit but the kit's end and the process exit.
void RunExitSteps(ExitServices& services);
void RunExitSteps();

// RunExitSteps, then the kit's end and the process's exit with `status`, which
// destroys the process-wide objects in the reverse order of their building. A game
// that ran ends with 0, whether by its end command, the window's close or a signal.
[[noreturn]] void ExitGame(int status);
[[noreturn]] void ExitGame();

// The status of a start that failed after its message (no game data, archives that
// cannot be read, the kit that does not start, common events that cannot be loaded),
// so that whoever started the game does not take the failure for a normal end.
inline constexpr int kFailedStartExitStatus = 255;
