/*
 * Runs the program's process, lifecycle, window, mouse pointer and displays on top of SDL and
 * Linux. InitProcess stores the arguments; Start opens the window or goes headless, the game calls
 * ProcessMessages in its loop, and End closes everything. The calls share one WindowState, which
 * keeps settings such as caption, icon and size even without a window, so OpenWindow can apply
 * them later. Close requests from events, hang-ups, scripts or the frame limit end up in
 * close_requested, which ProcessMessages reports as -1.
 */
#include "platform/system.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/internal/desktop_window_manager.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/hang_up.h"
#include "platform/internal/input_devices.h"
#include "platform/internal/kit_state.h"
#include "platform/internal/main_window.h"
#include "platform/presentation.h"

extern char** environ;

namespace platform {
namespace {

struct ProcessInfo {
  std::vector<std::string> original_args;  // argv as given, for restarts
  std::vector<std::string> tokens;
  std::string game_folder_arg;
  std::string executable_folder;  // cached answer
  bool executable_folder_fixed = false;  // set by a test: kept whatever test is set
  std::function<bool(const std::string&)> holds_game;
  std::vector<std::string> desktop_requests;  // headless: what would have been opened
};
ProcessInfo& Process() {
  static ProcessInfo p;
  return p;
}

using internal::WindowState;
WindowState& W() { return internal::MainWindowState(); }

// A window manager that frames the window anew, or carries out a maximise or full
// screen the game asked for, takes the keyboard for a moment. A game that runs in the
// background waits for it back (at most this long), as one that stops does: a step
// without the keyboard in between would let a key held through it go and then press it
// anew, and a held F11 would act twice.
constexpr uint64_t kKeyboardBackMs = 5000;
// A time in SDL ticks that ProcessMessages compares with the present one. 0 means no waiting, as
// the tick count can't be below it.
uint64_t& KeyboardBackUntil() {
  static uint64_t until = 0;
  return until;
}

std::vector<internal::EventListener>& Listeners() {
  static std::vector<internal::EventListener> l;
  return l;
}
std::vector<std::function<void()>>& MessageHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
// Turns of modal loops since the start of the process (see ModalTick).
int64_t& ModalTicks() {
  static int64_t ticks = 0;
  return ticks;
}

// readlink adds no terminating zero, so the string is built from the returned length. The trailing
// slash is kept: /opt/game/run gives /opt/game/. A failed read or a path without a slash gives an
// empty string.
std::string OwnProgramFolder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string p(buf, static_cast<size_t>(n));
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? "" : p.substr(0, cut + 1);
}

// The folder must end in a slash, since names are appended directly. Either a Data folder or one
// *.zelt file is enough.
bool HoldsGameData(const std::string& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder + "Data")) return true;
  FindData fd;
  int h = FindFirst(folder + "*.zelt", &fd);
  if (h < 0) return false;
  FindClose(h);
  return true;
}

void ApplyIcon() {
  WindowState& w = W();
  if (!w.window || w.icon.empty()) return;
  // The surface borrows the pixels in w.icon, 4 bytes each, instead of copying them. SDL makes its
  // own copy for the window, so the surface can go at once.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(w.icon.data(), w.icon_w, w.icon_h, 32, w.icon_w * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (s) {
    SDL_SetWindowIcon(w.window, s);
    SDL_FreeSurface(s);
  }
}

