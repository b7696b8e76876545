/*
 * Checks a text entry field that takes no line breaks, at two levels. The first tests drive a
 * TextEntryField directly with Insert and Key. The later ones use integer handles: injected text,
 * compositions and keys wait until Step() processes messages and then reach the field that is
 * active at that moment, so a field must be activated before the step meant to feed it. Limits and
 * cursor positions count UTF-8 bytes, while editing keys move by whole characters.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "input_test_fixture.h"
#include "platform/text_entry.h"

namespace {

namespace pt = platform::testing;
using platform::TextEntryField;

TEST(TextEntryField, ByteLimitNeverCutsACharacter) {
  const struct {
    int max_bytes;
    std::vector<std::string> typed;
    std::string expected;
  } cases[] = {
      {7, {"あいう"}, "あい"},              // the third character would need bytes 7..9
      {7, {"あい", "a", "b"}, "あいa"},     // full: b is refused
      {7, {"あ", "いう", "x"}, "あいx"},    // a refused character ends its piece, later typing still fits
      {4, {"ab\xF0\x9F\x98\x80"}, "ab"},    // four-byte emoji
      {3, {"\xE3\x81", "z"}, "\xE3\x81z"},  // a broken character counts byte by byte
      {10, {"a\r\nb\tc"}, "abc"},           // no line breaks, no control characters
  };
  for (const auto& c : cases) {
    TextEntryField f(c.max_bytes, false);
    // Each string is its own Insert call, because a refusal ends just that piece: in the third
    // case い fills byte six, う is dropped, and x still gets byte seven.
    for (const std::string& piece : c.typed) f.Insert(piece);
    EXPECT_EQ(f.text(), c.expected) << c.typed.front();
    // The cursor is a byte offset, so after "あい" it stands at 6, not 2.
    EXPECT_EQ(f.cursor(), static_cast<int>(f.text().size()));
  }
  // SetText obeys the same limit and filter as Insert: あ would bring "abc" to six bytes against a
  // limit of five. It also replaces the old text, as the second call shows.
  TextEntryField f(5, false);
  f.SetText("abcあ");
  EXPECT_EQ(f.text(), "abc");
  f.SetText("x\r\ny");
  EXPECT_EQ(f.text(), "xy");
}

TEST(TextEntryField, EditingKeysMoveByWholeCharacters) {
  TextEntryField f(100, false);
  f.Insert("aあb");
  // The cursor goes from byte 5 to 4, before b; Backspace then removes the three bytes of あ and
  // leaves it at 1, where the next Insert goes in.
  f.Key(platform::kKeyLeft);
  f.Key(platform::kKeyBackspace);  // deletes あ
  EXPECT_EQ(f.text(), "ab");
  EXPECT_EQ(f.cursor(), 1);
  f.Insert("いう");
  EXPECT_EQ(f.text(), "aいうb");
  f.Key(platform::kKeyHome);
  f.Key(platform::kKeyRight);
  // Delete removes the character after the cursor and leaves the cursor where it is, here at byte
  // 1 behind the a.
  f.Key(platform::kKeyDelete);  // deletes い
  EXPECT_EQ(f.text(), "aうb");
  f.Key(platform::kKeyEnd);
  f.Key(platform::kKeyRight);  // already at the end
  f.Key(platform::kKeyBackspace);
  EXPECT_EQ(f.text(), "aう");
  f.Key(platform::kKeyHome);
  f.Key(platform::kKeyBackspace);  // nothing before the cursor
  EXPECT_EQ(f.text(), "aう");
}

TEST(TextEntryField, EnterCompletesAndEscCancelsOnlyWhenAllowed) {
  const struct {
    bool cancel_allowed;
    int key;
    platform::TextEntryState expected;
  } cases[] = {
      {false, platform::kKeyEnter, platform::TextEntryState::kCompleted},
      {true, platform::kKeyNumpadEnter, platform::TextEntryState::kCompleted},
      {true, platform::kKeyEscape, platform::TextEntryState::kCancelled},
      {false, platform::kKeyEscape, platform::TextEntryState::kRunning},
  };
  for (const auto& c : cases) {
    TextEntryField f(10, c.cancel_allowed);
    f.Insert("ok");
    f.Key(c.key);
    EXPECT_EQ(f.state(), c.expected) << c.key << " cancel allowed " << c.cancel_allowed;
    // In the last case Esc is refused and the field keeps running, so the "!" is still accepted;
    // the other three have ended and stay at "ok".
    f.Key(c.key, /*repeat=*/true);  // an auto-repeat changes nothing more
    f.Insert("!");
    EXPECT_EQ(f.text(), f.state() == platform::TextEntryState::kRunning ? "ok!" : "ok")
        << "an ended field takes no more text";
  }
}

