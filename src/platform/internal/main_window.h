#pragma once
// The game window's state, shared by the platform core's files: system.cpp opens the
// window and runs its events, main_window.cpp keeps its mode, size and place as the
// program commands them and agrees them with the desktop's window manager.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/desktop_window_manager.h"
#include "platform/system.h"

namespace platform::internal {

struct WindowState {
  bool started = false;
  bool headless = true;
  bool close_requested = false;
  bool window_asked_close = false;
  int screen_w = 640, screen_h = 480, depth = 32, refresh = 60;
  // The window's state as the program commands it (and as the player changed it
  // through the window manager): window or full screen, maximised, style, size rate,
  // and where the plain window stands.
  bool windowed = true;
  bool maximised = false;
  WindowStyle style = WindowStyle::kFramed;
  // The plain window's own rate, which a restore comes back to.
  double size_rate = 1.0;
  // The rate at which the maximised window shows the screen (its inside's width over
  // the screen's), as the desktop last showed it maximised; 0 until it has.
  double maximised_rate = 0.0;
  uint64_t maximised_size_checked = 0;  // when the maximised window's size was last looked at
  int pos_x = 0, pos_y = 0;
  bool pos_set = false;
  std::string caption;
  int start_display = -1;
  bool video_probed = false;
  bool active = true;
  bool run_inactive = false;
  bool mouse_visible = true;
  bool cursor_confined = false;
  std::vector<uint32_t> icon;
  int icon_w = 0, icon_h = 0;
  std::function<void(WindowSizeEvent)> size_hook;
  std::function<void()> restore_callback;
  std::vector<DisplayRect> test_displays;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0, texture_h = 0;
  bool smooth = true;
  SDL_Rect dest{0, 0, 0, 0};  // where the frame lands in the window

  // What the window manager has been asked and has yet to show: until it does (or
  // until the moment passes), nothing it shows counts as the player's doing.
  bool managed = true;  // a window manager ran at the last command
  std::optional<bool> awaited_maximised;
  std::optional<bool> awaited_full_screen;
  uint64_t full_screen_until = 0;
  // When the window manager was last asked to take the window out of full screen; 0 while
  // the ask waits for the window to be mapped.
  uint64_t full_screen_asked_at = 0;
  // When the window manager was last asked to let go of the window's maximise.
  uint64_t plain_asked_at = 0;
  bool maximise_again = false;  // asked to stop maximising, then to maximise again
  std::optional<std::pair<int, int>> awaited_size;
  std::optional<std::pair<int, int>> awaited_place;  // the inside's top left corner
  std::pair<int, int> placed_from;                   // where it stood when last asked
  bool place_asked = false;                          // not before the window manager framed the window anew
  uint64_t place_until = 0;
  uint64_t awaited_until = 0;
  // A plain window back from the task bar is shown on its way there (openbox draws it
  // rising from the task bar) and then put back where it stood, with no event: until it
  // stands there again, or until the moment passes, the place it shows is not its own.
  bool minimised_seen = false;
  uint64_t back_from_task_bar_until = 0;  // 0 while no window is on its way back
  // A window whose frame comes or goes is maximised, or let go, once the window manager
  // has framed it anew: metacity maps it again in its new frame as it was before, and
  // may maximise it on another monitor, whatever it was asked in between.
  std::optional<bool> maximise_when_framed;
  // The window's border changed under a window manager, which has yet to frame it
  // anew: until it has, a size asked of it carries its place within the old frame,
  // which metacity may take for a place on the screen.
  bool reframing = false;
  // The window manager as last looked for (RunningWindowManager: 0 none), nullopt before
  // the first look; and when that was.
  std::optional<unsigned long> window_manager;
  uint64_t window_manager_checked = 0;
  // Until then, a window that had the keyboard when a window manager started asks it for
  // the keyboard every so often; when it last asked, and whether it let the keyboard go
  // for it.
  uint64_t keep_keyboard_until = 0;
  uint64_t keyboard_asked_at = 0;
  bool keyboard_let_go = false;
  uint64_t keyboard_lost_at = 0;  // when the window last lost the keyboard
  // The window is to be sized and put back in place once the window manager shows it
  // neither maximised nor full screen.
  bool place_when_plain = false;
  // The size SDL asked for the window as its border came back under a window manager
  // (its own idea of the size then, the maximised window's).
  std::optional<std::pair<int, int>> border_ask;
  // That ask, where the game put the plain window back in place before the window manager
  // had shown it plain in its frame, and until when the window is put back once more if
  // the window manager lays it out at it (metacity may, a moment after).
  std::optional<std::pair<int, int>> late_border_ask;
  uint64_t put_back_until = 0;
  // Whether the window was shown full screen since SDL's last ask with the border, and
  // until when the put-back waits for the window manager to answer that ask
  // (AwaitsAnswerToTheBorderAsk); 0 before the wait begins.
  bool border_ask_taken_for_full_screen = false;
  uint64_t border_ask_answer_until = 0;
  // Without a window manager the program itself makes the window cover the display
  // (full screen) or its work area (maximised).
  bool covers_screen = false;
  // The frame a window manager drew round the plain framed window, as last seen; and
  // whether the window manager running now was seen to draw it.
  DesktopFrame frame;
  bool frame_seen = false;
  // A window event came since the window's state was last compared with the desktop's.
  bool window_events = false;
};
WindowState& MainWindowState();

// Makes the window show the state held: after each command and once before it is
// first shown.
void ArrangeMainWindow();
// Compares the window's state with what the window manager shows, after the events of
// a message processing: tells the player's own maximise and restore, follows the
// player's resizing and moving of a plain window, and sizes and places the window
// once the window manager has carried out what it was asked.
void SettleMainWindow();
// Whether the window manager is still carrying out a change of the window's mode the
// game asked for: a loss of the keyboard meanwhile is its doing.
bool ChangingWindowMode();
// Where the frame lands in the window, after the window's size changed.
void UpdateDestRect();

}  // namespace platform::internal