// Builds the window hidden, gives it a renderer and shows it last. A failure undoes the earlier
// steps in reverse order and returns false with window and renderer null, so Start can go on
// headless.
bool OpenWindow() {
  WindowState& w = W();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  internal::PassOverVanishedWindows();
  // Shown only once its renderer exists: making an accelerated renderer may build the
  // window anew, and a window shown before would flash once and hand the keyboard to
  // the window that is then destroyed.
  // Full screen, style and size are arranged once the window exists, as for any later
  // command: without a window manager they are the program's own doing.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  int display = w.start_display >= 0 ? w.start_display : DisplayUnderCursor();
  if (display >= SDL_GetNumVideoDisplays()) display = 0;
  int x = w.pos_set ? w.pos_x : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  int y = w.pos_set ? w.pos_y : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  w.window = SDL_CreateWindow(w.caption.c_str(), x, y, static_cast<int>(std::lround(w.screen_w * w.size_rate)),
                              static_cast<int>(std::lround(w.screen_h * w.size_rate)), flags);
  if (!w.window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_ShowCursor(w.mouse_visible ? SDL_ENABLE : SDL_DISABLE);
  internal::HearServerKeyEvents();
  ApplyIcon();
  internal::ArrangeMainWindow();
  SDL_ShowWindow(w.window);
  internal::UpdateDestRect();
  return true;
}

// The texture belongs to the renderer and the renderer to the window, so they go in that order.
// The pointers are cleared because other functions take a null window to mean there is none, and
// would otherwise use a destroyed one.
void CloseWindow() {
  WindowState& w = W();
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  w.texture_w = w.texture_h = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void HandleWindowEvent(const SDL_Event& e) {
  WindowState& w = W();
  // Other windows (the debug window) handle their own events.
  if (w.window && e.window.windowID != SDL_GetWindowID(w.window)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      w.close_requested = true;
      w.window_asked_close = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w.active = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w.active = false;
      // Only a loss during a window mode change starts the wait: at tick 12000 it runs to 17000.
      // Any other loss writes 0 and so ends an earlier wait.
      KeyboardBackUntil() = internal::ChangingWindowMode() ? SDL_GetTicks64() + kKeyboardBackMs : 0;
      w.keyboard_lost_at = SDL_GetTicks64();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      internal::UpdateDestRect();
      w.window_events = true;
      break;
    // What the events say is compared with what the window manager shows once they
    // are all read (SettleMainWindow): SDL reports its own requests as well as the
    // player's, or neither.
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      w.window_events = true;
      break;
    default:
      break;
  }
}

}  // namespace

// ---- Process ---------------------------------------------------------------------

void InitProcess(int argc, char** argv) {
  ProcessInfo& p = Process();
  p.original_args.assign(argv, argv + argc);
  p.tokens.clear();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // --game takes the next argument with it, and both stay out of the tokens. As the last
    // argument it has no folder and is passed on as an ordinary token.
    if (a == "--game" && i + 1 < argc) {
      p.game_folder_arg = argv[++i];
      continue;
    }
    p.tokens.push_back(a);
  }
  p.executable_folder.clear();
  p.executable_folder_fixed = false;
}

void SetGameFolderTest(std::function<bool(const std::string& folder)> holds_game) {
  ProcessInfo& p = Process();
  p.holds_game = std::move(holds_game);
  if (!p.executable_folder_fixed) p.executable_folder.clear();
}

const std::vector<std::string>& CommandLineTokens() { return Process().tokens; }

// Tries in turn the folder given by --game, the program's own folder if it passes the game test,
// and the current folder. The result ends in a slash and is cached until InitProcess,
// SetGameFolderTest or a test clears it, so a later change of the current folder makes no
// difference.
std::string ExecutableFolder() {
  ProcessInfo& p = Process();
  if (!p.executable_folder.empty()) return p.executable_folder;
  std::string folder;
  if (!p.game_folder_arg.empty()) {
    folder = ResolvePath(p.game_folder_arg);
  } else if (std::string own = OwnProgramFolder();
             p.holds_game ? !own.empty() && p.holds_game(own) : HoldsGameData(own)) {
    folder = own;
  } else {
    folder = GetCurrentFolder();
  }
  if (folder.empty() || folder.back() != '/') folder += '/';
  p.executable_folder = folder;
  return folder;
}

void RestartProcess() {
  ProcessInfo& p = Process();
  std::vector<char*> args;
  for (auto& a : p.original_args) args.push_back(a.data());
  // posix_spawn needs a null pointer at the end. It also makes args[0] null when no arguments were
  // stored, in which case nothing is started.
  args.push_back(nullptr);
  pid_t pid;
  if (!args.empty() && args[0]) posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args.data(), environ);
  std::exit(0);
}

