/*
 * Runs the choice window from opening to result, one step with each Update. Text waiting in
 * Screen.PendingChoiceText makes Update open the window; later calls wait for the text to be
 * revealed and then take input, until Close hands over the result and clears the request in
 * Screen. The line metrics that `text` lays out in Open decide the window's size, the lines the
 * cursor may rest on and the rectangles the mouse is tested against. Draw changes none of the
 * window's own fields apart from rendering `text`, and it shows a skin or cursor only after
 * LoadSkin has loaded one. Positions are kept in game units and multiplied by the screen scale
 * when drawing.
 */
#include "text/game_choice_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/graphics.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/game_message_window.h"
#include "text/window_images.h"
#include "text/window_wait_hooks.h"

Game_ChoiceWindow* SceneChoiceWindow = nullptr;

namespace {
constexpr int32_t kSkipToSpecialBit = 4;
constexpr int32_t kLeftAllowedBit = 1;
constexpr int32_t kRightAllowedBit = 2;
constexpr int32_t kNoCancel = -1;
constexpr int32_t kResultBias = 2;
constexpr int32_t kDirectionUp = 8;
constexpr int32_t kDirectionDown = 2;
constexpr int32_t kDefaultCentreTiles = 10;
constexpr int32_t kDefaultWindowMiddle = 170;
constexpr int32_t kOpaque = 255;

int32_t DataVersion() { return Game_Settings::GetValue(kSettingValueDataVersion); }

// a of the old rectangles: 3 for tile size 48, 2 for 40, 1 for 32, else 0.
int32_t TileClass() {
  switch (TileSize) {
    case 48:
      return 3;
    case 40:
      return 2;
    case 32:
      return 1;
    default:
      return 0;
  }
}

// Tenths of a tile, rounded down: 4 tenths of a 48-pixel tile are 19.
int32_t TileTenths(int32_t tenths) { return tenths * TileSize / 10; }

// An index outside the list reads as 0, so a line without layout has no height and counts as
// hidden.
int32_t At(const std::vector<int32_t>& values, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : 0;
}

int32_t Scale() { return std::max(ScreenScale, 1); }

// Lets -1, the mark of an image that is not loaded, pass without a call.
void DeleteHandle(int32_t handle) {
  if (handle > 0) platform::DeleteImage(handle);
}
}  // namespace

Game_ChoiceWindow::Game_ChoiceWindow() { text.choiceLayout = 1; }

Game_ChoiceWindow::~Game_ChoiceWindow() { FreeImages(); }

void Game_ChoiceWindow::FreeImages() {
  if (cursorLoaded) {
    DeleteHandle(cursorImage);
    cursorLoaded = 0;
  }
  for (int32_t handle : skinParts) DeleteHandle(handle);
  // The whole cursor image heads its list; it went above when loaded.
  for (int32_t handle : cursorParts) {
    if (handle != cursorImage) DeleteHandle(handle);
  }
  // Reset after the loop, which still compares each part with it to avoid deleting the same image
  // twice.
  cursorImage = -1;
  skinLoaded = 0;
  skinParts.clear();
  cursorParts.clear();
}

