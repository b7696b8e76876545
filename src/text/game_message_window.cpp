/*
 * Carries one message from pending text to closed window, one step per Update call. A running
 * start delay is counted down first, then the reveal advances, and then an open window checks key
 * waits, completion and closing, or a closed one takes up a pending text. The screen state is the
 * hand-over: text and close requests come in through it, and its open, shown and complete flags
 * report the message's progress.
 */
#include "text/game_message_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "platform/graphics.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/window_images.h"
#include "text/window_wait_hooks.h"

Game_MessageWindow* SceneMessageWindow = nullptr;

namespace {
// Reveal units per FrameFactor at a speed of 1 are speed / this.
constexpr double kRevealFramesPerSpeedUnit = 30.0;

bool DecideOrCancelPressed() {
  return Input.ButtonsPressed[kButtonDecide] || Input.ButtonsPressed[kButtonCancel];
}

bool MouseAdvances() { return SystemState.MouseForWindows == 1 && Input.MouseButtonsPressed[kMouseIndexLeft]; }
}  // namespace

// At a speed of 240 and a FrameFactor of 1, each call adds 240 / 30 = 8 units. The pause is tested
// before it is counted down, so a pause of 1 still holds the text for this call.
void AdvanceReveal(Game_TextContext& text) {
  if (!text.keyWait && text.pauseFrames <= 0) {
    text.revealed = std::min(Game_MessageWindow::kRevealCap,
                             text.revealed + FrameFactor * text.revealSpeed / kRevealFramesPerSpeedUnit);
  }
  if (text.pauseFrames >= 1) text.pauseFrames -= FrameFactor;
}

// The fraction is cut off: with nothing skipped, 9.9 units do not complete a text of 10 bytes. An
// empty text is complete at once.
bool TextFullyRevealed(const Game_TextContext& text) {
  return static_cast<int64_t>(text.revealed) + text.skippedBytes >= static_cast<int64_t>(text.workText.size());
}

Game_MessageWindow::~Game_MessageWindow() {
  if (cursorLoaded && cursorImage > 0) platform::DeleteImage(cursorImage);
}

void Game_MessageWindow::LoadCursorImage() {
  if (cursorImage > 0) platform::DeleteImage(cursorImage);
  isOpen = cursorVisible = 0;
  delayFrames = cursorTick = 0;
  const WindowImageEntry entry = ReadWindowImageEntry(kMessageCursorItem);
  cursorFrames = entry.frames;
  cursorImage = LoadWindowImage(entry.name, 1, 1, nullptr);
  cursorLoaded = cursorImage != -1;
  cursorWidth = cursorHeight = 0;
  if (cursorLoaded) platform::GetImageSize(cursorImage, &cursorWidth, &cursorHeight);
  text.rebuildColours = 1;
}

void Game_MessageWindow::Close() {
  cursorVisible = 0;
  text.sourceText.clear();
  isOpen = 0;
  // Has to run before the lines below reset the wait mode and the interpreter pointer that it
  // depends on.
  if (Screen.MessageWaitMode == 1 && Screen.MessageInterpreter) EndMessageWaitHook(*Screen.MessageInterpreter);
  Screen.MessageCloseRequest = 0;
  // A text left here would make the next Update open the same message again.
  Screen.PendingMessageText.clear();
  Screen.MessageWaitMode = -1;
  Screen.MessageInterpreter = nullptr;
  Screen.WindowOpen = 0;
  Screen.ChoiceWithMessage = 0;
  Screen.CloseMessageAfterChoice = 0;
}

void Game_MessageWindow::Update() {
  Screen.MessageComplete = 0;
  Screen.MessageShown = isOpen ? 1 : 0;
  cursorTick = static_cast<int32_t>((static_cast<int64_t>(cursorTick) + 1) %
                                    (static_cast<int64_t>(cursorFrames) * kTicksPerCursorFrame));
  // A delay of 3 set by Open takes up the next three calls. The third places the text again, so
  // position settings changed meanwhile count, and the reveal starts on the fourth.
  if (delayFrames > 0) {
    if (--delayFrames == 0) Place();
    return;
  }
  AdvanceReveal(text);
  if (isOpen) {
    UpdateOpen();
    return;
  }
  if (Screen.PendingMessageText.empty()) {
    // The placed flag outlives Close, so WindowOpen is cleared here once after a message and not
    // on every idle call.
    if (placed) {
      placed = 0;
      Screen.WindowOpen = 0;
    }
    return;
  }
  Open();
}

