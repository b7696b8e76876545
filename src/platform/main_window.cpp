// The game window's mode, size and place: held as the program commands them, from the
// moment it commands them, and agreed with the desktop.
//
// SDL on X11 sends no event for a state it asked for itself, and its own idea of the
// window's state goes stale (after a minimise it no longer knows the window is
// maximised, and then ignores a restore): so the commands tell the window-size hook at
// once, ask the window manager directly, and what the window manager shows is read
// from the X server. Its reports only add what the player did with it (a maximise or
// restore by the title bar, a resize, a move). Without a window manager nothing
// maximises or goes full screen by itself: the window is sized and placed here.

#include "platform/internal/main_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/internal/desktop_window_manager.h"
#include "platform/system.h"

namespace platform {
namespace internal {
namespace {

// How long a window manager may take to show what it was asked before what it shows
// counts again as the player's doing.
constexpr uint64_t kWindowManagerAnswerMs = 1000;
// Leaving full screen or a maximise takes longest: until then what the window still
// shows is no choice of the player's.
constexpr uint64_t kLeaveFullScreenMs = 5000;
constexpr uint64_t kLeaveMaximisedMs = 5000;
// A window manager frames a window anew (unmaps it, then maps it in a new frame) when
// its frame comes or goes, which takes a while on a busy machine: its place is not
// counted before then.
constexpr uint64_t kFramedAnewMs = 5000;
// How long after the plain window was put back in place a window manager may still lay
// it out at the size SDL asked with the border, the maximised window's.
constexpr uint64_t kLaidOutAgainMs = kFramedAnewMs;
// How long a put-back to the corner of a display waits for the window manager to answer
// SDL's ask with the border (AwaitsAnswerToTheBorderAsk). Not the usual answer's second:
// a busy metacity took that ask over a second after it showed the window plain. The wait
// ends at the answer, so only a window manager that never answers waits it out.
constexpr uint64_t kBorderAskAnsweredMs = kFramedAnewMs;
// How often a window manager is looked for while nothing happens to the window.
constexpr uint64_t kWindowManagerCheckMs = 1000;
// A window that lost the keyboard this long before the window manager was seen to change
// lost it to that change.
constexpr uint64_t kKeyboardLostToChangeMs = 2 * kWindowManagerCheckMs;
// A title bar is taller than the edge a window manager draws round a window it does not
// decorate (openbox keeps a border of a pixel).
constexpr int kLeastTitleBar = 10;

WindowState& W() { return MainWindowState(); }

void Tell(WindowSizeEvent event) {
  if (W().size_hook) W().size_hook(event);
}

int ClientWidth() { return static_cast<int>(std::lround(W().screen_w * W().size_rate)); }
int ClientHeight() { return static_cast<int>(std::lround(W().screen_h * W().size_rate)); }

SDL_Rect DisplayArea(bool usable) {
  WindowState& w = W();
  const int index = std::max(0, SDL_GetWindowDisplayIndex(w.window));
  SDL_Rect r{0, 0, 0, 0};
  const int result = usable ? SDL_GetDisplayUsableBounds(index, &r) : SDL_GetDisplayBounds(index, &r);
  if (result != 0 || r.w <= 0 || r.h <= 0) {
    const DisplayRect d = GetDisplays().front();
    r = {d.x, d.y, d.width, d.height};
  }
  return r;
}

void Await(std::optional<bool> maximised, std::optional<std::pair<int, int>> size) {
  WindowState& w = W();
  if (maximised) w.awaited_maximised = maximised;
  if (size) w.awaited_size = size;
  // A longer wait already begun (for a window framed anew) is kept.
  w.awaited_until = std::max(w.awaited_until, SDL_GetTicks64() + kWindowManagerAnswerMs);
}

// The frame round the plain window, which the game always makes framed: none without
// a window manager.
DesktopFrame PlainFrame() { return W().managed ? W().frame : DesktopFrame{}; }

bool Settling() {
  return W().awaited_maximised || W().awaited_full_screen || W().awaited_size || W().awaited_place ||
         W().reframing || W().back_from_task_bar_until != 0;
}

// What the desktop shows of the window: read from the X server, or, on another
// desktop, SDL's own idea.
DesktopWindowState Shown() {
  WindowState& w = W();
  if (std::optional<DesktopWindowState> state = ReadDesktopWindowState(w.window, w.managed)) return *state;
  DesktopWindowState state;
  const Uint32 flags = SDL_GetWindowFlags(w.window);
  state.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  state.full_screen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  state.minimised = state.hidden = (flags & SDL_WINDOW_MINIMIZED) != 0;
  SDL_GetWindowPosition(w.window, &state.x, &state.y);
  SDL_GetWindowSize(w.window, &state.width, &state.height);
  return state;
}

// Maximised in either direction: a window manager lays such a window out itself and
// keeps its size and place from the game until it lets go.
bool AnyMaximised(const DesktopWindowState& shown) { return shown.maximised || shown.maximised_one_way; }

// A maximised window shows the screen at its inside's width over the screen's, as a
// resize sets the rate; a window the desktop does not show maximised yet (or shows
// minimised) keeps the rate it had.
void FollowMaximisedSize(const DesktopWindowState& shown) {
  WindowState& w = W();
  if (!w.windowed || !w.maximised || shown.minimised || shown.width <= 0) return;
  // Asked to let the window go and maximise it again (as its frame changes), the window
  // manager shows it on its way: openbox sizes the window back before it stops saying
  // maximised. The rate stays as it was until the window is maximised again.
  if (w.maximise_again || w.maximise_when_framed || w.reframing || w.awaited_maximised == false) return;
  if (shown.maximised || shown.full_screen || w.covers_screen)
    w.maximised_rate = static_cast<double>(shown.width) / w.screen_w;
}

// A maximised window's size is looked at every so often besides its events: a window
// manager that takes the window up may maximise it anew with no event, where SDL holds
// the size already (the program covered the screen meanwhile), and one that replaced
// another finds it at the size the one before put back as it ended.
void LookAtMaximisedSize(uint64_t now) {
  WindowState& w = W();
  if (!w.windowed || !w.maximised || now < w.maximised_size_checked + kWindowManagerCheckMs) return;
  w.maximised_size_checked = now;
  FollowMaximisedSize(Shown());
}

// Follows a plain window back from the task bar until it stands where it stood before
// (or the moment passes): the place it shows on its way is none of the player's.
void FollowBackFromTaskBar(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  if (shown.hidden) {
    w.minimised_seen = true;
    w.back_from_task_bar_until = 0;
    return;
  }
  if (std::exchange(w.minimised_seen, false) && w.windowed && !w.maximised)
    w.back_from_task_bar_until = now + kFramedAnewMs;
  if (w.back_from_task_bar_until != 0 &&
      (std::pair(shown.x, shown.y) == std::pair(w.pos_x, w.pos_y) || now >= w.back_from_task_bar_until))
    w.back_from_task_bar_until = 0;
}

// Whether the window's inside covers one display exactly.
bool CoversADisplay(const DesktopWindowState& shown) {
  const std::vector<DisplayRect> displays = GetDisplays();
  return std::any_of(displays.begin(), displays.end(), [&](const DisplayRect& d) {
    return shown.x == d.x && shown.y == d.y && shown.width == d.width && shown.height == d.height;
  });
}

// Tells the window manager where a window without a frame stands, before it is
// maximised there. SDL asks for the window's size with every change of its border, and
// metacity, taking that request only once it has framed the window anew, reads the
// place it had within the old frame as a place on the screen: it would maximise the
// window on the monitor there. A window that covers a display exactly (just back from
// full screen) is on that display already, and is not told: metacity takes a window
// asked to stand so for one going full screen, and would ignore the maximise.
void TellPlaceWithoutFrame(const DesktopWindowState& shown) {
  if (!shown.minimised && !CoversADisplay(shown)) MoveWindowWithoutFrame(W().window, shown.x, shown.y);
}

void AskMaximised(bool maximised) {
  WindowState& w = W();
  // Elsewhere than on X, SDL asks and the desktop answers later just the same.
  if (!AskWindowManagerToMaximise(w.window, maximised)) {
    if (maximised) {
      SDL_MaximizeWindow(w.window);
    } else {
      SDL_RestoreWindow(w.window);
    }
  }
  Await(maximised, std::nullopt);
  if (!maximised) {
    w.plain_asked_at = SDL_GetTicks64();
    w.awaited_until = std::max(w.awaited_until, w.plain_asked_at + kLeaveMaximisedMs);
  }
}

// Whether a frame has a title bar: as tall as the one the window manager running now was
// seen to draw over the plain window, or, until it was, one of any height.
bool HasTitleBar(const DesktopFrame& frame) {
  const WindowState& w = W();
  const int title_bar = w.frame_seen ? w.frame.top : kLeastTitleBar;
  return frame.top >= title_bar;
}

// Whether the window manager has framed the window as its style asks, mapped again in
// its new frame: a title bar over a framed window, none over a borderless one. Told by
// the frame as drawn, as metacity leaves the title bar's extents on a window it no
// longer frames. Taken as done under a window manager that draws no title bar.
bool FramedAsStyle() {
  WindowState& w = W();
  const std::optional<DrawnFrame> drawn = ReadDrawnFrame(w.window);
  if (!drawn || !w.managed) return true;
  if (!drawn->mapped) return false;
  if (w.frame_seen && w.frame.top <= 0) return true;
  return (w.style == WindowStyle::kFramed) == HasTitleBar(drawn->edges);
}

// Whether the window manager running has let the window go: it stands alone on the root
// window where this window manager was seen to draw a title bar round it. Openbox, as it
// ends, lets every window go where its frame stood a moment before it says it has ended:
// that place is none of the player's.
bool LetGoByWindowManager() {
  const WindowState& w = W();
  if (!w.managed || !w.frame_seen || w.frame.top <= 0) return false;
  const std::optional<DrawnFrame> drawn = ReadDrawnFrame(w.window);
  return drawn && drawn->on_root;
}

// Whether SDL knows the frame the window manager draws round the framed window now: as
// the window manager says it draws it, which it may say a moment after it has framed the
// window anew (openbox), with its title bar.
bool FrameKnown() {
  WindowState& w = W();
  const std::optional<DesktopFrame> frame = ReadDesktopFrame(w.window);
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(w.window, &top, &left, &bottom, &right);
  if (!frame) return true;
  return frame->left == left && frame->top == top && (w.style != WindowStyle::kFramed || HasTitleBar(*frame));
}

// Gives the window its border or takes it away; true when that changes it. A window
// manager frames a shown window anew for it (unmaps it, then maps it in its new
// frame), which takes a while.
bool SetBorder(bool bordered) {
  WindowState& w = W();
  const Uint32 flags = SDL_GetWindowFlags(w.window);
  const bool changes = bordered == ((flags & SDL_WINDOW_BORDERLESS) != 0);
  // SDL asks for the window's size as it knows it with the border's change: the
  // maximised window's, as a borderless maximised one gets its frame back.
  std::pair<int, int> asked;
  SDL_GetWindowSize(w.window, &asked.first, &asked.second);
  SDL_SetWindowBordered(w.window, bordered ? SDL_TRUE : SDL_FALSE);
  if (changes && w.managed && !(flags & SDL_WINDOW_HIDDEN)) {
    if (bordered) {
      w.border_ask = asked;
      w.border_ask_taken_for_full_screen = false;
      w.border_ask_answer_until = 0;
    }
    w.reframing = true;
    w.awaited_until = std::max(w.awaited_until, SDL_GetTicks64() + kFramedAnewMs);
  }
  return changes;
}

// Moves the window's inside to (x, y). SDL counts in the frame the window manager drew
// when it last told it, also after the window manager ended.
void MoveInside(int x, int y) {
  WindowState& w = W();
  if (w.managed || !MoveWindowWithoutFrame(w.window, x, y)) SDL_SetWindowPosition(w.window, x, y);
}

// Asks the window manager to put the window's inside where it is awaited, once it has
// framed the window as its style asks: SDL counts in the frame the window manager drew
// when it last told it, which is not yet the frame of a window being framed anew (as a
// maximised borderless window becomes a plain framed one).
void AskPlace() {
  WindowState& w = W();
  w.place_asked = FramedAsStyle() && FrameKnown();
  if (!w.place_asked) return;
  const DesktopWindowState shown = Shown();
  w.placed_from = std::pair(shown.x, shown.y);
  MoveInside(w.awaited_place->first, w.awaited_place->second);
}

// Puts the window's inside at (x, y). Under a window manager the place is checked once
// it has framed the window, and asked again while it is off.
void PlaceInside(int x, int y) {
  WindowState& w = W();
  if (!w.managed) {
    MoveInside(x, y);
    return;
  }
  w.awaited_place = std::pair(x, y);
  w.place_until = SDL_GetTicks64() + kFramedAnewMs;
  Await(std::nullopt, std::nullopt);
  AskPlace();
}

// Where a window's inside stands so that the window, frame and all, lies wholly on the
// display's work area: its top left corner where it is larger than the area.
std::pair<int, int> KeptOnDisplay(std::pair<int, int> inside, int width, int height,
                                  const DesktopFrame& frame) {
  const SDL_Rect area = DisplayArea(true);
  const int x = std::max(area.x + frame.left, std::min(inside.first, area.x + area.w - width - frame.right));
  const int y =
      std::max(area.y + frame.top, std::min(inside.second, area.y + area.h - height - frame.bottom));
  return {x, y};
}

// Without a window manager nothing pushes a window that grew past the display's edge
// back onto it, as every window manager does: it is kept wholly on the display here,
// and stands there from then on.
void PlaceOnDisplay(bool back_in_place, int width, int height) {
  WindowState& w = W();
  int x = w.pos_x, y = w.pos_y;
  if (!back_in_place || !w.pos_set) SDL_GetWindowPosition(w.window, &x, &y);
  const std::pair<int, int> kept = KeptOnDisplay({x, y}, width, height, DesktopFrame{});
  if (!back_in_place && kept == std::pair(x, y)) return;
  MoveInside(kept.first, kept.second);
  w.pos_x = kept.first;
  w.pos_y = kept.second;
  w.pos_set = true;
}

// Sizes the plain window to the rate and, when asked, puts it back where it stood.
// Under a window manager, the place it is put back in, and one still awaited from
// before (asked again whenever the window manager moves the window), are kept where the
// window at its new size lies wholly on the display: a window manager pushes a window
// that grows past the display's edge back onto it, but grants a move past it.
void PlaceAtRate(bool back_in_place) {
  WindowState& w = W();
  const int width = ClientWidth(), height = ClientHeight();
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(w.window, &now_w, &now_h);
  SDL_SetWindowSize(w.window, width, height);
  if (now_w != width || now_h != height) Await(std::nullopt, std::pair(width, height));
  if (!w.managed) {
    PlaceOnDisplay(back_in_place, width, height);
  } else if (back_in_place && w.pos_set) {
    const std::pair<int, int> kept = KeptOnDisplay({w.pos_x, w.pos_y}, width, height, w.frame);
    PlaceInside(kept.first, kept.second);
  } else if (w.awaited_place) {
    w.awaited_place = KeptOnDisplay(*w.awaited_place, width, height, w.frame);
  }
}

// Without a window manager: the window itself covers the area, as a window manager
// would make it.
void Cover(const SDL_Rect& area) {
  WindowState& w = W();
  if (!std::exchange(w.covers_screen, true)) {
    SDL_GetWindowPosition(w.window, &w.pos_x, &w.pos_y);
    w.pos_set = true;
  }
  SDL_SetWindowBordered(w.window, SDL_FALSE);
  MoveInside(area.x, area.y);
  SDL_SetWindowSize(w.window, area.w, area.h);
}

// Where the plain framed window stands before a command changes it, for when it is
// plain again: its place is otherwise taken only from the desktop's events, which need
// not come after the window was last put in place. A window without its frame stands
// where the frame was: it is on its way to a maximised one.
void KeepPlainPlace() {
  WindowState& w = W();
  if (!w.managed || w.place_when_plain || Settling() || LetGoByWindowManager()) return;
  if (SDL_GetWindowFlags(w.window) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)) return;
  const DesktopWindowState shown = Shown();
  if (AnyMaximised(shown) || shown.full_screen || shown.minimised) return;
  w.pos_x = shown.x;
  w.pos_y = shown.y;
  w.pos_set = true;
}

void ShowFullScreen() {
  WindowState& w = W();
  w.place_when_plain = false;
  w.maximise_when_framed.reset();
  if (w.managed) {
    SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    Cover(DisplayArea(false));
  }
}

// True when the window was full screen: the game's own, or the window manager's that
// the player chose with its key, which SDL does not know of.
bool LeaveFullScreen() {
  WindowState& w = W();
  const uint64_t now = SDL_GetTicks64();
  if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(w.window, 0);
    w.full_screen_asked_at = now;
  } else {
    const DesktopWindowState shown = Shown();
    if (!w.managed || !shown.full_screen) return false;
    w.border_ask_taken_for_full_screen = true;
    // A window being framed anew is asked once it is mapped again (SettleMainWindow).
    w.full_screen_asked_at = 0;
    if (!shown.minimised && AskWindowManagerToLeaveFullScreen(w.window)) w.full_screen_asked_at = now;
  }
  if (w.managed) {
    w.awaited_full_screen = false;
    w.full_screen_until = now + kLeaveFullScreenMs;
  }
  return true;
}

// A window that still shows full screen a moment after it was asked to leave it is asked
// again, until the wait for it runs out: an ask may be lost (one the window manager gets
// while it frames the window anew), and the full screen the window still shows would then
// count as the player's. Not while the window is unmapped, being framed anew.
void AskAgainToLeaveFullScreen(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  if (w.awaited_full_screen != false || !shown.full_screen || shown.minimised || now >= w.full_screen_until)
    return;
  if (w.full_screen_asked_at != 0 && now < w.full_screen_asked_at + kWindowManagerAnswerMs) return;
  w.full_screen_asked_at = now;
  AskWindowManagerToLeaveFullScreen(w.window);
}

// A window the game is letting go of its maximise that the window manager shows full
// screen was taken for one: metacity counts a window without a frame as large as the
// screen as full screen, which the window is for a moment when it is let go of its
// maximise before its frame comes back. That full screen is none of the player's: it is
// awaited to go, as after F11, and asked to (AskAgainToLeaveFullScreen, in the same pass).
void LeaveFullScreenTakenForOne(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  const bool letting_go =
      w.place_when_plain || w.reframing || w.maximise_when_framed == false || w.awaited_maximised == false;
  if (!w.managed || !w.windowed || w.maximised || !letting_go || !shown.full_screen || shown.minimised ||
      w.awaited_full_screen || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN))
    return;
  w.awaited_full_screen = false;
  w.full_screen_until = now + kLeaveFullScreenMs;
  w.full_screen_asked_at = 0;
  w.border_ask_taken_for_full_screen = true;
}

