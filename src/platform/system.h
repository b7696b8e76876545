#pragma once
// Start and end of the kit, the main window, message processing and the process.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Process -------------------------------------------------------------------

// Takes the program's arguments. "--game DIR" is taken out before the program's own
// tokens are read; it names the game folder.
void InitProcess(int argc, char** argv);
// The program's own command-line tokens (without the program name and --game DIR).
const std::vector<std::string>& CommandLineTokens();
// The game folder, with a trailing "/": the folder after --game; otherwise the
// program's own folder when it holds the game's data folder or archive; otherwise
// the current folder.
std::string ExecutableFolder();
// How the program's own folder is seen to hold the game (it is given the folder with
// its trailing "/"). Until one is set, a folder holding "Data" or a "*.zelt" file
// does. Setting one makes the next ExecutableFolder choose again.
void SetGameFolderTest(std::function<bool(const std::string& folder)> holds_game);
// Starts the same program with the same arguments, then exits with code 0.
[[noreturn]] void RestartProcess();
// Opens a file with the desktop's opener. Headless runs only record the request
// (platform::testing::TakeDesktopRequests).
bool OpenWithDesktop(std::string_view path);
// The system language's English name ("Japanese" for a ja locale, "English", ...).
std::string SystemLanguageName();
// The operating system's platform id (2, as the Windows NT family reports).
int OsPlatformId();
uint64_t AvailablePhysicalMemory();
uint64_t ProcessResidentSize();

// ---- Lifecycle -----------------------------------------------------------------

// Starts the kit: 0 on success, -1 on failure.
int Start();
// Ends the kit; writes the ZELT_SCREENSHOT file when one was asked for.
void End();
bool IsStarted();
// True when drawing happens without a window (ZELT_VIDEO=headless or no display).
bool IsHeadless();

// Handles pending window and input events. Non-zero when the program must end
// (window closed, ZELT_EXIT_AFTER_FRAMES reached, a "close" line of ZELT_INPUT).
int ProcessMessages();
// True when the window itself asked to close (the close box, or a close line).
bool WindowAskedToClose();
// One turn of a loop that waits for the player without flipping (a test-play list, an
// error panel). The harness counts it as a frame, as it counts a flip, so that
// ZELT_INPUT lines and ZELT_EXIT_AFTER_FRAMES fall due while such a loop runs;
// ZELT_SCREENSHOT_EVERY still counts flips only. Call it once per turn, between
// message processing and the input step, where the frame loop flips.
void ModalTick();

// ---- Screen and window ---------------------------------------------------------

// Sets the screen size; depth and refresh rate are only stored. 0 or -1.
int SetScreenMode(int width, int height, int depth = 32, int refresh_rate = 60);
int ScreenWidth();
int ScreenHeight();
int ScreenDepth();

// The window's state is held as the program commands it, at once, whatever the
// desktop's window manager takes to carry it out; its size and place follow once the
// window manager has done so. Without a window manager, full screen and the maximised
// window are sized to cover the display and its work area here.

// Window (true) or desktop full screen, letterboxed (false). A window that leaves full
// screen is not maximised.
void SetWindowMode(bool windowed);
bool IsWindowMode();
enum class WindowStyle { kFramed, kBorderless };
void SetWindowStyle(WindowStyle style);
WindowStyle GetWindowStyle();
void SetWindowCaption(std::string_view utf8);
std::string WindowCaption();
// A 32-bit ARGB icon.
void SetWindowIcon(const uint32_t* argb, int width, int height);
// The plain window's rate: client size = rate x screen size; follows the player's
// resizing of a plain window. A maximised or full-screen window keeps its size: the
// rate is for when it is plain again.
void SetWindowSizeRate(double rate);
// The factor by which the window shows the screen: while the window is maximised, its
// inside's width over the screen's once the desktop shows it maximised; otherwise the
// plain window's rate.
double GetWindowSizeRate();
// The plain window's place (its inside's top left corner): a maximised or full-screen
// window comes back there.
void SetWindowPosition(int x, int y);
void GetWindowPosition(int* x, int* y);
// A plain window at the size rate, where it stood before; and the maximised window.
void RestoreWindow();
void MaximizeWindow();
enum class WindowSizeEvent { kRestored, kMaximized };
// Called when the window is restored or maximised: by RestoreWindow, MaximizeWindow
// and SetWindowMode themselves, and from ProcessMessages when the player did it
// through the window manager. A window that comes back from the task bar maximised
// is not restored.
void SetWindowSizeHook(std::function<void(WindowSizeEvent)> hook);
bool IsWindowActive();
void SetRunWhileInactive(bool run);
bool RunWhileInactive();

void SetMouseVisible(bool visible);
bool IsMouseVisible();
// Moves the mouse cursor to a position in game-screen pixels.
void SetMousePosition(int x, int y);
// Confines the cursor to a rectangle of the screen; release frees it.
void ConfineCursor(int left, int top, int right, int bottom);
void ReleaseCursor();
bool IsCursorConfined();

struct DisplayRect {
  int x = 0, y = 0, width = 0, height = 0;
};
std::vector<DisplayRect> GetDisplays();
// Index into GetDisplays() of the display under the mouse cursor (0 when unknown).
int DisplayUnderCursor();
// The display the window opens on: an index into GetDisplays(), or -1 (the start value)
// for the display under the mouse cursor. An index past the last display means the first.
void SetStartDisplay(int index);
int StartDisplay();
// Usable desktop area of the main display.
void GetWorkAreaSize(int* width, int* height);
// The inside of a framed window that fills the work area: the work area less the frame
// the window manager draws round the game window (as last seen on the plain window).
void GetFullScreenClientSize(int* width, int* height);
// 16 only when the desktop really is 16-bit, otherwise 32.
int DesktopColorDepth();

// Registered by the shell; called when images must be reloaded. The CPU renderer
// never loses images, so only tests fire it.
void SetGraphicsRestoreCallback(std::function<void()> callback);
void FireGraphicsRestore();

}  // namespace platform
