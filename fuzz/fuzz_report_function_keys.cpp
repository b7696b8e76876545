// Hostile scripts on the demo game, run where a test-play reload or a return to the
// title replaces the running script (the main interpreter, a parallel common event's
// slot, a map event's own interpreter), while the player presses F11, Shift+F11, F12 or
// decide at each error panel, as the input chooses. Whatever command reports, the keys
// may only take effect at the frame loop's function-key step; one that ran at the panel
// shows as a use after free or a broken walk. New reporting commands are covered
// without a change here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/test_play_mode.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "event_script_fuzz_input.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "save/deferred_load.h"
#include "shell/game_scene.h"
#include "shell/title_start.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "support/demo_game_writer.h"
#include "testplay/function_keys.h"

namespace {

using event_script_fuzz::Bytes;

// Branches, value commands and commands that report: pictures (the labels name no
// image file), calls, databases, saves and loads, the debug text. No loops or jumps back:
// the frame gives a script its whole budget, and an endless loop would spend it.
constexpr int32_t kCodes[] = {111, 112, 401, 420, 499, 121, 122, 150, 150, 150, 210,
                              250, 251, 252, 220, 106, 103, 0,   -1,  172};

enum class Place { kMainInterpreter, kParallelSlot, kMapEvent, kCount };

// At each poll of a panel: mostly decide, sometimes one of the keys that end the wait.
class KeyPressingKit : public event_script_fuzz::AcknowledgingKit {
 public:
  Bytes* keys = nullptr;

  void UpdateInput() override {
    const uint8_t pick = keys != nullptr ? keys->Byte() % 8 : 0;
    Input = Game_Input();
    Input.F11Held = Input.F11Pressed = pick == 5 || pick == 6;
    Input.ShiftHeld = pick == 6;
    Input.F12Held = Input.F12Pressed = pick == 7;
    Input.ButtonsPressed[kButtonDecide] = pick < 5;
  }
};

KeyPressingKit kit;
Game_Scene* scene = nullptr;

void StartDemo() {
  Screen.SceneState = 0;
  RunTitleStart(*scene);
  scene->Reset();
  // The first frame enters the field: its map events and parallel slots.
  scene->UpdateFrame();
}

void PutScript(std::vector<Game_EventCommand> list, Place place) {
  switch (place) {
    case Place::kMainInterpreter: {
      Game_EventInterpreter& main = MainInterpreter;
      main.OwnCommands = std::move(list);
      main.StartList(Game_CommandListRef::Own(), -1, -1);
      return;
    }
    case Place::kParallelSlot:
      if (!Map.ParallelSlots.empty()) {
        CommonEventTable[static_cast<size_t>(Map.ParallelSlots[0].CommonEventNumber)].Commands = std::move(list);
        PrepareCommonEventJumps();
        Map.ParallelSlots[0].Interpreter.reset();
      }
      return;
    case Place::kMapEvent:
      if (!Map.Events.empty()) {
        Game_Event& event = Map.Events.front();
        event.StartType = Game_Event::kStartParallel;
        event.RunningCommands = std::move(list);
        event.Interpreters.clear();
        Game_EventInterpreter& own = event.Interpreters.emplace_back();
        own.Parent = nullptr;
        own.TopLevel = 0;
        own.ClearRunState();
        own.ParallelFlag = 1;
      }
      return;
    case Place::kCount:
      return;
  }
}

// The frame loop's turn: the input step, the frame, the function keys.
bool Frame() {
  Game_Input::Update();
  scene->UpdateFrame();
  if (Screen.SceneState == -1) return false;
  HandleFunctionKeys();
  return Screen.SceneState == 1;
}

}  // namespace

// The report panel and the title draw text; the font library's first use keeps
// allocations that the leak check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_report_function_keys_XXXXXX", kit);
  // A missing data file must not end the fuzzing process.
  SetDataFileExitHandler([](int) {});
  const std::string folder = platform::GetCurrentFolder();
  if (!testsupport::WriteDemoGame(folder)) std::abort();
  GameFolder = folder;
  DataFolderPath = GameFolder + DataFolder;
  LoadDatabases(false);
  static Game_Scene demo_scene;
  scene = &demo_scene;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  Bytes in(data, size);
  TestPlayMode = in.Byte() % 2;
  const auto place = static_cast<Place>(in.Byte() % static_cast<int>(Place::kCount));
  std::vector<Game_EventCommand> list = event_script_fuzz::ReadScript(in, kCodes);
  event_script_fuzz::BoundWalkedRanges(list);
  StartDemo();
  PutScript(std::move(list), place);
  kit.keys = &in;
  for (int frame = 0; frame < 3 && Frame(); ++frame) {
  }
  kit.keys = nullptr;
  DropEventLoad();
  SaveLoadedByEvent = 0;
  Screen.RunningInterpreter = nullptr;
  TakeReportedErrorsForTest();
  DebugText.clear();
  return 0;
}