using TextEntryTest = InputTest;

TEST_F(TextEntryTest, CompositionIsShownButNotCommitted) {
  int h = platform::MakeKeyInput(20, true);
  ASSERT_GT(h, 0);
  ASSERT_EQ(platform::SetActiveKeyInput(h), 0);
  pt::InjectText("x");
  pt::InjectComposition("かな");
  Step();
  EXPECT_EQ(platform::GetKeyInputString(h), "x");
  EXPECT_EQ(platform::GetKeyInputComposition(h).text, "かな");
  // Two kana of three bytes each put the composition's cursor at byte 6, counted within the
  // composition and not in the committed "x".
  EXPECT_EQ(platform::GetKeyInputComposition(h).cursor, 6);

  // While the input method composes, Enter and Esc are its own.
  pt::InjectKey(platform::kKeyEnter, true);
  pt::InjectKey(platform::kKeyEscape, true);
  Step();
  EXPECT_EQ(platform::CheckKeyInput(h), 0);

  // Committed text replaces the composition, which hands Enter back to the field.
  pt::InjectText("仮名");
  Step();
  EXPECT_EQ(platform::GetKeyInputString(h), "x仮名");
  EXPECT_EQ(platform::GetKeyInputComposition(h).text, "");
  // Enter is still down from the press made during composition, so it is released first to make
  // the next press a new one.
  pt::InjectKey(platform::kKeyEnter, false);
  pt::InjectKey(platform::kKeyEnter, true);
  Step();
  EXPECT_EQ(platform::CheckKeyInput(h), 1);
}

TEST_F(TextEntryTest, AHeldEnterRepeatingDoesNotCompleteANewField) {
  int h = platform::MakeKeyInput(10, true);
  platform::SetActiveKeyInput(h);
  // The event goes straight into SDL's queue so that its repeat flag can be set. SDL copies it on
  // push, which lets the same struct serve for Backspace.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // The text is set before the queued keys are processed, so the repeated Backspace finds "ab" and
  // leaves "a".
  platform::SetKeyInputString(h, "ab");
  Step();
  EXPECT_EQ(platform::CheckKeyInput(h), 0);
  EXPECT_EQ(platform::GetKeyInputString(h), "a") << "repeats still edit";
}

TEST_F(TextEntryTest, OnlyTheActiveFieldTakesInput) {
  int a = platform::MakeKeyInput(10, false);
  int b = platform::MakeKeyInput(10, false);
  ASSERT_NE(a, b);
  platform::SetActiveKeyInput(a);
  pt::InjectText("one");
  Step();
  platform::SetActiveKeyInput(b);
  pt::InjectText("two");
  Step();
  EXPECT_EQ(platform::GetKeyInputString(a), "one");
  EXPECT_EQ(platform::GetKeyInputString(b), "two");

  // -1 makes no field active; text that arrives then is dropped and not kept for later.
  platform::SetActiveKeyInput(-1);
  pt::InjectText("three");
  Step();
  EXPECT_EQ(platform::GetKeyInputString(b), "two");

  // A field made active again runs again, keeping its text.
  platform::SetActiveKeyInput(a);
  pt::InjectKey(platform::kKeyEnter, true);
  Step();
  ASSERT_EQ(platform::CheckKeyInput(a), 1);
  platform::SetActiveKeyInput(a);
  EXPECT_EQ(platform::CheckKeyInput(a), 0);
  EXPECT_EQ(platform::GetKeyInputString(a), "one");

  EXPECT_EQ(platform::DeleteKeyInput(a), 0);
  // Deleting the active field also clears the active handle, and later calls with the old handle
  // fail instead of reaching another field.
  EXPECT_EQ(platform::ActiveKeyInput(), -1);
  EXPECT_EQ(platform::CheckKeyInput(a), -1);
  EXPECT_EQ(platform::DeleteKeyInput(a), -1);
  EXPECT_EQ(platform::SetActiveKeyInput(a), -1);
  EXPECT_EQ(platform::SetKeyInputString(a, "x"), -1);
  EXPECT_EQ(platform::GetKeyInputString(a), "");
  EXPECT_EQ(platform::MakeKeyInput(0, false), -1);
}

TEST_F(TextEntryTest, ImeOffIgnoresComposition) {
  int h = platform::MakeKeyInput(10, false);
  platform::SetActiveKeyInput(h);
  platform::SetImeEnabled(false);
  pt::InjectComposition("か");
  pt::InjectText("k");
  Step();
  // With the input method off the composition is ignored, but plain committed text still arrives.
  EXPECT_EQ(platform::GetKeyInputComposition(h).text, "");
  EXPECT_EQ(platform::GetKeyInputString(h), "k");
}

}  // namespace