void Game_ChoiceWindow::LoadSkin() {
  FreeImages();
  const WindowImageEntry skin = ReadWindowImageEntry(kChoiceSkinItem);
  const int32_t skin_image = LoadWindowImage(skin.name, 3, 3, &skinParts);
  skinLoaded = skin_image != -1;
  skinPartWidth = skinPartHeight = 0;
  if (skinLoaded) {
    int w = 0, h = 0;
    platform::GetImageSize(skin_image, &w, &h);
    // Whole thirds: a skin 50 pixels wide has parts 16 wide.
    skinPartWidth = w / 3;
    skinPartHeight = h / 3;
  }

  const WindowImageEntry cursor = ReadWindowImageEntry(kChoiceCursorItem);
  cursorFrames = cursor.frames;
  // Each animation frame takes three rows of parts. cursorFrames must be at least 1, since the
  // height is divided by this below and Update takes a remainder by cursorFrames.
  const int64_t rows = 3 * static_cast<int64_t>(cursorFrames);
  cursorImage = LoadWindowImage(cursor.name, 3,
                                static_cast<int32_t>(std::min<int64_t>(rows, std::numeric_limits<int32_t>::max())),
                                &cursorParts);
  cursorLoaded = cursorImage != -1;
  cursorPartWidth = cursorPartHeight = 0;
  if (!cursorLoaded) return;
  int w = 0, h = 0;
  platform::GetImageSize(cursorImage, &w, &h);
  cursorPartWidth = w / 3;
  // An image 96 high with 4 frames has 12 rows, each 8 high. With a height of 10 the result is 0,
  // which is reported below, and DrawNineParts then draws no cursor.
  cursorPartHeight = static_cast<int32_t>(h / rows);
  if (cursorPartHeight == 0) {
    ReportError(Localize("システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
                Localize("選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                Localize("「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"));
  }
}

bool Game_ChoiceWindow::LineHidden(int32_t line) const { return At(text.lineHeights, line) == 0; }

void Game_ChoiceWindow::Open() {
  const int32_t count = Screen.ChoiceCount;
  cursorIndex = SystemState.ChoiceInitialIndex;
  // The initial index serves one window; the next starts at the first line unless it is set again.
  SystemState.ChoiceInitialIndex = 0;
  // Brings the index into the choices: with 3 choices 7 becomes 2, and with none it becomes 0.
  cursorIndex = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(cursorIndex, int64_t{count} - 1), 0));
  // Replaces the delay that OpenWindow set just before.
  if (Screen.ChoiceWithMessage) delayFrames = SystemState.MessageDelay;
  if (!Screen.PendingChoiceText.empty()) {
    text.lastText.clear();
    text.sourceText = Screen.PendingChoiceText;
  }
  const uint8_t reveal_all = text.revealAllOnReset;
  // Switched on for this one layout and put back after it, so the caller's own setting survives.
  text.revealAllOnReset = 1;
  text.Render(false, 0.0, 1.0, 1.0);
  text.revealAllOnReset = reveal_all;
  // Without any line there is nothing to choose, so the choice ends at once with the cancel index.
  // OpenWindow sees isOpen cleared and stops there too.
  if (text.lineTops.empty()) {
    cursorIndex = Screen.ChoiceCancelIndex;
    Close();
    Screen.ChoiceCursor = cursorIndex;
    return;
  }
  // The starting line may be hidden; the search then goes forward and wraps.
  if (count > 0) cursorIndex = FirstShown(cursorIndex, 1);
  windowWidth = text.lineWidths.empty() ? 0 : *std::max_element(text.lineWidths.begin(), text.lineWidths.end());
  const int32_t last = static_cast<int32_t>(text.lineTops.size()) - 1;
  // The bottom of the last line: tops 0, 24 and 48 with a height of 24 give 72.
  windowHeight = At(text.lineTops, last) + At(text.lineHeights, last);
  if (DataVersion() < kMarginDataVersion) {
    windowWidth += kOldWindowPadding;
    windowHeight += kOldWindowPadding;
  }
}

void Game_ChoiceWindow::Update() {
  blinkPhase = (blinkPhase + kBlinkStep) % kBlinkPeriod;
  // Swings between 185 and 255: phase 0 gives 70 + 185 = 255, phase 70 gives 185, and then it
  // rises again.
  blinkAlpha = std::abs(blinkPhase - kBlinkMiddle) + kBlinkFloor;
  // Runs through 5 ticks for each cursor frame, so 4 frames repeat after 20 calls.
  cursorTick = static_cast<int32_t>((static_cast<int64_t>(cursorTick) + 1) %
                                    (static_cast<int64_t>(cursorFrames) * kTicksPerCursorFrame));
  // Both flags must agree: a choice with a message waits until the message is complete, and one
  // without waits while a message is still marked complete.
  if (Screen.ChoiceWithMessage != Screen.MessageComplete) {
    Screen.ChoiceCursor = -1;
    return;
  }
  if (delayFrames > 0) {
    // A delay of 4 lasts four calls, or two with an opaque skin (4, 1, -2). The fade below stands
    // still meanwhile.
    delayFrames -= skinAlpha == kOpaque ? 3 : 1;
    return;
  }
  AdvanceReveal(text);
  // Fading in takes four calls (64, 128, 192, 255) and fading out from 255 takes five.
  skinAlpha = active && skinEnabled ? std::min(skinAlpha + kSkinFadeIn, kOpaque) : std::max(skinAlpha - kSkinFadeOut, 0);
  if (isOpen) {
    if (!TextFullyRevealed(text)) return;
    // A request to close is met once the text is fully revealed. Without the skip bit the line
    // under the cursor becomes the result.
    if (Screen.ChoiceCloseRequest) {
      if (Screen.ChoiceFlags & kSkipToSpecialBit) cursorIndex = kSkipResult;
      Close();
      return;
    }
    TakeInput();
    Screen.ChoiceCursor = cursorIndex;
    return;
  }
  if (Screen.PendingChoiceText.empty()) {
    if (active) {
      active = 0;
      Screen.WindowOpen = 0;
    }
    Screen.ChoiceCursor = -1;
    return;
  }
  OpenWindow();
}

void Game_ChoiceWindow::OpenWindow() {
  isOpen = 1;
  Screen.WindowOpen = 1;
  active = 1;
  // Must come before Open, which may put the message's delay in its place.
  delayFrames = kOpenDelay;
  Open();
  if (!isOpen) {
    active = 0;
    return;
  }
  // Any value other than 0 and 1 leaves skinEnabled as it was.
  if (SystemState.SystemValue14 == 0) {
    skinEnabled = 0;
    skinAlpha = 0;
  } else if (SystemState.SystemValue14 == 1) {
    skinEnabled = 1;
  }
  const int32_t s = Scale();
  // The X setting is the window's centre, with -1 standing for ten tiles: for a tile size of 32
  // that is 320, so a window 200 wide starts at 220.
  const int32_t centre = SystemState.ChoiceWindowX == -1 ? TileSize * kDefaultCentreTiles : SystemState.ChoiceWindowX;
  windowX = centre - windowWidth / 2;
  // Unlike X, a given Y is the top edge itself; just the default is centred, around 170 divided by
  // the scale.
  windowY = SystemState.ChoiceWindowY == -1 ? kDefaultWindowMiddle / s - windowHeight / 2 : SystemState.ChoiceWindowY;
  if (DataVersion() >= kMarginDataVersion) {
    text.originX = static_cast<float>(windowX * s);
    text.originY = static_cast<float>((windowY + SystemState.ChoiceSpacingY) * s);
  } else {
    // For a tile size of 40 the inset is 16 + 2 = 18 on both axes.
    const int32_t inset = TileTenths(4) + 2;
    text.originX = static_cast<float>((windowX + inset) * s);
    text.originY = static_cast<float>((windowY + inset) * s);
  }
}

// The checks do not exclude one another. The first Close clears the result slot, so a second one
// in the same call hands over no further result. Movement comes first, so a move and a decision
// together choose the new line.
void Game_ChoiceWindow::TakeInput() {
  const int32_t cancel = Screen.ChoiceCancelIndex;
  if (Input.Dir4Repeat == kDirectionUp) MoveCursor(-1);
  if (Input.Dir4Repeat == kDirectionDown) MoveCursor(1);
  if (Input.ButtonsPressed[kButtonDecide]) {
    Close();
    PlaySe(SystemState.ChoiceDecideSe);
  }
  if (Input.ButtonsPressed[kButtonCancel] && cancel != kNoCancel) {
    cursorIndex = cancel;
    Close();
    PlaySe(SystemState.ChoiceCancelSe);
  }
  if ((Screen.ChoiceFlags & kLeftAllowedBit) && Input.DirectionPressed[kDirLeft]) {
    cursorIndex = kLeftResult;
    Close();
    PlaySe(SystemState.ChoiceCancelSe);
  }
  if ((Screen.ChoiceFlags & kRightAllowedBit) && Input.DirectionPressed[kDirRight]) {
    cursorIndex = kRightResult;
    Close();
    PlaySe(SystemState.ChoiceCancelSe);
  }
  if (SystemState.MouseForWindows == 1) UseMouse();
}

void Game_ChoiceWindow::MoveCursor(int32_t step) {
  const int64_t count = Screen.ChoiceCount;
  // Without choices there is no line to move to.
  if (count <= 0) return;
  cursorIndex = FirstShown(static_cast<int32_t>(((cursorIndex + step) % count + count) % count), step);
  PlaySe(SystemState.ChoiceCursorSe);
}

// Lines without metrics are hidden, so only the laid-out lines are searched: the
// result is that of stepping line by line through all the choices, without taking
// as many steps as a huge choice count would.
int32_t Game_ChoiceWindow::FirstShown(int32_t from, int32_t step) const {
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(Screen.ChoiceCount, text.lineHeights.size()));
  if (step > 0) {
    for (int32_t line = from; line < n; ++line) {
      if (!LineHidden(line)) return line;
    }
    for (int32_t line = 0; line < std::min(from, n); ++line) {
      if (!LineHidden(line)) return line;
    }
  } else {
    for (int32_t line = std::min(from, n - 1); line >= 0; --line) {
      if (!LineHidden(line)) return line;
    }
    for (int32_t line = n - 1; line > from; --line) {
      if (!LineHidden(line)) return line;
    }
  }
  return from;
}