bool OpenWithDesktop(std::string_view path) {
  // A headless run has no desktop to show anything on, and must never start a program.
  if (IsHeadless()) {
    Process().desktop_requests.emplace_back(path);
    return true;
  }
  std::string p = ResolvePath(path);
  char prog[] = "xdg-open";
  std::vector<char*> args{prog, p.data(), nullptr};
  pid_t pid;
  return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args.data(), environ) == 0;
}

// The first variable that is set and not empty decides, even if its language isn't in the table.
// Its first two letters count: de_DE.UTF-8 gives German, while C or an unset locale gives English.
std::string SystemLanguageName() {
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  std::string lang = locale.substr(0, 2);
  static const std::pair<const char*, const char*> kNames[] = {
      {"ja", "Japanese"}, {"en", "English"}, {"ko", "Korean"}, {"zh", "Chinese"}, {"fr", "French"},
      {"de", "German"},   {"es", "Spanish"}, {"it", "Italian"}, {"pt", "Portuguese"}, {"ru", "Russian"}};
  for (auto& [code, name] : kNames) {
    if (lang == code) return name;
  }
  return "English";
}

int OsPlatformId() { return 2; }

// The value in meminfo is in kB, so 2048 becomes 2097152 bytes. If the entry isn't found, free
// pages times page size stand in, and 0 means unknown.
uint64_t AvailablePhysicalMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t value;
  std::string unit;
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") return value * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

uint64_t ProcessResidentSize() {
  std::ifstream in("/proc/self/statm");
  uint64_t total = 0, resident = 0;
  in >> total >> resident;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// ---- Lifecycle ---------------------------------------------------------------------

int Start() {
  WindowState& w = W();
  if (w.started) return 0;
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return -1;
  // Input must listen from the first message processing, even in a program that
  // reads no device yet, so ZELT_INPUT lines always land.
  internal::EnsureInputHooked();
  w.headless = internal::Harness().headless_requested || !internal::DisplayAvailable();
  // Failing to open a window isn't an error for the caller: the program goes on headless and still
  // gets 0. Only a failed start of SDL's events and timer returns -1.
  if (!w.headless && !OpenWindow()) {
    std::fprintf(stderr, "Game: no window could be opened (%s); running headless\n", SDL_GetError());
    w.headless = true;
  }
  w.started = true;
  // Clears requests left from an earlier run; a close_requested still set would end the new run in
  // its first ProcessMessages.
  w.close_requested = false;
  w.window_asked_close = false;
  internal::CatchHangUp();
  ClearBackBuffer();
  return 0;
}

// The window goes before SDL itself. SDL_Quit shuts down the subsystems however often they were
// initialised, so the video probe of DisplaysKnown is gone too and video_probed must be reset.
// Without a start, or on a second call, nothing happens.
void End() {
  WindowState& w = W();
  if (!w.started) return;
  internal::WriteExitScreenshot();
  if (w.window) CloseWindow();
  internal::ReleaseHangUp();
  SDL_Quit();
  w.video_probed = false;
  w.started = false;
}

bool IsStarted() { return W().started; }
bool IsHeadless() { return W().headless; }

// Returns 0 to go on and -1 once closing was requested. Nothing in here clears the request, so
// later calls return -1 as well. The hooks run even before Start.
int ProcessMessages() {
  WindowState& w = W();
  for (auto& hook : MessageHooks()) hook();
  if (w.started) {
    SDL_Event e;
    for (;;) {
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
          w.close_requested = true;
          w.window_asked_close = true;
        } else if (e.type == SDL_WINDOWEVENT) {
          HandleWindowEvent(e);
        }
        // Listeners get each event, including quit and those of other windows, after the window
        // state has taken it in, so they see the updated state.
        for (auto& l : Listeners()) l(e);
      }
      if (internal::TakeHangUp()) {
        w.close_requested = true;
        w.window_asked_close = true;
      }
      internal::SettleMainWindow();
      // An inactive window stops the game unless it may run in the background, and
      // until the keyboard is back where a window manager framing it took it.
      const bool keyboard_coming_back = SDL_GetTicks64() < KeyboardBackUntil();
      // Staying in the loop is what pauses the game. A close request breaks it, as an inactive
      // game could otherwise not be closed; without a window there is no focus to wait for.
      if (w.active || (w.run_inactive && !keyboard_coming_back) || !w.window || w.close_requested) break;
      // With a null event pointer SDL waits but leaves the event in the queue for the poll above.
      // The 100 ms limit lets a hang-up or the end of the keyboard wait be noticed without an
      // event.
      SDL_WaitEventTimeout(nullptr, 100);
    }
  }
  internal::ApplyDueScriptLines();
  int exit_after = internal::Harness().exit_after_frames;
  if (exit_after > 0 && internal::HarnessFrameCount() >= exit_after) w.close_requested = true;
  return w.close_requested ? -1 : 0;
}

