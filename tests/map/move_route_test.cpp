// Following move routes: the flow of a call, the end of a route, waits, blocked moves,
// the arguments a route names relative to its character, and the setting commands.
#include <climits>
#include <functional>
#include <initializer_list>

#include "catalogue/localize.h"
#include "data/database_builders.h"
#include "interpreter/game_event_interpreter.h"
#include "move_fixture.h"
#include "support/script_builder.h"
#include "sound/sound_fixture.h"

namespace map_test {
namespace {

// Each case builds a short route, gives it to a character and calls UpdateMoveRoute once for each
// expected pass, or UpdateMove once per frame where waits and walking matter. A command that sets
// opacity usually stands behind the command under test. A fresh character has opacity 255, so a
// changed value shows that the route got that far, and RoutePosition shows where it stopped. The
// cases work on the global map, hero, variables and settings, so what a case puts there has to be
// in place before the route runs.
constexpr uint8_t kRepeat = 0x1;
constexpr uint8_t kSkip = 0x2;

Game_MoveCommand Command(uint8_t code, std::vector<int32_t> args = {}) {
  Game_MoveCommand command;
  command.Code = code;
  command.Args = std::move(args);
  return command;
}

// The flags share one settings byte of the route. With 0 the route neither starts over at its end
// nor steps past a blocked move.
Game_MoveRoute RouteOf(std::initializer_list<Game_MoveCommand> commands, uint8_t flags = 0) {
  Game_MoveRoute route;
  route.Commands = commands;
  route.Settings[Game_MoveRoute::kSettingRouteFlags] = flags;
  return route;
}

// Map event 12 at (8, 8) following `route` as a route given by a command.
Game_Character Follower(Game_MoveRoute route) {
  Game_Character c;
  c.SetGraphic("walker.png");
  c.Id = 12;
  c.MoveTo(8, 8, 1);
  c.Route = std::move(route);
  // A forced route is replaced by SavedRoute when it ends, together with its position. Cases that
  // check RoutePosition after the last command therefore clear this flag first.
  c.ForcedRoute = true;
  return c;
}

class RouteRunnerTest : public MoveTest {};

TEST_F(RouteRunnerTest, SettingCommandsRunTogetherAndARepeatRestartsAtTheNextCall) {
  Game_Character c = Follower(RouteOf({Command(45, {300}), Command(29, {5})}, kRepeat));
  // A counter other than 0 shows that reaching the end of the route clears it.
  c.MoveCounter = 7;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 255);
  EXPECT_EQ(c.MoveSpeed, 5);
  EXPECT_EQ(c.RoutePosition, 0);
  EXPECT_EQ(c.MoveCounter, 0);
  // The first call proves little about opacity, as 300 is cut to 255 and a fresh character already
  // has 255. Lowering both values by hand makes the second call show that the route really started
  // over from its first command.
  c.Opacity = 3;
  c.MoveSpeed = 1;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 255);
  EXPECT_EQ(c.MoveSpeed, 5);

  // Without repeat a finished route stays at its end and only resets the move counter.
  c = Follower(RouteOf({Command(45, {300})}));
  // Unforced, so the finished route stays in place and its position can still be read as 1.
  c.ForcedRoute = false;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.RoutePosition, 1);
  c.Opacity = 3;
  c.MoveCounter = 7;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 3);
  EXPECT_EQ(c.RoutePosition, 1);
  EXPECT_EQ(c.MoveCounter, 0);
}

TEST_F(RouteRunnerTest, TheEndOfAForcedRouteBringsBackTheSavedRoute) {
  Game_Character c = Follower(RouteOf({Command(45, {100})}));
  c.SavedRoute = RouteOf({Command(45, {7}), Command(45, {8})}, kRepeat);
  // The saved route was interrupted before its second command. Going on properly gives opacity 8,
  // while starting over would give 7.
  c.SavedRoutePosition = 1;
  c.UpdateMoveRoute();
  // 100 rather than 8: bringing back the saved route ends the call, and none of its commands run
  // until the next one.
  EXPECT_EQ(c.Opacity, 100);
  EXPECT_FALSE(c.ForcedRoute);
  ASSERT_EQ(c.Route.Commands.size(), 2u);
  EXPECT_EQ(c.Route.Commands[1].Args, std::vector<int32_t>{8});
  EXPECT_EQ(c.Route.Settings[Game_MoveRoute::kSettingRouteFlags], kRepeat);
  EXPECT_EQ(c.RoutePosition, 1);
  EXPECT_TRUE(c.SavedRoute.Commands.empty());
  // The restored route goes on where it was at the next call.
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 8);
}