// A window still maximised a moment after the window manager was asked to let it go is
// asked again, until the wait for it runs out: metacity, busy framing the window anew or
// just slow, may map it maximised as it was whatever it was asked meanwhile, and the
// maximise it still showed at the end of the wait counted as the player's. Not while the
// window is unmapped, being framed anew.
void AskAgainToLetGoOfMaximised(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  if (w.awaited_maximised != false || w.maximise_when_framed || w.maximise_again || w.reframing ||
      !shown.maximised || shown.minimised || now >= w.awaited_until)
    return;
  if (now < w.plain_asked_at + kWindowManagerAnswerMs) return;
  w.plain_asked_at = now;
  AskWindowManagerToMaximise(w.window, false);
}

// Asks the window manager to maximise the window or let it go, once it has framed the
// window anew where its frame changes (SettleMainWindow). While it is being framed anew,
// the last ask waits too: one sent meanwhile may be lost.
void AskMaximisedOnceFramed(bool maximised, bool border_changes) {
  WindowState& w = W();
  if (!border_changes && !w.maximise_when_framed) {
    AskMaximised(maximised);
    return;
  }
  w.maximise_when_framed = maximised;
  Await(maximised, std::nullopt);
  w.awaited_until = SDL_GetTicks64() + kFramedAnewMs;
}