// Counts a turn of a modal loop as a frame, so that script lines fall due while such a loop runs:
// a FlipCount of 100 and 20 turns make frame 120.
void ModalTick() {
  ++ModalTicks();
  internal::ApplyDueScriptLines();
}

int64_t internal::HarnessFrameCount() { return FlipCount() + ModalTicks(); }

bool WindowAskedToClose() { return W().window_asked_close; }

void internal::ApplyDueScriptLines() {
  if (internal::RunDueScriptLines(HarnessFrameCount())) {
    WindowState& w = W();
    w.close_requested = true;
    w.window_asked_close = true;
  }
}

// ---- Screen and window ---------------------------------------------------------

int SetScreenMode(int width, int height, int depth, int refresh_rate) {
  // Both sides may be 1 to 16384; anything else returns -1 and leaves the old mode in place.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  WindowState& w = W();
  w.screen_w = width;
  w.screen_h = height;
  w.depth = depth;
  w.refresh = refresh_rate;
  ClearBackBuffer();
  internal::ArrangeMainWindow();
  return 0;
}

int ScreenWidth() { return W().screen_w; }
int ScreenHeight() { return W().screen_h; }
int ScreenDepth() { return W().depth; }

void SetWindowCaption(std::string_view utf8) {
  WindowState& w = W();
  w.caption = std::string(utf8);
  if (w.window) SDL_SetWindowTitle(w.window, w.caption.c_str());
}
std::string WindowCaption() { return W().caption; }

void SetWindowIcon(const uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
  WindowState& w = W();
  // The pixels are copied, so the caller may free them, and are kept for a window opened later.
  w.icon.assign(argb, argb + static_cast<size_t>(width) * height);
  w.icon_w = width;
  w.icon_h = height;
  ApplyIcon();
}

bool IsWindowActive() { return W().active; }
void SetRunWhileInactive(bool run) { W().run_inactive = run; }
bool RunWhileInactive() { return W().run_inactive; }

