// Renewing the main interpreter, as a title start and a load do.
#include "interpreter/main_interpreter.h"

#include "interpreter_fixture.h"

namespace {

using MainInterpreterTest = test_support::InterpreterTest;

TEST_F(MainInterpreterTest, RenewingStartsItAfreshAndKeepsTheLinkOfADownloadItWaitsOn) {
  Game_EventInterpreter main;
  Start(main, test_support::ScriptBuilder().Probe(0).Build());
  main.CurrentLine = 4;
  main.Children.Append();
  main.DownloadWait = 1;
  DownloadWaitLink download;
  download.Attach(&main.DownloadWait);
  CommonEventTable.assign(2, Game_CommonEvent());
  CommonEventTable[1].StartByte = 0x01;  // automatic
  CommonEventTable[1].Name = "auto";

  RenewMainInterpreter(main);

  EXPECT_EQ(main.TopLevel, 1);
  EXPECT_FALSE(main.CommandList.IsSet());
  EXPECT_EQ(main.CurrentLine, 0);
  EXPECT_TRUE(main.Children.empty());
  ASSERT_EQ(main.AutoStartCopies.size(), 1u);
  EXPECT_EQ(main.AutoStartCopies[0].Name, "auto");
  // A copy takes the value only: the download that still runs keeps writing here.
  EXPECT_EQ(main.DownloadWait, 0);
  ASSERT_TRUE(main.DownloadWait.linked());
  download.Write(2);
  EXPECT_EQ(main.DownloadWait, 2);
}

}  // namespace
