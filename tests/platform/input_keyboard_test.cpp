#include <SDL.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "input_test_fixture.h"
#include "platform/internal/input_devices.h"

namespace {

using platform::internal::KitKeyFromSdl;

struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  int code;
};

TEST(KeyMapping, KeysByPlaceAndJapaneseSymbolsByLayout) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1},
      {SDL_SCANCODE_1, SDLK_1, 2},
      {SDL_SCANCODE_0, SDLK_0, 11},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 28},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 29},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 42},
      {SDL_SCANCODE_Z, SDLK_z, 44},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 54},
      {SDL_SCANCODE_LALT, SDLK_LALT, 56},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 57},
      {SDL_SCANCODE_F1, SDLK_F1, 59},
      {SDL_SCANCODE_F10, SDLK_F10, 68},
      {SDL_SCANCODE_F11, SDLK_F11, 87},
      {SDL_SCANCODE_F12, SDLK_F12, 88},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 157},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 183},
      {SDL_SCANCODE_RALT, SDLK_RALT, 184},
      {SDL_SCANCODE_UP, SDLK_UP, 200},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 203},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 205},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 208},
      // US layout: the symbol keys keep their places.
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 13},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 26},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 40},
      // Japanese layout: ^ @ : have codes of their own, [ and ] move.
      {SDL_SCANCODE_EQUALS, SDLK_CARET, 144},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_AT, 145},
      {SDL_SCANCODE_APOSTROPHE, SDLK_COLON, 146},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_LEFTBRACKET, 26},
      {SDL_SCANCODE_BACKSLASH, SDLK_RIGHTBRACKET, 27},
      // The Japanese keyboard's own keys do not follow the symbol they type.
      {SDL_SCANCODE_INTERNATIONAL3, SDLK_BACKSLASH, 125},  // Yen
      {SDL_SCANCODE_INTERNATIONAL1, SDLK_BACKSLASH, 115},  // Ro
      {SDL_SCANCODE_INTERNATIONAL2, SDLK_UNKNOWN, 112},    // Kana
      {SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN, 121},    // Henkan
      {SDL_SCANCODE_INTERNATIONAL5, SDLK_UNKNOWN, 123},    // Muhenkan
      {SDL_SCANCODE_LANG5, SDLK_UNKNOWN, 148},             // Kanji
      {SDL_SCANCODE_GRAVE, SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_LANG5), 148},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 41},
      // Keys the games have no code for.
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
      {SDL_SCANCODE_F24, SDLK_F24, 0},
      {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0},
      {SDL_SCANCODE_A, SDLK_CARET, 30},  // a symbol outside the symbol keys changes nothing
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KitKeyFromSdl(c.scancode, c.keycode), c.code) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(KeyMapping, EveryNamedKeyCanBeReached) {
  std::set<int> reached;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) reached.insert(KitKeyFromSdl(sc, SDLK_UNKNOWN));
  for (SDL_Keycode symbol : {SDLK_CARET, SDLK_AT, SDLK_COLON}) {
    reached.insert(KitKeyFromSdl(SDL_SCANCODE_EQUALS, symbol));
  }
  std::set<int> named = {70,  112, 115, 121, 123, 125, 144, 145, 146, 148, 156, 157, 181, 183, 184,
                         197, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220, 87,  88};
  for (int code = 1; code <= 83; ++code) named.insert(code);
  for (int code : named) EXPECT_TRUE(reached.count(code)) << "key " << code;
  for (int code : reached) EXPECT_TRUE(code >= 0 && code < platform::kKeyCount);
}

void PushKey(SDL_Scancode scancode, bool down, bool repeat = false, SDL_Keycode keycode = SDLK_UNKNOWN) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = keycode;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushFocus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

using KeyboardTest = InputTest;

