// The debug window: its state, an SDL window drawn in software with the platform's own
// fonts, and the button and close-box presses handed on by message processing.

#include "platform/debug_window.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <vector>

#include "platform/fonts_testing.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/font_internal.h"
#include "platform/internal/kit_state.h"
#include "platform/system.h"

namespace platform {
namespace internal {
namespace {

constexpr int kWindowWidth = 200;
constexpr int kWindowHeight = 480;
constexpr int kTextHeight = 440;  // the text area; the hint and the button lie below
constexpr int kLineHeight = 14;
constexpr int kFontSize = 12;
constexpr int kMargin = 4;
// The button: right of the hint, in the bottom row.
constexpr SDL_Rect kSaveButton = {142, 448, 54, 26};
// Keeps the window on the desktop when the main window sits at its right edge.
constexpr int kRightEdgeReserve = 200;

enum class Press { kSave, kClose };

struct DebugWindow {
  bool open = false;
  bool hooked = false;
  DebugWindowTexts texts;
  std::string text;
  std::deque<Press> presses;
  std::function<void()> on_save, on_close;
  SDL_Window* window = nullptr;
  std::unique_ptr<FontData> font;
};

DebugWindow& D() {
  static DebugWindow d;
  return d;
}

// The last lines that fit: CR LF and LF end lines; a cut character at the start of
// the tail is left to the font, which shows it as one replacement glyph.
std::vector<std::string_view> TailLines(std::string_view text, int max_lines) {
  std::vector<std::string_view> lines;
  if (text.empty() || max_lines <= 0) return lines;
  // A final line break ends the last line rather than starting an empty one.
  size_t end = text.size();
  if (text[end - 1] == '\n') --end;
  for (;;) {
    size_t nl = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    size_t from = nl == std::string_view::npos ? 0 : nl + 1;
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos || static_cast<int>(lines.size()) == max_lines) break;
    end = nl;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

void FillRect(std::vector<uint32_t>& px, SDL_Rect r, uint32_t color) {
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, kWindowHeight); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, kWindowWidth); ++x)
      px[static_cast<size_t>(y) * kWindowWidth + x] = color;
}

// Black text on whatever lies below, clipped to `clip`.
void Text(std::vector<uint32_t>& px, int x, int y, std::string_view text, SDL_Rect clip) {
  DebugWindow& d = D();
  if (!d.font) return;
  TextImage image;
  LineClip wanted{clip.x - x, clip.y - y, clip.x + clip.w - x, clip.y + clip.h - y};
  LayoutText(*d.font, text, wanted, &image);
  for (int r = 0; r < image.height; ++r) {
    int py = y + image.origin_y + r;
    if (py < clip.y || py >= clip.y + clip.h) continue;
    for (int c = 0; c < image.width; ++c) {
      int pxx = x + image.origin_x + c;
      if (pxx < clip.x || pxx >= clip.x + clip.w) continue;
      uint32_t a = image.body[static_cast<size_t>(r) * image.width + c];
      uint32_t& p = px[static_cast<size_t>(py) * kWindowWidth + pxx];
      auto ch = [&](int s) { return (((p >> s) & 0xFF) * (255 - a) / 255) << s; };
      p = 0xFF000000u | ch(16) | ch(8) | ch(0);
    }
  }
}

void Redraw() {
  DebugWindow& d = D();
  if (!d.window) return;
  std::vector<uint32_t> px(static_cast<size_t>(kWindowWidth) * kWindowHeight, 0xFFF0F0F0u);
  SDL_Rect area = {0, 0, kWindowWidth, kTextHeight};
  FillRect(px, area, 0xFFFFFFFFu);
  int y = kMargin;
  for (std::string_view line : TailLines(d.text, (kTextHeight - kMargin) / kLineHeight)) {
    Text(px, kMargin, y, line, area);
    y += kLineHeight;
  }
  SDL_Rect bottom = {0, kTextHeight, kWindowWidth, kWindowHeight - kTextHeight};
  Text(px, kMargin, kSaveButton.y + 6, d.texts.hint, {0, kTextHeight, kSaveButton.x - 2, bottom.h});
  FillRect(px, kSaveButton, 0xFFD0D0D0u);
  Text(px, kSaveButton.x + 6, kSaveButton.y + 6, d.texts.save_button, kSaveButton);

  SDL_Surface* target = SDL_GetWindowSurface(d.window);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kWindowWidth, kWindowHeight, 32,
                                                           kWindowWidth * 4, SDL_PIXELFORMAT_ARGB8888);
  if (target && source) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(d.window);
  }
  if (source) SDL_FreeSurface(source);
}

