// The input replay: run-length recording, playback with seed checks and its end, the
// replay block of save files, and a scripted play recorded and played back.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "data/random.h"
#include "state/game_input_fixture.h"
#include "platform/presentation.h"
#include "state/game_screen.h"
#include "support/input_script_writer.h"
#include "support/replay_block_writer.h"
#include "testplay/function_keys.h"

namespace {

namespace pt = platform::testing;
using Entries = std::vector<std::pair<int, int>>;  // (code, value)
constexpr int kF12Key = 88;

Entries EntriesOf(const Game_InputReplay& r) {
  Entries e;
  for (size_t i = 0; i < r.Codes.size(); ++i) e.emplace_back(r.Codes[i], r.Values[i]);
  return e;
}

Game_InputReplay Recording(const Entries& entries) {
  Game_InputReplay r;
  r.Codes.clear();
  r.Values.clear();
  for (auto [code, value] : entries) {
    r.Codes.push_back(static_cast<uint8_t>(code));
    r.Values.push_back(value);
  }
  return r;
}

// Plays one step and returns the eight targets as an InputState byte.
int Play(Game_InputReplay& r) {
  uint8_t t[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  r.PlayFrame(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
  int s = 0;
  for (int i = 0; i < 8; ++i) s |= t[i] << i;
  return s;
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
  }
};

TEST_F(ReplayTest, NewRecordingHoldsTheGeneratorState) {
  Random(kRandomSeed, 123456789);
  Game_InputReplay r;
  EXPECT_EQ(EntriesOf(r), (Entries{{250, 123456789}}));
  EXPECT_EQ(r.RunLength, 0);
  EXPECT_EQ(r.CurrentState, 0);
}

struct RecordCase {
  std::string name;
  std::vector<std::pair<int, int>> runs;  // (state, steps)
  Entries entries;                        // after the seed entry
  int pending_state, pending_length;
};

class RecordTest : public ReplayTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, StepsBecomeRuns) {
  const RecordCase& c = GetParam();
  Game_InputReplay r = Recording({{250, 1}});
  for (auto [state, steps] : c.runs) {
    for (int i = 0; i < steps; ++i) r.Record(static_cast<uint8_t>(state));
  }
  Entries expected{{250, 1}};
  expected.insert(expected.end(), c.entries.begin(), c.entries.end());
  EXPECT_EQ(EntriesOf(r), expected);
  EXPECT_EQ(r.CurrentState, c.pending_state);
  EXPECT_EQ(r.RunLength, c.pending_length);
}

const RecordCase kRecordCases[] = {
    {"FullRunThenChange", {{0x10, 240}, {0x01, 1}}, {{240, 0x10}}, 0x01, 1},
    {"OneOverAFullRun", {{0x10, 241}}, {{240, 0x10}}, 0x10, 1},
    {"StateChangesEveryStep", {{1, 1}, {2, 1}, {1, 1}, {2, 1}}, {{1, 1}, {1, 2}, {1, 1}}, 2, 1},
    {"IdleStartIsARunOfZero", {{0, 3}, {0x80, 2}}, {{3, 0}}, 0x80, 2},
    {"TwoFullRuns", {{0x44, 480}}, {{240, 0x44}, {240, 0x44}}, 0x44, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReplayTest, FlushMovesThePendingRun) {
  Game_InputReplay r = Recording({{250, 1}});
  r.Record(0x20);
  r.Record(0x20);
  r.Flush();
  EXPECT_EQ(EntriesOf(r), (Entries{{250, 1}, {2, 0x20}}));
  EXPECT_EQ(r.RunLength, 0);
  r.Flush();
  EXPECT_EQ(r.Codes.size(), 2u);
}

TEST_F(ReplayTest, PlaybackUsesTheRunsUpThenEnds) {
  Game_InputReplay r = Recording({{250, 5}, {3, 0x11}, {252, 7}, {1, 0x7FFFFF21}, {0, 0x44}, {1, 0}});
  std::vector<int> played;
  for (int i = 0; i < 5; ++i) played.push_back(Play(r));
  // Only the eight state bits of a value count.
  EXPECT_EQ(played, (std::vector<int>{0x11, 0x11, 0x11, 0x21, 0}));
  EXPECT_EQ(EntriesOf(r), (Entries{{250, 5}, {0, 0x11}, {252, 7}, {0, 0x7FFFFF21}, {0, 0x44}, {0, 0}}));
  EXPECT_EQ(r.PlayedFrames, 5);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  EXPECT_EQ(Play(r), 0);
  EXPECT_EQ(ReplayPlaybackEnded, 1);
  EXPECT_EQ(r.PlayedFrames, 6);
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize("リプレイデータが終了しました"));

  // A recording played to its end plays nothing a second time.
  ReplayPlaybackEnded = 0;
  r.PlayPosition = 0;
  EXPECT_EQ(Play(r), 0);
  EXPECT_EQ(ReplayPlaybackEnded, 1);
}

TEST_F(ReplayTest, RecordingWithoutEntriesEndsAtOnceAndKeepsTheGenerator) {
  Game_InputReplay r = Recording({});
  Random(kRandomSeed, 4242);
  r.ApplyStartSeed();
  EXPECT_EQ(Random(kRandomState), 4242u);
  Play(r);
  EXPECT_EQ(ReplayPlaybackEnded, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

TEST_F(ReplayTest, StartSeedComesFromTheFirstEntry) {
  Game_InputReplay r = Recording({{250, 777}, {1, 0}});
  Random(kRandomSeed, 1);
  r.ApplyStartSeed();
  EXPECT_EQ(Random(kRandomState), 777u);
}

// Checks close to the start are passed over; later ones compare, a mismatch is
// reported once and playback goes on.
TEST_F(ReplayTest, SeedChecksFromPositionTenOn) {
  Random(kRandomSeed, 1000);
  Entries e{{250, 1000}};
  for (int i = 1; i <= 8; ++i) e.push_back({1, 0});
  e.push_back({251, 5});     // position 9: not compared
  e.push_back({251, 6});     // position 10: compared, differs
  e.push_back({251, 1000});  // position 11: compared, matches
  e.push_back({1, 0x40});
  Game_InputReplay r = Recording(e);
  for (int i = 0; i < 8; ++i) Play(r);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  EXPECT_EQ(Play(r), 0x40);
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, FormatText(Localize("乱数シードが違います 保存=%d 現在=%d"), 6, 1000));
  EXPECT_EQ(r.PlayPosition, 12u);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
}

// The playback's own report waits for the player, running input steps; those steps
// take the player's buttons and leave the recording alone, so the report is made
// once and can be closed.
struct ReportWaits {
  int reports = 0;
  std::vector<int> decide_seen;
  uint32_t position_after = 0;
};
ReportWaits waits_;

class ReplayReportWaitTest : public InputStepTest {
 protected:
  void SetUp() override {
    InputStepTest::SetUp();
    waits_ = ReportWaits();
    SetReplayReportForTest(&WaitForDecide);
  }
  void TearDown() override {
    SetReplayReportForTest(nullptr);
    InputStepTest::TearDown();
  }
  static void WaitForDecide(const char*) {
    ++waits_.reports;
    platform::testing::InjectKey(44, true);
    for (int i = 0; i < 3; ++i) {
      Step();
      waits_.decide_seen.push_back(Input.Buttons[kButtonDecide]);
    }
    platform::testing::InjectKey(44, false);
    Step();
    waits_.position_after = InputReplay.PlayPosition;
  }
};

TEST_F(ReplayReportWaitTest, EndOfDataIsReportedOnceAndClosedByThePlayer) {
  InputReplay = Recording({{250, 1}, {1, 0x20}});
  ReplayPlaybackActive = 1;
  Step();
  EXPECT_EQ(Input.Buttons[kButtonCancel], 1);
  Step();  // meets the end
  EXPECT_EQ(waits_.reports, 1);
  EXPECT_EQ(waits_.decide_seen, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(waits_.position_after, 2u);
  EXPECT_EQ(ReplayPlaybackEnded, 1);
  EXPECT_EQ(InputReplay.PlayedFrames, 2);
}

TEST_F(ReplayReportWaitTest, SeedMismatchIsReportedOnceAndPassed) {
  Entries e{{250, 1}};
  for (int i = 1; i <= 9; ++i) e.push_back({1, 0});
  e.push_back({251, 12345});
  e.push_back({2, 0x10});
  InputReplay = Recording(e);
  Random(kRandomSeed, 999);
  ReplayPlaybackActive = 1;
  for (int i = 0; i < 9; ++i) Step();
  EXPECT_EQ(waits_.reports, 0);
  Step();
  EXPECT_EQ(waits_.reports, 1);
  EXPECT_EQ(waits_.decide_seen, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(waits_.position_after, 11u);  // passed the check, still before the run
  EXPECT_EQ(InputReplay.Codes[11], 1);    // the run played one step after the report
  EXPECT_EQ(Input.Buttons[kButtonDecide], 1);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
}

// Another report (a script's) that waits while the replay data runs out: its wait
// meets the end, and from then on the player's own keys and mouse must still close it.
class PlayerAtReportKit : public ErrorReportKit {
 public:
  std::function<void()> press;
  int polls = 0;
  void FlushPendingSaves() override {}
  void Flip() override {}
  void WaitMs(int) override {}
  int ProcessMessages() override {
    if (++calls_ == 6) press();  // the third poll, after the data ended on the first
    platform::ProcessMessages();
    return calls_ > 200 ? 1 : 0;  // a wait nothing can close ends the game
  }
  void UpdateInput() override {
    ++polls;
    ErrorReportKit::UpdateInput();
  }

 private:
  int calls_ = 0;
};

TEST_F(InputStepTest, AReportWaitingWhenTheReplayEndsIsClosedByThePlayer) {
  struct Case {
    const char* what;
    std::function<void()> press;
  } cases[] = {
      {"decide key", [] { platform::testing::InjectKey(platform::kKeyEnter, true); }},
      {"left click",
       [] {
         platform::testing::InjectMouseMove(100, 100);
         platform::testing::InjectMouseButton(platform::kMouseLeft, true);
       }},
      {"F12", [] { platform::testing::InjectKey(kF12Key, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseAll();
    Step();
    InputReplay = Recording({{250, 1}, {1, 0}});
    ReplayPlaybackActive = 1;
    ReplayPlaybackEnded = 0;
    Step();
    Screen = Game_Screen();
    Screen.SceneState = 1;
    PlayerAtReportKit kit;
    kit.press = c.press;
    SetErrorReportKitForTest(&kit);
    ReportError("a script's fault");
    SetErrorReportKitForTest(nullptr);
    ResetFunctionKeys();
    EXPECT_EQ(ReplayPlaybackEnded, 1);
    EXPECT_EQ(kit.polls, 3);
    EXPECT_EQ(Screen.SceneState, 1);
    ReplayPlaybackActive = 0;
    Screen = Game_Screen();
  }
}

// ---- The replay block ----

class ReplayBlockTest : public ReplayTest {
 protected:
  void Read(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = bytes_.data();
    SaveStream.size = static_cast<int32_t>(bytes_.size());
    SaveStream.format_version = Game_SaveStream::kWriteFormatVersion;
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(ReplayBlockTest, EntriesTakeOneOrFourValueBytes) {
  Game_InputReplay r = Recording({{250, 3}});
  r.PlayPosition = 2;
  r.RunLength = 4;
  Read(replay_block_writer::Block({{250, 0x12345678}, {5, 0x9F}, {252, -1}, {0, 1}}));
  EXPECT_TRUE(r.Load());
  EXPECT_EQ(EntriesOf(r), (Entries{{250, 0x12345678}, {5, 0x9F}, {252, -1}, {0, 1}}));
  EXPECT_EQ(SaveStream.position, SaveStream.size);
  EXPECT_EQ(r.PlayPosition, 2u);  // not part of the block
  EXPECT_EQ(r.RunLength, 4);
}

TEST_F(ReplayBlockTest, AbsentOrEmptyBlocks) {
  Game_InputReplay r = Recording({{250, 3}});
  Read({0});
  EXPECT_TRUE(r.Load());
  Read(replay_block_writer::Block(2, 1, {{1, 1}}));
  EXPECT_TRUE(r.Load());
  EXPECT_EQ(SaveStream.position, 1);
  EXPECT_EQ(EntriesOf(r), (Entries{{250, 3}}));

  Read(replay_block_writer::Block({}));
  EXPECT_TRUE(r.Load());
  EXPECT_TRUE(r.Codes.empty());
  EXPECT_TRUE(r.Values.empty());
  EXPECT_EQ(SaveStream.overrun, 0);
}

// A count the remaining bytes cannot hold fails before anything is sized.
TEST_F(ReplayBlockTest, CountBeyondTheBytesLeftFails) {
  for (uint32_t count : {3u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Game_InputReplay r = Recording({{250, 3}});
    Read(replay_block_writer::Block(1, count, {{1, 1}, {2, 2}}));
    EXPECT_FALSE(r.Load()) << count;
    EXPECT_EQ(SaveStream.overrun, 1) << count;
    EXPECT_EQ(EntriesOf(r), (Entries{{250, 3}})) << count;
  }
}

TEST_F(ReplayBlockTest, ShortReadKeepsWhatWasRead) {
  Game_InputReplay r = Recording({{250, 3}});
  std::vector<uint8_t> block = replay_block_writer::Block({{7, 0x30}, {250, 99}});
  block.resize(block.size() - 2);  // cut inside the last value
  Read(block);
  EXPECT_FALSE(r.Load());
  EXPECT_EQ(SaveStream.overrun, 1);
  EXPECT_EQ(EntriesOf(r), (Entries{{7, 0x30}, {250, 0}}));

  Read({});
  EXPECT_FALSE(r.Load());
  Read({1, 2, 0});
  EXPECT_FALSE(r.Load());
}

// ---- Recorded and played back through the input step ----

class ReplayRoundTripTest : public InputStepTest {
 protected:
  void TearDown() override {
    pt::SetInputScript("");
    InputStepTest::TearDown();
  }
  void UseScript(const std::vector<std::pair<int, std::string>>& lines) {
    test_support::UseInputScript(folder_, lines);
  }
  test_support::TempFolder folder_;

  struct Seen {
    std::vector<uint8_t> state, pressed;
    std::vector<int> dir8;
    std::vector<uint32_t> draws;
    bool operator==(const Seen&) const = default;
  };

  // One frame of a game that draws a number whenever decide is newly pressed.
  static void Frame(Seen& seen) {
    platform::ProcessMessages();
    Game_Input::Update();
    seen.state.push_back(InputStateOf(Input));
    int pressed = 0;
    for (int b = 0; b < 4; ++b) pressed |= Input.ButtonsPressed[b] << b;
    seen.pressed.push_back(static_cast<uint8_t>(pressed));
    seen.dir8.push_back(Input.Dir8);
    if (Input.ButtonsPressed[kButtonDecide]) seen.draws.push_back(Random(kRandomDraw));
    platform::Flip();
  }
};

TEST_F(ReplayRoundTripTest, ScriptedPlayIsReproducedStepForStep) {
  constexpr int kFrames = 300;
  UseScript({{2, "key 44 down"},
             {4, "key 44 up"},
             {5, "key 200 down"},
             {9, "key 205 down"},
             {12, "key 200 up"},
             {14, "key 45 down"},
             {15, "key 45 up"},
             {20, "key 44 down"},
             {21, "key 44 up"},
             {22, "key 44 down"},
             {23, "key 205 up"},
             {30, "key 46 down"},
             {290, "key 46 up"},
             {31, "key 44 up"},
             {40, "pad 1 button 1 down"},
             {45, "pad 1 button 1 up"},
             {50, "pad 1 trigger left 255"},
             {52, "pad 1 trigger left 0"}});
  Random(kRandomSeed, 24680);
  InputReplay = Game_InputReplay();
  Seen live;
  for (int f = 0; f < kFrames; ++f) Frame(live);
  ASSERT_EQ(live.draws.size(), 4u);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 0u);

  // What loading the save as a replay and the title start do.
  InputReplay.Flush();
  ReplayPlaybackActive = 1;
  ReplayPlaybackEnded = 0;
  Random(kRandomSeed, 1);
  InputReplay.ApplyStartSeed();

  // The player's own keys do not reach the played-back buttons.
  platform::testing::InjectKey(57, true);
  Seen played;
  for (int f = 0; f < kFrames; ++f) Frame(played);
  EXPECT_EQ(played, live);
  EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 1);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  Game_Input::Update();
  EXPECT_EQ(ReplayPlaybackEnded, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(InputReplay.PlayedFrames, kFrames + 1);
}

}  // namespace