TEST_F(KeyboardTest, KeyEventsFillTheTableAndTheAsyncState) {
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_F24, true);  // no code: changes nothing
  EXPECT_FALSE(platform::IsKeyHeld(28)) << "events arrive only with message processing";
  Step();
  uint8_t keys[platform::kKeyCount];
  platform::ReadKeyboard(keys);
  for (int k = 0; k < platform::kKeyCount; ++k) EXPECT_EQ(keys[k], (k == 28 || k == 200) ? 1 : 0) << k;
  EXPECT_TRUE(platform::IsKeyHeld(200));
  EXPECT_FALSE(platform::IsKeyHeld(-1));
  EXPECT_FALSE(platform::IsKeyHeld(256));

  PushKey(SDL_SCANCODE_RETURN, false);
  Step();
  EXPECT_FALSE(platform::IsKeyHeld(28));
  EXPECT_TRUE(platform::IsKeyHeld(200));
}

TEST_F(KeyboardTest, LosingFocusLetsGoOfHeldKeysAndButtons) {
  platform::testing::InjectKey(44, true);
  platform::testing::InjectMouseButton(platform::kMouseLeft, true);
  Step();
  ASSERT_TRUE(platform::IsKeyHeld(44));
  platform::testing::InjectFocus(false);
  Step();
  EXPECT_FALSE(platform::IsKeyHeld(44));
  EXPECT_EQ(platform::ReadMouseButtons(), 0);
  EXPECT_FALSE(platform::IsWindowActive());
  platform::testing::InjectFocus(true);
  Step();
  EXPECT_TRUE(platform::IsWindowActive());
}

// A desktop as the game meets it: the player's keys on an X server, which sends its own
// key events ahead of SDL's, and SDL, which lets every key go when the window loses the
// keyboard, drops the key-up of a key it let go already, and takes the next key-down of
// such a key for a fresh press. The game processes messages several times a frame (at
// the frame's end and through its pacing wait), and reads the keyboard once, at its
// input step.
class HeldKeysTest : public KeyboardTest {
 protected:
  struct Key {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    unsigned on_server;  // the X key code
    int code;            // the game's
  };
  static constexpr Key kRightKey{SDL_SCANCODE_RIGHT, SDLK_RIGHT, 114, 205};
  static constexpr Key kZKey{SDL_SCANCODE_Z, SDLK_z, 52, 44};
  // Keys whose SDL names are no X names.
  static constexpr Key kSpaceKey{SDL_SCANCODE_SPACE, SDLK_SPACE, 65, 57};
  static constexpr Key kLeftShiftKey{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 50, 42};
  static constexpr Key kLeftCtrlKey{SDL_SCANCODE_LCTRL, SDLK_LCTRL, 37, 29};
  static constexpr Key kKeypad6Key{SDL_SCANCODE_KP_6, SDLK_KP_6, 85, 77};
  static constexpr int kRight = kRightKey.code;
  static constexpr int kPumpsAFrame = 4;

  void SetUp() override {
    KeyboardTest::SetUp();
    platform::internal::SetDesktopKeyQuery([this](const std::vector<unsigned>& keycodes) {
      ++looks_;
      std::vector<std::optional<bool>> down(keycodes.size());
      for (size_t i = 0; i < keycodes.size(); ++i) {
        if (desktop_tells_) down[i] = down_.count(keycodes[i]) > 0;
      }
      return down;
    });
  }

  static void Pump() {
    for (int i = 0; i < kPumpsAFrame; ++i) platform::ProcessMessages();
  }
  // One frame of the game: its message processing, then its input step.
  std::array<uint8_t, platform::kKeyCount> Frame() {
    Pump();
    std::array<uint8_t, platform::kKeyCount> keys{};
    platform::ReadKeyboard(keys.data());
    return keys;
  }
  bool Reads(int code) { return Frame()[code] != 0; }

