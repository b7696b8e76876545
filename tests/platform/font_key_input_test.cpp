/*
 * Draws a key input field onto a small off-screen image and checks the pixels, either against a
 * stored golden image or by counting those in the cursor's colour. The fixture hides the system
 * fonts and registers one font, so glyphs and widths don't depend on the machine. Font, colour and
 * input settings outlive a test, so teardown puts back those that would disturb others.
 */
#include <gtest/gtest.h>

#include "font_test_fonts.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "support/golden_images.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

// Differs from the other colours set in SetUp, so a count of it finds the cursor alone.
constexpr uint32_t kCursorGreen = 0x00FF00;

class KeyInputDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks::ResetGraphics();
    hooks::ResetInput();
    hooks::HideSystemFonts(true);
    AddPrivateFont(test_fonts::kGothic);
    SetDefaultFont("IPAGothic");
    SetDefaultFontSize(16);
    SetDefaultFontType(kFontTypeAntialiasingEdge8x8);
    KeyInputColors colors;
    colors.cursor = kCursorGreen;
    colors.composition_cursor = kCursorGreen;
    colors.composition_background = 0x0000A0;
    colors.conversion_line = 0xFFFF00;
    colors.text_edge = 0x800000;
    SetKeyInputColors(colors);
    field_ = MakeKeyInput(100, true);
    ASSERT_GE(field_, 1);
  }
  void TearDown() override {
    DeleteKeyInput(field_);
    hooks::ResetInput();
    SetKeyInputColors(KeyInputColors());
    SetDefaultFontType(kFontTypeNormal);
    hooks::RemoveAllPrivateFonts();
    hooks::HideSystemFonts(false);
    hooks::ResetGraphics();
  }
  // Makes a new screen on each call, so a cursor from an earlier draw can't be counted again.
  std::vector<uint32_t> Draw() {
    int screen = MakeScreen(96, 24, false);
    SetDrawTarget(screen);
    EXPECT_EQ(DrawKeyInputString(4, 4, field_), 0);
    return hooks::ReadImagePixels(screen);
  }
  // Masks off the top byte, so alpha doesn't affect the match.
  static int Count(const std::vector<uint32_t>& px, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) == rgb;
    return n;
  }
  int field_ = -1;
};

TEST_F(KeyInputDrawing, TextCompositionAndCursorOfTheActiveField) {
  SetActiveKeyInput(field_);
  SetKeyInputString(field_, "名前");
  hooks::InjectComposition("かな");
  ProcessMessages();
  ASSERT_EQ(GetKeyInputComposition(field_).text, "かな");
  EXPECT_EQ(test_support::CompareWithGolden("key_input", Draw(), 96, 24), "");
}

TEST_F(KeyInputDrawing, OnlyTheActiveFieldShowsItsCursor) {
  SetKeyInputString(field_, "abc");
  EXPECT_EQ(Count(Draw(), kCursorGreen), 0);
  SetActiveKeyInput(field_);
  std::vector<uint32_t> px = Draw();
  // Two columns over the font size of 16 give 32 pixels.
  EXPECT_EQ(Count(px, kCursorGreen), 2 * 16);
  // The cursor stands after the text.
  int x = 4 + GetDefaultStringWidth("abc");
  // Row 10 lies inside the text line, which spans rows 4 to 19.
  EXPECT_EQ(px[10 * 96 + x] & 0xFFFFFF, kCursorGreen);
  EXPECT_EQ(DrawKeyInputString(0, 0, 987654), -1);
}

}  // namespace