void Game_ChoiceWindow::UseMouse() {
  // Every line past the laid-out ones has the same rectangle, so the first of them
  // stands for all.
  const int64_t laid_out = static_cast<int64_t>(text.lineTops.size());
  const int32_t lines = static_cast<int32_t>(std::min<int64_t>(Screen.ChoiceCount, laid_out + 1));
  for (int32_t line = 0; line < lines; ++line) {
    const Rect r = LineRect(line);
    // The borders do not count as inside, and the first matching line wins. Pointing at a line
    // selects it without a sound.
    if (r.x1 < Input.MouseX && Input.MouseX < r.x2 && r.y1 < Input.MouseY && Input.MouseY < r.y2) {
      cursorIndex = line;
      break;
    }
  }
  // The click need not hit a line: elsewhere it decides the line already selected.
  if (Input.MouseButtonsPressed[kMouseIndexLeft]) {
    Close();
    PlaySe(SystemState.ChoiceDecideSe);
  }
  if (Input.MouseButtonsPressed[kMouseIndexRight] && Screen.ChoiceCancelIndex != kNoCancel) {
    cursorIndex = Screen.ChoiceCancelIndex;
    Close();
    PlaySe(SystemState.ChoiceCancelSe);
  }
}

void Game_ChoiceWindow::Close() {
  text.sourceText.clear();
  isOpen = 0;
  active = 0;
  const int32_t slot = Screen.ChoiceResultSlot;
  if (slot != -1) {
    Game_EventInterpreter* waiting = Screen.ChoiceInterpreter;
    // The bias puts choice 0 at 2 and a cancel index of -1 at 1; leaving with left gives 98 + 2 =
    // 100. This must happen before the slot and the interpreter are cleared below.
    if (waiting) GiveChoiceResultHook(*waiting, slot, static_cast<int32_t>(int64_t{cursorIndex} + kResultBias));
  }
  Screen.PendingChoiceText.clear();
  Screen.ChoiceResultSlot = -1;
  Screen.ChoiceInterpreter = nullptr;
  Screen.WindowOpen = 0;
  Screen.ChoiceCloseRequest = 0;
  Screen.MessageCloseRequest = 0;
  // The next window fades in from nothing.
  skinAlpha = 0;
  Screen.CloseMessageAfterChoice = Screen.ChoiceWithMessage;
}