TEST_F(RouteRunnerTest, APositionOutsideTheRouteCountsAsItsEnd) {
  // One position before the single command and one past it. Both must be handled as the end before
  // the list is indexed.
  for (int16_t position : {int16_t{-1}, int16_t{5}}) {
    SCOPED_TRACE(position);
    Game_Character forced = Follower(RouteOf({Command(45, {100})}));
    forced.SavedRoute = RouteOf({Command(45, {7})});
    forced.RoutePosition = position;
    forced.UpdateMoveRoute();
    EXPECT_FALSE(forced.ForcedRoute);  // a script waiting for it goes on
    EXPECT_EQ(forced.RoutePosition, 0);
    EXPECT_EQ(forced.Opacity, 255);  // nothing read before or after the list

    Game_Character repeating = Follower(RouteOf({Command(45, {100})}, kRepeat));
    repeating.ForcedRoute = false;
    repeating.RoutePosition = position;
    repeating.UpdateMoveRoute();
    EXPECT_EQ(repeating.RoutePosition, 0);
    EXPECT_EQ(repeating.Opacity, 255);
    // The call before only put the position back to 0. The command itself runs in this one.
    repeating.UpdateMoveRoute();
    EXPECT_EQ(repeating.Opacity, 100);
  }
}

TEST_F(RouteRunnerTest, AWaitHoldsTheRouteForItsFrames) {
  struct Case {
    int32_t frame_factor, held;
  };
  // The counter falls by the frame factor in each update, so 30 lasts 30 updates at factor 1 and
  // 30 / 2 = 15 at factor 2.
  for (const Case& k : {Case{1, 30}, Case{2, 15}}) {
    SCOPED_TRACE(k.frame_factor);
    FrameFactor = k.frame_factor;
    Game_Character c = Follower(RouteOf({Command(47, {30}), Command(45, {0})}));
    c.UpdateMove();  // runs the wait command
    ASSERT_EQ(c.WaitCounter, 30);
    int updates = 0;
    // Opacity 0 marks the command behind the wait. The limit of 100 turns a route that never goes
    // on into a failed check instead of an endless loop.
    while (c.Opacity != 0 && updates < 100) {
      c.UpdateMove();
      ++updates;
    }
    // The route goes on in the first update that finds the counter at 0.
    EXPECT_EQ(updates, k.held + 1);
  }
}

// On a map without events the hero and the party are still targets: a waited route
// that steps a party member toward the hero ends, and the script goes on.
TEST_F(RouteRunnerTest, AStepTowardTheHeroOnAMapWithoutEventsEndsAWaitedRoute) {
  constexpr int32_t kRouteCommand = 201;
  constexpr int32_t kFirstPartyMember = -3;
  constexpr int32_t kHero = -2;
  constexpr uint8_t kWaitForRoute = 0x4;
  constexpr int32_t kProbe = 1;
  HeroAt(8, 8);
  Game_Character& member = Player.Party[0];
  member.SetGraphic("walker.png");
  member.MoveTo(14, 8, 1);
  // Two numbers, so that index kProbe exists and starts at 0, which the loop below takes as not
  // yet reached.
  VariableStore.NumberSets[0].assign(2, 0);
  Screen.SceneState = 1;
  Game_EventCommand route_command;
  route_command.Ints = {kRouteCommand, kFirstPartyMember};
  route_command.MoveRoutes.push_back(RouteOf({Command(53, {kHero})}, kWaitForRoute));
  test_support::ScriptBuilder rest;
  rest.Probe(kProbe);
  Game_EventInterpreter script;
  // The route command carries the wait flag, so the probe behind it can write its variable only
  // once the member's route has ended. The last entry closes the list.
  script.OwnCommands = {route_command, rest.Commands()[0], test_support::ScriptBuilder().Build()[0]};
  script.StartList(Game_CommandListRef::Own(), 0, -1);
  // Both are updated in every frame, because the script waits while the member's own update walks
  // the route. The loop stops early when the probe has written, and after 60 frames at the latest.
  for (int frame = 0; frame < 60 && VariableStore.NumberSets[0][kProbe] == 0; ++frame) {
    script.Update();
    member.UpdateMove();
  }
  // One step toward the hero at 8 takes the member from half tile 14 to 13.
  EXPECT_EQ(member.X, 13);
  EXPECT_FALSE(member.ForcedRoute);
  EXPECT_EQ(VariableStore.NumberSets[0][kProbe], 1);
}