void ShowMaximised() {
  WindowState& w = W();
  w.place_when_plain = false;
  if (!w.managed) {
    Cover(DisplayArea(true));
    return;
  }
  const bool border_changes = SetBorder(w.style == WindowStyle::kFramed);
  const DesktopWindowState shown = Shown();
  const bool maximised = shown.maximised && w.awaited_maximised != false;
  // Some window managers lay a window that is maximised already out anew for no
  // change of its frame: it is maximised again. One maximised one way only is let go
  // first, or it would come back from the maximise to that size, not the plain one.
  if ((maximised && border_changes) || shown.maximised_one_way) {
    AskMaximised(false);
    w.maximise_again = true;
  }
  if (maximised && !border_changes && !shown.maximised_one_way && !w.maximise_when_framed) return;
  AskMaximisedOnceFramed(true, border_changes || w.reframing);
}

void ShowPlain(bool from_full_screen) {
  WindowState& w = W();
  const bool border_changes = SetBorder(w.style == WindowStyle::kFramed);
  if (!w.managed) {
    PlaceAtRate(std::exchange(w.covers_screen, false));
    return;
  }
  // Leaving full screen, SDL may maximise the window again as it last knew it. A
  // window manager undoing a maximise puts the window back as it saw it last, so the
  // size and place are set once it has done so.
  if (from_full_screen || w.place_when_plain || w.awaited_maximised == true || AnyMaximised(Shown())) {
    AskMaximisedOnceFramed(false, border_changes || w.reframing);
    w.place_when_plain = true;
    return;
  }
  // A window being framed anew is sized and put in place once it is: a size asked
  // before carries its place within the old frame.
  if (border_changes || w.reframing) {
    w.place_when_plain = true;
    return;
  }
  PlaceAtRate(false);
}