Game_ChoiceWindow::Rect Game_ChoiceWindow::SkinRect() const {
  Rect r;
  r.y1 = windowY;
  const int32_t version = DataVersion();
  if (version >= kMarginDataVersion) {
    const int32_t mx = SystemState.ChoiceSpacingX, my = SystemState.ChoiceSpacingY;
    r.x1 = windowX - mx;
    r.x2 = windowX + windowWidth + mx;
    // OpenWindow puts the text one margin below windowY, so two margins here leave the same space
    // above and below it. Sideways windowX is the text's own left edge, and the skin reaches one
    // margin past it on each side.
    r.y2 = windowY + windowHeight + 2 * my;
    return r;
  }
  // Matters for tile size 40 alone, where the bottom edge lies 6 lower from version 228 on.
  const bool newer_bottom = version >= kSkinBottomDataVersion;
  switch (TileClass()) {
    case 3:
      r = {windowX, windowY, windowX + windowWidth + 16, windowY + windowHeight + 12};
      break;
    case 2:
      r = {windowX, windowY, windowX + windowWidth + 13, windowY + windowHeight + (newer_bottom ? 8 : 2)};
      break;
    case 1:
      r = {windowX, windowY, windowX + windowWidth + 3, windowY + windowHeight + 2};
      break;
    default:
      r = {windowX - 1, windowY, windowX + windowWidth - 8, windowY + windowHeight - 10};
      break;
  }
  return r;
}

