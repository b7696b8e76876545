// The player's keyboard input as the source of the string command: opens the kit's
// input field in the game's text font; the interpreter's per-frame input step ends it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/file_utilities.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/string_operation.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/game_font_cache.h"

namespace string_operation {

namespace {

constexpr uint32_t kFlagCancelAllowed = 1u << 12;
// Both input flags share integer 2 with the source and operation bits, just above the operation's
// bits 8 to 11.
constexpr uint32_t kFlagStartWithTarget = 1u << 13;
constexpr int kSettingByteFontRendering = 14;
// Below this data version (and in code-page games) lengths were counted in code-page
// bytes, which a UTF-8 text outgrows by half.
constexpr int kUtf8LengthDataVersion = 230;
constexpr int32_t kMinInputLength = 4;
constexpr int32_t kMaxInputLength = 5000;
// A backslash as stored text holds it; the input field is given the plain character instead.
constexpr const char* kLiteralBackslash = "\x01\x02\x01";

// Changes the platform's default font settings, not those of a single field, so it runs before the
// field is made. The font name in the system state wins over the cache's default, and the size
// follows the screen scale.
void UseGameTextFont() {
  const std::string& name = SystemState.DefaultFontName.empty() ? FontCache.DefaultFontName : SystemState.DefaultFontName;
  platform::SetDefaultFont(name);
  platform::SetDefaultFontSize(ScreenScale * SystemState.SystemFontSize);
  platform::SetDefaultFontThickness(SystemState.FontThickness);
  platform::SetDefaultFontType(Game_Settings::GetByte(kSettingByteFontRendering) == 0 ? platform::kFontTypeAntialiasing
                                                                                       : platform::kFontTypeNormal);
  platform::SetImeEnabled(true);
}

// Where lengths need widening, 10 becomes 15, and 4000 becomes 6000 and is then cut to 5000. A
// request of 1 stays 1 after the integer division and is raised to 4. The 64-bit product keeps a
// large request from overflowing before the clamp.
int32_t KeyboardInputLength(int32_t asked) {
  int64_t length = asked;
  if (Game_Settings::GetValue(kSettingValueDataVersion) < kUtf8LengthDataVersion || Game_Settings::Utf8Flag == 0) {
    length = length * 3 / 2;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(length, kMinInputLength, kMaxInputLength));
}

}  // namespace

bool StartKeyboardInput(Game_EventInterpreter& interpreter, const Game_EventCommand& c, int32_t target,
                        const std::string& prefix) {
  // Checked before anything is changed, so a refused start leaves the running input's handle,
  // target and prefix untouched.
  if (Screen.StringInputActive) return false;
  Screen.StringInputActive = 1;
  SystemState.StringInputState = 1;
  UseGameTextFont();
  const auto flags = static_cast<uint32_t>(c.Ints.size() > 2 ? c.Ints[2] : 0);
  const int32_t length = KeyboardInputLength(interpreter.GetInt(c.Ints.size() > 3 ? c.Ints[3] : 0));
  const bool cancel_allowed = (flags & kFlagCancelAllowed) != 0;
  const int handle = platform::MakeKeyInput(length, cancel_allowed);
  interpreter.TextInput.handle = handle;
  // The option is the reverse of the flag: 0 when cancelling is allowed, 1 when it is not.
  interpreter.TextInputOption = cancel_allowed ? 0 : 1;
  platform::SetActiveKeyInput(handle);
  // Reads the target now, while it still holds its old text; the command's own store comes after
  // this call.
  if (flags & kFlagStartWithTarget) {
    platform::SetKeyInputString(handle, ReplaceAll(interpreter.GetString(target), kLiteralBackslash, "\\"));
  }
  // The target and prefix are kept on the interpreter because the entered text arrives only after
  // this command has returned.
  interpreter.TextInputVariable = target;
  interpreter.TextInputText = prefix;
  return true;
}

}  // namespace string_operation
