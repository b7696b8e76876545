#pragma once
// What start-up asks of the kit and of the other subsystems, gathered behind one
// interface so that the order of start-up can be checked with stand-ins.
// KitStartupServices is the real thing.

#include <string>
#include <string_view>
#include <vector>

class StartupServices {
 public:
  virtual ~StartupServices() = default;

  virtual std::string SystemLanguageName() = 0;
  virtual int DesktopColorDepth() = 0;
  // The kit's log, written only in test play.
  virtual void WriteKitLog(std::string_view line) = 0;

  virtual void SetUseArchives(bool use) = 0;
  virtual void ApplyDownloadedData() = 0;
  // mode -1 (first call) or 0 (plain data folder); may replace the extension.
  virtual std::string BuildArchiveKeyText(int mode, std::string* extension) = 0;
  // The key text of archive kind 10 or 11; empty when this program was not given it.
  virtual std::string ArchiveKindKeyText(int kind) = 0;
  virtual void ConfigureArchiveLayer(std::string_view extension_without_dot, std::string_view key_text) = 0;

  // Game.dat into the game settings; 1 when read.
  virtual int LoadGameSettings(std::string_view path) = 0;
  virtual void ResetSystemStateForScreen() = 0;

  // The kit's start: 0, or -1 when it fails.
  virtual int StartKit() = 0;
  // A font file (relative to the current folder) for this process only.
  virtual void RegisterPrivateFont(std::string_view path) = 0;
  // Preloads the archives that fit the memory budget; the paths preloaded.
  virtual std::vector<std::string> PreloadArchives() = 0;
  virtual void CreateDebugWindow() = 0;
  // False when the MIDI player is not present.
  virtual bool LoadMidiPlayer() = 0;
  virtual void OpenMidiDevice(int device) = 0;
  virtual void LoadDatabases() = 0;
  virtual void BuildMapScene() = 0;
  virtual void RegisterGraphicsRestore() = 0;
  // The title sequence and the main loop; its result is GameMain's.
  virtual int RunTitleAndMainLoop() = 0;
};

class KitStartupServices : public StartupServices {
 public:
  std::string SystemLanguageName() override;
  int DesktopColorDepth() override;
  void WriteKitLog(std::string_view line) override;
  void SetUseArchives(bool use) override;
  void ApplyDownloadedData() override;
  std::string BuildArchiveKeyText(int mode, std::string* extension) override;
  std::string ArchiveKindKeyText(int kind) override;
  void ConfigureArchiveLayer(std::string_view extension_without_dot, std::string_view key_text) override;
  int LoadGameSettings(std::string_view path) override;
  void ResetSystemStateForScreen() override;
  int StartKit() override;
  void RegisterPrivateFont(std::string_view path) override;
  std::vector<std::string> PreloadArchives() override;
  void CreateDebugWindow() override;
  bool LoadMidiPlayer() override;
  void OpenMidiDevice(int device) override;
  void LoadDatabases() override;
  void BuildMapScene() override;
  void RegisterGraphicsRestore() override;
  int RunTitleAndMainLoop() override;
};
