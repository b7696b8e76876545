#pragma once
// Game_MessageWindow: the message window of the map scene. It opens when the screen
// state holds a pending message text, reveals the text at the message speed with its
// pauses, key waits and auto-close, draws the animated waiting cursor while the player
// is expected to press a key, and on closing releases the script waiting for it. It
// draws no frame of its own: only the cursor and the text.

#include <cstdint>

#include "text/game_text_context.h"

class Game_MessageWindow {
 public:
  // The reveal never runs past this many units.
  static constexpr double kRevealCap = 50000000.0;
  // Update calls per cursor animation frame.
  static constexpr int32_t kTicksPerCursorFrame = 5;
  // Blend alpha of the cursor when software drawing is chosen.
  static constexpr int32_t kSoftModeCursorAlpha = 254;

  Game_MessageWindow() = default;
  ~Game_MessageWindow();
  Game_MessageWindow(const Game_MessageWindow&) = delete;
  Game_MessageWindow& operator=(const Game_MessageWindow&) = delete;

  // (Re)loads the waiting cursor of system database type 10, item 0, and closes the
  // window's own state; the colour table is read again at the next pass.
  void LoadCursorImage();
  // Closes the window and clears the screen state's message hand-over fields; the
  // interpreter waiting for the message goes on.
  void Close();
  void Update();
  void Draw();

  Game_TextContext text;
  uint8_t isOpen = 0;
  uint8_t cursorVisible = 0;
  int32_t cursorImage = -1;
  int32_t placed = 0;
  int32_t delayFrames = 0;
  int32_t cursorTick = 0;
  // At least 1: the animation takes a remainder by it.
  int32_t cursorFrames = 1;
  int32_t cursorWidth = 0;
  int32_t cursorHeight = 0;
  uint8_t cursorLoaded = 0;

 private:
  void Place();
  void Open();
  // Steps 5 of the update while open.
  void UpdateOpen();
  bool ClosePressed() const;
  void DrawCursor();
};

// The reveal step shared with the choice window: adds the frame's units unless a key
// wait or pause holds the text, then counts a running pause down.
void AdvanceReveal(Game_TextContext& text);
// True when the whole text of the context has been revealed.
bool TextFullyRevealed(const Game_TextContext& text);

// The scene's message window, for the subsystems that reach it from outside the
// scene; null while no scene exists.
extern Game_MessageWindow* SceneMessageWindow;
