// Values that wait for the frame's flush, on the real program, against whatever may end
// it before that flush: a report that waits for the player while the process is killed,
// hung up, asked to end or closed, and the end-game command in the value's own frame. A
// fresh run of the program reads the slot back each time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"
#include "scripted_game.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_save_writer.h"
#include "support/demo_title_writer.h"

namespace {

using e2e::Mark;
using e2e::Nv;
using testsupport::Command;
using testsupport::StoredCommand;

// Slot 1's two values: 11 and 100 on the disk, then 55 waits for the second.
constexpr int32_t kFirst = testsupport::kDemoSaveVariable, kSecond = kFirst + 1;
constexpr int32_t kRunning = 50, kReadInto = 12;
// Slot 2 is damaged: reading or writing it sets it aside with a report.
constexpr int32_t kDamagedSlot = 2;
// A frame the report's wait reaches, for the player's input there.
constexpr int kAtThePanel = 60;

testsupport::StoredCommonEvent Automatic(std::vector<StoredCommand> commands) {
  testsupport::StoredCommonEvent e;
  e.name = "Values that wait";
  e.start_byte = 0x21;  // automatic while normal variable 50 is 0
  e.condition_variable = Nv(kRunning);
  commands.insert(commands.begin(), Command({121, Nv(kRunning), 1, 0, 0}));
  commands.push_back(Command({0}));
  e.commands = commands;
  return e;
}

// Puts 11 and 100 into slot 1 and lets the frame's flush write them; then 55 waits for
// the second value while `then` runs. A return to the title runs the event again: it
// only ends the game then.
testsupport::StoredCommonEvent Steps(const std::vector<StoredCommand>& then) {
  std::vector<StoredCommand> c = e2e::IfFileExists("Sync/started.txt", {Command({175}, 1)});
  const auto add = [&c](const std::vector<StoredCommand>& more) {
    c.insert(c.end(), more.begin(), more.end());
  };
  add(Mark("Sync/started.txt", "1"));
  add({Command({121, Nv(kFirst), 11, 0, 0}), Command({121, Nv(kSecond), 100, 0, 0}),
       Command({222, Nv(kFirst), 1, Nv(kFirst)}), Command({222, Nv(kSecond), 1, Nv(kSecond)}),
       Command({180, 1}), Command({121, Nv(kSecond), 55, 0, 0}),
       Command({222, Nv(kSecond), 1, Nv(kSecond)})});
  add(then);
  return Automatic(c);
}

// The game's common events and its input script; the demo's other files stay as they
// are.
void WriteEvents(const e2e::Scenario& game, const std::vector<testsupport::StoredCommonEvent>& records,
                 const std::vector<std::string>& input) {
  const std::vector<uint8_t> events = testsupport::CommonEventFile(records);
  game.Write("Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  std::string script;
  for (const std::string& line : input) script += line + "\n";
  game.Write("input.txt", script);
}

// The game's one event and its input script.
void WriteEvent(const e2e::Scenario& game, const testsupport::StoredCommonEvent& event,
                const std::vector<std::string>& input) {
  WriteEvents(game, {event}, input);
}

// Values of save files, each a file and a variable, as a fresh run of the program reads
// them, or what went wrong. A file is a slot, or a string variable that `setup` fills
// with its name.
std::string ReadValues(const e2e::Scenario& game, const std::vector<std::pair<int32_t, int32_t>>& values,
                       std::vector<StoredCommand> setup = {}) {
  std::vector<StoredCommand>& read = setup;
  std::string shown;
  for (size_t i = 0; i < values.size(); ++i) {
    const int32_t into = 10 + static_cast<int32_t>(i);
    read.push_back(Command({221, Nv(into), values[i].first, Nv(values[i].second)}));
    shown += (i == 0 ? "" : " ") + std::string("\\v[") + std::to_string(into) + "]";
  }
  const std::vector<StoredCommand> mark = Mark("Sync/read.txt", shown);
  read.insert(read.end(), mark.begin(), mark.end());
  read.push_back(Command({175}));
  WriteEvent(game, Automatic(read), {});
  e2e::RunningGame run(game);
  const int code = run.Wait();
  return code == 0 ? game.Read("Sync/read.txt") : "the reading run ended with " + std::to_string(code);
}

// A slot's two values.
std::string ReadBack(const e2e::Scenario& game, int32_t slot = 1) {
  return ReadValues(game, {{slot, kFirst}, {slot, kSecond}});
}

bool ReportLogged(const e2e::Scenario& game) {
  return game.Read("Game_ErrorLog.txt").find("--------------------") != std::string::npos;
}

TEST(WaitingValuesScenario, AReportWithinASaveFindsTheValuesThatWaitOnTheDiskWhateverEndsTheGame) {
  struct QuitCase {
    const char* what;
    int signal;  // sent once the report waits; 0 for none
    std::vector<std::string> input;
    bool damage_found_by_a_write = false;
  };
  const QuitCase cases[] = {
      {"killed", SIGKILL, {}},
      {"killed, the damage found by a write", SIGKILL, {}, true},
      {"hung up", SIGHUP, {}},
      {"asked to end", SIGTERM, {}},
      {"interrupted", SIGINT, {}},
      {"Enter at the panel", 0, e2e::PressKey(kAtThePanel, e2e::kKeyEnter)},
      {"F12 at the panel", 0, e2e::PressKey(kAtThePanel, e2e::kKeyF12)},
      {"the window closed", 0, {std::to_string(kAtThePanel) + " close"}},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Scenario game(std::to_string(&c - cases));
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    const StoredCommand damaged_access = c.damage_found_by_a_write
                                             ? Command({222, Nv(kSecond), kDamagedSlot, Nv(kSecond)})
                                             : Command({221, Nv(kReadInto), kDamagedSlot, Nv(kFirst)});
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
    WriteEvent(game, Steps({damaged_access, Command({180, 2}), Command({175})}), c.input);
    game.Write("Save/SaveData02.sav", std::string(100, 'x'));
    {
      e2e::RunningGame run(game);
      ASSERT_TRUE(run.WaitUntil([&] { return ReportLogged(game); })) << game.Read("log.txt");
      if (c.signal != 0) run.Signal(c.signal);
      // Only a kill ends the program unseen; every other way is the game's own quit.
      EXPECT_EQ(run.Wait(), c.signal == SIGKILL ? -1 : 0) << game.Read("log.txt");
    }
    EXPECT_TRUE(game.Exists("Save/SaveData02.sav.broken"));
    EXPECT_EQ(ReadBack(game), "11 55");
  }
}

TEST(WaitingValuesScenario, TheEndGameCommandWritesAValueOfItsOwnFrame) {
  e2e::Scenario game;
  if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
  WriteEvent(game, Steps({Command({175})}), {});
  {
    e2e::RunningGame run(game);
    EXPECT_EQ(run.Wait(), 0) << game.Read("log.txt");
  }
  EXPECT_EQ(ReadBack(game), "11 55");
}

// The frame's own flush fails at slot 1, which the player made read-only, and its report
// waits; slot 2's value, next in that flush, must be on the disk by then.
TEST(WaitingValuesScenario,
     AWriteThatFailsInTheFrameFlushLeavesTheNextSlotWrittenWhenTheGameIsKilledAtItsReport) {
  e2e::Scenario game;
  if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
  // Both slots hold 22 and 200; the end-game command writes them.
  WriteEvent(
      game,
      Automatic({Command({121, Nv(kFirst), 22, 0, 0}), Command({121, Nv(kSecond), 200, 0, 0}),
                 Command({222, Nv(kFirst), 1, Nv(kFirst)}), Command({222, Nv(kSecond), 1, Nv(kSecond)}),
                 Command({222, Nv(kFirst), 2, Nv(kFirst)}), Command({222, Nv(kSecond), 2, Nv(kSecond)}),
                 Command({175})}),
      {});
  {
    e2e::RunningGame run(game);
    ASSERT_EQ(run.Wait(), 0) << game.Read("log.txt");
  }
  ASSERT_EQ(ReadBack(game, 2), "22 200");
  // A file without a write bit is read-only to the game for root too.
  ASSERT_EQ(::chmod(game.Path("Save/SaveData01.sav").c_str(), 0444), 0);
  WriteEvent(game,
             Automatic({Command({121, Nv(kSecond), 55, 0, 0}), Command({222, Nv(kSecond), 1, Nv(kSecond)}),
                        Command({121, Nv(kSecond), 66, 0, 0}), Command({222, Nv(kSecond), 2, Nv(kSecond)}),
                        Command({180, 2}), Command({175})}),
             {});
  {
    e2e::RunningGame run(game);
    ASSERT_TRUE(run.WaitUntil([&] { return ReportLogged(game); })) << game.Read("log.txt");
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Wait(), -1) << game.Read("log.txt");
  }
  EXPECT_EQ(ReadBack(game, 2), "22 66");
  EXPECT_EQ(ReadBack(game, 1), "22 200");
}

// What a failed write of the player's data says when the game shows it no panel.
constexpr const char* kWriteFailure =
    "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";

// The lines of the error log's reports of `file` that failed to be written.
size_t LoggedWriteFailures(const e2e::Scenario& game, const std::string& file) {
  const std::string log = game.Read("Game_ErrorLog.txt");
  const std::string report = std::string(kWriteFailure) + "\r\n" + file + "\r\n";
  size_t count = 0;
  for (size_t at = log.find(report); at != std::string::npos; at = log.find(report, at + 1)) ++count;
  return count;
}

// The line on standard error that tells a failed write as the game ends.
std::string EndingLine(const std::string& file) { return "Game: " + file + ": " + kWriteFailure; }

// 55, 66, 77 and 88 into slots 1 to 4, in one frame.
std::vector<StoredCommand> FourWrites(uint8_t indent) {
  std::vector<StoredCommand> writes;
  for (int32_t slot = 1; slot <= 4; ++slot) {
    writes.push_back(Command({121, Nv(kSecond), 44 + slot * 11, 0, 0}, indent));
    writes.push_back(Command({222, Nv(kSecond), slot, Nv(kSecond)}, indent));
  }
  return writes;
}

// Two writes of one frame fail, at slots 1 and 3 of four, and the game ends: in that very
// frame, so that the end's own flush writes them, or while the first failure's panel
// waits. The other values are kept, each failure is in the log once and, since no player
// answered a panel of it, on standard error.
TEST(WaitingValuesScenario, EveryWriteThatFailsAsTheGameEndsIsLoggedAndOnStandardError) {
  enum class Ending { kInTheFrame, kTitleQuit, kAtThePanel };
  struct EndCase {
    const char* what;
    Ending ending;
    int signal;  // sent once the report waits; 0 for none
    std::vector<std::string> input;
  };
  const EndCase cases[] = {
      {"the end command", Ending::kInTheFrame, 0, {}},
      {"the title's quit", Ending::kTitleQuit, 0,
       e2e::Presses({{30, e2e::kKeyDown}, {40, e2e::kKeyDown}, {50, e2e::kKeyEnter}})},
      {"hung up at the first panel", Ending::kAtThePanel, SIGHUP, {}},
      {"the window closed at the first panel",
       Ending::kAtThePanel,
       0,
       {std::to_string(kAtThePanel) + " close"}},
  };
  constexpr int32_t kSlots = 4;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Scenario game(std::to_string(&c - cases));
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder(), {.title = c.ending == Ending::kTitleQuit}));
    // Slot n holds n x 100, written by the end-game command.
    std::vector<StoredCommand> first_run;
    for (int32_t slot = 1; slot <= kSlots; ++slot) {
      first_run.push_back(Command({121, Nv(kSecond), slot * 100, 0, 0}));
      first_run.push_back(Command({222, Nv(kSecond), slot, Nv(kSecond)}));
    }
    first_run.push_back(Command({175}));
    WriteEvent(game, Automatic(first_run), {});
    {
      e2e::RunningGame run(game);
      ASSERT_EQ(run.Wait(), 0) << game.Read("log.txt");
    }
    // A file without a write bit is read-only to the game for root too.
    ASSERT_EQ(::chmod(game.Path("Save/SaveData01.sav").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(game.Path("Save/SaveData03.sav").c_str(), 0444), 0);
    if (c.ending == Ending::kTitleQuit) {
      std::vector<testsupport::StoredCommonEvent> records = testsupport::DemoCommonEventRecords(1);
      testsupport::AppendDemoTitle(records, FourWrites(2));
      WriteEvents(game, records, c.input);
    } else {
      std::vector<StoredCommand> second_run = FourWrites(0);
      // A frame's wait lets the frame's own flush write them, and tell them on panels.
      if (c.ending == Ending::kAtThePanel) second_run.push_back(Command({180, 2}));
      second_run.push_back(Command({175}));
      WriteEvent(game, Automatic(second_run), c.input);
    }
    {
      e2e::RunningGame run(game);
      if (c.signal != 0) {
        ASSERT_TRUE(run.WaitUntil([&] { return ReportLogged(game); })) << game.Read("log.txt");
        run.Signal(c.signal);
      }
      EXPECT_EQ(run.Wait(), 0) << game.Read("log.txt");
    }
    for (const char* failed : {"Save/SaveData01.sav", "Save/SaveData03.sav"}) {
      EXPECT_EQ(LoggedWriteFailures(game, failed), 1u) << failed << "\n" << game.Read("Game_ErrorLog.txt");
      game.ExpectLogLine(EndingLine(failed));
    }
    EXPECT_EQ(ReadValues(game, {{1, kSecond}, {2, kSecond}, {3, kSecond}, {4, kSecond}}), "100 66 300 88");
  }
}

