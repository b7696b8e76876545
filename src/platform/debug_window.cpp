// The debug window: its state, an SDL window drawn in software with the platform's own
// fonts, its placement beside the game window, and the button, scroll-bar and
// close-box input handed on by message processing.

#include "platform/debug_window.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/fonts_testing.h"
#include "platform/internal/debug_window_drawing.h"
#include "platform/internal/debug_window_layout.h"
#include "platform/internal/desktop_window_manager.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/file_writing.h"
#include "platform/internal/font_internal.h"
#include "platform/internal/horizontal_scroll_bar.h"
#include "platform/internal/kit_state.h"

namespace platform {
namespace internal {
namespace {

using namespace debug_window_layout;

enum class Press { kSave, kClose };

struct DebugWindow {
  bool open = false;
  bool hooked = false;
  DebugWindowTexts texts;
  std::string text;
  std::deque<Press> presses;
  std::function<void()> on_save, on_close;
  SDL_Window* window = nullptr;
  std::unique_ptr<FontData> font, hint_font;
  HorizontalScrollBar scroll{kScrollBar};
};

DebugWindow& D() {
  static DebugWindow d;
  return d;
}

FontData* Font() {
  DebugWindow& d = D();
  if (!d.font) d.font = MakeFont("", kFontSize, 4, kFontTypeAntialiasing, 0, 0, false);
  return d.font.get();
}

// The hint in the largest size up to the text's in which it fits before the button;
// in the smallest it is cut there.
void ChooseHintFont() {
  constexpr int kSmallestHintSize = 9;
  DebugWindow& d = D();
  for (int size = kFontSize; size >= kSmallestHintSize; --size) {
    d.hint_font = MakeFont("", size, 4, kFontTypeAntialiasing, 0, 0, false);
    if (!d.hint_font || TextAdvance(*d.hint_font, d.texts.hint) <= kHint.w - kMargin) return;
  }
}

// As the text area's edit box, the sideways range covers the widest line of the whole
// text, not only of the lines in view.
void UpdateScrollExtent() {
  DebugWindow& d = D();
  int widest = 0;
  if (FontData* font = Font()) {
    for (std::string_view line : DebugWindowLines(d.text))
      widest = std::max(widest, TextAdvance(*font, line));
  }
  d.scroll.SetExtent(widest + 2 * kMargin, kLines.w);
}

std::vector<uint32_t> Render() {
  DebugWindow& d = D();
  return DrawDebugWindow({d.texts, d.text, d.scroll, Font(), d.hint_font.get()});
}

void Redraw() {
  DebugWindow& d = D();
  if (!d.window) return;
  std::vector<uint32_t> px = Render();
  SDL_Surface* target = SDL_GetWindowSurface(d.window);
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kWidth, kHeight, 32, kWidth * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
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
  const std::string& text = D().text;
  WriteFileInPlace(path, text.data(), text.size(), false);
}

void ScrollTo(int position) {
  DebugWindow& d = D();
  const int before = d.scroll.position();
  d.scroll.ScrollTo(position);
  if (d.scroll.position() != before) Redraw();
}

void OnMouseDown(int x, int y) {
  DebugWindow& d = D();
  if (kSaveButton.Holds(x, y)) {
    d.presses.push_back(Press::kSave);
    return;
  }
  const int before = d.scroll.position();
  if (d.scroll.Press(x, y) && d.scroll.position() != before) Redraw();
}

void OnMouseMove(int x) {
  DebugWindow& d = D();
  if (!d.scroll.dragging()) return;
  const int before = d.scroll.position();
  d.scroll.Drag(x);
  if (d.scroll.position() != before) Redraw();
}

// A tilt scrolls sideways anywhere in the window; so does the wheel over the scroll
// bar or with Shift held, rolling towards the player moving right.
void OnWheel(int x, int y, int right, int away, bool shift) {
  const int notches = right - (shift || kScrollBar.Holds(x, y) ? away : 0);
  if (notches != 0) ScrollTo(D().scroll.position() + notches * HorizontalScrollBar::kWheelStep);
}

// The game window keeps the keyboard whenever this window would take it (when shown,
// when clicked): the game's keys, this window's own F3 among them, must go on working.
void GiveKeyboardToGame() {
  if (SDL_Window* main = MainWindow()) SDL_SetWindowInputFocus(main);
}

bool OwnWindow(Uint32 window_id) { return D().window && window_id == SDL_GetWindowID(D().window); }

// The pointer's x in this window for a motion of any of the program's windows: while a
// button is held SDL captures the pointer for the window that has the keyboard, the
// game window, so a drag that began here goes on in its events.
int WindowX(const SDL_MouseMotionEvent& motion) {
  SDL_Window* from = SDL_GetWindowFromID(motion.windowID);
  if (!from || from == D().window) return motion.x;
  int from_x = 0, from_y = 0, own_x = 0, own_y = 0;
  SDL_GetWindowPosition(from, &from_x, &from_y);
  SDL_GetWindowPosition(D().window, &own_x, &own_y);
  return from_x + motion.x - own_x;
}

void OnWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      D().presses.push_back(Press::kClose);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      Redraw();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      GiveKeyboardToGame();
      break;
    default:
      break;
  }
}

void OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (OwnWindow(e.window.windowID)) OnWindowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && OwnWindow(e.button.windowID))
        OnMouseDown(e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (!D().scroll.dragging()) break;
      if ((e.motion.state & SDL_BUTTON_LMASK) == 0) {
        D().scroll.Release();  // let go where no window of ours saw it
      } else {
        OnMouseMove(WindowX(e.motion));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) D().scroll.Release();
      break;
    case SDL_MOUSEWHEEL:
      if (OwnWindow(e.wheel.windowID)) {
        const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        OnWheel(e.wheel.mouseX, e.wheel.mouseY, flip * e.wheel.x, flip * e.wheel.y,
                (SDL_GetModState() & KMOD_SHIFT) != 0);
      }
      break;
    default:
      break;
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
  AddMessageHook(DeliverPresses);
}

