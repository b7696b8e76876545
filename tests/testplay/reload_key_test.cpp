// F11 in test play without Shift: the edited data files are read again over the
// running demo game, and the window stays as it is.
#include <gtest/gtest.h>

#include "base/test_play_mode.h"
#include "data/database.h"
#include "platform/system.h"
#include "shell/demo_game_fixture.h"
#include "state/game_input.h"
#include "support/acknowledging_report_kit.h"
#include "support/database_writer.h"
#include "support/demo_map_writer.h"
#include "testplay/function_keys.h"

namespace {

class ReloadKeyTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    SetErrorReportKitForTest(&acknowledging_);
  }
  void TearDown() override {
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
    TestPlayMode = 0;
    Input = Game_Input();
    DemoGameTest::TearDown();
  }
  test_support::AcknowledgingReportKit acknowledging_;
};

TEST_F(ReloadKeyTest, AnEditedDatabaseCellIsReadAndTheWindowStays) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  scene.UpdateFrame();  // the first frame enters the field
  TestPlayMode = 1;
  ASSERT_EQ(UserDatabase.GetString(testsupport::kDemoPartyDatabaseType, 0, 0), testsupport::kDemoPartyFiles[0]);
  // The creator renames the first party sheet in the editor.
  database_writer::StoredType party;
  party.field_codes = {2000};
  party.items.push_back({{}, {"CharaChip/renamed.png"}});
  std::vector<database_writer::StoredType> types(testsupport::kDemoPartyDatabaseType + 1);
  types[testsupport::kDemoPartyDatabaseType] = party;
  ASSERT_TRUE(database_writer::WriteDatabaseFiles(
      DataFolderPath, "BasicData/DataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size()))));
  platform::SetWindowSizeRate(2.0);
  Input.F11Pressed = 1;
  HandleFunctionKeys();
  EXPECT_EQ(UserDatabase.GetString(testsupport::kDemoPartyDatabaseType, 0, 0), "CharaChip/renamed.png");
  EXPECT_EQ(Screen.ResetPending, 1);
  EXPECT_EQ(Screen.ClearAfterReset, 1);
  EXPECT_EQ(platform::GetWindowSizeRate(), 2.0);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
  EXPECT_EQ(WindowModeFlag, 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  platform::SetWindowSizeRate(1.0);
}

}  // namespace