  // The player's doing; each is followed by the game processing its messages.
  void Press(const Key& key, unsigned long at = 0) {
    down_.insert(key.on_server);
    platform::internal::NoteServerKeyEvent(true, key.on_server, at);
    PushKey(key.scancode, true, false, key.sym);
    sdl_down_.insert(key.sym);
    Pump();
  }
  void LetGo(const Key& key, unsigned long at = 0) {
    down_.erase(key.on_server);
    platform::internal::NoteServerKeyEvent(false, key.on_server, at);
    if (sdl_down_.erase(key.sym)) PushKey(key.scancode, false, false, key.sym);
    Pump();
  }
  // The desktop's auto-repeat: the X server's key-up and key-down at the same moment,
  // which SDL takes for one key-down (a fresh one for a key it let go).
  void AutoRepeat(const Key& key, unsigned long at) {
    platform::internal::NoteServerKeyEvent(false, key.on_server, at);
    platform::internal::NoteServerKeyEvent(true, key.on_server, at);
    PushKey(key.scancode, true, sdl_down_.count(key.sym) > 0, key.sym);
    sdl_down_.insert(key.sym);
    Pump();
  }
  // The same, taken apart by SDL: on a busy machine the key-down is not in yet when SDL
  // reads the key-up, and it sends both.
  void AutoRepeatTakenApart(const Key& key, unsigned long at) {
    platform::internal::NoteServerKeyEvent(false, key.on_server, at);
    if (sdl_down_.count(key.sym)) PushKey(key.scancode, false, false, key.sym);
    Pump();
    platform::internal::NoteServerKeyEvent(true, key.on_server, at);
    PushKey(key.scancode, true, false, key.sym);
    sdl_down_.insert(key.sym);
    Pump();
  }
  // SDL lets every key go.
  void LoseKeyboard() {
    for (const Key& key : {kRightKey, kZKey, kSpaceKey, kLeftShiftKey, kLeftCtrlKey, kKeypad6Key}) {
      if (sdl_down_.erase(key.sym)) PushKey(key.scancode, false, false, key.sym);
    }
    PushFocus(false);
    Pump();
  }
  void GetKeyboardBack() {
    PushFocus(true);
    Pump();
  }

  // Nothing held, nothing seen: for the next case of a table.
  void StartOver() {
    platform::testing::ResetInput();
    SetUp();
    down_.clear();
    sdl_down_.clear();
  }
  // Held, and seen held by the game.
  void Hold(const Key& key) {
    Press(key);
    Frame();
  }
  // Held, seen held, and held as the window loses the keyboard.
  void HeldWhenTheKeyboardGoes(const Key& key) {
    Press(key, 1000);
    Frame();
    LoseKeyboard();
  }
  // Held through a change of the window's hands, as through a reframe.
  void HoldOn(const Key& key) {
    Hold(key);
    LoseKeyboard();
    GetKeyboardBack();
    ASSERT_TRUE(Reads(key.code)) << "held on";
  }

  std::set<unsigned> down_;  // on the X server, by key code
  std::set<SDL_Keycode> sdl_down_;
  bool desktop_tells_ = true;
  int looks_ = 0;
};

TEST_F(HeldKeysTest, AKeyHeldWhileTheWindowLostTheKeyboardReadsHeldOnceItIsBack) {
  for (const bool by_key_up : {false, true}) {
    SCOPED_TRACE(by_key_up ? "let go with a key-up" : "let go with no key-up");
    Hold(kRightKey);
    LoseKeyboard();
    EXPECT_FALSE(Reads(kRight)) << "nothing is held without the keyboard";
    GetKeyboardBack();
    EXPECT_TRUE(Reads(kRight)) << "still down on the desktop";
    AutoRepeat(kRightKey, 100);
    EXPECT_TRUE(Reads(kRight)) << "its auto-repeat, which SDL takes for a new press";
    if (by_key_up) {
      LetGo(kRightKey, 200);
    } else {
      down_.erase(kRightKey.on_server);
      sdl_down_.erase(kRightKey.sym);
      EXPECT_TRUE(Reads(kRight)) << "up on the desktop at one step: its key-up may be on its way";
    }
    EXPECT_FALSE(Reads(kRight)) << "let go on the desktop";
    Press(kRightKey, 300);
    EXPECT_TRUE(Reads(kRight)) << "pressed again";
    LetGo(kRightKey, 400);
    Frame();
  }
}