// Whether the window manager shows the plain window laid out at the size SDL asked with
// the border, as asked or as much of it as the work area holds with the frame round the
// window, larger than the game's own size.
bool LaidOutAsAsked(const std::pair<int, int>& asked, const DesktopWindowState& shown) {
  const WindowState& w = W();
  if (AnyMaximised(shown) || shown.full_screen || shown.minimised) return false;
  const SDL_Rect area = DisplayArea(true);
  const std::pair<int, int> held = {std::min(asked.first, area.w - w.frame.left - w.frame.right),
                                    std::min(asked.second, area.h - w.frame.top - w.frame.bottom)};
  const std::pair<int, int> size = {shown.width, shown.height};
  return (size == asked || size == held) && (ClientWidth() < size.first || ClientHeight() < size.second);
}

// Whether the window manager took the size SDL asked with the border late, a moment
// after the game put the plain window back without waiting for it any longer: metacity
// held up may, even after the game's own size and place were shown. It takes the ask
// once: any other size, or that size again, is the player's, as is any size after a
// put-back the window manager had carried out its part of (a corner dragged to the
// screen's edges makes just that size).
bool LaidOutLateAsAskedWithTheBorder(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  if (!w.late_border_ask || now >= w.put_back_until || !LaidOutAsAsked(*w.late_border_ask, shown))
    return false;
  w.late_border_ask.reset();
  return true;
}

