// The character commands on the real interpreter, map events and party: transfers,
// erasing events, move routes and the party.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_settings.h"
#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "map/game_event.h"

namespace test_support {
namespace {

// Runs short scripts built around commands 130, 173, 201 and 270 on a real interpreter and checks
// what they leave behind in the global screen, map, player and system state. A probe placed after
// the command under test sets a variable to 1, so a probe still at 0 shows that the script stopped
// there for the frame. Tests that care about timing own their interpreter and step it with Update;
// the others hand the script to RunAsMapEvent and look at the result. Because the state is global,
// several case tables call ResetState and add their map events again before each case, and the
// fixture puts the rest back afterwards.
constexpr int32_t kProbe = 1;

class CharacterCommandsTest : public InterpreterTest {
 protected:
  // The copy is taken after the base set-up, so it holds the tables as that step left them.
  // TearDown puts them back before the base class tears down.
  void SetUp() override {
    InterpreterTest::SetUp();
    saved_system_database_ = SystemDatabase;
  }
  // These globals outlive a test. A resized SystemDatabase, a changed SystemState or a data
  // version of 230 would otherwise reach the next test and change how its commands behave.
  void TearDown() override {
    SystemDatabase = saved_system_database_;
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Game_Settings::SetValue(kSettingValueDataVersion, 0);
    InterpreterTest::TearDown();
  }


  // Runs `list` as map event 0 for `frames` frames, one update each.
  static void RunFrames(Game_EventInterpreter& interpreter, std::vector<Game_EventCommand> list, int frames) {
    // The caller owns the interpreter and can go on calling Update after this returns, which is
    // how tests look at the state between two frames.
    Start(interpreter, std::move(list));
    for (int i = 0; i < frames; ++i) interpreter.Update();
  }