// The key went down and the window lost the keyboard before the game's next step, as
// when the player presses F11 just as a window manager takes the keyboard for a moment:
// the key the player still holds is pressed once the window has it back.
TEST_F(HeldKeysTest, AKeyPressedJustBeforeTheWindowLostTheKeyboardIsPressedOnceItIsBack) {
  Press(kRightKey);
  LoseKeyboard();
  EXPECT_FALSE(Reads(kRight));
  GetKeyboardBack();
  EXPECT_TRUE(Reads(kRight)) << "the press the game had not seen is lost";
  down_.erase(kRightKey.on_server);
  Frame();
  EXPECT_FALSE(Reads(kRight)) << "let go on the desktop";
}

// F11 let go just as the window manager frames the window anew, before the game's next
// step, and pressed again while the keyboard is still away: the X server told of the
// key-up, so the new press is one, whether its key-down reaches the window before it has
// the keyboard back or only its auto-repeat does after.
TEST_F(HeldKeysTest, AKeyLetGoJustBeforeTheLossAndPressedAgainWhileAwayIsAPress) {
  for (const bool key_down_reaches_the_window : {true, false}) {
    SCOPED_TRACE(key_down_reaches_the_window ? "its key-down reaches the window" : "only its auto-repeat does");
    StartOver();
    Hold(kRightKey);
    LetGo(kRightKey, 1100);
    LoseKeyboard();
    if (key_down_reaches_the_window) {
      Press(kRightKey, 1500);
    } else {
      down_.insert(kRightKey.on_server);
    }
    GetKeyboardBack();
    EXPECT_FALSE(Reads(kRight)) << "held on from before its key-up";
    if (!key_down_reaches_the_window) AutoRepeat(kRightKey, 2000);
    EXPECT_TRUE(Reads(kRight)) << "the new press";
  }
}

TEST_F(HeldKeysTest, OnlyAKeyTheGameSawHeldAndTheDesktopShowsDownIsHeldOn) {
  // Let go while the keyboard was away.
  Hold(kRightKey);
  LoseKeyboard();
  down_.erase(kRightKey.on_server);
  GetKeyboardBack();
  EXPECT_FALSE(Reads(kRight));

  // Pressed while the keyboard was away: it counts from its own key-down on.
  LoseKeyboard();
  down_.insert(kRightKey.on_server);
  GetKeyboardBack();
  EXPECT_FALSE(Reads(kRight));
  Press(kRightKey);
  EXPECT_TRUE(Reads(kRight));

  // Held, but the desktop cannot tell whether it still is.
  LoseKeyboard();
  desktop_tells_ = false;
  GetKeyboardBack();
  EXPECT_FALSE(Reads(kRight));
}

// The key-up went astray (a window manager held the keyboard for a moment as the player
// let go): the key is let go once the desktop shows it up at two steps in a row, and
// the next press is one.
TEST_F(HeldKeysTest, AKeyWhoseKeyUpWasLostIsLetGoOnceTheDesktopShowsItUp) {
  Hold(kRightKey);
  down_.erase(kRightKey.on_server);
  EXPECT_TRUE(Reads(kRight)) << "up on the desktop at one step";
  EXPECT_FALSE(Reads(kRight)) << "held, with no key-up";
  // SDL still counts it down, so it sends the next press as a repeat.
  down_.insert(kRightKey.on_server);
  PushKey(kRightKey.scancode, true, true, kRightKey.sym);
  EXPECT_TRUE(Reads(kRight)) << "pressed again";
  LetGo(kRightKey);
  Frame();

  // Kept: a key the desktop cannot tell of, and an injected key, which the desktop
  // never shows down.
  Hold(kRightKey);
  desktop_tells_ = false;
  down_.erase(kRightKey.on_server);
  Frame();
  EXPECT_TRUE(Reads(kRight)) << "the desktop cannot tell";
  LetGo(kRightKey);
  desktop_tells_ = true;
  platform::testing::InjectKey(kRight, true);
  Frame();
  Frame();
  EXPECT_TRUE(Reads(kRight)) << "injected";
}