TEST_F(RouteRunnerTest, ABlockedStepIsRetriedUnlessTheRouteSkipsIt) {
  // The step right from half tile 8 would reach only 9, yet an event standing on 10 already blocks
  // it.
  Blocker(10, 8);
  Game_Character c = Follower(RouteOf({Command(2), Command(45, {0})}));
  for (int call = 0; call < 2; ++call) {
    c.UpdateMoveRoute();
    EXPECT_EQ(c.RoutePosition, 0);
    EXPECT_EQ(c.Direction, 6);  // it turns toward the wall each time
  }
  // With the skip flag the blocked step counts as done and the position moves on, but the command
  // behind it still has to wait for the next call.
  c = Follower(RouteOf({Command(2), Command(45, {0})}, kSkip));
  c.UpdateMoveRoute();
  EXPECT_EQ(c.RoutePosition, 1);
  EXPECT_EQ(c.Opacity, 255);  // a movement command ends the call
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 0);

  // A step that happens advances, and the route then waits for the walk.
  Map.Events.clear();
  c = Follower(RouteOf({Command(2), Command(45, {0})}));
  c.UpdateMoveRoute();
  EXPECT_EQ(c.X, 9);
  EXPECT_EQ(c.RoutePosition, 1);
  // The character is still walking to half tile 9, so this call leaves the opacity command alone.
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Opacity, 255);
}

TEST_F(RouteRunnerTest, AJumpOntoAnEventIsRetriedAndAJumpThatHappensAdvances) {
  // The jump's arguments are an offset: 8 + 2 lands on half tile 10, where the blocker stands.
  Game_Character c = Follower(RouteOf({Command(21, {2, 0})}));
  Blocker(10, 8);
  c.UpdateMoveRoute();
  EXPECT_EQ(c.RoutePosition, 0);
  EXPECT_EQ(c.Direction, 6);

  Map.Events.clear();
  // The same character and route are used again. The jump can happen now only because the blocked
  // attempt left the position at 0.
  c.UpdateMoveRoute();
  EXPECT_EQ(c.X, 10);
  EXPECT_GT(c.JumpCounter, 0);
  EXPECT_EQ(c.RoutePosition, 1);
}

TEST_F(RouteRunnerTest, TheNoWaitFlagLetsOnlyTheCharacterRunnerGoOnWhileWalking) {
  struct Case {
    bool event_runner;
    int32_t no_wait;
    bool runs;
  };
  for (const Case& k : {Case{false, 0, false}, Case{false, 1, true}, Case{true, 1, false}}) {
    SCOPED_TRACE(testing::Message() << (k.event_runner ? "event" : "character") << " no-wait " << k.no_wait);
    SystemState.SystemValue50 = k.no_wait;
    Game_Event walker;
    // Only the character part is assigned; what Game_Event adds keeps its defaults.
    static_cast<Game_Character&>(walker) = Follower(RouteOf({Command(2), Command(45, {0})}, kSkip));
    walker.MoveRight(true);
    ASSERT_TRUE(walker.IsMoving());
    // The walk was started directly, not by the route, so the position is set past the step by
    // hand. The opacity command is then the next one due while the character is still moving.
    walker.RoutePosition = 1;
    if (k.event_runner) {
      walker.UpdateMoveRoute();
    } else {
      // The qualified name calls the base class's runner on the same object, so the two runners
      // can be compared under equal conditions.
      walker.Game_Character::UpdateMoveRoute();
    }
    EXPECT_EQ(walker.Opacity, k.runs ? 0 : 255);
  }
}

