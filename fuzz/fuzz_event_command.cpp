// One event command built from the bytes (its code, any integers, indent, strings and,
// for a move-route command, its route) run by a real interpreter for a few frames on a
// small world with four map events and the party, with the input record
// and the test-play state picked by the bytes. A message command may have a choice
// command behind it, as the message command takes that over. The commands that read
// and change the map run on a map of any size, down to none, whose layers may hold
// fewer cells than its size says. No handler may reach outside its command and the
// game state, and none may loop through a range's numbers. The file commands work in
// a temporary game folder; the restart is faked and downloads fail without connecting.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "event_script_baseline.h"
#include "event_script_fuzz_input.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/game_tilemap.h"
#include "net/game_download.h"
#include "pictures/game_picture_list.h"
#include "platform/testing.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "shell/restart_game.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_mask_screen.h"
#include "state/game_system_state.h"
#include "testplay/debug_window.h"

namespace {

using event_script_fuzz::Bytes;

constexpr int32_t kCodes[] = {101, 102, 104, 105, 106, 107, 122, 123, 124, 125, 126, 130, 140, 150, 151,
                              162, 173, 201, 220, 221, 222, 242, 250, 251, 252, 260, 270, 281, 290, 10001};
// Codes whose commands read up to 26 integers: every count from 1 up is tried.
constexpr int32_t kFirstLongCode = 130;
constexpr int kMostIntegers = 26;
// Openings that reach each branch of the debug text command.
constexpr const char* kOpenings[] = {"",          "MessageBox:",      "PictureWatch:",    "PictureWatch:ON=",
                                     "ValWatch:", "ValWatch:ON=1100", "ValWatch:ON=1600", "ValWatch:OFF=9190"};

std::string Text(Bytes& in) {
  std::string s = kOpenings[in.Byte() % (sizeof(kOpenings) / sizeof(kOpenings[0]))];
  for (int n = in.Byte() % 24; n > 0; --n) s.push_back(static_cast<char>(in.Byte()));
  return s;
}

Game_EventCommand ReadCommand(Bytes& in, int32_t code) {
  Game_EventCommand c;
  c.Ints.assign(1, code);
  c.Indent = static_cast<int8_t>(in.Byte() % 8 == 0 ? in.Byte() : in.Byte() % 4);
  for (int i = in.Byte() % (code >= kFirstLongCode ? kMostIntegers : 8); i > 0; --i) {
    // The mode words: the low bits, the device or kind, and now and then any value.
    const uint8_t pick = in.Byte() % 4;
    c.Ints.push_back(pick == 0 ? in.Int() : pick == 1 ? in.Id() : (in.Byte() << 8 | in.Byte()) | (in.Byte() % 4) << 28);
  }
  for (int i = in.Byte() % 13; i > 0; --i) c.Strings.push_back(Text(in));
  if (code == 201) {
    Game_MoveRoute& route = c.MoveRoutes.emplace_back();
    route.Settings[Game_MoveRoute::kSettingRouteFlags] = in.Byte();
    for (int i = in.Byte() % 4; i > 0; --i) {
      Game_MoveCommand& move = route.Commands.emplace_back();
      move.Code = in.Byte() % 60;
      for (int k = in.Byte() % 3; k > 0; --k) move.Args.push_back(in.Id());
    }
  }
  return c;
}

// A picture command's range shows, moves or erases every number in it, each with a
// file lookup and perhaps a report: a range of all 32,767 numbers costs seconds under
// the sanitizers and reaches nothing a shorter one does not. A range between two
// literal numbers keeps at most this many; one with an end read from a variable, whose
// value only the run knows, is made a single picture.
constexpr int32_t kMostRangePictures = 8;
constexpr int32_t kPictureCode = 150;
constexpr int32_t kPictureRangeBit = 1 << 24;

void BoundPictureRange(Game_EventCommand& c) {
  if (c.Ints.size() < 3 || c.Ints[0] != kPictureCode || !(c.Ints[1] & kPictureRangeBit)) return;
  // Where the other end is, by operation: show and move, erase, delay reset.
  constexpr size_t kOtherEnd[] = {15, 15, 6, 3};
  const int32_t operation = c.Ints[1] & 15;
  if (operation >= 4 || c.Ints.size() <= kOtherEnd[operation]) return;
  int32_t& other = c.Ints[kOtherEnd[operation]];
  const int32_t from = c.Ints[2];
  if (from >= variable_id::kLiteralEnd || other >= variable_id::kLiteralEnd) {
    c.Ints[1] &= ~kPictureRangeBit;
    return;
  }
  other = static_cast<int32_t>(
      std::clamp<int64_t>(other, int64_t{from} - kMostRangePictures, int64_t{from} + kMostRangePictures));
}

// A database write grows its type to hold the data number: up to 100,000 items, each
// allocated, tens of milliseconds under the sanitizers. A literal data number past
// this many, yet one a type may grow to, is folded below it; numbers a type may not
// grow to are kept, for the refusal.
constexpr int32_t kMostGrownItems = 256;

void BoundDatabaseGrowth(Game_EventCommand& c) {
  if (c.Ints.size() < 3 || c.Ints[0] != event_code::kDatabaseOperation) return;
  int32_t& d = c.Ints[2];
  if (d >= kMostGrownItems && d < Game_Database::kMaxTypeItems) d %= kMostGrownItems;
}

// Two small types in each database for the database commands: the first with a few
// items of a number, a text and a number field, the second empty; names with count
// codes.
constexpr int kItemCounts = 6;
constexpr int kDatabases = event_script_fuzz::kGlobalDatabaseCount;
using event_script_fuzz::kGlobalDatabases;

void BuildDatabase(Game_Database& db, int32_t kind, int items) {
  db = Game_Database();
  db.kind = kind;
  Game_DatabaseType type;
  type.field_codes = {1000, 2000, 1001};
  type.items.resize(items);
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  db.types = {type, Game_DatabaseType()};
  db.types[1].items.clear();
  db.definitions.resize(2);
  db.definitions[0].type_name = "t";
  db.definitions[0].field_names = {"a\\d[1]", "b", "\\d[-2"};
  db.definitions[0].data_names = {"d0", "d1"};
}

// Each database and its name maps for every item count an input may pick.
struct PreparedDatabases {
  Game_Database databases[kDatabases][kItemCounts];
  DatabaseNameMap name_maps[kDatabases][kItemCounts];
};

void PrepareDatabases(PreparedDatabases& prepared) {
  const int32_t kinds[] = {Game_Database::kChangeable, Game_Database::kSystem, Game_Database::kUser};
  for (int items = 0; items < kItemCounts; ++items) {
    for (int i = 0; i < kDatabases; ++i) BuildDatabase(*kGlobalDatabases[i], kinds[i], items);
    BuildDatabaseNameMaps();
    for (int i = 0; i < kDatabases; ++i) {
      prepared.databases[i][items] = *kGlobalDatabases[i];
      prepared.name_maps[i][items] = DatabaseNameMaps[i];
    }
  }
}

void UseDatabases(const PreparedDatabases& prepared, const int (&items)[kDatabases]) {
  for (int i = 0; i < kDatabases; ++i) {
    *kGlobalDatabases[i] = prepared.databases[i][items[i]];
    DatabaseNameMaps[i] = prepared.name_maps[i][items[i]];
  }
  LinkDatabases();
}

void FillDatabases(Bytes& in, const PreparedDatabases& prepared) {
  int items[kDatabases];
  for (int& count : items) count = in.Byte() % kItemCounts;
  UseDatabases(prepared, items);
  ChangeableItemCounts = {in.Byte() % 4 - 1, -1};
}

// Map events 0 to 3 for the character commands to find.
void AddMapEvents() {
  for (int32_t id = 0; id < 4; ++id) {
    Game_MapEventData definition;
    definition.Id = id;
    definition.Pages.resize(1);
    Map.Data.Events.push_back(definition);
    Map.Events.emplace_back(1, definition);
  }
}

void ReadInput(Bytes& in) {
  const uint8_t keys = in.Byte();
  Input.Buttons[kButtonDecide] = Input.ButtonsPressed[kButtonDecide] = keys & 1;
  Input.Buttons[kButtonCancel] = Input.ButtonsPressed[kButtonCancel] = (keys >> 1) & 1;
  Input.DecideRepeat = (keys >> 2) & 1;
  Input.DirectionHeld[kDirUp] = (keys >> 3) & 1;
  Input.Dir4Repeat = (keys & 0x10) ? 8 : 0;
  Input.KeyState[in.Byte()] = 1;
  Input.PadButtons = in.Byte() << 4;
  Input.StickX = in.Int();
  Input.StickY = in.Int();
  // A hat angle in steps of 45 degrees, any value now and then (kept within int).
  Input.PovAngle = static_cast<int32_t>(std::clamp<int64_t>(int64_t{in.Small()} * 4500, INT32_MIN, INT32_MAX));
  Input.TriggerLeft = in.Small();
}

// A map of any size, down to none, with layers of their own size, a few cells of any
// value, a flag list of any length, a few events and the hero anywhere.
void ReadMap(Bytes& in) {
  const uint8_t shape = in.Byte();
  Map.Data.Header.Width = shape & 1 ? in.Small() : in.Byte() % 24;
  Map.Data.Header.Height = shape & 2 ? in.Small() : in.Byte() % 24;
  // A save writes every cell the map claims: past this many, one save under the
  // sanitizers outlasts the timeout and reaches nothing a smaller map does not. A side
  // past what the map readers accept is walked by a save even when the other is 0.
  constexpr int64_t kMostClaimedCells = 1 << 12;
  const int64_t claimed = int64_t{std::max(Map.Data.Header.Width, 0)} * std::max(Map.Data.Header.Height, 0);
  if (claimed > kMostClaimedCells || Map.Data.Header.Width > kMaxMapSide || Map.Data.Header.Height > kMaxMapSide) {
    Map.Data.Header.Width = in.Byte() % 24;
    Map.Data.Header.Height = in.Byte() % 24;
  }
  const size_t columns = in.Byte() % 24;
  const size_t rows = in.Byte() % 24;
  Map.Data.Layers.assign(in.Byte() % 4, Game_TileLayer(columns, std::vector<int32_t>(rows, kEmptyTile)));
  for (int n = in.Byte() % 16; n > 0 && columns > 0 && rows > 0 && !Map.Data.Layers.empty(); --n) {
    auto& layer = Map.Data.Layers[in.Byte() % Map.Data.Layers.size()];
    const int32_t values[] = {kEmptyTile, 2 * kEmptyTile + 4444, 3 * kEmptyTile, 8, in.Int()};
    layer[in.Byte() % columns][in.Byte() % rows] = values[in.Byte() % 5];
  }
  Map.Flags.assign(in.Byte() % 80, shape & 4 ? 0xF : 0x210);
  Map.Tags.assign(in.Byte() % 80, 3);
  for (int n = in.Byte() % 4; n > 0; --n) {
    Game_Event& e = Map.Events.emplace_back();
    e.Id = in.Small();
    e.X = in.Small();
    e.Y = in.Small();
    e.DrawnX = in.Int();
    e.DrawnY = in.Int();
    e.TwoRowsTall = in.Byte() & 1;
    e.EraseDuration = in.Byte() & 1 ? -1 : 5;
    e.ActivePageIndex = in.Small();
  }
  Player.X = shape & 8 ? in.Int() : in.Small();
  Player.Y = shape & 16 ? in.Int() : in.Small();
  Map.ScrollX = shape & 32 ? in.Int() : 0;
  Input.MouseX = in.Small();
}

event_script_fuzz::AcknowledgingKit kit;

// The window closes after the first report: the command's first error is what this
// target looks for, and the other event script targets reach every part of a report.
// A command that repeats each frame, or a picture range, reports again and again, each
// report a panel, a log line and a debug window refresh.
constexpr uint64_t kReportsPerInput = 1;

// The restart ends nothing here: every step is left out.
class NoRestart : public RestartServices {
 public:
  bool DebugWindowOpen() override { return false; }
  void AbortDownload() override {}
  void ReleaseArchive(const std::string&) override {}
  void DeleteKitResources() override {}
  void EnsureMidiPlayer() override {}
  void ClearMidiList() override {}
  void WriteGameIni(int32_t, int32_t) override {}
  void Sleep(int) override {}
  void SetCurrentFolder(const std::string&) override {}
  void RemovePrivateFont(const std::string&) override {}
  void FlushPendingSaves() override {}
  void EndKit() override {}
  void StartAgain() override {}
} no_restart;

// What each input starts from besides the shared baseline, built once.
struct World {
  std::array<int32_t, Game_Download::kStampCount> download_stamps{};
  std::array<int32_t, Game_Download::kPublishedCount> download_status{};
  PreparedDatabases databases;
};

// Every input starts at this time on the frame clock.
constexpr int64_t kStartClockMicroseconds = 10'000'000;

// The map scene on map 1 with map events 0 to 3, the party, two common events, 100
// number-set values.
World& PreparedWorld() {
  static World* world = [] {
    auto* w = new World;
    event_script_fuzz::ResetGameState();
    AddMapEvents();
    Player = Game_Player();
    Input = Game_Input();
    SystemState = Game_SystemState();
    InputReplay = Game_InputReplay();
    MaskScreen = Game_MaskScreen();
    Sound = Game_Sound();
    CommonEventTable.assign(2, Game_CommonEvent());
    VariableStore = Game_VariableStore();
    VariableStore.System = &SystemState;
    VariableStore.NumberSets[0].assign(100, 0);
    w->download_stamps = Download.startStamps;
    w->download_status = Download.publishedStatus;
    PrepareDatabases(w->databases);
    event_script_fuzz::TakeBaseline();
    return w;
  }();
  return *world;
}

// Downloads fail at once, without a connection.
void EndDownload() {
  Download.Abort();
  if (Download.busy) Download.Poll();
}

// Puts back everything an input may have changed, and drops what the harness recorded,
// so that an input leaves nothing allocated for the next and none depends on another.
void RestoreWorld() {
  const World& world = PreparedWorld();
  Download.startStamps = world.download_stamps;
  Download.publishedStatus = world.download_status;
  event_script_fuzz::RestoreBaseline(false);
  // The items an input's databases hold are freed by the input that made them.
  UseDatabases(world.databases, {0, 0, 0});
  platform::testing::SetClockMicroseconds(kStartClockMicroseconds);
}

}  // namespace

