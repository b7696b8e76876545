#pragma once
// The demo's title, built from common events as these games build theirs: at the start
// a title picture covers the field and a choice offers "New game", "Continue" (greyed,
// and refused with a chime, while slot 1 holds no save) and "Quit". New game clears
// the title and leaves the hero on the field where the game starts; continue loads
// slot 1; quit ends the game.

#include <cstdint>
#include <string>
#include <vector>

#include "support/common_event_writer.h"

namespace testsupport {

// Common event 20 runs the title; the numbers up to it are filled with empty events.
inline constexpr int kDemoTitleCommonEvent = 20;
// Normal variables 200 to 219 are the title's: whether a game was started or loaded
// (the title runs while it is 0), whether slot 1 holds a save, the line chosen.
inline constexpr int32_t kDemoTitleDoneVariable = 2000200;
inline constexpr int32_t kDemoTitleSaveVariable = 2000201;
inline constexpr int32_t kDemoTitleChoiceVariable = 2000202;
inline constexpr int kDemoTitleVariableCount = 220;
inline constexpr const char* kDemoTitleImage = "Picture/title.png";
inline constexpr int32_t kDemoTitlePicture = 40;
inline constexpr int32_t kDemoTitleTextPicture = 41;
inline constexpr const char* kDemoTitleText = "Demo game";
inline constexpr const char* kDemoTitleChoices[] = {"New game", "Continue", "Quit"};
// The slot that continue loads.
inline constexpr const char* kDemoTitleSaveFile = "Save/SaveData01.sav";

// Appends the title's common events to the demo's, as numbers 20 on.
void AppendDemoTitle(std::vector<StoredCommonEvent>& records);

// The title picture, a screen large: a night sky over hills, drawn here.
std::vector<uint8_t> DemoTitleImage();

}  // namespace testsupport