TEST_F(RouteRunnerTest, ArgumentsNamingTheRunningEventAreMappedOnACopy) {
  Blocker(2, 2, 12).Height = 33;
  // The route names this variable relative to its own event as 1100003. For event 12 that becomes
  // 1000000 + 12 * 10 + 3 = 1000123.
  VariableStore.SetInt(1000123, 77);  // self variable 3 of event 12 on this map
  const std::string hero_error = Localize("[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
  const std::string common_error = Localize("[動作指定]ではコモンセルフ変数を利用できません。");
  struct Case {
    const char* name;
    int32_t who;  // 0 event 12, 1 the hero, 2 party member 0, 3 an event id past 32 bits
    int32_t arg;
    int16_t opacity;
    std::string report;
  };
  // Where the argument cannot be used, the expected opacity is 0 and not the 255 set before the
  // call: the command still runs, with 0 as its value. An id too large to map does so without a
  // report.
  const Case cases[] = {
      {"own self variable", 0, 1100003, 77, ""},
      {"own information: height", 0, 9190004, 33, ""},
      {"common self variable", 0, 1600001, 0, common_error},
      {"the hero's self variable", 1, 1100003, 0, hero_error},
      {"a party member's self variable", 2, 1100003, 0, hero_error},
      {"a mapped id past 32 bits", 3, 1100003, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Game_MoveRoute route = RouteOf({Command(45, {k.arg})});
    Game_Character* c = &Player;
    if (k.who == 2) c = &Player.Party[0];
    if (k.who == 0 || k.who == 3) c = &Map.Events[0];
    const int32_t id = c->Id;
    // Ten times this id is 3,000,000,000, more than the 2,147,483,647 a signed 32-bit number
    // holds, so the mapped variable number does not fit.
    if (k.who == 3) c->Id = 300000000;
    c->Route = route;
    c->RoutePosition = 0;
    c->Opacity = 255;
    c->UpdateMoveRoute();
    // The event is shared by several cases, so its id has to be 12 again before the next one.
    c->Id = id;
    EXPECT_EQ(c->Opacity, k.opacity);
    // The stored argument must still be the relative one. Mapping it in place would leave 1000123
    // in the route instead of 1100003.
    EXPECT_EQ(c->Route.Commands[0].Args, route.Commands[0].Args);
    // Taking the reports also empties the list, so each case sees only its own.
    const auto reports = TakeReportedErrorsForTest();
    if (k.report.empty()) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, k.report);
    }
  }
}