// Whether the plain window's frame goes back to the top left corner of a display as large
// as `asked`.
bool GoesBackToTheCornerOfADisplayAsLarge(const std::pair<int, int>& asked) {
  const WindowState& w = W();
  if (!w.pos_set) return false;
  const std::pair<int, int> inside =
      KeptOnDisplay({w.pos_x, w.pos_y}, ClientWidth(), ClientHeight(), w.frame);
  const std::pair<int, int> corner = {inside.first - w.frame.left, inside.second - w.frame.top};
  const std::vector<DisplayRect> displays = GetDisplays();
  return std::any_of(displays.begin(), displays.end(), [&](const DisplayRect& d) {
    return std::pair(d.width, d.height) == asked && std::pair(d.x, d.y) == corner;
  });
}

// Whether the put-back waits for the window manager to answer SDL's ask with the border,
// where the ask is as large as a display and the window's frame goes back to that
// display's top left corner: metacity takes a window asked to be that large while its
// frame stands there for an old game's full screen. SDL sends the ask once the window is
// mapped in its new frame, so metacity may show the window plain there before it takes
// the ask; a full screen it took after the put-back would keep none of the put-back's
// size and place, and count as the player's. So the window is put back once the window
// manager has laid it out at the ask in its frame, or has shown it full screen since
// (asked to leave that, LeaveFullScreenTakenForOne), or at the latest
// kBorderAskAnsweredMs after it showed it plain in its frame.
bool AwaitsAnswerToTheBorderAsk(const DesktopWindowState& shown, uint64_t now) {
  WindowState& w = W();
  if (!w.border_ask || w.border_ask_taken_for_full_screen ||
      !GoesBackToTheCornerOfADisplayAsLarge(*w.border_ask))
    return false;
  // Laid out covering the display exactly, without a frame, the window is no answer yet:
  // metacity lays out a window it takes for an old game's full screen so a moment
  // before it says full screen.
  if (LaidOutAsAsked(*w.border_ask, shown) && !CoversADisplay(shown)) return false;
  if (w.border_ask_answer_until == 0) w.border_ask_answer_until = now + kBorderAskAnsweredMs;
  return now < w.border_ask_answer_until;
}

