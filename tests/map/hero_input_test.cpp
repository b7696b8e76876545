// The hero under the player's hand: which held direction makes which step, the
// hero-control enables, the contact check before each step, and when input is ignored.
#include "hero_fixture.h"
#include "interpreter/main_interpreter.h"

namespace map_test {
namespace {

class HeroInputTest : public HeroTest {};

TEST_F(HeroInputTest, TheHeldDirectionMakesTheStepThatTheSettingAndEnablesAllow) {
  struct Case {
    int8_t setting;
    int32_t dir8, dir4;
    std::vector<InputControl> disabled;
    int32_t x, y;  // after the step, from (10, 10)
  };
  const Case cases[] = {
      {8, 3, 6, {}, 11, 11},
      {4, 3, 6, {}, 11, 10},
      {0, 6, 6, {}, 10, 10},
      {8, 5, 0, {}, 10, 10},
      {8, 1, 0, {kControlDown}, 9, 10},
      {8, 1, 0, {kControlDown, kControlLeft}, 10, 10},
      {8, 9, 0, {kControlRight}, 10, 9},
      {8, 7, 0, {kControlUp}, 9, 10},
      {8, 2, 2, {kControlDown}, 10, 10},
      {4, 0, 8, {kControlLeft}, 10, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << int{c.setting} << " dir8 " << c.dir8 << " dir4 " << c.dir4);
    Input = Game_Input();
    Stand(10, 10);
    Game_Settings::SetByte(2, c.setting);
    for (InputControl control : c.disabled) Input.HeroInputEnabled[control] = 0;
    Input.Dir8 = c.dir8;
    Input.Dir4 = c.dir4;
    Player.Update(1, 0);
    EXPECT_EQ(Player.X, c.x);
    EXPECT_EQ(Player.Y, c.y);
  }
}

TEST_F(HeroInputTest, AContactEventAtTheDestinationStartsWhetherOrNotTheStepIsMade) {
  // A solid contact event blocks the step into it and starts all the same; one without
  // a look lets the hero walk onto it and starts too.
  Game_Event& solid = Solid(1, 11, 10, Game_Event::kStartHeroContact);
  Hold(6);
  Player.Update(1, 0);
  EXPECT_EQ(Player.X, 10);
  EXPECT_EQ(Player.Direction, 6);
  EXPECT_EQ(solid.StartRequest, 1);

  Map.Events.clear();
  Game_Event& decide = Solid(2, 9, 10, Game_Event::kStartDecideKey);
  Hold(4);
  Player.Update(1, 0);
  EXPECT_EQ(decide.StartRequest, 0);
}

TEST_F(HeroInputTest, InputWaitsForTheStepScriptsRoutesWindowsAndWaitedTransitions) {
  struct Case {
    const char* name;
    void (*set)();
    bool takes_input;
  };
  const Case cases[] = {
      {"free", [] {}, true},
      {"moving", [] { Player.DrawnX += 4; }, false},
      {"script", [] { MainInterpreter.CommandList = Game_CommandListRef::Own(); }, false},
      {"forced route", [] { Player.ForcedRoute = true; }, false},
      {"window", [] { Screen.WindowOpen = 1; }, false},
      {"transition with wait", [] { Screen.TransitionRunning = Screen.TransitionWait = 1; }, false},
      {"transition scripts wait for", [] { Screen.TransitionRunning = Screen.TransitionBlackout = 1; }, false},
      {"transition nobody waits for", [] { Screen.TransitionRunning = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Events.clear();
    Screen = Game_Screen();
    MainInterpreter = Game_EventInterpreter();
    Player = Game_Player();
    Stand(10, 10);
    // An event in front that the decide key would start, and a step right held.
    Game_Event& front = Solid(1, 10, 11, Game_Event::kStartDecideKey);
    c.set();
    const int32_t x = Player.X;
    Hold(6);
    Player.Update(1, 0);
    EXPECT_EQ(Player.X != x, c.takes_input);
    Hold(0);
    Player.X = x;
    Player.DrawnX = Player.X * 64 + (c.name == std::string("moving") ? 4 : 0);
    Player.Direction = 2;
    PressDecide();
    Player.Update(1, 0);
    Input.ButtonsPressed[kButtonDecide] = 0;
    EXPECT_EQ(front.StartRequest, c.takes_input ? 1 : 0);
  }
}

TEST_F(HeroInputTest, TheDecideKeyNeedsItsEnableAndAPress) {
  Game_Event& front = Solid(1, 10, 11, Game_Event::kStartDecideKey);
  Input.HeroInputEnabled[kControlDecide] = 0;
  PressDecide();
  Player.Update(1, 0);
  EXPECT_EQ(front.StartRequest, 0);
  Input.HeroInputEnabled[kControlDecide] = 1;
  Input.ButtonsPressed[kButtonDecide] = 0;
  Input.Buttons[kButtonDecide] = 1;  // held since earlier frames
  Player.Update(1, 0);
  EXPECT_EQ(front.StartRequest, 0);
  // The movement half alone never reads the keys.
  PressDecide();
  Player.Update(0, 1);
  EXPECT_EQ(front.StartRequest, 0);
  Player.Update(1, 0);
  EXPECT_EQ(front.StartRequest, 1);
}

}  // namespace
}  // namespace map_test