// Reports draw their panel; the font library's first use keeps allocations that the
// leak check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_event_command_XXXXXX", kit);
  GameFolder = GetExeFolderUtf8();
  SetRestartServicesForTest(&no_restart);
  // Waits (a download's throttle, an abort's settling) pass at once, and every input
  // sees the same times.
  platform::testing::SetFrameClock(true);
  Game_Download::SetWorkerInlineForTest(true);
  Game_Download::SetWorkerBodyForTest([](Game_Download& d) { d.result = -1; });
  RestoreWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  kit.LimitReportsFromNow(kReportsPerInput);
  const uint8_t world = in.Byte();
  if (world & 1) CreateDebugWindow();
  Screen.StringInputActive = (world >> 1) & 1;
  TestPlayMode = (world >> 7) & 1;
  PositionCheckOff = 0;
  ReadMap(in);
  // The scene's tilemap answers the autotile questions of the map it is given.
  static Game_Tilemap tilemap;
  Screen.SceneTilemap = &tilemap;
  SystemState.KeyWaitDecideRepeat = (world >> 2) & 3;
  SystemState.KeyWaitCancelRepeat = (world >> 4) & 3;

  FillDatabases(in, PreparedWorld().databases);

  std::vector<Game_EventCommand> list;
  list.push_back(ReadCommand(in, kCodes[in.Byte() % (sizeof(kCodes) / sizeof(kCodes[0]))]));
  BoundPictureRange(list.back());
  BoundDatabaseGrowth(list.back());
  if (in.Byte() & 1) list.push_back(ReadCommand(in, 102));
  list.emplace_back().Ints.assign(1, -1);

  {
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = std::move(list);
    // Run by a map event, or by a common event without one.
    if (world & 0x40) {
      interpreter.StartList(Game_CommandListRef::Own(), -1, 1);
    } else {
      interpreter.StartList(Game_CommandListRef::Own(), in.Small(), -1);
    }
    for (int frame = 0; frame < 3; ++frame) {
      ReadInput(in);
      interpreter.Update();
      interpreter.DrawStringInput();
    }
    EndDownload();
  }
  RestoreWorld();
  return 0;
}
