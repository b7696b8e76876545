#pragma once
// The hero on the open event map: a 640 x 480 screen, half-tile steps, fresh input and
// system state, the hero standing at rest on half tile (10, 10) facing down.

#include "interpreter/main_interpreter.h"
#include "map_event_fixture.h"
#include "state/game_input.h"

namespace map_test {

class HeroTest : public MapEventTest {
 protected:
  void SetUp() override {
    MapEventTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Player = Game_Player();
    Stand(10, 10);
  }
  void TearDown() override {
    ScreenWidth = width_;
    ScreenHeight = height_;
    ScreenScale = scale_;
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    MapEventTest::TearDown();
  }

  // The hero standing at rest on half tile (x, y).
  static void Stand(int32_t x, int32_t y) {
    Player.MoveTo(x, y, 1);
    Player.Direction = 2;
  }
  // Steps the hero by whole tiles (setting byte 8); the hero takes the setting anew.
  static void WholeTileSteps(bool on) {
    Game_Settings::SetByte(8, on ? 1 : 0);
    Player.ApplySettings();
  }
  // Holds a direction on the pad: keypad value for both the eight- and four-way reads.
  static void Hold(int32_t direction) { Input.Dir8 = Input.Dir4 = direction; }
  static void PressDecide() { Input.ButtonsPressed[kButtonDecide] = 1; }
  // One frame as the shell runs it for current data: movement, then input.
  static void Frame() {
    Player.Update(0, 1);
    Player.Update(1, 0);
  }
  // Movement frames until the hero stands again.
  static void Arrive() {
    for (int i = 0; i < 200 && Player.IsMoving(); ++i) Player.Update(0, 1);
  }
  // An event with a look and a script, at half tile (x, y).
  static Game_Event& Solid(int32_t id, int32_t x, int32_t y, uint8_t start_type) {
    Game_Event& event = AddOne(id, 0, 0, PageBuilder().Start(start_type).Look("npc.png").Commands(Counting(0)));
    event.X = x;
    event.Y = y;
    return event;
  }
  // An event without a look (the hero may stand on it), at half tile (x, y).
  static Game_Event& WalkOn(int32_t id, int32_t x, int32_t y, uint8_t start_type) {
    Game_Event& event = AddOne(id, 0, 0, PageBuilder().Start(start_type).Commands(Counting(0)));
    event.X = x;
    event.Y = y;
    return event;
  }

 private:
  int32_t width_ = ScreenWidth, height_ = ScreenHeight, scale_ = ScreenScale;
};

}  // namespace map_test