// The window's outer frame as the desktop reports it: the frame a window manager
// draws round the window counts, so that "beside" means beside what the player sees.
DisplayRect OuterFrame(SDL_Window* window) {
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {x - left, y - top, w + left + right, h + top + bottom};
}

int DisplayRightOf(SDL_Window* window) {
  SDL_Rect display = {0, 0, 0, 0};
  int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0 || display.w <= 0) return INT_MAX;
  return display.x + display.w;
}

// Made hidden and placed before it is shown, so that it never appears elsewhere first.
// A tool window of the game's: above the game window, out of the task bar.
SDL_Window* MakeWindow(const std::string& title, std::optional<int> monitor_right) {
  SDL_Window* main = MainWindow();
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR);
  if (!window) return nullptr;
  // SDL may give the window's surface an accelerated renderer, which makes the window
  // anew, unplaced, and on X11 without a window manager gives the new one the keyboard
  // when it is shown again. Made now, while the window is hidden, that does no harm.
  SDL_GetWindowSurface(window);
  if (main) {
    // One of the program's windows rather than the game window's own transient: a
    // window manager minimises a transient's owner with it.
    if (!MakeToolWindowOfGroup(window, main)) SDL_SetWindowModalFor(window, main);
    // Events the desktop sent since the game window was shown carry its frame and place.
    SDL_PumpEvents();
    // A window that has never been shown has no frame yet: a window manager puts the
    // frame's corner where the window is asked to go, and tells beforehand how wide the
    // frame will be, so that the whole of it is kept on the monitor.
    const DesktopFrame own = AskDesktopFrame(window).value_or(DesktopFrame{});
    DebugWindowPlace place = PlaceDebugWindow(OuterFrame(main), monitor_right.value_or(DisplayRightOf(main)),
                                              kWidth + own.left + own.right);
    SDL_SetWindowPosition(window, place.x, place.y);
  }
  SDL_ShowWindow(window);
  // Without a window manager, showing a window gives it the keyboard.
  GiveKeyboardToGame();
  return window;
}

}  // namespace
}  // namespace internal

DebugWindowPlace PlaceDebugWindow(const DisplayRect& game_frame, int monitor_right, int own_width) {
  const int64_t beside = int64_t{game_frame.x} + game_frame.width + 2;
  const int64_t limit = int64_t{monitor_right} - std::max(kDebugWindowRightReserve, own_width);
  return {static_cast<int>(std::clamp<int64_t>(std::min(beside, limit), INT_MIN, INT_MAX)), game_frame.y};
}

bool OpenDebugWindow(const DebugWindowTexts& texts, std::optional<int> monitor_right) {
  internal::DebugWindow& d = internal::D();
  if (d.open) return true;
  internal::Hook();
  d.texts = texts;
  internal::ChooseHintFont();
  d.scroll.Reset();
  d.scroll.Release();
  internal::UpdateScrollExtent();
  if (internal::VideoRunning()) {
    d.window = internal::MakeWindow(texts.title, monitor_right);
    if (!d.window) return false;
  }
  d.open = true;
  internal::Redraw();
  return true;
}

void CloseDebugWindow() {
  internal::DebugWindow& d = internal::D();
  d.open = false;
  d.scroll.Release();
  if (d.window) SDL_DestroyWindow(d.window);
  d.window = nullptr;
}

bool IsDebugWindowOpen() { return internal::D().open; }

void SetDebugWindowText(std::string_view text) {
  internal::D().text = std::string(text);
  internal::UpdateScrollExtent();
  internal::Redraw();
  internal::WriteTextFile();
}

std::string DebugWindowText() { return internal::D().text; }

std::string DebugWindowVisibleText() {
  std::string out;
  for (std::string_view line : internal::DebugWindowVisibleLines(internal::D().text)) {
    out.append(line);
    out += '\n';
  }
  return out;
}

int DebugWindowScrollPosition() { return internal::D().scroll.position(); }
int DebugWindowScrollRange() { return internal::D().scroll.range(); }

void SetDebugWindowSaveCallback(std::function<void()> on_save) { internal::D().on_save = std::move(on_save); }
void SetDebugWindowCloseCallback(std::function<void()> on_close) {
  internal::D().on_close = std::move(on_close);
}

namespace testing {

void PressDebugWindowSave() { internal::D().presses.push_back(internal::Press::kSave); }
void PressDebugWindowClose() { internal::D().presses.push_back(internal::Press::kClose); }
void DebugWindowMouseDown(int x, int y) { internal::OnMouseDown(x, y); }
void DebugWindowMouseMove(int x, int /*y*/) { internal::OnMouseMove(x); }
void DebugWindowMouseUp() { internal::D().scroll.Release(); }
void DebugWindowWheel(int x, int y, int right, int away, bool shift) {
  internal::OnWheel(x, y, right, away, shift);
}
std::vector<uint32_t> DebugWindowPixels() { return internal::Render(); }

}  // namespace testing
}  // namespace platform
