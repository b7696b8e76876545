#include "platform/dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/internal/event_hub.h"
#include "platform/internal/kit_state.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::vector<testing::RecordedMessageBox> g_recorded;
MessageBoxResult g_answer = MessageBoxResult::kOk;
bool g_echo = true;
std::string g_clipboard;

bool UseRealDialogs() {
  if (IsStarted()) return !IsHeadless();
  return internal::BoxesShowBeforeStart();
}

}  // namespace

// Headless is asked for by ZELT_VIDEO or by the tests.
bool internal::BoxesShowBeforeStart() { return !Harness().headless_requested && DisplayAvailable(); }

MessageBoxResult ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxButtons buttons,
                                bool system_modal) {
  std::string c(caption), t(text);
  {
    // The lock ends with this block: a real box waits for the user, and the fallback below locks
    // the same non-recursive mutex again.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recorded.push_back({c, t, buttons, system_modal});
  }
  if (UseRealDialogs()) {
    SDL_MessageBoxButtonData data[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = internal::MainWindow();
    box.title = c.c_str();
    box.message = t.c_str();
    // With a count of 1 SDL reads just the first entry, so OK has to stay first in the array.
    box.numbuttons = buttons == MessageBoxButtons::kOkCancel ? 2 : 1;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) == 0) {
      // Closing the box without a button leaves -1 here, which means Cancel for kOkCancel but OK
      // when that was the sole choice.
      return pressed == 1 || buttons == MessageBoxButtons::kOk ? MessageBoxResult::kOk : MessageBoxResult::kCancel;
    }
  }
  // No window system: one line on stderr, answered at once.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_echo) {
    std::string line = t;
    for (char& ch : line) {
      if (ch == '\r' || ch == '\n') ch = ' ';
    }
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), line.c_str());
  }
  return buttons == MessageBoxButtons::kOk ? MessageBoxResult::kOk : g_answer;
}

bool SetClipboardText(std::string_view utf8) {
  if (utf8.empty()) return false;
  if (internal::VideoRunning()) return SDL_SetClipboardText(std::string(utf8).c_str()) == 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_clipboard = std::string(utf8);
  return true;
}

std::string GetClipboardText() {
  if (internal::VideoRunning()) {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_clipboard;
}

namespace testing {

std::vector<RecordedMessageBox> TakeMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<RecordedMessageBox> r;
  // Swapping under the lock hands each recorded box out once.
  r.swap(g_recorded);
  return r;
}

void SetMessageBoxAnswer(MessageBoxResult answer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answer = answer;
}

void SetMessageBoxEcho(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_echo = on;
}

}  // namespace testing
}  // namespace platform