Game_ChoiceWindow::Rect Game_ChoiceWindow::LineRect(int32_t line) const {
  const int32_t top = At(text.lineTops, line), height = At(text.lineHeights, line);
  if (DataVersion() >= kMarginDataVersion) {
    const int32_t s = Scale();
    const int32_t mx = SystemState.ChoiceSpacingX, my = SystemState.ChoiceSpacingY;
    // The cursor reaches a little past the text, at most 4 sideways and 3 up and down, divided by
    // the scale: with a margin of 8 at scale 2 that is 2 and 1.
    const int32_t e = std::min(mx, 4) / s, d = 3 / s;
    return {windowX - e, windowY + top + my - d, windowX + windowWidth + e, windowY + top + height + my + d};
  }
  const int32_t a = TileClass(), t4 = TileTenths(4), t2 = TileTenths(2);
  Rect r;
  // For a tile size of 40 the left edge is windowX - 9 + 8 + 1 + 16, so windowX + 16, two left of
  // the text's origin at windowX + 18.
  r.x1 = windowX - 9 + (a == 0 ? 5 : 0) + t2 + (a < 3 ? 1 : -4) + t4;
  r.x2 = windowX + windowWidth - t4 + (a == 0 ? -9 : 3) + (a >= 2 ? 10 : 0) + (a == 3 ? 8 : 0);
  r.y1 = windowY + top + t4 + (a == 0 ? 1 : 0);
  r.y2 = windowY + top + height + t4 + 3;
  return r;
}

void Game_ChoiceWindow::Draw() {
  if (!active) return;
  if (skinAlpha > 0 && skinLoaded) {
    if (skinAlpha >= kOpaque) {
      platform::SetBlendMode(platform::kBlendNone, 0);
    } else {
      platform::SetBlendMode(platform::kBlendAlpha, skinAlpha);
    }
    DrawNineParts(SkinRect(), skinParts, 1, skinPartWidth, skinPartHeight);
  }
  // With a skin the cursor waits until the skin is fully opaque; with the skin switched off it
  // shows at once.
  if ((skinEnabled == 0 || skinAlpha == kOpaque) && cursorIndex >= 0 && cursorLoaded) {
    // The game's blend numbers 0..3 are the platform's 1..4.
    platform::SetBlendMode(SystemState.ChoiceSkinBlend + 1, blinkAlpha);
    // Tick 12 is frame 2, whose nine parts start at index 1 + 18 = 19, because index 0 holds the
    // whole image.
    const size_t frame = static_cast<size_t>(cursorTick / kTicksPerCursorFrame);
    DrawNineParts(LineRect(cursorIndex), cursorParts, 1 + frame * 9, cursorPartWidth, cursorPartHeight);
  }
  platform::SetBlendMode(platform::kBlendNone, 0);
  if (delayFrames <= 0) text.Render(true, 0.0, 1.0, 1.0);
}

void Game_ChoiceWindow::DrawNineParts(const Rect& rect, const std::vector<int32_t>& parts, size_t first,
                                      int32_t part_width, int32_t part_height) const {
  // A part of no size, or a list shorter than nine parts, draws nothing.
  if (part_width <= 0 || part_height <= 0 || first + 9 > parts.size()) return;
  const int32_t s = Scale();
  // The corners keep their size, while the edges and the middle stretch. A rectangle from 212 to
  // 428 with parts 16 wide is cut at 228 and 412.
  const int32_t xs[4] = {rect.x1, rect.x1 + part_width, rect.x2 - part_width, rect.x2};
  const int32_t ys[4] = {rect.y1, rect.y1 + part_height, rect.y2 - part_height, rect.y2};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      platform::DrawImageStretched(xs[column] * s, ys[row] * s, xs[column + 1] * s, ys[row + 1] * s,
                                   parts[first + static_cast<size_t>(row * 3 + column)], true);
    }
  }
}