// The window manager that ran is gone: what was awaited of it will not come, and the
// frame it drew is no longer known.
void DropWindowManagersWaits() {
  WindowState& w = W();
  w.frame = {};
  w.frame_seen = false;
  w.border_ask.reset();
  w.late_border_ask.reset();
  w.awaited_maximised.reset();
  w.awaited_full_screen.reset();
  w.awaited_size.reset();
  w.awaited_place.reset();
  w.maximise_again = w.place_when_plain = false;
  w.maximise_when_framed.reset();
  w.reframing = false;
  w.minimised_seen = false;
  w.back_from_task_bar_until = 0;
}

// The window manager ended: the window stands alone on the screen, as on a bare
// server, and the states it left on the window are stale. From now on the program
// itself covers the screen with a maximised or full-screen window, and keeps the plain
// window's place for when it is plain again.
void ForgetWindowManager() {
  WindowState& w = W();
  w.covers_screen = w.maximised || !w.windowed || w.place_when_plain;
  w.managed = false;
  DropWindowManagersWaits();
  // SDL's full screen was the window manager's to carry out.
  if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(w.window, 0);
}

// A window manager started, or replaced the one before: it frames the window anew and
// takes up the states it finds on it, which the program keeps as the window shows them
// (KeepStatesForWindowManager), though one that replaces another may find others. What
// it shows is read afresh once it has framed the window: until then nothing it shows
// counts; the program asks it for the window's state as held, a plain window is put back
// where it stood (a frame put round a window where it stands moves its inside), and the
// frame it draws is learned anew. A window that had the keyboard keeps it
// (KeepKeyboardThroughNewWindowManager).
void MeetWindowManager(bool had_keyboard) {
  WindowState& w = W();
  const uint64_t now = SDL_GetTicks64();
  DropWindowManagersWaits();
  w.managed = true;
  w.covers_screen = false;
  w.reframing = true;
  w.awaited_until = now + kFramedAnewMs;
  if (w.windowed && !w.maximised) w.place_when_plain = true;
  if (had_keyboard) w.keep_keyboard_until = now + kFramedAnewMs;
  w.keyboard_asked_at = 0;
  w.keyboard_let_go = false;
}

// Follows the window manager that runs now (`running`, 0 none) where another ran at the
// last look.
void FollowWindowManager(unsigned long running) {
  WindowState& w = W();
  const bool first_look = !w.window_manager;
  const uint64_t now = SDL_GetTicks64();
  const bool had_keyboard = w.active || now < w.keyboard_lost_at + kKeyboardLostToChangeMs;
  w.window_manager = running;
  if (running == 0) {
    if (w.managed) ForgetWindowManager();
  } else if (first_look) {
    w.managed = true;
  } else {
    MeetWindowManager(had_keyboard);
  }
}

// A window that had the keyboard when a window manager started keeps it: the new one may
// leave the keyboard on no window (openbox replacing another), or not know the window
// has it and give it to none once it frames the window anew (metacity). While it takes
// the window up, it is asked to make the window the active one until it shows it so,
// unless the player gives the keyboard to another window meanwhile. Where the window has
// the keyboard already, it is let go first once only: a window manager slow to show the
// window active after it gave it back would take a second letting go for the player's.
void KeepKeyboardThroughNewWindowManager(uint64_t now) {
  WindowState& w = W();
  if (!w.managed || now >= w.keep_keyboard_until || now < w.keyboard_asked_at + kWindowManagerAnswerMs)
    return;
  const std::optional<KeyboardHolder> holder = FindKeyboard(w.window);
  if (holder == KeyboardHolder::kOtherWindow) {
    w.keep_keyboard_until = 0;
    return;
  }
  if (holder == KeyboardHolder::kThisWindow && ShownActive(w.window)) return;
  w.keyboard_asked_at = now;
  AskWindowManagerToActivate(
      w.window, holder == KeyboardHolder::kThisWindow && !std::exchange(w.keyboard_let_go, true));
}

// Whether another window manager runs than at the last look, or none where one ran:
// looked for as the window changes, and every so often besides.
bool WindowManagerChanged(bool events) {
  WindowState& w = W();
  const uint64_t now = SDL_GetTicks64();
  if (!events && now < w.window_manager_checked + kWindowManagerCheckMs) return false;
  w.window_manager_checked = now;
  const unsigned long running = RunningWindowManager(w.window);
  if (running == w.window_manager) return false;
  FollowWindowManager(running);
  return true;
}

}  // namespace

WindowState& MainWindowState() {
  static WindowState w;
  return w;
}