// A value goes into a file that does not read as a save (it stays where it is), and the
// report of that waits: the player returns to the title there (F12), or the game is hung
// up. The value then waits for the next flush, the title start's or the end's, which
// writes it, or, where the file is read-only, logs its failure, and tells it on standard
// error too when the game ends.
TEST(WaitingValuesScenario, AValueWrittenAtAReportWhereTheSceneEndsIsWrittenOrToldByTheNextFlush) {
  struct LeaveCase {
    const char* what;
    int signal;  // sent once the report waits; 0 for none
    std::vector<std::string> input;
    bool read_only;
  };
  const LeaveCase cases[] = {
      {"F12 at the panel", 0, e2e::PressKey(kAtThePanel, e2e::kKeyF12), false},
      {"F12 at the panel, the file read-only", 0, e2e::PressKey(kAtThePanel, e2e::kKeyF12), true},
      {"hung up at the panel, the file read-only", SIGHUP, {}, true},
  };
  const std::string kNotes = "Save/Notes.dat";
  const std::string damaged(100, 'x');
  const StoredCommand name_the_notes = Command({122, e2e::Sv(2), 0, 0}, 0, {kNotes});
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Scenario game(std::to_string(&c - cases));
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
    game.Write(kNotes, damaged);
    if (c.read_only) {
      ASSERT_EQ(::chmod(game.Path(kNotes).c_str(), 0444), 0);
    }
    // The title start runs the event again: it only ends the game then.
    std::vector<StoredCommand> steps = e2e::IfFileExists("Sync/started.txt", {Command({175}, 1)});
    for (const StoredCommand& step : Mark("Sync/started.txt", "1")) steps.push_back(step);
    for (const StoredCommand& step : {name_the_notes, Command({121, Nv(kSecond), 77, 0, 0}),
                                      Command({222, Nv(kSecond), e2e::Sv(2), Nv(kSecond)}), Command({175})}) {
      steps.push_back(step);
    }
    WriteEvent(game, Automatic(steps), c.input);
    {
      e2e::RunningGame run(game);
      ASSERT_TRUE(run.WaitUntil([&] { return ReportLogged(game); })) << game.Read("log.txt");
      if (c.signal != 0) run.Signal(c.signal);
      EXPECT_EQ(run.Wait(), 0) << game.Read("log.txt");
    }
    if (!c.read_only) {
      EXPECT_EQ(LoggedWriteFailures(game, kNotes), 0u) << game.Read("Game_ErrorLog.txt");
      // Written over: a file still damaged would hold the reading run at its report.
      ASSERT_NE(game.Read(kNotes), damaged);
      EXPECT_EQ(ReadValues(game, {{e2e::Sv(2), kSecond}}, {name_the_notes}), "77");
      continue;
    }
    EXPECT_EQ(LoggedWriteFailures(game, kNotes), 1u) << game.Read("Game_ErrorLog.txt");
    // Only a game that ended says it on standard error; one that went on to its title
    // had its log to tell it.
    const bool on_standard_error =
        ("\n" + game.Read("log.txt")).find("\n" + EndingLine(kNotes) + "\n") != std::string::npos;
    EXPECT_EQ(on_standard_error, c.signal != 0) << game.Read("log.txt");
    EXPECT_EQ(game.Read(kNotes), damaged);
  }
}

}  // namespace
