// The sample game's start with one damaged file at a time, slot 1 holding a save: each
// is reported the way the subsystem that reads it reports damage, the program ends in
// order or plays on, never crashes, and slot 1 is still whole; with slot 2 damaged,
// the title loads slot 1 after the failed load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save_readback.h"
#include "scenario.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/demo_title_writer.h"

namespace {

// Cuts a file to its first half: its reader runs out of bytes midway.
std::string FirstHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
// Overwrites the file's first bytes, its signature and header among them.
std::string Garbled(const std::string& intact) {
  std::string bytes = intact;
  for (size_t i = 0; i < 64 && i < bytes.size(); ++i) bytes[i] = 'Z';
  return bytes;
}
// Flips bits in the middle third of the file: a save's scrambled blocks no longer
// read as they were written.
std::string MiddleFlipped(const std::string& intact) {
  std::string bytes = intact;
  for (size_t i = bytes.size() / 3; i < 2 * bytes.size() / 3; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  return bytes;
}

// Stands in an expected report for the damaged file's full path.
const std::string kDamagedPath = "<damaged file>";

// A tenth of full scale.
constexpr int kAudible = 100;

struct DamageCase {
  const char* name;
  std::string file;  // in the game folder
  std::string (*damage)(const std::string&);
  int frames;
  std::vector<std::string> input;
  int exit_code;
  std::string error_log;   // Game_ErrorLog.txt exactly ("" none)
  std::string log_line;    // a line of the program's output ("" none)
  bool renamed_broken;     // whether the file is set aside as ".broken"
  // Frames 1 to `quiet_until` silent, then something heard by `heard_by` (0: not checked).
  int quiet_until = 0;
  int heard_by = 0;
};

std::vector<DamageCase> Cases() {
  const std::string data = "Data/";
  return {
      // Map files without scrambling have no checksum: a cut one fails its format.
      {"map", data + testsupport::kDemoMapFile, FirstHalf, 60, {}, 0, "",
       "[マップ移動エラー] エラー：マップデータ Maps/field.map が破損しているか、  マップファイル形式ではありません。",
       false},
      // The report's panel waits for the decide key, held here from the door on; the
      // run's frames stand still until it is acknowledged.
      {"picture", data + testsupport::kDemoBannerFile, Garbled, e2e::kDoorFrame + 150, e2e::NewGameToTheDoor(100), 0,
       "【ピクチャ表示】ファイル読み込みエラー\r\nData/Pictures/banner.png "
       "を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。\r\n処理地点:【マップEv 10 行 2 "
       "】\r\n--------------------\r\n",
       "", false},
      // Sound data the mixer refuses is reported as a missing file is, when the new game
      // starts its music; acknowledged, the game plays on without that music, and the
      // bell's chime is still heard.
      {"sound", data + testsupport::kDemoThemeFile, Garbled, 120,
       {"40 key 28 down", "42 key 28 up", "56 key 28 down", "58 key 28 up"}, 0,
       "音声ファイル読み込みエラー\r\nｼｽﾃﾑDBﾀｲﾌﾟ1-0:<damaged file> が見つかりません\r\n処理地点:【マップEv 0 コモンEv 0 行 0 "
       "】\r\n--------------------\r\n",
       "", false, 50, 110},
  };
}

// The sample game's save in slot 1, read back field by field: the damage cost it nothing.
void ExpectSlotOneIntact(const e2e::Scenario& run) {
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), testsupport::kDemoSaveFile);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << testsupport::kDemoSaveFile;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, 1);
  EXPECT_EQ(saved->Hero.X, 2 * testsupport::kDemoSaveHeroX);
  EXPECT_EQ(saved->Hero.Y, 2 * testsupport::kDemoSaveHeroY);
  EXPECT_EQ(saved->Variables.GetInt(2000000 + testsupport::kDemoSaveVariable, 0, &saved->Database),
            testsupport::kDemoSaveValue);
  EXPECT_EQ(saved->System.CurrentBgm, testsupport::kDemoFieldMusic);
}