  Game_Database saved_system_database_;
};

// ---- Transfer ----

TEST_F(CharacterCommandsTest, TransferTargetsAsStoredAndFromVariables) {
  constexpr int32_t kTargetVariable = 5;
  // Expected values are in half tiles. A field that does not apply to a case is 0, and -100
  // matches neither event 0 nor event 5, so both must then stay where they are.
  struct Case {
    const char* name;
    std::vector<int32_t> ints;
    int32_t variable;  // the value of normal variable 5
    bool requested;
    int32_t map, x, y;
    int32_t moved_event;  // -100: none
    int32_t event_x, event_y;
  };
  // As a stored target, -1 is the hero and -2 the running event; read from a variable it is the
  // other way round. Positions double unless the sixth integer is 1: tiles 3, 4 become 6, 8, while
  // half tiles 3, 4 stay as they are. A hero target from a variable ignores map 7 and requests map
  // 1, the current one.
  const int32_t var = NormalVariable(kTargetVariable);
  const Case cases[] = {
      {"hero to map 7 in tiles", {130, -1, 3, 4, 7}, 0, true, 7, 6, 8, -100, 0, 0},
      {"hero to the current map", {130, -1, 3, 4, -1}, 0, true, 1, 6, 8, -100, 0, 0},
      {"hero in half tiles", {130, -1, 3, 4, 7, 1}, 0, true, 7, 3, 4, -100, 0, 0},
      {"hero from a variable stays on this map", {130, var, 3, 4, 7}, -2, true, 1, 6, 8, -100, 0, 0},
      {"-1000 from a variable does nothing", {130, var, 3, 4, 7}, -1000, false, 0, 0, 0, -100, 0, 0},
      {"-1 from a variable is the running event", {130, var, 3, 4, 7}, -1, false, 0, 0, 0, 0, 6, 8},
      {"event 5 in tiles", {130, var, 3, 4, 7}, 5, false, 0, 0, 0, 5, 6, 8},
      {"event 5 in half tiles", {130, var, 3, 4, 7, 1}, 5, false, 0, 0, 0, 5, 3, 4},
      {"a missing event", {130, var, 3, 4, 7}, 9, false, 0, 0, 0, -100, 0, 0},
      {"stored -2 is the running event", {130, -2, 3, 4, 7}, 0, false, 0, 0, 0, 0, 6, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    AddMapEvents({0, 5});
    // Set after ResetState and before the script runs, since the command reads its target when it
    // executes. Cases with a stored target ignore this value.
    VariableStore.NumberSets[0][kTargetVariable] = c.variable;
    Game_EventInterpreter interpreter;
    RunFrames(interpreter, ScriptBuilder().Add(c.ints).Probe(kProbe).Build(), 1);
    EXPECT_EQ(Screen.MapChangeRequested, c.requested ? 1 : 0);
    if (c.requested) {
      EXPECT_EQ(Screen.MapChangeTarget, c.map);
      EXPECT_EQ(Screen.MapChangeX, c.x);
      EXPECT_EQ(Screen.MapChangeY, c.y);
      // The script goes on after the frame's map change.
      EXPECT_EQ(Var(kProbe), 0);
      interpreter.Update();
      EXPECT_EQ(Var(kProbe), 1);
    } else {
      EXPECT_EQ(Var(kProbe), 1);
    }
    // Both events are checked in each case, so a transfer that moves the wrong one fails here, as
    // does a hero transfer that moves an event as well.
    for (int32_t id : {0, 5}) {
      const Game_Event& event = *Map.EventById(id);
      const bool moved = id == c.moved_event;
      EXPECT_EQ(event.X, moved ? c.event_x : 0) << id;
      EXPECT_EQ(event.Y, moved ? c.event_y : 0) << id;
    }
  }
}

TEST_F(CharacterCommandsTest, TransferWaitsWhileAMapChangeIsPendingAndRunsNextFrame) {
  // A request for map 3 is already open when the script starts. In the two frames that follow, the
  // command must neither overwrite it nor be skipped, so the target is still 3 afterwards.
  Screen.MapChangeRequested = 1;
  Screen.MapChangeTarget = 3;
  Game_EventInterpreter interpreter;
  RunFrames(interpreter, ScriptBuilder().Add({130, -1, 2, 2, 7}).Probe(kProbe).Build(), 2);
  EXPECT_EQ(Screen.MapChangeTarget, 3);
  // The frame's map change clears the request; the transfer is not lost.
  Screen.MapChangeRequested = 0;
  interpreter.Update();
  EXPECT_EQ(Screen.MapChangeTarget, 7);
  EXPECT_EQ(Screen.MapChangeX, 4);
  // The transfer has now made its own request, with x 2 doubled to 4, and the script stops behind
  // it. The probe runs only in a later frame.
  EXPECT_EQ(Var(kProbe), 0);
  Screen.MapChangeRequested = 0;
  interpreter.Update();
  interpreter.Update();
  EXPECT_EQ(Var(kProbe), 1);
}

TEST_F(CharacterCommandsTest, TransferToAPlaceReadsItsCellsAsVariables) {
  // The resize comes before the reference is taken, because growing the vector may move its
  // elements and leave an earlier reference dangling.
  SystemDatabase.types.resize(8);
  Game_DatabaseType& places = SystemDatabase.types[7];
  places.field_codes = {1000, 1001, 1002};
  // Row 1 is the one expected. Its first cell names variable 9, which holds 4, so the map is 4,
  // and the plain cells 10 and 11 double to 20 and 22. Row 0 would give map 1 at 2, 2, so a wrong
  // row shows up at once.
  places.items = {{{1, 1, 1}, {""}}, {{NormalVariable(9), 10, 11}, {""}}};
  VariableStore.NumberSets[0][9] = 4;
  Game_EventInterpreter interpreter;
  RunFrames(interpreter, ScriptBuilder().Add({130, -10001, 1, 0, 0}).Build(), 1);
  EXPECT_EQ(Screen.MapChangeRequested, 1);
  EXPECT_EQ(Screen.MapChangeTarget, 4);
  EXPECT_EQ(Screen.MapChangeX, 20);
  EXPECT_EQ(Screen.MapChangeY, 22);
}

TEST_F(CharacterCommandsTest, TransferTransitionsStartOnlyWithTheOptionWord) {
  struct Case {
    std::vector<int32_t> ints;
    bool window_open;
    uint8_t running, blackout;
  };
  // The sixth integer carries the option bits: 0x10 starts a transition without blackout, 0x20 one
  // with blackout.
  const Case cases[] = {
      {{130, -1, 1, 1, 2, 0x10}, false, 1, 0},
      {{130, -1, 1, 1, 2, 0x20}, false, 1, 1},
      // Five integers carry no option word.
      {{130, -1, 1, 1, 2}, false, 0, 0},
      // An open window changes the map without a transition.
      {{130, -1, 1, 1, 2, 0x20}, true, 0, 0},
      // A character moves with the same transition.
      {{130, -2, 1, 1, 2, 0x10}, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ints[1] << " " << c.ints.size() << " " << c.window_open);
    ResetState();
    AddMapEvents({0});
    // Set after ResetState, so that the reset cannot undo the case's own window state.
    Screen.WindowOpen = c.window_open;
    RunAsMapEvent(ScriptBuilder().Add(c.ints).Build());
    EXPECT_EQ(Screen.TransitionRunning, c.running);
    EXPECT_EQ(Screen.TransitionBlackout, c.blackout);
  }
}

TEST_F(CharacterCommandsTest, TransferDoublesWithoutOverflow) {
  Game_EventInterpreter interpreter;
  // Twice INT32_MAX does not fit in 32 bits, so x has to stop at INT32_MAX instead of wrapping to
  // -2. The y of -1 shows that ordinary negative values still double, to -2.
  VariableStore.NumberSets[0][3] = INT32_MAX;
  RunFrames(interpreter, ScriptBuilder().Add({130, -1, NormalVariable(3), -1, 2}).Build(), 1);
  EXPECT_EQ(Screen.MapChangeX, INT32_MAX);
  EXPECT_EQ(Screen.MapChangeY, -2);
}

// ---- Erase ----

TEST_F(CharacterCommandsTest, EraseOfAnotherEventFadesOrHidesAndGoesOnNextFrame) {
  struct Case {
    int32_t id, frames;
    int16_t opacity;
    int32_t duration;
  };
  // A length of 0 or less hides event 5 at once: opacity 0, duration 0. With 30 the fade has only
  // been set up, so the opacity is still 255. Event 9 does not exist, so event 5 keeps its
  // duration of -1, which means no erase is under way. In all four cases the probe waits for the
  // next frame.
  for (const Case& c : {Case{5, 0, 0, 0}, Case{5, 30, 255, 30}, Case{5, -4, 0, 0}, Case{9, 30, 255, -1}}) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.frames);
    ResetState();
    AddMapEvents({0, 5});
    Game_EventInterpreter interpreter;
    RunFrames(interpreter, ScriptBuilder().Add({173, c.id, c.frames}).Probe(kProbe).Build(), 1);
    const Game_Event& event = *Map.EventById(5);
    EXPECT_EQ(event.Opacity, c.opacity);
    EXPECT_EQ(event.EraseDuration, c.duration);
    EXPECT_EQ(Var(kProbe), 0);
    interpreter.Update();
    EXPECT_EQ(Var(kProbe), 1);
  }
  // A fade of 30 frames runs down over 30 frames.
  ResetState();
  AddMapEvents({0, 5});
  RunAsMapEvent(ScriptBuilder().Add({173, 5, 30}).Build());
  Game_Event& event = *Map.EventById(5);
  for (int i = 0; i < 15; ++i) event.Update();
  // The fade loses 255 / 30 = 8.5 per update, so after 15 updates the opacity is about 128. The
  // tolerance of 9 allows for roughly one step of difference.
  EXPECT_NEAR(event.Opacity, 128, 9);
  EXPECT_FALSE(event.Erased);
  // This makes 31 updates in all, one more than the fade is long, so the test does not depend on
  // which of the last updates sets Erased.
  for (int i = 0; i < 16; ++i) event.Update();
  EXPECT_TRUE(event.Erased);
}

TEST_F(CharacterCommandsTest, EraseOfTheRunningEvent) {
  // From a common event without a map event: reported, then the next command next frame.
  {
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = ScriptBuilder().Add({173, -1, 0}).Probe(kProbe).Build();
    // The -1 stands for no map event, so an erase of the running event has nothing to act on.
    interpreter.StartList(Game_CommandListRef::Own(), -1, 0);
    interpreter.Update();
    // Taking the errors also empties the list. The second call below can therefore show that the
    // error was reported once and not again in the next frame.
    EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
    EXPECT_EQ(Var(kProbe), 0);
    interpreter.Update();
    EXPECT_EQ(Var(kProbe), 1);
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
  // Begun on another map: the script ends, the event there is left alone.
  {
    ResetState();
    AddMapEvents({0});
    Game_EventInterpreter interpreter;
    Start(interpreter, ScriptBuilder().Add({173, -1, 0}).Probe(kProbe).Build());
    // Changed after Start, so the script counts as begun on map 2 while the loaded map still has
    // an event 0 that must not be mistaken for its own.
    interpreter.MapNumber = 2;
    interpreter.Update();
    EXPECT_FALSE(interpreter.CommandList.IsSet());
    EXPECT_EQ(Map.EventById(0)->EraseDuration, -1);
  }
  // The main interpreter: the event is hidden, the script ends and the next waiting
  // event starts in the same frame.
  {
    ResetState();
    AddMapEvents({0, 3});
    Map.EventById(3)->RunningCommands = ScriptBuilder().Probe(kProbe).Build();
    Map.EventById(3)->StartRequest = 1;
    Game_EventInterpreter interpreter;
    interpreter.Reset(1);
    // Probe 2 stands behind the erase and must stay 0, because the commands left in an erased
    // event's script are dropped. Event 3 uses the other probe, so the two scripts can be told
    // apart.
    Start(interpreter, ScriptBuilder().Add({173, -1, 0}).Probe(2).Build());
    interpreter.Update();
    EXPECT_EQ(Map.EventById(0)->Opacity, 0);
    EXPECT_EQ(interpreter.MapEventId, 3);
    interpreter.Update();
    EXPECT_EQ(Var(kProbe), 1);
    EXPECT_EQ(Var(2), 0);
  }
}

// ---- Move route ----

Game_EventCommand RouteCommand(int32_t target, uint8_t flags, std::vector<Game_MoveCommand> moves) {
  // Builds command 201 with a single route. The flags go into the route's settings, not into the
  // command's integers, where only the code and the target stand.
  Game_EventCommand c;
  c.Ints = {201, target};
  Game_MoveRoute& route = c.MoveRoutes.emplace_back();
  route.Settings[Game_MoveRoute::kSettingRouteFlags] = flags;
  route.Commands = std::move(moves);
  return c;
}

Game_MoveCommand Move(uint8_t code, std::vector<int32_t> args = {}) {
  Game_MoveCommand m;
  m.Code = code;
  m.Args = std::move(args);
  return m;
}

// kRouteWait and kFaceDown are codes of single moves inside a route. kRouteWaitFlag belongs to the
// route as a whole and makes the script wait for its end.
constexpr uint8_t kRouteWait = 47;
constexpr uint8_t kFaceDown = 8;
constexpr uint8_t kRouteWaitFlag = 0x4;

TEST_F(CharacterCommandsTest, MoveRouteWaitsOnlyWithItsFlag) {
  for (uint8_t flags : {uint8_t{0}, kRouteWaitFlag}) {
    SCOPED_TRACE(static_cast<int>(flags));
    ResetState();
    AddMapEvents({0, 5});
    std::vector<Game_EventCommand> list{RouteCommand(5, flags, {Move(kRouteWait, {3})})};
    list.push_back(ScriptBuilder().Probe(kProbe).Commands()[0]);
    // Build on an empty builder yields just the command that ends a list. Lists put together by
    // hand need it as their last entry.
    list.push_back(ScriptBuilder().Build()[0]);
    Game_EventInterpreter interpreter;
    RunFrames(interpreter, list, 1);
    Game_Event& event = *Map.EventById(5);
    EXPECT_TRUE(event.ForcedRoute);
    EXPECT_EQ(Var(kProbe), flags == 0 ? 1 : 0);
    // Event and interpreter are stepped together, as in a frame. The limit of 10 is well above the
    // 3 frames of the wait, and it turns a route that never ends into a failed check instead of a
    // hang.
    for (int frame = 0; frame < 10 && event.ForcedRoute; ++frame) {
      event.UpdateMove();
      interpreter.Update();
    }
    EXPECT_FALSE(event.ForcedRoute);
    interpreter.Update();
    EXPECT_EQ(Var(kProbe), 1);
  }
}

TEST_F(CharacterCommandsTest, MoveRouteArgumentsAreReadInTheTargetsContextFromVersion230) {
  // The id of event 5's own variable 2, 1000052. The id below means variable 2 of whichever event
  // is running, so its value depends on the context it is read in.
  constexpr int32_t kTargetSelf2 = 1000000 + 5 * 10 + 2;
  constexpr int32_t kThisEventSelf2 = 1100002;
  for (int32_t version : {229, 230}) {
    SCOPED_TRACE(version);
    ResetState();
    AddMapEvents({0, 5});
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(version));
    VariableStore.SetInt(kTargetSelf2, 7);
    VariableStore.NumberSets[0][4] = NormalVariable(6);
    VariableStore.NumberSets[0][6] = 66;
    Game_EventInterpreter interpreter;
    RunFrames(interpreter,
              {RouteCommand(5, 0,
                            {Move(28, {NormalVariable(3), NormalVariable(4)}), Move(55, {NormalVariable(3), 1}),
                             Move(kFaceDown, {kThisEventSelf2})}),
               ScriptBuilder().Build()[0]},
              1);
    const Game_Event& event = *Map.EventById(5);
    // From version 230 on the argument becomes 7, the value of event 5's variable, although event
    // 0 runs the script. At 229 the id is stored unread.
    EXPECT_EQ(event.Route.Commands[2].Args[0], version >= 230 ? 7 : kThisEventSelf2);
    // The two variable moves keep their arguments: the route reads them once, when the
    // move runs, so a value that looks like an id is not read again.
    EXPECT_EQ(event.Route.Commands[0].Args, (std::vector<int32_t>{NormalVariable(3), NormalVariable(4)}));
    // Reading the arguments as event 5 must not leave the interpreter attached to it.
    EXPECT_EQ(interpreter.MapEventId, 0);
    // The first move copies the content of variable 4, which is itself the id of variable 6, into
    // variable 3, and the second adds 1. A second reading would have followed that id to 66 and
    // given 67.
    EXPECT_EQ(Var(3), NormalVariable(6) + 1);
  }
}

TEST_F(CharacterCommandsTest, MoveRouteKeepsTheFirstSavedRouteAndHonoursTheNoWaitFlag) {
  AddMapEvents({0, 5});
  Game_Event& event = *Map.EventById(5);
  // The event's own route has one command and the forced ones have two, so the size of SavedRoute
  // tells which was saved. If the second command saved again, it would store the first forced
  // route and the event's own would be lost.
  event.Route.Commands = {Move(kFaceDown)};
  event.RoutePosition = 1;
  RunAsMapEvent({RouteCommand(5, 0, {Move(kRouteWait, {20}), Move(kFaceDown)}), ScriptBuilder().Build()[0]});
  RunAsMapEvent({RouteCommand(5, 0, {Move(kRouteWait, {20}), Move(kFaceDown)}), ScriptBuilder().Build()[0]});
  ASSERT_EQ(event.SavedRoute.Commands.size(), 1u);
  EXPECT_EQ(event.SavedRoutePosition, 1);

  // Turns take one run each: a second run at once with the no-wait flag.
  for (int32_t no_wait : {0, 1}) {
    SystemState.SystemValue50 = no_wait;
    // Three turns leave one over even when two run at once, so a position of 2 is not the end of
    // the route.
    RunAsMapEvent({RouteCommand(5, 0, {Move(kFaceDown), Move(kFaceDown), Move(kFaceDown)}), ScriptBuilder().Build()[0]});
    EXPECT_EQ(event.RoutePosition, no_wait ? 2 : 1);
  }
}

// ---- Party ----

std::vector<std::string> PartyGraphics() {
  // The hero is slot 1 and entry 0 here; Party[i] is entry i + 1. The commands count slots from 1
  // in the same order.
  std::vector<std::string> g{Player.GraphicFile};
  for (const Game_Character& member : Player.Party) g.push_back(member.GraphicFile);
  return g;
}

void SetParty(const std::vector<std::string>& g) {
  Player.SetGraphic(g[0]);
  // The list must hold one name more than Player.Party has members, six in these tests, since the
  // index is not checked.
  for (size_t i = 0; i < Player.Party.size(); ++i) Player.Party[i].SetGraphic(g[i + 1]);
}

TEST_F(CharacterCommandsTest, PartyModesEditSlotsByName) {
  const std::vector<std::string> start{"H", "A", "B", "B", "D", "E"};
  struct Case {
    std::vector<int32_t> ints;
    std::vector<std::string> after;
  };
  // Mode 0 empties a slot and leaves the gap. Mode 1 inserts and pushes the later names back, so E
  // drops out at the end. Mode 2 replaces. Mode 3 goes by name and finds no "g" here, and mode 5
  // changes nothing.
  const Case cases[] = {
      {{270, 0, 1}, {"", "A", "B", "B", "D", "E"}},
      {{270, 0, 6}, {"H", "A", "B", "B", "D", ""}},
      {{270, 1, 1}, {"g", "H", "A", "B", "B", "D"}},
      {{270, 1, 6}, {"H", "A", "B", "B", "D", "g"}},
      {{270, 2, 3}, {"H", "A", "g", "B", "D", "E"}},
      {{270, 3, 0}, {"H", "A", "B", "B", "D", "E"}},
      {{270, 0, 0}, {"H", "A", "B", "B", "D", "E"}},
      {{270, 2, 7}, {"H", "A", "B", "B", "D", "E"}},
      {{270, 5, 1}, {"H", "A", "B", "B", "D", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ints[1] << " " << c.ints[2]);
    SetParty(start);
    RunAsMapEvent(ScriptBuilder().Add(c.ints, 0, {"g"}).Build());
    EXPECT_EQ(PartyGraphics(), c.after);
    // Only modes 0 to 2 use the slot number, so only they report one outside 1 to 6. Mode 3 with
    // slot 0 and the unknown mode 5 stay silent.
    const bool outside = (c.ints[1] <= 2) && (c.ints[2] <= 0 || c.ints[2] >= 7);
    EXPECT_EQ(TakeReportedErrorsForTest().size(), outside ? 1u : 0u);
  }
  // Mode 3 empties every slot of the name.
  SetParty(start);
  RunAsMapEvent(ScriptBuilder().Add({270, 3}, 0, {"B"}).Build());
  EXPECT_EQ(PartyGraphics(), (std::vector<std::string>{"H", "A", "", "", "D", "E"}));
}

TEST_F(CharacterCommandsTest, PartyNamesFromVariablesLoseDoubledAndEscapedBackslashes) {
  // A hex escape takes in every hex digit that follows. The name goes on with "x", which is none;
  // a letter from a to f in its place would become part of the last escape.
  VariableStore.SetString(3000002, "Chara\x01\x02\x01x.png");
  VariableStore.NumberSets[0][8] = 3000002;
  // The low digit of 0x102 is mode 2, replace; the 0x100 bit takes the name from a variable
  // instead of the command's own strings.
  RunAsMapEvent(ScriptBuilder().Add({270, 0x102, 1, 3000002}).Build());
  EXPECT_EQ(Player.GraphicFile, "Chara\\x.png");
  // A number variable holding the string variable's id.
  RunAsMapEvent(ScriptBuilder().Add({270, 0x102, 2, NormalVariable(8)}).Build());
  EXPECT_EQ(Player.Party[0].GraphicFile, "Chara\\x.png");
  RunAsMapEvent(ScriptBuilder().Add({270, 0x2, 3}, 0, {"Chara\\\\y.png"}).Build());
  EXPECT_EQ(Player.Party[1].GraphicFile, "Chara\\y.png");
}

TEST_F(CharacterCommandsTest, PartyWideOperations) {
  // The low four bits hold mode 4 and the operation starts above them, so operation 7 is sent as
  // 0x74.
  const auto run = [](int32_t operation) { RunAsMapEvent(ScriptBuilder().Add({270, 4 | operation << 4}).Build()); };
  SetParty({"A", "", "B", "", "", ""});
  // Operation 0 closes the gaps and keeps the order.
  run(0);
  EXPECT_EQ(PartyGraphics(), (std::vector<std::string>{"A", "B", "", "", "", ""}));
  // Save and restore round trip; a restore from a shorter list empties the rest.
  SetParty({"A", "B", "C", "D", "E", "F"});
  run(7);
  EXPECT_EQ(SystemState.PartyGraphics, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  run(1);
  EXPECT_EQ(PartyGraphics(), std::vector<std::string>(6));
  run(8);
  EXPECT_EQ(PartyGraphics(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  SystemState.PartyGraphics = {"Z"};
  run(8);
  EXPECT_EQ(PartyGraphics(), (std::vector<std::string>{"Z", "", "", "", "", ""}));
  SystemState.PartyGraphics.clear();
  run(8);
  EXPECT_EQ(PartyGraphics(), std::vector<std::string>(6));
  // Nine old entries must shrink to six, which shows that saving replaces the list instead of
  // writing over its first entries.
  SystemState.PartyGraphics.assign(9, "Q");
  run(7);
  EXPECT_EQ(SystemState.PartyGraphics.size(), 6u);

  Player.X = 14;
  run(2);
  // The last member is checked, so a loop that stops early is noticed.
  EXPECT_EQ(Player.Party[4].X, 14);
  Player.HeldDirection = 6;
  run(3);
  EXPECT_TRUE(Player.FollowingHeld);
  EXPECT_EQ(Player.HeldDirection, 0);
  run(4);
  EXPECT_FALSE(Player.FollowingHeld);
  run(5);
  EXPECT_EQ(Player.Opacity, 0);
  EXPECT_EQ(Player.Party[4].Opacity, 0);
  run(6);
  EXPECT_EQ(Player.Party[2].Opacity, 255);
  run(10);
  EXPECT_EQ(SystemState.PartyCommandFlag, 0);
  run(9);
  EXPECT_EQ(SystemState.PartyCommandFlag, 1);
  // Every party command makes the members' shadows load again.
  SystemState.SystemValue36 = 3;
  // ShadowLastLoaded starts out equal to SystemValue36, so the -1 below has to come from the
  // command itself and not from a difference between the two.
  Player.Party[1].ShadowLastLoaded = 3;
  run(11);
  EXPECT_EQ(Player.Party[1].RangeBytes[0], 3);
  EXPECT_EQ(Player.Party[1].ShadowLastLoaded, -1);
}

}  // namespace
}  // namespace test_support
