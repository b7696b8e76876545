#pragma once
// What the desktop's window manager shows of one of the program's windows, and what
// the program asks of it, where SDL offers no way: on an X server, SDL neither says
// whether a window manager runs nor reads a window's state anew (its own idea of a
// window's state goes stale after a minimise), and it gives no window a place among
// the program's windows but as the transient of one of them.
// Every function does nothing (or answers "unknown") where the window is not on an X
// server.

#include <SDL.h>

#include <optional>
#include <vector>

namespace platform::internal {

// The states of a window as the window manager shows it (_NET_WM_STATE).
struct DesktopWindowState {
  bool maximised = false;  // in both directions
  // In one direction only: a pager's vertical maximise, or a window tiled to one side
  // of the screen.
  bool maximised_one_way = false;
  bool full_screen = false;
  bool minimised = false;  // hidden, or not mapped at all
  bool hidden = false;     // in the task bar, as the window manager says
  // The inside of the window, in screen pixels.
  int x = 0, y = 0, width = 0, height = 0;
};

// A window manager frames a window anew when its state or style changes: it destroys the
// old frame and unmaps the window for a moment. A request SDL makes about the frame it
// saw a moment before then fails (BadWindow), and so does its focus request for the
// window while it is unmapped (BadMatch), which Xlib's default handler (behind SDL's)
// answers by ending the program. From the first call on, such errors are passed over,
// a BadWindow whatever the request (a window gone is no reason to end the game), and
// the BadDrawable with which asking a gone window's geometry fails; others go to the
// handler there was before.
void PassOverVanishedWindows();

// Which window manager runs on the window's X server: the window it checks in by
// (_NET_SUPPORTING_WM_CHECK), which one that replaces another makes anew; 0 while none
// runs. kOtherDesktop where the window is not on an X server: other desktops always
// manage windows.
inline constexpr unsigned long kOtherDesktop = ~0UL;
unsigned long RunningWindowManager(SDL_Window* window);
// Whether a window manager runs on the window's X server.
bool WindowManagerRunning(SDL_Window* window);

// The window's state now; nullopt where it cannot be read. Without a window manager
// (`managed` false) the states one that ended left on the window are stale: only the
// window itself is read, its place, size and whether it is mapped.
std::optional<DesktopWindowState> ReadDesktopWindowState(SDL_Window* window, bool managed);

// The frame the window manager draws round the window now (_NET_FRAME_EXTENTS):
// nullopt until it says, and where the window is not on an X server.
struct DesktopFrame {
  int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<DesktopFrame> ReadDesktopFrame(SDL_Window* window);
// The frame the window manager will draw round a window not yet shown, which it is
// asked to tell beforehand (_NET_REQUEST_FRAME_EXTENTS): none without a window
// manager; nullopt when it does not tell within a moment.
std::optional<DesktopFrame> AskDesktopFrame(SDL_Window* window);

// The frame as drawn now: from the window's inside to the edges of the top-level window
// that holds it (the window manager's frame, with any invisible edges it grabs a resize
// by; none where the window stands alone on the root window). What the window manager
// says of its frame may be stale: metacity leaves the title bar's height on a window it
// no longer frames. nullopt where the window is not on an X server.
struct DrawnFrame {
  bool mapped = true;  // false while a window manager frames the window anew
  bool on_root = false;  // no frame holds the window: it stands alone on the root window
  DesktopFrame edges;
};
std::optional<DrawnFrame> ReadDrawnFrame(SDL_Window* window);

// Moves the window to (x, y) as the X server places it: its inside where no window
// manager runs, or a window without a frame. SDL would count in a frame the window
// manager no longer draws. False where the window is not on an X server.
bool MoveWindowWithoutFrame(SDL_Window* window, int x, int y);

// Where the keyboard is: on the window, on no window (none, the root window, or a window
// of no program's own, as a window manager keeps to hold the keyboard where it gives it to
// none), or on another program's window (or another of the program's own). A program's
// window is told by the state its window manager keeps on it (WM_STATE).
enum class KeyboardHolder { kThisWindow, kNoWindow, kOtherWindow };
// nullopt where the window is not on an X server.
std::optional<KeyboardHolder> FindKeyboard(SDL_Window* window);

// Gives the window the keyboard where no window has it: the focus went back to the root
// window or to none, as when the window manager that gave it ended. Nothing else would
// give it on a bare server. False where the window is not on an X server or another
// window has the keyboard.
bool TakeUnclaimedKeyboard(SDL_Window* window);

// Whether the window manager shows the window as the active one (_NET_ACTIVE_WINDOW).
// False where the window is not on an X server.
bool ShownActive(SDL_Window* window);

// Asks the window manager to make the window the active one, with the keyboard, as a
// program asks for its own window. Where the window has the keyboard already, the
// window manager may not know it (one that started meanwhile saw no change of it): with
// `let_go_first` the keyboard is let go for the moment first, so that it sees the window
// get it. Whether another window has the keyboard is the caller's to look at first.
// False where the window is not on an X server.
bool AskWindowManagerToActivate(SDL_Window* window, bool let_go_first);

// Writes the states a window shows on a bare server where the window manager keeps them
// (_NET_WM_STATE): a window manager that starts takes up the states it finds there, and
// one that ended left its last ones, which would maximise a plain window again or make it
// full screen. Other states stay as they are. False where the window is not on an X
// server.
bool KeepStatesForWindowManager(SDL_Window* window, bool maximised, bool full_screen);

// Whether each key, named by its X key code, is down on the window's X server now,
// whichever window has the keyboard, in one look; nullopt for a key where the window is
// not on an X server or the key code is unknown (0).
std::vector<std::optional<bool>> KeysDownOnServer(SDL_Window* window, const std::vector<unsigned>& keycodes);

// A key event as the window's X server sent it, which SDL passes on once asked to
// (HearServerKeyEvents): SDL drops the key-up of a key it let go already, as it does
// every key when the window loses the keyboard.
struct ServerKeyEvent {
  bool press = false;
  unsigned keycode = 0;
  unsigned long time = 0;  // the server's, in milliseconds
};
void HearServerKeyEvents();
// The event's X key event for the window; nullopt for any other event.
std::optional<ServerKeyEvent> ServerKeyEventOf(SDL_Window* window, const SDL_Event& e);

// Asks the window manager to maximise the window, or to stop maximising it, as the
// button on its title bar does. False where the window is not on an X server.
bool AskWindowManagerToMaximise(SDL_Window* window, bool maximised);
// Asks the window manager to take the window out of its own full screen, which the
// player may have put it in with the window manager's key. False where the window is
// not on an X server.
bool AskWindowManagerToLeaveFullScreen(SDL_Window* window);

// Makes a tool window one of the group of windows that `owner` leads, transient for the
// group rather than for the owner itself: a window manager keeps it above the group's
// windows, and minimises it alone (a transient's owner would go with it). False where
// the windows are not on an X server.
bool MakeToolWindowOfGroup(SDL_Window* window, SDL_Window* owner);

}  // namespace platform::internal