TEST_F(RouteRunnerTest, SettingCommands) {
  database_test::ResetGlobalDatabases();
  // Types 0 to 8 are all added because the graphic command looks in type 8, and the string below
  // goes into row 2, the row its argument names.
  for (int t = 0; t <= 8; ++t) database_test::AddType(SystemDatabase, {2000}, 3);
  SystemDatabase.SetString(8, 2, 0, "guardT.png");
  VariableStore.SetInt(1000005, 4);
  struct Case {
    const char* name;
    Game_MoveCommand command;
    int16_t version;
    std::function<bool(const Game_Character&)> holds;
  };
  // Variable 1000005 holds 4, which tells a value that is looked up from one taken as written:
  // opacity and wait become 4, while the frequency becomes 1000005 cut to 16 bits, 1000005 - 15 *
  // 65536 = 16965. The rest pattern cases lie on both sides of a version boundary: at 305 rest
  // pattern 4 goes with pattern 1, at 306 the pattern equals the rest pattern.
  const Case cases[] = {
      {"opacity above 255", Command(45, {300}), 300, [](auto& c) { return c.Opacity == 255; }},
      {"opacity below 0", Command(45, {-5}), 300, [](auto& c) { return c.Opacity == 0; }},
      {"opacity from a variable", Command(45, {1000005}), 300, [](auto& c) { return c.Opacity == 4; }},
      {"rest pattern, version 305", Command(57), 305, [](auto& c) { return c.RestPattern == 4 && c.Pattern == 1; }},
      {"rest pattern, version 306", Command(56), 306, [](auto& c) { return c.RestPattern == 3 && c.Pattern == 3; }},
      {"rest pattern 0", Command(50), 306, [](auto& c) { return c.RestPattern == 0 && c.Pattern == 0; }},
      {"graphic from type 8", Command(44, {2}), 300,
       [](auto& c) { return c.GraphicFile == "guardT.png" && c.GraphicKind == 1; }},
      {"height", Command(58, {40}), 300, [](auto& c) { return c.Height == 40; }},
      {"whole-tile steps", Command(49), 300, [](auto& c) { return c.StepWidth == 2; }},
      {"half-tile steps", Command(48), 300, [](auto& c) { return c.StepWidth == 1; }},
      // Speeds take the argument itself, never a variable's content.
      {"move speed as written", Command(29, {9}), 300, [](auto& c) { return c.MoveSpeed == 9; }},
      {"frequency not read as a value", Command(30, {1000005}), 300,
       [](auto& c) { return c.MoveFrequency == static_cast<int16_t>(1000005); }},
      {"animation speed", Command(31, {0}), 300, [](auto& c) { return c.AnimationSpeed == 0; }},
      {"direction fixed", Command(36), 300, [](auto& c) { return c.DirectionFixed; }},
      {"pass-through", Command(38), 300, [](auto& c) { return c.PassThrough; }},
      {"top pass", Command(40), 300, [](auto& c) { return c.TopPass; }},
      {"walking animation off", Command(35), 300, [](auto& c) { return !c.AnimatesWhileWalking; }},
      {"standing animation on", Command(32), 300, [](auto& c) { return c.AnimatesWhileStanding; }},
      {"unknown code", Command(200, {1}), 300, [](auto& c) { return c.Opacity == 255; }},
      {"wait", Command(47, {1000005}), 300, [](auto& c) { return c.WaitCounter == 4; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Version(k.version);
    Game_Character c = Follower(RouteOf({k.command}));
    c.ForcedRoute = false;
    c.UpdateMoveRoute();
    EXPECT_TRUE(k.holds(c));
    // This holds for the unknown code too: it is passed over and cannot hold up the route.
    EXPECT_EQ(c.RoutePosition, 1);
  }
  database_test::ResetGlobalDatabases();
}

TEST_F(RouteRunnerTest, VariableCommandsSetAndAddAndFlagTheMapForRefresh) {
  // The first argument names the variable to write, the second is read as a value. The second
  // command thus adds the content of 1000123, not the number 1000123, and both commands run in the
  // same call.
  Game_Character c = Follower(RouteOf({Command(28, {1000125, 5}), Command(55, {1000125, 1000123})}));
  VariableStore.SetInt(1000123, INT32_MAX);
  c.UpdateMoveRoute();
  // 5 + INT32_MAX wraps as the machine's registers do.
  EXPECT_EQ(VariableStore.GetInt(1000125), INT32_MIN + 4);
  EXPECT_EQ(Map.RefreshFlag, 1);
}

TEST_F(RouteRunnerTest, FacingCommandsTurnAndEndTheCall) {
  struct Case {
    const char* name;
    uint8_t code;
    bool eight;
    int16_t facing, expected;
  };
  // Directions are laid out as on a number pad: 2 down, 4 left, 6 right, 8 up, 1 down-left.
  // Without diagonal rows, down-left has to become one of its two sides: a character facing right
  // turns to the left, and one facing up turns down.
  const Case cases[] = {
      {"face up", 11, false, 2, 8},
      {"face down-left, eight rows", 12, true, 6, 1},
      {"face down-left, facing against it", 12, false, 6, 4},
      {"face down-left, otherwise down", 12, false, 8, 2},
      {"turn clockwise", 22, false, 2, 4},
      {"turn counter-clockwise", 23, false, 2, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game_Character c = Follower(RouteOf({Command(k.code), Command(45, {0})}));
    c.EightDirections = k.eight;
    c.Direction = k.facing;
    c.MoveCounter = 5;
    c.UpdateMoveRoute();
    EXPECT_EQ(c.Direction, k.expected);
    EXPECT_EQ(c.MoveCounter, 0);
    EXPECT_EQ(c.RoutePosition, 1);
    // The opacity command has not run: turning ends the call just as a step does, even though
    // nobody walks.
    EXPECT_EQ(c.Opacity, 255);
  }
  // Random facing: r mod 8 over 8, 6, 4, 2 and the diagonals.
  const int16_t facings[] = {8, 6, 4, 2, 1, 3, 7, 9};
  // The generator is left seeded, so the command's draw gives this same r as long as nothing else
  // draws in between.
  const uint32_t r = SeedAndPeek(5);
  Game_Character c = Follower(RouteOf({Command(25)}));
  // Half of the possible facings are diagonals, which need eight directions.
  c.EightDirections = true;
  c.UpdateMoveRoute();
  EXPECT_EQ(c.Direction, facings[r % 8]);
}

TEST_F(RouteRunnerTest, ARepeatingRouteOfStepsAndWaitsWalksItsLoopOverFrames) {
  Map.Events.emplace_back();
  Game_Event& guard = Map.Events.back();
  static_cast<Game_Character&>(guard) = Follower(
      RouteOf({Command(2), Command(47, {5}), Command(1), Command(47, {5})}, kRepeat));
  std::vector<int32_t> standing_runs;  // frames standing still between walks, per stop
  std::vector<int32_t> stops;          // where it stood
  int32_t run = 0;
  for (int frame = 0; frame < 200; ++frame) {
    guard.UpdateMove();
    // X takes the target's value as soon as a step starts, so no value between or beyond the two
    // stops may appear.
    ASSERT_TRUE(guard.X == 8 || guard.X == 9);
    if (!guard.IsMoving()) {
      // A stop is noted in its first still frame, its length only when the next walk starts. The
      // last stop may therefore have no length yet, which is why the check below runs over
      // standing_runs.
      if (run == 0) stops.push_back(guard.X);
      ++run;
    } else if (run > 0) {
      standing_runs.push_back(run);
      run = 0;
    }
  }
  // Without enough finished stops the loop below would check little or nothing and still pass.
  ASSERT_GE(standing_runs.size(), 5u);
  // At each stop the arrival frame and the wait of 5; back at the start one frame more,
  // in which the repeat only goes back to the first command.
  for (size_t i = 0; i < standing_runs.size(); ++i) {
    EXPECT_EQ(stops[i], i % 2 == 0 ? 9 : 8) << i;
    EXPECT_EQ(standing_runs[i], i % 2 == 0 ? 6 : 7) << i;
  }
}

// The sound effect command plays list entry (value 0) one frame later, untagged.
class RouteRunnerSoundTest : public sound_test::SoundTest {};

TEST_F(RouteRunnerSoundTest, SoundEffectCommandPlaysTheListEntry) {
  File("click.wav", sound_test::ToneWav(441));
  // The third list holds the effects. Its entry 0 is empty and entry 1 is the file, so the
  // argument 1 below counts from 0.
  Lists({{{"m.wav"}}, {{"b.wav"}}, {{""}, {"click.wav"}}});
  Game_Character c;
  c.Route = RouteOf({Command(46, {1})});
  c.UpdateMoveRoute();
  ASSERT_EQ(Sound.seHandles.size(), 1u);
  EXPECT_NE(Handle(kSoundKindEffect, 1), 0);
  EXPECT_EQ(Handle(kSoundKindEffect, 0), 0);
  EXPECT_EQ(Sound.seDelays[0], 1);
  EXPECT_EQ(Sound.seTags[0], -1);
}

}  // namespace
}  // namespace map_test
