#include "state/key_configuration.h"

#include <string>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "state/game_system_state.h"
#include "state/key_names.h"

namespace {

constexpr int32_t kKeyboardFirst = 100;
constexpr int32_t kKeyboardLast = 355;
constexpr int32_t kPadFirst = 301;
constexpr int32_t kPadLast = 320;
constexpr int32_t kPadNamedLast = 315;  // buttons 1..15 read back and have names
constexpr int32_t kPadButtonOneBit = 0x10;

struct Bindings {
  int32_t* decide;
  int32_t* cancel;
  int32_t* sub;
};

Bindings BindingsOf(Game_SystemState& s, bool keyboard) {
  if (keyboard) return {&s.KeyDecide, &s.KeyCancel, &s.KeySub};
  return {&s.PadDecide, &s.PadCancel, &s.PadSub};
}

int32_t BindingOf(const Game_SystemState& s, int32_t button, bool keyboard) {
  switch (button) {
    case 0:
      return keyboard ? s.KeyDecide : s.PadDecide;
    case 1:
      return keyboard ? s.KeyCancel : s.PadCancel;
    case 2:
      return keyboard ? s.KeySub : s.PadSub;
    default:
      return 0;
  }
}

// Pad codes 318 and 319 stand for buttons 7 and 10 again, and 320 for a bit no button
// gives; the three above 317 are kept for games made with them.
int32_t PadMask(int32_t code) {
  if (code == 318) return 0x400;
  if (code == 319) return 0x2000;
  if (code == 320) return 0x400000;
  return kPadButtonOneBit << (code - kPadFirst);
}

// The button number 1..15 of a mask, 0 for any other mask.
int32_t PadButtonOfMask(int32_t mask) {
  for (int32_t n = 1; n <= kPadNamedLast - kPadFirst + 1; ++n) {
    if (mask == (kPadButtonOneBit << (n - 1))) return n;
  }
  return 0;
}

void ReportOutOfRange(bool keyboard) {
  if (!TestPlayMode) return;
  ReportError(keyboard ? Localize("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました")
                       : Localize("ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"));
}

}  // namespace

void SetKeyConfig(int32_t code, int32_t button, uint8_t keyboard, Game_SystemState* state) {
  Game_SystemState& s = state ? *state : SystemState;
  bool kb = keyboard != 0;
  int32_t v = 0;
  if (kb) {
    if (code < kKeyboardFirst || code > kKeyboardLast) return ReportOutOfRange(true);
    v = code;
  } else {
    if (code < kPadFirst || code > kPadLast) return ReportOutOfRange(false);
    v = PadMask(code);
  }
  // Only the three buttons exist; the swaps below would otherwise copy one binding
  // over another for a button that then stores nothing.
  if (button < 0 || button > 2) return;

  Bindings b = BindingsOf(s, kb);
  int32_t& d = *b.decide;
  int32_t& c = *b.cancel;
  int32_t& sub = *b.sub;
  if (v == d && button != 0) d = button == 1 ? c : sub;
  if (v == c && button != 1) c = button == 0 ? d : sub;
  if (v == sub && button != 2) sub = button == 0 ? d : c;
  int32_t* target[3] = {&d, &c, &sub};
  *target[button] = v;
}

int32_t GetKeyConfig(int32_t button, uint8_t keyboard, const Game_SystemState* state) {
  const Game_SystemState& s = state ? *state : SystemState;
  int32_t binding = BindingOf(s, button, keyboard != 0);
  if (keyboard) return binding;
  int32_t n = PadButtonOfMask(binding);
  return n ? kPadFirst + n - 1 : 0;
}

std::string GetKeyConfigName(int32_t button, uint8_t keyboard) {
  if (button < 0 || button > 2) return {};
  int32_t binding = BindingOf(SystemState, button, keyboard != 0);
  if (keyboard) {
    // A binding read from a damaged save may be any number; it names no key.
    bool in_range = binding >= kKeyboardFirst && binding <= kKeyboardLast;
    return GetKeyName(in_range ? binding - kKeyboardFirst : -1);
  }
  int32_t n = PadButtonOfMask(binding);
  if (n == 0) return {};
  return Localize("ボタン" + std::to_string(n));
}