void Game_MessageWindow::UpdateOpen() {
  if (!Screen.ChoiceWithMessage && Screen.MessageCloseRequest) {
    Close();
    return;
  }
  // Tested before completion, so the press that ends a wait cannot also close the window in the
  // same call.
  if (text.keyWait) {
    cursorVisible = 1;
    // Only the wait ends: the text goes on from the next frame.
    if (ClosePressed()) text.keyWait = 0;
    return;
  }
  if (!TextFullyRevealed(text)) return;
  Screen.MessageComplete = 1;
  cursorVisible = 1;
  // With a choice attached the keys do not close the message; it stays until the choice asks for
  // it.
  if (Screen.ChoiceWithMessage) {
    cursorVisible = 0;
    if (Screen.CloseMessageAfterChoice) Close();
    return;
  }
  if (ClosePressed() || text.autoClose) Close();
}

bool Game_MessageWindow::ClosePressed() const { return DecideOrCancelPressed() || MouseAdvances(); }

void Game_MessageWindow::Open() {
  isOpen = 1;
  text.revealSpeed = SystemState.MessageSpeed;
  Screen.WindowOpen = 1;
  text.lastText.clear();
  text.sourceText = Screen.PendingMessageText;
  delayFrames = SystemState.MessageDelay;
  text.Render(false, 0.0, 1.0, 1.0);
  Place();
}

// A setting of -1 picks the default on that axis alone: a 640 x 480 screen gives x = 640 / 2 / 20
// = 16 and y = 480 * 9.5 / 15 = 304. Other values are multiplied by the screen scale.
void Game_MessageWindow::Place() {
  text.originX = SystemState.MessageTextX == -1 ? static_cast<float>(ScreenWidth / 2 / 20)
                                                 : static_cast<float>(SystemState.MessageTextX) * static_cast<float>(ScreenScale);
  text.originY = SystemState.MessageTextY == -1 ? static_cast<float>(std::trunc(ScreenHeight * 9.5 / 15))
                                                 : static_cast<float>(SystemState.MessageTextY) * static_cast<float>(ScreenScale);
  placed = 1;
}

void Game_MessageWindow::Draw() {
  if (cursorLoaded && cursorVisible && cursorImage != -1) DrawCursor();
  if (delayFrames <= 0) {
    platform::SetBlendMode(platform::kBlendNone, 0);
    text.Render(true, 0.0, 1.0, 1.0);
  }
}

void Game_MessageWindow::DrawCursor() {
  const int32_t w = cursorWidth;
  const int32_t fh = cursorHeight / cursorFrames;
  // More frames than rows leaves strips of no height: nothing to draw.
  if (fh <= 0) return;
  const int32_t frame = cursorTick / kTicksPerCursorFrame;
  const int32_t x = SystemState.WaitCursorX - w / 2;
  const bool default_y = SystemState.MessageTextY == -1;
  const int32_t set_y =
      std::max(std::min(static_cast<int32_t>(std::trunc(ScreenHeight * 14.5 / 15)),
                        SystemState.MessageTextY + SystemState.WaitCursorY),
               0);
  const int32_t default_top = static_cast<int32_t>(std::trunc(ScreenHeight * 14.2 / 15));
  if (SoftModeFlag) {
    platform::SetBlendMode(platform::kBlendAlpha, kSoftModeCursorAlpha);
  } else {
    platform::SetBlendMode(platform::kBlendNone, 0);
  }
  if (ScreenScale != 2) {
    platform::DrawImagePart(x, default_y ? default_top : set_y, 0, frame * fh, w, fh, cursorImage, true);
    return;
  }
  // The frame is cut out as an image of its own for stretching. This call owns it and deletes it
  // after drawing.
  const int strip = platform::DeriveImage(0, frame * fh, w, fh, cursorImage);
  if (strip == -1) return;
  int32_t y1, y2;
  if (default_y) {
    y1 = default_top;
    y2 = (fh + static_cast<int32_t>(std::trunc(TileSize * 14.2))) * 2;
  } else {
    y1 = set_y * 2;
    y2 = y1 + (cursorHeight * 2) / cursorFrames;
  }
  // The right edge uses w - w / 2 so that odd widths double exactly: w = 5 at cursor x 100 spans
  // 196 to 206.
  platform::DrawImageStretched(x * 2, y1, (w - w / 2 + SystemState.WaitCursorX) * 2, y2, strip, true);
  platform::DeleteImage(strip);
}
