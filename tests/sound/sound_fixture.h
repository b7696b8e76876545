#pragma once
// Shared set-up of the sound manager's tests: a temporary game folder whose system
// database holds the sound lists, the platform's mixer without a device, and the
// operation log the mixer keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "interpreter/main_interpreter.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/sound_testing.h"
#include "sound/game_sound.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/sound_files.h"
#include "support/sound_list_writer.h"
#include "support/temp_folder.h"

namespace sound_test {

inline constexpr int kRate = 44100;

// Mono samples whose value is their own frame number: the mix names the sample read.
inline std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  return s;
}

inline std::vector<uint8_t> ToneWav(int frames = kRate, int16_t level = 8000) {
  return test_support::MakeWav(kRate, 1, 16, std::vector<int16_t>(static_cast<size_t>(frames), level));
}

inline std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetSound();
    LanguageIndex = 0;
    GameFolder = folder_.path();
    DataFolderPath = GameFolder + DataFolder;
    ASSERT_TRUE(platform::SetCurrentFolder(GameFolder));
    SEandBGM = 3;
    MidiAllowed = 1;
    FrameFactor = 1;
    data_version_ = Game_Settings::GetValue(kSettingValueDataVersion);
    Game_Settings::SetValue(kSettingValueDataVersion, 211);
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
  }
  void TearDown() override {
    Sound = Game_Sound();
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    SEandBGM = 3;
    MidiAllowed = 0;
    GameFolder = game_folder_;
    DataFolderPath = data_folder_path_;
    Game_Settings::SetValue(kSettingValueDataVersion, data_version_);
    LanguageIndex = language_;
    platform::SetCurrentFolder(previous_folder_);
    platform::testing::ResetSound();
    TakeReportedErrorsForTest();
  }

  // Writes a sound file under the data folder.
  void File(const std::string& name, const std::vector<uint8_t>& bytes) { folder_.Write(DataFolder + name, Text(bytes)); }

  // Writes and loads the system database, each list followed by its ten file-name
  // slots as a game's lists are, then starts as a title start does.
  void Lists(test_support::SoundLists lists) {
    for (auto* list : {&lists.music, &lists.background, &lists.effects}) list->resize(list->size() + 10);
    ASSERT_TRUE(test_support::WriteSoundListDatabase(DataFolderPath, lists));
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    ASSERT_EQ(SystemDatabase.Load(kSystemDatabaseBase), 1);
    StartTitle();
  }
  static void StartTitle() {
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    for (int k = 0; k < 3; ++k) {
      const int32_t items = SystemDatabase.GetDataCount(k + 1);
      Screen.SoundFileSlotBase[static_cast<size_t>(k)] = items - 10;
      Screen.SoundFileSlotNext[static_cast<size_t>(k)] = 0;
    }
    Sound = Game_Sound();
    Sound.ResetArrays();
    platform::testing::TakeSoundLog();
    TakeReportedErrorsForTest();
  }

  static std::vector<std::string> Log() { return platform::testing::TakeSoundLog(); }
  // The kit volumes the log set on a handle, in order.
  static std::vector<int> Volumes(const std::vector<std::string>& log, int handle) {
    std::vector<int> out;
    const std::string prefix = "volume " + std::to_string(handle) + " ";
    for (const std::string& line : log) {
      if (line.rfind(prefix, 0) == 0) out.push_back(std::stoi(line.substr(prefix.size())));
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  static int Handle(int kind, int number) { return Sound.entryHandles[kind][number]; }
  // Root mean square of the left channel over `frames` mixed frames.
  static double Rms(int frames) {
    const std::vector<float> mix = platform::testing::MixSound(frames);
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += double{mix[2 * static_cast<size_t>(i)]} * mix[2 * static_cast<size_t>(i)];
    return std::sqrt(sum / frames);
  }

  test_support::TempFolder folder_;

 private:
  int16_t data_version_ = 0;
  int language_ = LanguageIndex;
  std::string previous_folder_ = platform::GetCurrentFolder();
  std::string game_folder_ = GameFolder;
  std::string data_folder_path_ = DataFolderPath;
};

}  // namespace sound_test
