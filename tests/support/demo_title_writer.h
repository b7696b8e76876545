#pragma once
// The demo's title, built from common events as these games build theirs: at the start
// a title picture covers the field and a choice offers "New game", "Continue" (greyed,
// and refused with a chime, while neither save slot 1 nor 2 holds a file) and "Quit".
// New game clears the title and leaves the hero on the field where the game starts;
// continue asks which slot (an empty one greyed and refused) and loads it, and the
// title asks again when the load fails; quit ends the game.

#include <cstdint>
#include <string>
#include <vector>

#include "support/common_event_writer.h"

namespace testsupport {

// Common event 20 runs the title; the numbers up to it are filled with empty events.
inline constexpr int kDemoTitleCommonEvent = 20;
// Normal variables 200 to 219 are the title's: whether a game was started or loaded
// (the title runs while it is 0), the title's line chosen, the slot chosen (-1 none),
// whether slots 1 and 2 hold a save, and the menu's form (slot 1's bit plus twice
// slot 2's).
inline constexpr int32_t kDemoTitleDoneVariable = 2000200;
inline constexpr int32_t kDemoTitleChoiceVariable = 2000202;
inline constexpr int32_t kDemoTitleSlotVariable = 2000203;
inline constexpr int32_t kDemoTitleSlotOneVariable = 2000204;
inline constexpr int32_t kDemoTitleSlotTwoVariable = 2000205;
inline constexpr int32_t kDemoTitleFormVariable = 2000206;
// Normal variables up to 239: the field's update event keeps its values in 220 to 223.
inline constexpr int kDemoTitleVariableCount = 240;
inline constexpr const char* kDemoTitleImage = "Picture/title.png";
inline constexpr int32_t kDemoTitlePicture = 40;
inline constexpr int32_t kDemoTitleTextPicture = 41;
inline constexpr const char* kDemoTitleText = "Demo game";
inline constexpr const char* kDemoTitleChoices[] = {"New game", "Continue", "Quit"};
inline constexpr const char* kDemoTitleSlots[] = {"Slot 1", "Slot 2"};

// Appends the title's common events to the demo's, as numbers 20 on. Quit runs
// `before_quit` (commands of indent 2) before it ends the game, as a game does that keeps
// something of the player's when they quit.
void AppendDemoTitle(std::vector<StoredCommonEvent>& records,
                     const std::vector<StoredCommand>& before_quit = {});

// The title picture, a screen large: a night sky over hills, drawn here.
std::vector<uint8_t> DemoTitleImage();

}  // namespace testsupport
