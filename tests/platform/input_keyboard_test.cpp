#include <SDL.h>

#include <optional>
#include <set>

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

// The window loses the keyboard and gets it back, as when a window manager frames it
// anew or the player clicks another window and this one again. SDL lets every held key
// go before it says the keyboard is gone, and takes the desktop's next auto-repeat for a
// new press; the desktop (the X server, here a stand-in) tells which keys are still down.
class HeldKeysTest : public KeyboardTest {
 protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    platform::internal::SetDesktopKeyQuery([this](SDL_Keycode key) -> std::optional<bool> {
      if (!desktop_tells_) return std::nullopt;
      return down_.count(key) > 0;
    });
  }

  // Right goes down and the game runs a frame that sees it.
  void HoldRight() {
    down_.insert(SDLK_RIGHT);
    PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
    Step();
    Step();
  }
  void LoseKeyboard() {
    if (platform::IsKeyHeld(kRight)) PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
    PushFocus(false);
    Step();
  }
  void GetKeyboardBack() {
    PushFocus(true);
    Step();
  }

  static constexpr int kRight = 205;
  std::set<SDL_Keycode> down_;
  bool desktop_tells_ = true;
};

TEST_F(HeldKeysTest, AKeyHeldWhileTheWindowLostTheKeyboardReadsHeldOnceItIsBack) {
  for (const bool by_key_up : {false, true}) {
    SCOPED_TRACE(by_key_up ? "let go with a key-up" : "let go with no key-up");
    HoldRight();
    LoseKeyboard();
    EXPECT_FALSE(platform::IsKeyHeld(kRight)) << "nothing is held without the keyboard";
    GetKeyboardBack();
    EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "still down on the desktop";
    // Its auto-repeat, which SDL takes for a new press.
    PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
    Step();
    EXPECT_TRUE(platform::IsKeyHeld(kRight));
    down_.erase(SDLK_RIGHT);
    if (by_key_up) PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
    Step();
    EXPECT_FALSE(platform::IsKeyHeld(kRight)) << "let go on the desktop";
    HoldRight();
    EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "pressed again";
    PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
    down_.erase(SDLK_RIGHT);
    Step();
  }
}

// The key went down and the window lost the keyboard before the game ran another frame,
// as when the player presses F11 just as a window manager takes the keyboard for a
// moment: the key the player still holds is pressed once the window has it back.
TEST_F(HeldKeysTest, AKeyPressedJustBeforeTheWindowLostTheKeyboardIsPressedOnceItIsBack) {
  down_.insert(SDLK_RIGHT);
  PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
  PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);  // SDL lets it go at the loss
  PushFocus(false);
  Step();
  EXPECT_FALSE(platform::IsKeyHeld(kRight));
  GetKeyboardBack();
  EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "the press the game had not seen is lost";
  down_.erase(SDLK_RIGHT);
  Step();
  EXPECT_FALSE(platform::IsKeyHeld(kRight)) << "let go on the desktop";
}

TEST_F(HeldKeysTest, OnlyAKeyTheGameSawHeldAndTheDesktopShowsDownIsHeldOn) {
  // Let go while the keyboard was away.
  HoldRight();
  LoseKeyboard();
  down_.erase(SDLK_RIGHT);
  GetKeyboardBack();
  EXPECT_FALSE(platform::IsKeyHeld(kRight));

  // Pressed while the keyboard was away: it counts from its own key-down on.
  LoseKeyboard();
  down_.insert(SDLK_RIGHT);
  GetKeyboardBack();
  EXPECT_FALSE(platform::IsKeyHeld(kRight));
  PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
  Step();
  EXPECT_TRUE(platform::IsKeyHeld(kRight));

  // Held, but the desktop cannot tell whether it still is.
  LoseKeyboard();
  desktop_tells_ = false;
  GetKeyboardBack();
  EXPECT_FALSE(platform::IsKeyHeld(kRight));
}

// The key-up went astray (a window manager held the keyboard for a moment as the player
// let go): the key is let go once the desktop shows it up, and the next press is one.
TEST_F(HeldKeysTest, AKeyWhoseKeyUpWasLostIsLetGoOnceTheDesktopShowsItUp) {
  HoldRight();
  down_.erase(SDLK_RIGHT);
  Step();
  EXPECT_FALSE(platform::IsKeyHeld(kRight)) << "held on with no key-up";
  // SDL still counts it down, so it sends the next press as a repeat.
  down_.insert(SDLK_RIGHT);
  PushKey(SDL_SCANCODE_RIGHT, true, true, SDLK_RIGHT);
  Step();
  Step();
  EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "pressed again";
  PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
  down_.erase(SDLK_RIGHT);
  Step();

  // Kept: a key the desktop cannot tell of, and an injected key, which the desktop
  // never shows down.
  HoldRight();
  desktop_tells_ = false;
  down_.erase(SDLK_RIGHT);
  Step();
  Step();
  EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "the desktop cannot tell";
  PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
  Step();
  desktop_tells_ = true;
  platform::testing::InjectKey(kRight, true);
  Step();
  Step();
  Step();
  EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "injected";
}

// The player lets a held key go and presses it again between two of the game's frames
// (far apart on a busy machine): it reads up for a frame, then held, so the game sees the
// press. For a key held on, SDL drops the key-up (it let the key go at the loss): the X
// server's own key-up tells, unless its key-down came at the same moment, which is the
// auto-repeat.
TEST_F(HeldKeysTest, AKeyLetGoAndPressedAgainBetweenTwoFramesReadsUpForAFrame) {
  constexpr unsigned kRightOnServer = 114;
  struct Case {
    const char* what;
    bool held_on;
    unsigned long up_at, down_at;
    bool reads_up;
  };
  for (const Case& c : {Case{"held", false, 0, 0, true}, Case{"held on", true, 1000, 1300, true},
                        Case{"held on, its auto-repeat", true, 2000, 2001, false}}) {
    SCOPED_TRACE(c.what);
    HoldRight();
    if (c.held_on) {
      LoseKeyboard();
      GetKeyboardBack();
      Step();
      platform::internal::NoteServerKeyEvent(false, kRightOnServer, c.up_at);
      platform::internal::NoteServerKeyEvent(true, kRightOnServer, c.down_at);
    } else {
      PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
    }
    ASSERT_TRUE(platform::IsKeyHeld(kRight));
    PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
    Step();
    EXPECT_EQ(platform::IsKeyHeld(kRight), !c.reads_up) << "the frame after";
    Step();
    EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "the next frame";
    PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
    down_.erase(SDLK_RIGHT);
    Step();
    ASSERT_FALSE(platform::IsKeyHeld(kRight));
  }

  // SDL's key-up at the loss is no letting go: the auto-repeat of a key held on, in the
  // same frame as the keyboard comes back, is no press.
  HoldRight();
  PushKey(SDL_SCANCODE_RIGHT, false, false, SDLK_RIGHT);
  PushFocus(false);
  PushFocus(true);
  PushKey(SDL_SCANCODE_RIGHT, true, false, SDLK_RIGHT);
  Step();
  EXPECT_TRUE(platform::IsKeyHeld(kRight)) << "the keyboard back with the key's auto-repeat";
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