void UpdateDestRect() {
  WindowState& w = W();
  if (!w.window) return;
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(w.renderer, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  double scale = std::min(static_cast<double>(ww) / w.screen_w, static_cast<double>(wh) / w.screen_h);
  int dw = static_cast<int>(std::lround(w.screen_w * scale));
  int dh = static_cast<int>(std::lround(w.screen_h * scale));
  w.dest = SDL_Rect{(ww - dw) / 2, (wh - dh) / 2, dw, dh};
}

void ArrangeMainWindow() {
  WindowState& w = W();
  if (!w.window) return;
  const unsigned long running = RunningWindowManager(w.window);
  if (running != w.window_manager) FollowWindowManager(running);
  w.window_manager_checked = SDL_GetTicks64();
  KeepPlainPlace();
  if (!w.windowed) {
    ShowFullScreen();
  } else {
    const bool from_full_screen = LeaveFullScreen();
    if (w.maximised) {
      ShowMaximised();
    } else {
      ShowPlain(from_full_screen);
    }
  }
  if (!w.managed) KeepStatesForWindowManager(w.window, w.windowed && w.maximised, !w.windowed);
  UpdateDestRect();
}

void SettleMainWindow() {
  WindowState& w = W();
  if (!w.window) return;
  const bool events = std::exchange(w.window_events, false);
  if (WindowManagerChanged(events)) {
    ArrangeMainWindow();
    return;
  }
  const uint64_t now = SDL_GetTicks64();
  // Without a window manager nothing gives the keyboard back to a window that lost it
  // (to nobody, as when the window manager that gave it ended).
  if (!w.managed && !w.active) TakeUnclaimedKeyboard(w.window);
  KeepKeyboardThroughNewWindowManager(now);
  const bool settling = Settling() || w.place_when_plain;
  if (!events && !settling) {
    LookAtMaximisedSize(now);
    return;
  }
  w.maximised_size_checked = now;
  const DesktopWindowState shown = Shown();
  const bool late = now >= w.awaited_until;
  FollowBackFromTaskBar(shown, now);
  if (w.reframing && (FramedAsStyle() || late)) w.reframing = false;
  if (w.maximise_when_framed && (FramedAsStyle() || late)) {
    const bool maximise = *std::exchange(w.maximise_when_framed, std::nullopt);
    if (maximise && w.style == WindowStyle::kBorderless) TellPlaceWithoutFrame(shown);
    AskMaximised(maximise);
  }
  AskAgainToLetGoOfMaximised(shown, now);
  // Maximised again, the window counts as carried out only once it was seen otherwise.
  if (w.maximise_again && (!shown.maximised || late)) w.maximise_again = false;
  const bool shows_awaited =
      w.awaited_maximised && (*w.awaited_maximised ? shown.maximised : !AnyMaximised(shown));
  if (w.awaited_maximised && !w.maximise_again && !w.maximise_when_framed && (shows_awaited || late))
    w.awaited_maximised.reset();
  // Followed once what was asked is settled, in this pass: no event may bring another.
  FollowMaximisedSize(shown);
  LeaveFullScreenTakenForOne(shown, now);
  AskAgainToLeaveFullScreen(shown, now);
  if (w.awaited_full_screen &&
      (shown.full_screen == *w.awaited_full_screen || SDL_GetTicks64() >= w.full_screen_until))
    w.awaited_full_screen.reset();
  if (w.awaited_size && (std::pair(shown.width, shown.height) == *w.awaited_size || late))
    w.awaited_size.reset();
  // In place only once the window manager has framed the window: metacity may still
  // frame it anew and move it.
  const bool in_place =
      w.awaited_place && std::pair(shown.x, shown.y) == *w.awaited_place && w.place_asked && FramedAsStyle();
  if (w.awaited_place && (in_place || now >= w.place_until)) w.awaited_place.reset();
  // Asked again only once the window manager has moved the window since: it is slow to
  // answer, not refusing.
  if (w.awaited_place && !w.awaited_size && (!w.place_asked || std::pair(shown.x, shown.y) != w.placed_from))
    AskPlace();
  // Once what was asked is settled, carried out or not, the window is compared with the
  // game's state once more: a window manager that refuses (metacity keeps a window tiled
  // to a side at its size) sends no event to bring that about.
  if (settling && !Settling() && !w.place_when_plain) w.window_events = true;
  if (!w.managed || !w.windowed) return;  // nothing but the program sizes and moves it
  if (w.place_when_plain) {
    if (!late && (w.awaited_maximised || AnyMaximised(shown) || shown.full_screen || w.reframing)) return;
    if (!late && AwaitsAnswerToTheBorderAsk(shown, now)) return;
    w.place_when_plain = false;
    // A window manager that has shown the window plain in its frame takes the requests
    // before the put-back, SDL's size with the border among them, before the put-back's
    // own; one that has not, held up, may still take that ask after the put-back.
    w.late_border_ask = std::exchange(w.border_ask, std::nullopt);
    if (!late) w.late_border_ask.reset();
    w.put_back_until = now + kLaidOutAgainMs;
    PlaceAtRate(true);
    return;
  }
  // The window manager's own full screen, which the player chose with its key, is no
  // full screen of the game's (that one goes with the player's setting and the
  // graphics): the window stays in window mode and covers the screen, as maximised.
  const bool maximised = shown.maximised || (shown.full_screen && !w.awaited_full_screen);
  if (!w.awaited_maximised && maximised != w.maximised) {
    // The player maximised the window, or took it back, through the window manager.
    // A minimised window keeps its maximised state, so coming back from the task bar
    // changes nothing here.
    w.maximised = maximised;
    w.maximised_rate = 0.0;
    FollowMaximisedSize(shown);
    Tell(w.maximised ? WindowSizeEvent::kMaximized : WindowSizeEvent::kRestored);
    // Restored, it is given back the plain window's size, which a window manager may
    // show a moment after it stops saying maximised or full screen: no size before
    // that is the player's.
    if (!w.maximised) Await(std::nullopt, std::pair(ClientWidth(), ClientHeight()));
    // Every plain window the game makes is framed: one without a frame could be
    // neither moved nor closed. A window manager may place a window it frames anew
    // elsewhere, so it is put back where it stood.
    if (!w.maximised && w.style == WindowStyle::kBorderless) {
      w.style = WindowStyle::kFramed;
      SetBorder(true);
      w.place_when_plain = true;
      Await(std::nullopt, std::nullopt);
    }
    // The window manager may not have put the window back yet: what it shows now is
    // no size or place of the player's, which the events that follow bring.
    return;
  }
  if (shown.full_screen) return;
  if (w.maximised || shown.maximised || shown.minimised || Settling() || LetGoByWindowManager()) return;
  if (LaidOutLateAsAskedWithTheBorder(shown, now)) {
    PlaceAtRate(true);
    return;
  }
  // A plain window: where it stands and how large the player made it. One maximised one
  // way only stands where the window manager put it, and goes back once let go.
  if (!shown.maximised_one_way) {
    w.pos_x = shown.x;
    w.pos_y = shown.y;
    w.pos_set = true;
  }
  if (w.style == WindowStyle::kFramed) {
    if (const std::optional<DesktopFrame> frame = ReadDesktopFrame(w.window)) {
      w.frame = *frame;
      w.frame_seen = true;
    }
  }
  if (shown.width > 0 && shown.width != ClientWidth()) {
    w.size_rate = static_cast<double>(shown.width) / w.screen_w;
    UpdateDestRect();
  }
}

// A maximise or full screen the window manager has yet to show, a frame it has yet to
// draw anew, or the plain place that follows them: metacity may take the keyboard for
// a moment while it carries them out, after the window already shows its new frame.
bool ChangingWindowMode() {
  const WindowState& w = W();
  return w.reframing || w.awaited_maximised || w.awaited_full_screen || w.place_when_plain;
}

}  // namespace internal