// What the player does between two of the game's steps (far apart on a busy machine, or
// with the game stopped meanwhile), and what the game reads at its next steps: each
// press is one press to the game, and a key reads held while it is held. For a key held
// on, SDL drops the key-up (it let the key go at the loss): the X server's own key-up
// tells, unless its key-down came at the same moment, which is the auto-repeat.
TEST_F(HeldKeysTest, WhatHappensBetweenTwoStepsReachesTheGameOneChangeAStep) {
  enum class Start { kUp, kHeld, kHeldOn };
  enum class Do { kPress, kLetGo, kAutoRepeat, kAutoRepeatTakenApart };
  struct Step {
    Do what;
    const Key& key;
    unsigned long at;
  };
  struct Case {
    const char* what;
    Start start;
    std::vector<const Key*> keys;
    std::vector<Step> steps;
    std::vector<int> reads;  // at the steps that follow, each key's state
  };
  const Case cases[] = {
      {"held: let go and pressed again", Start::kHeld, {&kRightKey},
       {{Do::kLetGo, kRightKey, 1000}, {Do::kPress, kRightKey, 1300}}, {0, 1, 1}},
      {"held: its auto-repeat", Start::kHeld, {&kRightKey},
       {{Do::kAutoRepeat, kRightKey, 1000}, {Do::kAutoRepeat, kRightKey, 1030}}, {1, 1}},
      {"held: its auto-repeat taken apart", Start::kHeld, {&kRightKey},
       {{Do::kAutoRepeatTakenApart, kRightKey, 1000}, {Do::kAutoRepeatTakenApart, kRightKey, 1030}}, {1, 1}},
      {"up: tapped", Start::kUp, {&kRightKey}, {{Do::kPress, kRightKey, 1000}, {Do::kLetGo, kRightKey, 1050}},
       {1, 0, 0}},
      {"up: tapped twice", Start::kUp, {&kRightKey},
       {{Do::kPress, kRightKey, 1000},
        {Do::kLetGo, kRightKey, 1050},
        {Do::kPress, kRightKey, 1100},
        {Do::kLetGo, kRightKey, 1150}},
       {1, 0, 1, 0, 0}},
      {"held on: let go and pressed again", Start::kHeldOn, {&kRightKey},
       {{Do::kLetGo, kRightKey, 1000}, {Do::kPress, kRightKey, 1300}}, {0, 1, 1}},
      {"held on: its auto-repeat", Start::kHeldOn, {&kRightKey},
       {{Do::kAutoRepeat, kRightKey, 2000}, {Do::kAutoRepeat, kRightKey, 2030}}, {1, 1, 1}},
      {"held on: let go (SDL sends no key-up: the desktop shows it up at two steps)", Start::kHeldOn,
       {&kRightKey}, {{Do::kLetGo, kRightKey, 1000}}, {1, 0, 0}},
      {"two held on: both let go and pressed again", Start::kHeldOn, {&kRightKey, &kZKey},
       {{Do::kLetGo, kRightKey, 1000},
        {Do::kLetGo, kZKey, 1010},
        {Do::kPress, kRightKey, 1300},
        {Do::kPress, kZKey, 1310}},
       {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    for (const Key* key : c.keys) {
      if (c.start != Start::kUp) Press(*key);
    }
    Frame();
    if (c.start == Start::kHeldOn) {
      LoseKeyboard();
      GetKeyboardBack();
      Frame();
    }
    for (const Step& step : c.steps) {
      switch (step.what) {
        case Do::kPress: Press(step.key, step.at); break;
        case Do::kLetGo: LetGo(step.key, step.at); break;
        case Do::kAutoRepeat: AutoRepeat(step.key, step.at); break;
        case Do::kAutoRepeatTakenApart: AutoRepeatTakenApart(step.key, step.at); break;
      }
    }
    for (size_t i = 0; i < c.reads.size(); ++i) {
      const auto keys = Frame();
      for (const Key* key : c.keys) EXPECT_EQ(keys[key->code], c.reads[i]) << "key " << key->code << ", step " << i;
    }
  }
}

// F4, Shift+F11 in test play and a minimise take the keyboard from the window and give it
// back: every key held through them reads held on alike, with no second press, and
// released once let go. SDL presses a Shift or Ctrl still down anew as the window gets
// the keyboard back, with no key event of the X server's: the key is still asked about
// by the key code it went down by, through a second change too. SDL sends no key-up for
// a key it let go (Space without auto-repeat): the desktop shows it up.
TEST_F(HeldKeysTest, EveryKeyHeldThroughChangesOfTheWindowReadsHeldWithOnePress) {
  struct Case {
    const char* what;
    const Key& key;
    bool sdl_presses_when_back;  // a modifier, which SDL presses anew
  };
  const Case cases[] = {{"Space", kSpaceKey, false},
                        {"Left Shift", kLeftShiftKey, true},
                        {"Left Ctrl", kLeftCtrlKey, true},
                        {"Keypad 6", kKeypad6Key, false}};
  for (const Case& c : cases) {
    for (const bool auto_repeat : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (auto_repeat ? ", auto-repeat on" : ", auto-repeat off"));
      StartOver();
      int presses = 0;
      bool held_before = false;
      const auto read = [&] {
        const bool held = Reads(c.key.code);
        presses += held && !held_before ? 1 : 0;
        held_before = held;
        return held;
      };
      Press(c.key, 1000);
      EXPECT_TRUE(read());
      for (int change = 0; change < 2; ++change) {
        LoseKeyboard();
        GetKeyboardBack();
        if (c.sdl_presses_when_back) {
          PushKey(c.key.scancode, true, false, c.key.sym);
          sdl_down_.insert(c.key.sym);
          Pump();
        }
        if (auto_repeat) AutoRepeat(c.key, 2000 + 100 * change);
        for (int step = 0; step < 3; ++step) EXPECT_TRUE(read()) << "change " << change << ", step " << step;
      }
      LetGo(c.key, 3000);
      read();  // its key-up may be on its way where SDL sends none
      EXPECT_FALSE(read()) << "let go";
      EXPECT_FALSE(read()) << "let go";
      EXPECT_EQ(presses, 1);
    }
  }
}

// The desktop, looked at as the game reads the keyboard, runs ahead of the events on
// their way: the player has let go of a held key, and its auto-repeat and key-up wait
// to be read. The auto-repeat after the look is no new press.
TEST_F(HeldKeysTest, AKeyTheDesktopShowsUpAheadOfItsKeyUpIsNoPress) {
  for (const bool held_on : {false, true}) {
    SCOPED_TRACE(held_on ? "held on" : "held");
    StartOver();
    if (held_on) {
      HoldOn(kRightKey);
      AutoRepeat(kRightKey, 900);
    } else {
      Hold(kRightKey);
    }
    down_.erase(kRightKey.on_server);
    EXPECT_TRUE(Reads(kRight)) << "up on the desktop, its events still on their way";
    platform::internal::NoteServerKeyEvent(true, kRightKey.on_server, 1000);
    PushKey(kRightKey.scancode, true, true, kRightKey.sym);
    platform::internal::NoteServerKeyEvent(false, kRightKey.on_server, 1010);
    PushKey(kRightKey.scancode, false, false, kRightKey.sym);
    sdl_down_.erase(kRightKey.sym);
    EXPECT_FALSE(Reads(kRight)) << "its key-up came";
    EXPECT_FALSE(Reads(kRight)) << "no press";
  }
}

// The SDL key-up at the loss is no letting go: the auto-repeat of a key held on, in the
// same frame as the keyboard comes back, is no press.
TEST_F(HeldKeysTest, AKeyHeldOnThroughALossWithinOneStepIsNoPress) {
  Hold(kRightKey);
  LoseKeyboard();
  GetKeyboardBack();
  AutoRepeat(kRightKey, 5000);
  EXPECT_TRUE(Reads(kRight));
  EXPECT_TRUE(Reads(kRight));
}

// The X server may send a held key's auto-repeat (a key-down with no key-up since the
// last) after SDL has said the keyboard went, before or after it says it is back, as a
// window manager frames the window anew: the key never went up, so that is no press. A
// key let go in another window and pressed again once the game has read it up is one.
TEST_F(HeldKeysTest, AnAutoRepeatWhileTheKeyboardComesBackIsNoPress) {
  struct Case {
    const char* what;
    bool back_first;  // the keyboard is back before the auto-repeat comes
    bool let_go;      // the key goes up after its auto-repeat
    std::vector<int> reads;
  };
  for (const Case& c : {Case{"let go before the keyboard is back", false, true, {0, 0}},
                        Case{"still held once it is back", false, false, {1, 1}},
                        Case{"let go once it is back, the look ahead of the events", true, true, {0, 0}}}) {
    SCOPED_TRACE(c.what);
    StartOver();
    HeldWhenTheKeyboardGoes(kRightKey);
    if (c.back_first) {
      down_.erase(kRightKey.on_server);  // let go on the X server, its events still on their way
      GetKeyboardBack();
    }
    platform::internal::NoteServerKeyEvent(true, kRightKey.on_server, 1660);
    PushKey(kRightKey.scancode, true, false, kRightKey.sym);
    sdl_down_.insert(kRightKey.sym);
    Pump();
    if (c.let_go) LetGo(kRightKey, 1672);
    if (!c.back_first) GetKeyboardBack();
    for (size_t i = 0; i < c.reads.size(); ++i) EXPECT_EQ(Reads(kRight), c.reads[i] != 0) << "step " << i;
  }

  StartOver();
  HeldWhenTheKeyboardGoes(kRightKey);
  down_.erase(kRightKey.on_server);  // its key-up went to another window
  EXPECT_FALSE(Reads(kRight)) << "up while the keyboard is away";
  GetKeyboardBack();
  Press(kRightKey, 3000);
  EXPECT_TRUE(Reads(kRight)) << "pressed again";
}

// The desktop is looked at once a step for every held key together, and not at all with
// none held: each look is a round trip to the X server.
TEST_F(HeldKeysTest, TheDesktopIsLookedAtOnceAStepForAllHeldKeys) {
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(looks_, 0) << "no key held";
  Hold(kRightKey);
  Hold(kZKey);
  looks_ = 0;
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(looks_, 5) << "Right and Z held, " << kPumpsAFrame << " message processings a step";
  LoseKeyboard();
  GetKeyboardBack();
  looks_ = 0;
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(looks_, 5) << "Right and Z held on";
}

// Injected keys take effect as they come: a key-down and key-up in one frame is no press.
TEST_F(KeyboardTest, InjectedKeysTakeEffectAsTheyCome) {
  constexpr int kZKeyCode = 44;
  uint8_t keys[platform::kKeyCount];
  platform::testing::InjectKey(kZKeyCode, true);
  platform::testing::InjectKey(kZKeyCode, false);
  Step();
  Step();
  platform::ReadKeyboard(keys);
  EXPECT_EQ(keys[kZKeyCode], 0);
  platform::testing::InjectKey(kZKeyCode, true);
  Step();
  platform::ReadKeyboard(keys);
  EXPECT_EQ(keys[kZKeyCode], 1);
}

TEST_F(KeyboardTest, WaitForAnyInputEndsWithTheProgramAndNeverHangsHeadless) {
  platform::testing::InjectKey(28, true);
  // Enter stays held, so no new press comes; headless the wait gives up once the
  // queued input is used up.
  EXPECT_EQ(platform::WaitForAnyInput(), 0);
  platform::testing::RequestClose();
  EXPECT_EQ(platform::WaitForAnyInput(), -1);
}

}  // namespace
