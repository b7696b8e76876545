// Every process-wide object, defined here in the order in which they must be built:
// later objects may look at earlier ones while they are built (the variable store
// keeps a reference to the system state, the system state reads the start-up
// values). The C++ rule that objects of one translation unit are built in the order
// of their definitions and destroyed in reverse gives the tear-down order too, so the
// save manager goes first and the game folder last.
//
// Plain values that start-up overwrites (screen size, tile size, frame step, language)
// and constant tables are constant-initialised where they are declared and need no
// place here.

#include <map>
#include <string>
#include <utility>

#include "base/data_folder.h"
#include "base/debug_text.h"
#include "base/shell_globals.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "interpreter/common_events.h"
#include "interpreter/event_call_stack.h"
#include "interpreter/game_end_hooks.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "net/game_download.h"
#include "pictures/game_picture_list.h"
#include "save/game_save_manager.h"
#include "shell/error_report_hooks.h"
#include "shell/exit_game.h"
#include "shell/restart_game.h"
#include "sound/game_sound.h"
#include "state/game_input_replay.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/game_font_cache.h"
#include "text/text_value_hooks.h"
#include "text/window_wait_hooks.h"

namespace {
// The lower folders reach the shell and the interpreter above them through these
// hooks. Set first, so that every object and every program, test and fuzz target sees
// them alike.
void InstallUpwardHooks() {
  InstallErrorReportHooks();
  SetRunningInterpreterPlaceHook(&FindRunningInterpreterPlace);
  ExitGameHook = ExitGame;
  RestartGameHook = RestartGame;
  EndMessageWaitHook = [](Game_EventInterpreter& waiting) { waiting.EndMessageWait(); };
  GiveChoiceResultHook = [](Game_EventInterpreter& waiting, int32_t slot, int32_t result) {
    waiting.TakeChoiceResult(slot, result);
  };
  TextValues.getInt = [](int32_t id) { return VariableStore.GetInt(id); };
  TextValues.getString = [](int32_t id) { return VariableStore.GetString(id); };
  TextValues.setInt = [](int32_t id, int32_t value) { VariableStore.SetInt(id, value); };
  TextValues.setMapContext = [](int32_t map) { VariableStore.MapContext = map; };
  TextValues.getSystemVariable = [](int32_t n) { return VariableStore.GetSystemVariable(n); };
  TextValues.pictureText = [](int32_t number) { return PictureList.SourceText(number); };
  StoreDownloadTextHook = [](int32_t id, std::string text) { VariableStore.SetString(id, std::move(text)); };
}
const bool upward_hooks_installed = (InstallUpwardHooks(), true);  // 0
}  // namespace
std::string GameFolder;                                     // 1
std::string DataFolderPath;                                 // 2
std::vector<std::string> PrivateFontList;                   // 3
std::string CommandLineText;                                // 4
std::set<int32_t> PictureWatchSet;                          // 5
std::set<int32_t> ValWatchSet;                              // 6
std::string Proxy;                                          // 7
std::string ProxyPort;                                      // 8
std::vector<std::string> PreloadedArchiveList;              // 9
std::map<std::string, int32_t> CommonEventNameMap;          // 10
std::map<std::string, int32_t> CommonEventFileMap;          // 11
DatabaseNameMap DatabaseNameMaps[3];                        // 12
std::vector<std::vector<int32_t>> ChangeableFieldKinds;     // 13
std::vector<std::vector<int32_t>> ChangeableFieldDefaults;  // 13
std::string DebugText;                                      // 14
Game_InputReplay InputReplay;                               // 15
Game_VariableStore VariableStore;                           // 16
std::string DataFolder = "Data/";                           // 17
std::string ArchiveExtension = ".zelt";                     // 18
// 19: the locale table is kCodePageTable, a constant of the text conversions.
Game_GraphicCache GraphicCache;  // 20
namespace {
const bool settings_defaults_set = (Game_Settings::SetDefaults(), true);  // 21
}  // namespace
Game_Database SystemDatabase;                       // 22
Game_Database UserDatabase;                         // 23
Game_Database ChangeableDatabase;                   // 24
std::vector<Game_CommonEvent> CommonEventTable(1);  // 25
Game_Map Map;                                       // 26
Game_Player Player;                                 // 27
std::vector<int32_t> ChangeableItemCounts;          // 28
Game_SystemState SystemState;                       // 29
// Beside the system state, as when it was part of it: it copies the automatic common
// events of the table above, and goes before the system state at exit.
Game_EventInterpreter MainInterpreter = FreshMainInterpreter();  // 29
Game_Screen Screen;                                 // 30
SoundNameCache musicNameCache;                      // 31
SoundNameCache seNameCache;                         // 31
Game_Sound Sound;                                   // 32
Game_FontCache FontCache;                           // 33
Game_PictureImageCache PictureImageCache;           // 34
Game_MaskScreen MaskScreen;                         // 35
Game_PictureList PictureList;                       // 36
Game_Download Download;                             // 37
Game_SaveManager SaveManager;                       // 38
