// A window manager destroys a window's old frame as it frames the window anew, so the
// program may ask about a window that is already gone. On a real X server, such a
// question must not end the program: Xlib's default error handler would exit.
#include <SDL.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/internal/desktop_window_manager.h"
#include "x_server.h"

namespace {

// Asks about a window just destroyed as the program does, then leaves at once: 0 where
// each question failed and the process lived on.
[[noreturn]] void AskAboutAGoneWindow(const std::string& display_name) {
  // Xlib's default handler, which ends the program, as in the program: the test's own
  // passes over errors.
  XSetErrorHandler(nullptr);
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(3);
  platform::internal::PassOverVanishedWindows();
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) _exit(4);
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XWindowAttributes attributes{};
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // A bad window for its attributes; a bad drawable for its geometry, which
  // XGetWindowAttributes asks next where the window goes between the two.
  const bool found = XGetWindowAttributes(display, gone, &attributes) ||
                     XGetGeometry(display, gone, &root, &x, &y, &width, &height, &border, &depth);
  XSync(display, False);
  // Out at once: what SDL leaves behind is no concern of the question's.
  _exit(found ? 5 : 0);
}

TEST(VanishedWindowOnXServer, AskingAboutAGoneWindowEndsNothing) {
  real_window::XServer server(320, 240);
  if (!server.Running()) GTEST_SKIP() << server.failure();
  // The handler is the process's own: the questions are asked in a child of the test.
  EXPECT_EXIT(AskAboutAGoneWindow(server.name()), testing::ExitedWithCode(0), "");
}

}  // namespace
