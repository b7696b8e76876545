#pragma once
// Shared set-up of the message and choice window tests: the text tests' screen and
// fonts, window images and sound effects served from memory, system database types 3
// (sound effects 17 to 19), 10 (window images) and 12 (colours), fresh input, and a
// real interpreter that waits for the windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_builders.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "platform/file_source.h"
#include "platform/graphics_testing.h"
#include "platform/sound_testing.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "support/map_file_source.h"
#include "support/sound_files.h"
#include "support/window_images.h"
#include "text/game_choice_window.h"
#include "text/game_message_window.h"
#include "text_fixture.h"

namespace text_test {

inline constexpr const char* kCursorFile = "System/cursor.png";
inline constexpr const char* kSkinFile = "System/skin.png";
inline constexpr const char* kChoiceCursorFile = "System/choice_cursor.png";
// The message cursor: 2 frames of 16 x 10; skin parts 8 x 8; choice cursor parts 4 x 4.
inline constexpr int kCursorWidth = 16;
inline constexpr int kCursorStrip = 10;
inline constexpr int kSkinPart = 8;
inline constexpr int kChoicePart = 4;
inline constexpr int kFrames = 2;
inline constexpr int kDecideSe = 17, kCursorSe = 18, kCancelSe = 19;

class WindowTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    platform::testing::ResetSound();
    Sound = Game_Sound();
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    SystemState.SystemFontSize = 24;
    SystemState.SystemValue23 = 10;
    SystemState.WaitCursorX = 320;
    SystemState.WaitCursorY = 137;
    SystemState.ChoiceSpacingX = SystemState.ChoiceSpacingY = 14;
    SystemState.ChoiceDecideSe = kDecideSe;
    SystemState.ChoiceCursorSe = kCursorSe;
    SystemState.ChoiceCancelSe = kCancelSe;
    VariableStore.System = &SystemState;
    files_.Add(DataFolder + kCursorFile, test_support::CursorStripPng(kCursorWidth, kCursorStrip, kFrames));
    files_.Add(DataFolder + kSkinFile, test_support::SkinPng(kSkinPart, kSkinPart));
    files_.Add(DataFolder + kChoiceCursorFile, test_support::ChoiceCursorPng(kChoicePart, kChoicePart, kFrames));
    for (int n : {kDecideSe, kCursorSe, kCancelSe}) {
      // Lengths tell the effects apart in the mixer log.
      const std::vector<int16_t> samples(static_cast<size_t>(n) * 100, 1000);
      const std::vector<uint8_t> wav = test_support::MakeWav(44100, 1, 16, samples);
      files_.files[DataFolderPath + "SE/" + std::to_string(n) + ".wav"] = wav;
    }
    platform::InstallFileSource(&files_);
    BuildSystemDatabase({kCursorFile, kFrames}, {kSkinFile, 1}, {kChoiceCursorFile, kFrames});
    // The title start notes where the effect list's file-name slots begin.
    Screen.SoundFileSlotBase[kSoundKindEffect] = kCancelSe + 1;
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    platform::InstallFileSource(nullptr);
    Sound = Game_Sound();
    platform::testing::ResetSound();
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    database_test::ResetGlobalDatabases();
    TextTest::TearDown();
  }

  struct ImageItem {
    std::string name;
    int frames = 1;
  };
  // Types 0 to 12 of the system database: 3 the sound effects, 10 the window images, 12
  // four text colours.
  static void BuildSystemDatabase(const ImageItem& cursor, const ImageItem& skin, const ImageItem& choice_cursor) {
    database_test::ResetGlobalDatabases();
    for (int t = 0; t <= 12; ++t) database_test::AddType(SystemDatabase, {2000, 1000}, 0);
    Game_DatabaseType& effects = SystemDatabase.types[3];
    effects.field_codes = {2000, 1000, 1001, 1002};  // file, volume, pitch, loop
    // The list ends in its ten file-name slots.
    effects.items.resize(kCancelSe + 1 + 10);
    for (int n : {kDecideSe, kCursorSe, kCancelSe}) {
      Game_DatabaseItem& item = effects.items[static_cast<size_t>(n)];
      item.strings = {"SE/" + std::to_string(n) + ".wav"};
      item.ints = {0, 0, 0};
    }
    for (Game_DatabaseItem& item : effects.items) effects.SizeItemValues(item);
    Game_DatabaseType& images = SystemDatabase.types[10];
    for (const ImageItem& i : {cursor, skin, choice_cursor}) images.items.push_back({{i.frames}, {i.name}});
    Game_DatabaseType& colours = SystemDatabase.types[12];
    colours.field_codes = {1000, 1001, 1002};
    colours.items = {{{255, 255, 255}, {}}, {{255, 0, 0}, {}}, {{0, 255, 0}, {}}, {{0, 0, 255}, {}}};
  }

  // The sound effects started since the last call, by number.
  static std::vector<int> PlayedEffects() {
    // Queued effects start in the frame's sound update.
    Sound.Update();
    std::map<int, int> number_of;
    for (const auto& [number, handle] : Sound.entryHandles[kSoundKindEffect]) number_of[handle] = number;
    std::vector<int> played;
    for (const std::string& line : platform::testing::TakeSoundLog()) {
      // Effects play on duplicates of their entry's sound.
      int from = 0, to = 0;
      if (std::sscanf(line.c_str(), "duplicate %d %d", &from, &to) == 2 && number_of.count(from)) {
        number_of[to] = number_of[from];
      }
      if (line.rfind("play-once ", 0) != 0) continue;
      const int handle = std::atoi(line.c_str() + 10);
      played.push_back(number_of.count(handle) ? number_of[handle] : -handle);
    }
    return played;
  }

  // One frame of input: the record is cleared, then the presses given.
  static void ClearInput() {
    for (auto* p : {Input.ButtonsPressed, Input.DirectionPressed}) std::fill(p, p + 4, 0);
    std::fill(Input.MouseButtonsPressed, Input.MouseButtonsPressed + 3, 0);
    Input.Dir4Repeat = 0;
  }

  // The windows' frame: the choice window updates before the message window.
  void Frame() {
    choice_.Update();
    message_.Update();
  }
  void DrawFrame() {
    message_.Draw();
    choice_.Draw();
  }

  MapFileSource files_;
  Game_EventInterpreter waiting_;
  Game_MessageWindow message_;
  Game_ChoiceWindow choice_;
};

}  // namespace text_test