using internal::W;

void SetWindowMode(bool windowed) {
  internal::WindowState& w = W();
  // A window that leaves full screen is a plain one.
  if (windowed && !w.windowed && w.maximised) {
    w.maximised = false;
    internal::Tell(WindowSizeEvent::kRestored);
  }
  w.windowed = windowed;
  internal::ArrangeMainWindow();
}
bool IsWindowMode() { return W().windowed; }

void SetWindowStyle(WindowStyle style) {
  W().style = style;
  internal::ArrangeMainWindow();
}
WindowStyle GetWindowStyle() { return W().style; }

void SetWindowSizeRate(double rate) {
  if (!(rate > 0.0) || rate > 64.0) return;
  W().size_rate = rate;
  internal::ArrangeMainWindow();
}
// The factor by which the window shows the screen: the maximised window's own while
// it is maximised, so that whatever reads the rate sees what the window shows.
double GetWindowSizeRate() {
  const internal::WindowState& w = W();
  return w.windowed && w.maximised && w.maximised_rate > 0 ? w.maximised_rate : w.size_rate;
}

// The place is the outer corner, frame included, as a title bar pushed above the
// screen is told by it; the window is placed by its inside. A maximised or
// full-screen window keeps the place for when it is plain again.
void SetWindowPosition(int x, int y) {
  internal::WindowState& w = W();
  const internal::DesktopFrame frame = internal::PlainFrame();
  w.pos_x = x + frame.left;
  w.pos_y = y + frame.top;
  w.pos_set = true;
  if (w.window && w.windowed && !w.maximised && !w.place_when_plain) internal::PlaceInside(w.pos_x, w.pos_y);
}

void GetWindowPosition(int* x, int* y) {
  internal::WindowState& w = W();
  const internal::DesktopFrame frame = internal::PlainFrame();
  if (x) *x = w.pos_x - frame.left;
  if (y) *y = w.pos_y - frame.top;
}

void RestoreWindow() {
  W().maximised = false;
  internal::Tell(WindowSizeEvent::kRestored);
  internal::ArrangeMainWindow();
}

void MaximizeWindow() {
  // Until the window shows maximised, it shows the plain window's rate.
  if (!W().maximised) W().maximised_rate = 0.0;
  W().maximised = true;
  internal::Tell(WindowSizeEvent::kMaximized);
  internal::ArrangeMainWindow();
}

void SetWindowSizeHook(std::function<void(WindowSizeEvent)> hook) { W().size_hook = std::move(hook); }

void GetWorkAreaSize(int* width, int* height) {
  SDL_Rect r{0, 0, 0, 0};
  if (!W().window || SDL_GetDisplayUsableBounds(0, &r) != 0) {
    DisplayRect d = GetDisplays().front();
    r.w = d.width;
    r.h = d.height;
  }
  if (width) *width = r.w;
  if (height) *height = r.h;
}

void GetFullScreenClientSize(int* width, int* height) {
  const internal::DesktopFrame frame = internal::PlainFrame();
  int work_w = 0, work_h = 0;
  GetWorkAreaSize(&work_w, &work_h);
  if (width) *width = std::max(1, work_w - frame.left - frame.right);
  if (height) *height = std::max(1, work_h - frame.top - frame.bottom);
}

}  // namespace platform
