#pragma once
// Game_ChoiceWindow: the choice window of the map scene. One line per choice inside a
// window drawn from a nine-part skin, with an animated, blinking nine-part cursor over
// the selected line. Keys, the mouse and sounds move and decide; the result goes into
// the waiting script's branch state. Shown with a message, it waits until the message
// is revealed and closes the message when it closes.

#include <cstdint>
#include <vector>

#include "text/game_text_context.h"

class Game_ChoiceWindow {
 public:
  // The special results of leaving with left, right and by a skip.
  static constexpr int32_t kLeftResult = 98;
  static constexpr int32_t kRightResult = 99;
  static constexpr int32_t kSkipResult = 100;
  static constexpr int32_t kOpenDelay = 4;
  static constexpr int32_t kBlinkPeriod = 140;
  static constexpr int32_t kBlinkStep = 3;
  static constexpr int32_t kBlinkMiddle = 70;
  static constexpr int32_t kBlinkFloor = 185;
  static constexpr int32_t kSkinFadeIn = 64;
  static constexpr int32_t kSkinFadeOut = 60;
  static constexpr int32_t kTicksPerCursorFrame = 5;
  // Data versions: the margins of the window from 230, the skin table's column.
  static constexpr int32_t kMarginDataVersion = 230;
  static constexpr int32_t kSkinBottomDataVersion = 228;
  // Text padding added to the window below kMarginDataVersion.
  static constexpr int32_t kOldWindowPadding = 26;

  struct Rect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };

  Game_ChoiceWindow();
  ~Game_ChoiceWindow();
  Game_ChoiceWindow(const Game_ChoiceWindow&) = delete;
  Game_ChoiceWindow& operator=(const Game_ChoiceWindow&) = delete;

  // (Re)loads the skin (type 10, item 1) and the cursor (item 2).
  void LoadSkin();
  void FreeImages();
  void Open();
  void Update();
  void Draw();
  // Writes the result into the waiting script and clears the choice hand-over fields;
  // a message shown with the choice closes after it.
  void Close();

  // The rectangles in game units.
  Rect SkinRect() const;
  Rect LineRect(int32_t line) const;

  Game_TextContext text;
  int32_t skinEnabled = 0;
  uint8_t isOpen = 0;
  std::vector<int32_t> skinParts;
  std::vector<int32_t> cursorParts;
  int32_t skinPartWidth = 0;
  int32_t cursorPartWidth = 0;
  int32_t skinPartHeight = 0;
  int32_t cursorPartHeight = 0;
  // At least 1: the animation takes a remainder by it.
  int32_t cursorFrames = 1;
  int32_t cursorTick = 0;
  int32_t cursorImage = -1;
  int32_t skinAlpha = 0;
  int32_t blinkPhase = 0;
  int32_t blinkAlpha = 0;
  int32_t cursorIndex = 0;
  int32_t active = 0;
  int32_t windowX = 0;
  int32_t windowY = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t delayFrames = 0;
  uint8_t skinLoaded = 0;
  uint8_t cursorLoaded = 0;

 private:
  void OpenWindow();
  void TakeInput();
  void MoveCursor(int32_t step);
  void UseMouse();
  bool LineHidden(int32_t line) const;
  // The first shown line from `from` on, stepping by `step` with wrap; `from` when no
  // line is shown.
  int32_t FirstShown(int32_t from, int32_t step) const;
  void DrawNineParts(const Rect& rect, const std::vector<int32_t>& parts, size_t first, int32_t part_width,
                     int32_t part_height) const;
};

// The scene's choice window, for the subsystems that reach it from outside the scene;
// null while no scene exists.
extern Game_ChoiceWindow* SceneChoiceWindow;
