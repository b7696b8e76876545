// The message and choice windows fed from any bytes: the message and choice texts,
// the choice count, options, cancel result, result slot and initial line, the frame
// counts and a few frames of input. Every frame runs both updates and both draws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/start_up_values.h"
#include "data/database_builders.h"
#include "fuzz_clean_state.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/window_images.h"
#include "text/game_choice_window.h"
#include "text/game_message_window.h"

namespace {

class WindowImageSource : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    static const std::string cursor = test_support::CursorStripPng(8, 4, 2);
    static const std::string skin = test_support::SkinPng(4, 4);
    static const std::string choice = test_support::ChoiceCursorPng(2, 2, 2);
    const std::string& png = path.ends_with("skin.png") ? skin : path.ends_with("choice.png") ? choice : cursor;
    out->assign(png.begin(), png.end());
    return true;
  }
  bool Exists(std::string_view path) override { return path.ends_with(".png"); }
};

// Frames one input runs. Every frame redraws both windows whole, most of an input's
// time; 11 frames take both cursors once round their two-cell strips (10 ticks) and a
// short text through its reveal, and more frames mostly repeat them.
constexpr int kMostFrames = 12;

struct Reader {
  const uint8_t* data;
  size_t size, pos = 0;
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  int32_t Signed() { return static_cast<int8_t>(Byte()); }
  // Bytes up to a 0xFF separator or the end.
  std::string Text() {
    std::string s;
    while (pos < size && data[pos] != 0xFF) s.push_back(static_cast<char>(data[pos++]));
    if (pos < size) ++pos;
    return s;
  }
};

void SetUp() {
  static WindowImageSource source;
  platform::InstallFileSource(&source);
  // A small screen: a window larger than it is clipped as on any screen, and the
  // pixels drawn each frame stay few.
  platform::SetScreenMode(320, 240);
  database_test::ResetGlobalDatabases();
  for (int t = 0; t <= 12; ++t) database_test::AddType(SystemDatabase, {2000, 1000}, 0);
  SystemDatabase.types[10].items = {{{2}, {"cursor.png"}}, {{1}, {"skin.png"}}, {{2}, {"choice.png"}}};
  SystemDatabase.types[12].field_codes = {1000, 1001, 1002};
  SystemDatabase.types[12].items = {{{255, 255, 255}, {}}, {{255, 0, 0}, {}}};
  VariableStore.System = &SystemState;
}

// The windows' images are loaded once; each input starts from windows with nothing open,
// as after loading, with the state the window code sets when it loads them kept.
void ResetWindows(Game_MessageWindow& message, Game_ChoiceWindow& choice) {
  message.text = Game_TextContext();
  message.isOpen = message.cursorVisible = 0;
  message.placed = message.delayFrames = message.cursorTick = 0;

  choice.text = Game_TextContext();
  choice.text.choiceLayout = 1;
  choice.skinEnabled = choice.isOpen = 0;
  choice.cursorTick = choice.skinAlpha = choice.blinkPhase = choice.blinkAlpha = 0;
  choice.cursorIndex = choice.active = choice.delayFrames = 0;
  choice.windowX = choice.windowY = choice.windowWidth = choice.windowHeight = 0;
}

}  // namespace

// The windows draw text; the font library's first use keeps allocations that the leak
// check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SetUp(), true);
  static Game_MessageWindow message;
  static Game_ChoiceWindow choice;
  static Game_EventInterpreter waiting;
  static const bool loaded = (message.LoadCursorImage(), choice.LoadSkin(), true);
  (void)ready;
  (void)loaded;
  fuzz_support::StartFromCleanState();
  ResetWindows(message, choice);
  Reader in{data, size};
  const uint8_t mode = in.Byte();
  ScreenScale = (mode & 1) ? 2 : 1;
  FrameFactor = (mode & 2) ? 2 : 1;
  SystemState.SystemValue14 = static_cast<uint8_t>((mode >> 2) & 3);
  SystemState.MouseForWindows = (mode >> 4) & 1;
  SystemState.ChoiceSkinBlend = (mode >> 5) & 3;
  SystemState.ChoiceInitialIndex = in.Signed();
  SystemState.MessageDelay = in.Byte() % 4;
  SystemState.MessageSpeed = in.Byte() * 16;
  SystemState.MessageTextY = in.Signed() * 4;

  const int32_t count = in.Signed();
  const int32_t flags = in.Byte();
  const int32_t cancel = in.Signed();
  const int32_t slot = static_cast<int16_t>(in.Byte() << 8 | in.Byte());
  const int frames = in.Byte() % kMostFrames;
  const std::string message_text = in.Text();
  const std::string choice_text = in.Text();

  Screen.PendingMessageText = message_text;
  Screen.MessageWaitMode = message_text.empty() ? -1 : 1;
  Screen.MessageInterpreter = message_text.empty() ? nullptr : &waiting;
  Screen.ChoiceWithMessage = !message_text.empty() && !choice_text.empty();
  Screen.PendingChoiceText = choice_text;
  Screen.ChoiceCount = count;
  Screen.ChoiceFlags = flags;
  Screen.ChoiceCancelIndex = cancel;
  Screen.ChoiceResultSlot = slot;
  Screen.ChoiceInterpreter = &waiting;

  for (int f = 0; f < frames; ++f) {
    const uint8_t keys = in.Byte();
    Input.ButtonsPressed[kButtonDecide] = keys & 1;
    Input.ButtonsPressed[kButtonCancel] = (keys >> 1) & 1;
    Input.DirectionPressed[kDirLeft] = (keys >> 2) & 1;
    Input.DirectionPressed[kDirRight] = (keys >> 3) & 1;
    Input.Dir4Repeat = (keys & 0x10) ? 8 : (keys & 0x20) ? 2 : 0;
    Input.MouseButtonsPressed[kMouseIndexLeft] = (keys >> 6) & 1;
    Input.MouseButtonsPressed[kMouseIndexRight] = (keys >> 7) & 1;
    Input.MouseX = in.Byte() * 3;
    Input.MouseY = in.Byte() * 2;
    Screen.ChoiceCloseRequest = (keys & 0x30) == 0x30;
    choice.Update();
    message.Update();
    message.Draw();
    choice.Draw();
  }
  choice.Close();
  message.Close();
  Screen.ChoiceWithMessage = 0;
  // What the input allocated is freed before it ends: the fuzzer scans the whole heap
  // for leaks after every input that leaves more allocated than it found.
  ResetWindows(message, choice);
  Screen.PendingMessageText = std::string();
  Screen.PendingChoiceText = std::string();
  fuzz_support::StartFromCleanState();
  return 0;
}
