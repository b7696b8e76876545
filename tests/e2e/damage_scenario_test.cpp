// The sample game's start with one damaged file at a time: each is reported the way
// the subsystem that reads it reports damage, and the program ends in order or plays
// on, never crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save_readback.h"
#include "scenario.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"

namespace {

// Cuts a file to its first half: its reader runs out of bytes midway.
std::string FirstHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
// Overwrites the file's first bytes, its signature and header among them.
std::string Garbled(const std::string& intact) {
  std::string bytes = intact;
  for (size_t i = 0; i < 64 && i < bytes.size(); ++i) bytes[i] = 'Z';
  return bytes;
}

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

// A tenth of full scale.
constexpr int kAudible = 100;

// Up onto the door, then the decide key, held: the report's panel waits for it, and
// the run's frames stand still until it is acknowledged.
const std::vector<std::string> kOpenTheDoorAndHoldDecide = {"5 key 200 down", "140 key 200 up", "150 key 44 down",
                                                            "280 key 44 up"};

std::vector<DamageCase> Cases() {
  const std::string data = "Data/";
  return {
      // Map files without scrambling have no checksum: a cut one fails its format.
      {"map", data + testsupport::kDemoMapFile, FirstHalf, 60, {}, 0, "",
       "[マップ移動エラー] エラー：マップデータ Maps/field.map が破損しているか、  マップファイル形式ではありません。",
       false},
      {"picture", data + testsupport::kDemoBannerFile, Garbled, 300, kOpenTheDoorAndHoldDecide, 0,
       "【ピクチャ表示】ファイル読み込みエラー\r\nData/Pictures/banner.png "
       "を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。\r\n処理地点:【マップEv 10 行 2 "
       "】\r\n--------------------\r\n",
       "", false},
      // Sound data the mixer refuses is not reported: the game plays on without its
      // music, and the bell's chime is still heard.
      {"sound", data + testsupport::kDemoThemeFile, Garbled, 90, {}, 0, "", "", false, 50, 70},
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
    const std::string intact = run.Read(c.file);
    ASSERT_FALSE(intact.empty()) << c.file;
    run.Write(c.file, c.damage(intact));
    const e2e::RunResult result = run.Run(c.frames, c.input, 0);
    run.ExpectExited(result, c.exit_code);
    if (c.error_log.empty()) {
      run.ExpectNoFile("Game_ErrorLog.txt");
    } else {
      run.ExpectFileText("Game_ErrorLog.txt", c.error_log);
    }
    if (!c.log_line.empty()) run.ExpectLogLine(c.log_line);
    EXPECT_EQ(run.Exists(c.file + ".broken"), c.renamed_broken) << c.file;
    if (c.quiet_until > 0) run.ExpectQuietBetween(1, c.quiet_until);
    if (c.heard_by > 0) run.ExpectSoundBetween(c.quiet_until + 1, c.heard_by, kAudible);
    ExpectSlotOneIntact(run);
  }
}

}  // namespace