void SetMouseVisible(bool visible) {
  WindowState& w = W();
  w.mouse_visible = visible;
  if (w.window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}
bool IsMouseVisible() { return W().mouse_visible; }

void SetMousePosition(int x, int y) {
  WindowState& w = W();
  if (!w.window) {
    // Headless there is no pointer to warp; the one input reads moves instead.
    internal::SetMouseScreenPosition(x, y);
    return;
  }
  if (w.screen_w <= 0 || w.screen_h <= 0) return;
  int wx = w.dest.x + x * w.dest.w / w.screen_w;
  int wy = w.dest.y + y * w.dest.h / w.screen_h;
  SDL_WarpMouseInWindow(w.window, wx, wy);
}

void ConfineCursor(int left, int top, int right, int bottom) {
  WindowState& w = W();
  w.cursor_confined = true;
  if (!w.window || w.screen_w <= 0 || w.screen_h <= 0) return;
  SDL_Rect r{w.dest.x + left * w.dest.w / w.screen_w, w.dest.y + top * w.dest.h / w.screen_h,
             (right - left) * w.dest.w / w.screen_w, (bottom - top) * w.dest.h / w.screen_h};
  SDL_SetWindowMouseRect(w.window, &r);
}

void ReleaseCursor() {
  WindowState& w = W();
  w.cursor_confined = false;
  if (w.window) SDL_SetWindowMouseRect(w.window, nullptr);
}
bool IsCursorConfined() { return W().cursor_confined; }

// The displays can be asked for before the window exists (start-up picks one), as
// long as there is a display to ask.
bool DisplaysKnown() {
  WindowState& w = W();
  if (w.window || w.video_probed) return true;
  if (internal::Harness().headless_requested || !internal::DisplayAvailable()) return false;
  // The probe leaves the video system running, so later calls needn't repeat it; End resets the
  // flag along with SDL. A failure isn't remembered and is tried again on the next call.
  w.video_probed = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return w.video_probed;
}

// Displays set by a test win over real ones. The list is never empty: with nothing to report it
// holds one 1920 by 1080 display, which lets WindowToScreen take the first without a check.
std::vector<DisplayRect> GetDisplays() {
  WindowState& w = W();
  if (!w.test_displays.empty()) return w.test_displays;
  std::vector<DisplayRect> out;
  if (DisplaysKnown()) {
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
  }
  if (out.empty()) out.push_back({0, 0, 1920, 1080});
  return out;
}

int DisplayUnderCursor() {
  if (!DisplaysKnown()) return 0;
  int mx = 0, my = 0;
  SDL_GetGlobalMouseState(&mx, &my);
  auto displays = GetDisplays();
  for (size_t i = 0; i < displays.size(); ++i) {
    const DisplayRect& d = displays[i];
    // Right and bottom edges are exclusive: with two displays 1920 wide side by side, x = 1920
    // belongs to the second. A pointer outside all of them gives display 0.
    if (mx >= d.x && my >= d.y && mx < d.x + d.width && my < d.y + d.height) return static_cast<int>(i);
  }
  return 0;
}

void SetStartDisplay(int index) { W().start_display = index < 0 ? -1 : index; }
int StartDisplay() { return W().start_display; }

int DesktopColorDepth() {
  SDL_DisplayMode mode;
  if (W().window && SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) == 16) return 16;
  // Linux desktops report 24 bits for 32-bit colour; 24 would force full screen.
  return 32;
}

void SetGraphicsRestoreCallback(std::function<void()> callback) { W().restore_callback = std::move(callback); }

void FireGraphicsRestore() {
  if (W().restore_callback) W().restore_callback();
}

// ---- Internal ------------------------------------------------------------------

namespace internal {

bool DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // SDL_VIDEODRIVER settles the matter alone when set: dummy means no display even if DISPLAY is
  // set, and x11 means one even if it isn't.
  if (driver && *driver)
    return std::string_view(driver) != "dummy" && std::string_view(driver) != "offscreen";
  return (d && *d) || (wl && *wl);
}

// A listener must not add another listener, nor a hook another hook: ProcessMessages is walking
// that vector then, and push_back may move its elements.
void AddEventListener(EventListener listener) { Listeners().push_back(std::move(listener)); }
void AddMessageHook(std::function<void()> hook) { MessageHooks().push_back(std::move(hook)); }
SDL_Window* MainWindow() { return W().window; }
bool VideoRunning() { return W().window != nullptr; }

