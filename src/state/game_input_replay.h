#pragma once
// Game_InputReplay: a run-length recording of the 8-bit input state of every input
// step, started with the random generator's state, so that a play can be run again
// the same way. One live global records every live step; every save snapshot holds
// one of its own.
//
// Entries are (code, value) pairs:
//   1..249   a run: the state `value` held for `code` steps (recorded as 1..240);
//            playback counts the code down in place to 0
//   0        a run that playback has used up
//   250      seed: the generator state when the recording started
//   251      seed check: the generator state playback expects here
//   252..255 carried and skipped

#include <cstdint>
#include <vector>

inline constexpr uint8_t kReplayLongestRun = 240;
inline constexpr uint8_t kReplaySeedEntry = 250;
inline constexpr uint8_t kReplaySeedCheck = 251;
// Seed checks this close to the start are passed over: the game may still be drawing
// numbers that the recording's start did not see.
inline constexpr uint32_t kReplayFirstCheckedPosition = 10;

class Game_InputReplay {
 public:
  // A new recording: one seed entry with the generator's current state.
  Game_InputReplay();

  // Moves the pending run into the entries.
  void Flush();
  // Appends one live input step.
  void Record(uint8_t state);
  // Sets the eight targets from the next recorded step; all 0 once the data has
  // ended (which is reported and sets ReplayPlaybackEnded).
  void PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right, uint8_t& decide, uint8_t& cancel,
                 uint8_t& sub, uint8_t& fourth);
  // Reads the replay block from the save stream. True when read (present or absent),
  // false after a short read, with the stream's overrun flag set.
  bool Load();

  // Where a playback starts: sets the generator to the recording's first value.
  // A recording without entries leaves the generator as it is.
  void ApplyStartSeed() const;

  // True while a report of the playback itself waits for the player; input steps
  // then take the player's own buttons and leave the recording where it is.
  static bool ReportWaiting();

  uint8_t CurrentState = 0;
  int32_t RunLength = 0;
  std::vector<uint8_t> Codes;
  std::vector<int32_t> Values;
  uint32_t PlayPosition = 0;
  int32_t PlayedFrames = 0;

 private:
  void Append(uint8_t code, int32_t value);
  void Report(const char* text);
};

extern Game_InputReplay InputReplay;

// Tests put a report in place of ReportError that runs input steps while it waits, as
// the on-screen report does; nullptr restores ReportError.
void SetReplayReportForTest(void (*report)(const char* text));

// Playback runs / has ended and waits for the frame loop to leave it.
extern uint8_t ReplayPlaybackActive;
extern uint8_t ReplayPlaybackEnded;