TEST(DamageScenario, EachDamagedFileIsReportedAndNothingCrashes) {
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    e2e::Scenario run(c.name);
    if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    ASSERT_TRUE(run.WriteGame());
    const std::vector<uint8_t> save = testsupport::DemoSaveFile();
    run.Write(testsupport::kDemoSaveFile, std::string(save.begin(), save.end()));
    const std::string intact = run.Read(c.file);
    ASSERT_FALSE(intact.empty()) << c.file;
    run.Write(c.file, c.damage(intact));
    const e2e::RunResult result = run.Run(c.frames, c.input, 0);
    run.ExpectExited(result, c.exit_code);
    if (c.error_log.empty()) {
      run.ExpectNoFile("Game_ErrorLog.txt");
    } else {
      // A report that names the damaged file does so by its full path.
      std::string expected = c.error_log;
      const size_t at = expected.find(kDamagedPath);
      if (at != std::string::npos) expected.replace(at, kDamagedPath.size(), run.Folder() + c.file);
      run.ExpectFileText("Game_ErrorLog.txt", expected);
    }
    if (!c.log_line.empty()) run.ExpectLogLine(c.log_line);
    EXPECT_EQ(run.Exists(c.file + ".broken"), c.renamed_broken) << c.file;
    if (c.quiet_until > 0) run.ExpectQuietBetween(1, c.quiet_until);
    if (c.heard_by > 0) run.ExpectSoundBetween(c.quiet_until + 1, c.heard_by, kAudible);
    ExpectSlotOneIntact(run);
  }
}

// The save point's slot, written by the game in a first run, and the same save copied
// into slot 1.
constexpr const char* kSlotTwo = "Save/SaveData02.sav";
// On the title: continue and slot 2 with the decide key held (the failed load's report
// waits for it), then, once the title asks again, continue and slot 1.
const std::vector<std::string> kContinueSlotTwoThenSlotOne = {
    "30 key 208 down", "32 key 208 up",    "40 key 28 down", "42 key 28 up",    "60 key 208 down",
    "62 key 208 up",   "70 key 28 down",   "160 key 28 up",  "180 key 208 down", "182 key 208 up",
    "190 key 28 down", "192 key 28 up",    "210 key 28 down", "212 key 28 up"};
constexpr int kContinueFrames = 300;
// The error panel's wait counts as harness frames (its script lines and the exit count
// go on while it waits) but draws no screenshot: run a little past the shot.
constexpr int kContinueExitFrames = kContinueFrames + 40;

// What the save point's save holds, read back field by field.
void ExpectSavedAtTheSavePoint(const e2e::Scenario& run, const std::string& slot) {
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), slot);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << slot;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, 1) << slot;
  EXPECT_EQ(saved->Hero.X, 2 * testsupport::kDemoSavePointX) << slot;
  EXPECT_EQ(saved->Hero.Y, 2 * testsupport::kDemoSavePointY) << slot;
  EXPECT_EQ(saved->Variables.GetInt(testsupport::kDemoTitleDoneVariable, 0, &saved->Database), 1) << slot;
  EXPECT_EQ(saved->System.CurrentBgm, testsupport::kDemoFieldMusic) << slot;
}

TEST(DamageScenario, ADamagedSaveIsSetAsideAndTheOtherSlotStillLoads) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  run.ExpectExited(run.Run(180, e2e::NewGameToTheSavePoint(), 0), 0);
  run.ExpectNoFile("Game_ErrorLog.txt");
  ASSERT_NO_FATAL_FAILURE(ExpectSavedAtTheSavePoint(run, kSlotTwo));
  const std::string save = run.Read(kSlotTwo);
  run.Write(testsupport::kDemoSaveFile, save);
  run.Write(kSlotTwo, MiddleFlipped(save));

  const e2e::RunResult result = run.Run(kContinueExitFrames, kContinueSlotTwoThenSlotOne, kContinueFrames);
  run.ExpectExited(result, 0);
  run.ExpectFileText("Game_ErrorLog.txt",
                     "セーブデータが破損しています、.brokenファイルに置き換えました\r\nSave/SaveData02.sav\r\n\r\n"
                     "--------------------\r\n");
  EXPECT_TRUE(run.Exists(std::string(kSlotTwo) + ".broken"));
  EXPECT_FALSE(run.Exists(kSlotTwo));
  // Slot 1 loaded: the hero stands on the save point, the title is gone.
  run.ExpectScreenshot(kContinueFrames, "e2e_continue_slot_one");
  ExpectSavedAtTheSavePoint(run, testsupport::kDemoSaveFile);
}

}  // namespace