// The result may lie outside the screen, as nothing clamps it. Floor rather than truncation keeps
// a point just left of the picture at -1 instead of 0.
void WindowToScreen(int wx, int wy, int* sx, int* sy) {
  WindowState& w = W();
  if (!w.window && !w.windowed && w.screen_w > 0 && w.screen_h > 0) {
    // Headless full screen: letterboxed into the first display, as a window would be.
    DisplayRect d = GetDisplays().front();
    // The smaller ratio makes the whole screen fit. 640 by 480 on 1920 by 1080 gives min(3, 2.25)
    // = 2.25, a picture 1440 wide and a left edge at (1920 - 1440) / 2 = 240, so wx = 240 maps to
    // 0.
    double scale = std::min(static_cast<double>(d.width) / w.screen_w, static_cast<double>(d.height) / w.screen_h);
    double left = (d.width - std::lround(w.screen_w * scale)) / 2, top = (d.height - std::lround(w.screen_h * scale)) / 2;
    *sx = static_cast<int>(std::floor((wx - left) / scale));
    *sy = static_cast<int>(std::floor((wy - top) / scale));
    return;
  }
  if (!w.window || w.dest.w <= 0 || w.dest.h <= 0) {
    *sx = static_cast<int>(std::floor(wx / std::max(w.size_rate, 1e-6)));
    *sy = static_cast<int>(std::floor(wy / std::max(w.size_rate, 1e-6)));
    return;
  }
  // Window coordinates may be in points while the renderer works in pixels.
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w.window, &ww, &wh);
  SDL_GetRendererOutputSize(w.renderer, &pw, &ph);
  // A window 800 points wide with 1600 pixels of output turns 400 into 800. This must come before
  // the offset is taken off, because dest is in pixels.
  double px = ww > 0 ? wx * static_cast<double>(pw) / ww : wx;
  double py = wh > 0 ? wy * static_cast<double>(ph) / wh : wy;
  *sx = static_cast<int>(std::floor((px - w.dest.x) * w.screen_w / w.dest.w));
  *sy = static_cast<int>(std::floor((py - w.dest.y) * w.screen_h / w.dest.h));
}

// stride counts pixels, so it is multiplied by 4 for SDL, which wants bytes. Without a renderer
// nothing happens.
void PresentToWindow(const uint32_t* argb, int width, int height, int stride) {
  WindowState& w = W();
  if (!w.renderer) return;
  // The texture is rebuilt when the picture size changes. One that couldn't be made stays null and
  // is tried again at the next call.
  if (!w.texture || w.texture_w != width || w.texture_h != height) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    w.texture_w = width;
    w.texture_h = height;
    UpdateDestRect();
  }
  if (!w.texture) return;
  SDL_SetTextureScaleMode(w.texture, w.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_UpdateTexture(w.texture, nullptr, argb, stride * 4);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  // Blackens what the copy leaves uncovered around dest; without it, old contents could show
  // there.
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &w.dest);
  SDL_RenderPresent(w.renderer);
}

}  // namespace internal

void SetSmoothScaling(bool smooth) { W().smooth = smooth; }

namespace testing {

void SetDisplays(const std::vector<DisplayRect>& displays) { W().test_displays = displays; }
// A fixed folder survives SetGameFolderTest. An empty one lifts the fix and empties the cache, so
// ExecutableFolder searches again.
void SetExecutableFolder(const std::string& folder) {
  Process().executable_folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  Process().executable_folder_fixed = !folder.empty();
}
void SetCommandLineTokens(const std::vector<std::string>& tokens) { Process().tokens = tokens; }
std::vector<std::string> TakeDesktopRequests() { return std::exchange(Process().desktop_requests, {}); }
void SetExitAfterFrames(int frames) { internal::Harness().exit_after_frames = frames; }
int64_t HarnessFrames() { return internal::HarnessFrameCount(); }
void SetWindowActive(bool active) { W().active = active; }
void RequestClose() {
  W().close_requested = true;
  W().window_asked_close = true;
}

// End comes first because it closes the window and clears started; the flags it leaves alone are
// then put back by hand.
void ResetHarness() {
  WindowState& w = W();
  if (w.started) End();
  w.close_requested = false;
  w.window_asked_close = false;
  w.active = true;
  w.test_displays.clear();
  internal::ResetScript();
}

}  // namespace testing
}  // namespace platform