// Headless the window has no pixels to look at: a run outside the process reads its
// text from the file ZELT_DEBUG_TEXT names instead.
void WriteTextFile() {
  const std::string& path = Harness().debug_text_path;
  if (path.empty()) return;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << D().text;
}

bool OwnWindow(Uint32 window_id) { return D().window && window_id == SDL_GetWindowID(D().window); }

void OnEvent(const SDL_Event& e) {
  DebugWindow& d = D();
  if (e.type == SDL_WINDOWEVENT && OwnWindow(e.window.windowID)) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) d.presses.push_back(Press::kClose);
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Redraw();
  } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
             OwnWindow(e.button.windowID)) {
    SDL_Point p = {e.button.x, e.button.y};
    if (SDL_PointInRect(&p, &kSaveButton)) d.presses.push_back(Press::kSave);
  }
}

// Runs the presses waiting since the last message processing. A callback may open,
// close or report, so each press is taken off the queue before it runs.
void DeliverPresses() {
  DebugWindow& d = D();
  while (!d.presses.empty()) {
    Press press = d.presses.front();
    d.presses.pop_front();
    if (!d.open) continue;
    if (press == Press::kSave) {
      if (d.on_save) d.on_save();
    } else {
      CloseDebugWindow();
      if (d.on_close) d.on_close();
    }
  }
}

void Hook() {
  DebugWindow& d = D();
  if (d.hooked) return;
  d.hooked = true;
  AddEventListener(OnEvent);
  // Presses of the last call's events are delivered at the start of the next one, so
  // the window's events and the test hooks take the same road.
  AddFrameHook(DeliverPresses);
}

void PlaceBesideMainWindow(SDL_Window* window) {
  SDL_Window* main = MainWindow();
  if (!main) return;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(main, &x, &y);
  SDL_GetWindowSize(main, &w, &h);
  SDL_Rect display = {0, 0, 0, 0};
  int index = SDL_GetWindowDisplayIndex(main);
  if (index >= 0) SDL_GetDisplayBounds(index, &display);
  int right = display.w > 0 ? display.x + display.w - kRightEdgeReserve : x + w + 2;
  SDL_SetWindowPosition(window, std::min(x + w + 2, right), y);
}

}  // namespace
}  // namespace internal

bool OpenDebugWindow(const DebugWindowTexts& texts) {
  internal::DebugWindow& d = internal::D();
  if (d.open) return true;
  internal::Hook();
  d.texts = texts;
  if (!d.font) d.font = internal::MakeFont("", internal::kFontSize, 4, kFontTypeAntialiasing, 0, 0, false);
  if (internal::VideoRunning()) {
    d.window = SDL_CreateWindow(texts.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                internal::kWindowWidth, internal::kWindowHeight, SDL_WINDOW_HIDDEN);
    if (!d.window) return false;
    internal::PlaceBesideMainWindow(d.window);
    SDL_ShowWindow(d.window);
    // The game keeps the keyboard.
    if (SDL_Window* main = internal::MainWindow()) SDL_RaiseWindow(main);
  }
  d.open = true;
  internal::Redraw();
  return true;
}

void CloseDebugWindow() {
  internal::DebugWindow& d = internal::D();
  d.open = false;
  if (d.window) SDL_DestroyWindow(d.window);
  d.window = nullptr;
}

bool IsDebugWindowOpen() { return internal::D().open; }

void SetDebugWindowText(std::string_view text) {
  internal::D().text = std::string(text);
  internal::Redraw();
  internal::WriteTextFile();
}

std::string DebugWindowText() { return internal::D().text; }

std::string DebugWindowVisibleText() {
  std::string out;
  for (std::string_view line : internal::TailLines(
           internal::D().text, (internal::kTextHeight - internal::kMargin) / internal::kLineHeight)) {
    out.append(line);
    out += '\n';
  }
  return out;
}

void SetDebugWindowSaveCallback(std::function<void()> on_save) { internal::D().on_save = std::move(on_save); }
void SetDebugWindowCloseCallback(std::function<void()> on_close) {
  internal::D().on_close = std::move(on_close);
}

namespace testing {

void PressDebugWindowSave() { internal::D().presses.push_back(internal::Press::kSave); }
void PressDebugWindowClose() { internal::D().presses.push_back(internal::Press::kClose); }

}  // namespace testing
}  // namespace platform
