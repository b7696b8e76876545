/*
 * Defines the global input record, sets its enables and script inputs to their defaults, and packs
 * one step's directions and buttons into a byte. The constructor and ResetControl share the same
 * two helpers, so start-up and a later reset give the same control state.
 */
#include "state/game_input.h"

#include <algorithm>

namespace {

void ClearScriptInputs(Game_Input& in) {
  std::fill(std::begin(in.ForceButton), std::end(in.ForceButton), 0);
  std::fill(std::begin(in.ForceKey), std::end(in.ForceKey), 0);
  std::fill(std::begin(in.ForceMouseButton), std::end(in.ForceMouseButton), 0);
  in.ForceWheel = 0;
  // Unset is -1000 rather than 0, since 0 is a usable coordinate.
  in.ForceMouseX = kNoForcedValue;
  in.ForceMouseY = kNoForcedValue;
  in.ForceWheelValue = kNoForcedValue;
}

// The enable arrays have no initialisers in the class, so the constructor depends on this to give
// them values.
void EnableEverything(Game_Input& in) {
  std::fill(std::begin(in.KeyEnabled), std::end(in.KeyEnabled), 1);
  std::fill(std::begin(in.InputEnabled), std::end(in.InputEnabled), 1);
  std::fill(std::begin(in.HeroInputEnabled), std::end(in.HeroInputEnabled), 1);
  in.MouseEnabled = 1;
  in.PadEnabled = 1;
  in.PovUsable = 1;
}

}  // namespace

// Every key and device is enabled from the first step on, so an error report raised
// during start-up can already be closed.
Game_Input::Game_Input() {
  EnableEverything(*this);
  ClearScriptInputs(*this);
}

Game_Input Input;

// Being static, it works on the global Input. Key states and repeat counters are cleared too,
// while DirectionHeld, Buttons and the mouse position stay as they are.
void Game_Input::ResetControl() {
  Game_Input& in = Input;
  EnableEverything(in);
  ClearScriptInputs(in);
  std::fill(std::begin(in.KeyState), std::end(in.KeyState), 0);
  std::fill(std::begin(in.KeyStateLast), std::end(in.KeyStateLast), 0);
  in.PadButtons = 0;
  std::fill(std::begin(in.AxisWinner), std::end(in.AxisWinner), 0);
  in.EscapeHeld = in.EscapePressed = 0;
  in.PrintScreenHeld = in.PrintScreenPressed = 0;
  in.WheelDelta = 0;
  in.MouseDeltaX = in.MouseDeltaY = 0;
  in.MouseLastX = in.MouseLastY = 0;
  in.DecideRepeat = in.CancelRepeat = 0;
  in.DecideHoldFrames = in.CancelHoldFrames = 0;
  in.PovAngle = in.PovLastCardinal = in.PovFourWay = -1;
  in.StickX = in.StickY = in.StickRx = in.StickRy = in.StickZ = 0;
  in.TriggerLeft = 0;
}

// Down, right and cancel together give 2 + 8 + 32 = 42.
uint8_t InputStateOf(const Game_Input& input) {
  uint8_t s = 0;
  for (int i = 0; i < 4; ++i) {
    if (input.DirectionHeld[i]) s |= static_cast<uint8_t>(1u << i);
    if (input.Buttons[i]) s |= static_cast<uint8_t>(1u << (4 + i));
  }
  return s;
}
