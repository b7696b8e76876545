/*
 * Moves a whole game state between the live global records, a snapshot and the save stream.
 * CaptureLive copies the live records into a snapshot, while RestoreLive reads the stream either
 * into the snapshot or, after clearing the running game, into the live records. Both readers take
 * the blocks in one fixed order and stop at the first that overruns. A variable store holds
 * pointers to a system block and an interpreter, so copying, moving, capturing and renewing a
 * snapshot end by pointing it at its own. Engine work during a live load goes through
 * SaveRestoreServices, which a test can replace.
 */
#include "save/game_save_state.h"

#include <algorithm>

#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/game_save_stream.h"
#include "data/graphic_cache.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "platform/graphics.h"
#include "sound/game_sound.h"
#include "state/game_screen.h"
#include "text/game_font_cache.h"

namespace {

constexpr int32_t kMaxFrameMode = 2;
// Indexed by frame mode, so the size is the highest mode plus one.
constexpr float kDrawRateFactors[kMaxFrameMode + 1] = {1.0f, 0.5f, 0.25f};

SaveRestoreServices* test_services = nullptr;

// The test services are looked up at each call, so setting them back to nullptr brings the real
// ones into use again.
SaveRestoreServices& Services() {
  static SaveRestoreServices real;
  return test_services != nullptr ? *test_services : real;
}

// The player's frame mode, whatever the loaded game had.
void ApplyFrameMode() {
  // The clamp keeps the table index in range: a mode of 5 becomes 2 with factor 0.25, and -1
  // becomes 0 with factor 1.
  FrameModeSetting = std::clamp(SystemState.FrameMode, 0, kMaxFrameMode);
  SystemState.FrameMode = FrameModeSetting;
  SystemState.DrawRateFactor = kDrawRateFactors[FrameModeSetting];
}

// A reader that runs short leaves the overrun flag set; the blocks after it are then
// not read.
bool StreamWhole() { return SaveStream.overrun == 0; }

// Items 4 to 9 into the live records.
void ReadLiveBlocks() {
  if (StreamWhole()) Map.Load(true);
  if (StreamWhole()) SystemState.Load();
  if (StreamWhole()) VariableStore.Load(true);
  // Set whether or not the stream ran short, so that the live store never depends on a whole file
  // for its system block.
  VariableStore.System = &SystemState;
  if (StreamWhole()) Player.Load();
  if (StreamWhole()) PictureList.ReadSave(true);
  if (StreamWhole()) ChangeableDatabase.LoadChangeable();
}

}  // namespace

void SetSaveRestoreServicesForTest(SaveRestoreServices* services) { test_services = services; }

void SaveRestoreServices::StopSound(int32_t kind) { Sound.Play(kind, -1, 0, 0, -1); }
// Without the leading colons the method would call itself without end.
void SaveRestoreServices::ClearGraphicCache() { ::ClearGraphicCache(); }
void SaveRestoreServices::DeleteAllImages() { platform::DeleteAllImages(); }
void SaveRestoreServices::MakeTransitionBuffers() { Screen.MakeTransitionBuffers(); }
void SaveRestoreServices::ChooseDefaultFonts() { FontCache.ChooseDefaults(); }
void SaveRestoreServices::ClearFonts() { FontCache.Clear(); }
void SaveRestoreServices::LoadIcons() { FontCache.LoadIcons(); }
void SaveRestoreServices::ClearPictures() { PictureList.Clear(true); }

// The name map is rebuilt and the jumps are prepared only after the file is loaded, since both
// steps work on the new events. An empty table first gets one default event.
void SaveRestoreServices::ReloadCommonEvents() {
  CommonEventNameMap.clear();
  CommonEventFileMap.clear();
  if (CommonEventTable.empty()) CommonEventTable.assign(1, Game_CommonEvent());
  LoadCommonEventFile(CommonEventTable, kCommonEventFilePath, "");
  RebuildCommonEventNameMap();
  PrepareCommonEventJumps();
}

void SaveRestoreServices::ForgetSoundEffects() {
  Sound.seHandles.clear();
  Sound.seDelays.clear();
  Sound.seTags.clear();
}

void SaveRestoreServices::LoadDatabases() {
  ::LoadDatabases(false);
  BuildDatabaseNameMaps();
}

void SaveRestoreServices::LoadTransition(int32_t number, int32_t frames, uint8_t flag) {
  Screen.LoadTransition(number, frames, flag);
}

void SaveRestoreServices::SetSlotFont(int slot, const std::string& name) { FontCache.SetSlotFont(slot, name); }

Game_SaveState::Game_SaveState() : Interpreter(FreshMainInterpreter()) {
  PointStoreAtOwnSystem();
  System.SystemValue24 = 0;
}

Game_SaveState::Game_SaveState(const Game_SaveState& other)
    : MapState(other.MapState),
      System(other.System),
      Interpreter(other.Interpreter),
      Variables(other.Variables),
      Hero(other.Hero),
      Pictures(other.Pictures),
      Database(other.Database),
      Replay(other.Replay) {
  PointStoreAtOwnSystem();
}

// System and Interpreter are copied, the other parts moved. The self check keeps a snapshot from
// being moved out of itself.
Game_SaveState& Game_SaveState::operator=(Game_SaveState&& other) {
  if (this == &other) return *this;
  MapState = std::move(other.MapState);
  System = other.System;
  Interpreter = other.Interpreter;
  Variables = std::move(other.Variables);
  Hero = std::move(other.Hero);
  Pictures = std::move(other.Pictures);
  Database = std::move(other.Database);
  Replay = std::move(other.Replay);
  PointStoreAtOwnSystem();
  return *this;
}

void Game_SaveState::Delete(Game_SaveState* state) { delete state; }

// Both pointers lead into this very object, so they hold only while it stays at its address. The
// manager's map keeps its elements in place, even when an entry is moved to another key.
void Game_SaveState::PointStoreAtOwnSystem() {
  Variables.System = &System;
  Variables.Main = &Interpreter;
}

// Replay is not captured: the snapshot keeps the one it had.
void Game_SaveState::CaptureLive() {
  Variables = VariableStore;
  System = SystemState;
  Interpreter = MainInterpreter;
  MapState = Map;
  // A save's form follows variable 127 as it is now; a slot read and written back
  // keeps the form its file had.
  MapState.SavesWithoutCells = SystemState.SaveWithoutTiles != 0 ? 1 : 0;
  Hero = Player;
  Pictures.records = PictureList.records;
  Pictures.count = PictureList.count;
  Pictures.coarseIndex = PictureList.coarseIndex;
  Database = ChangeableDatabase;
  // The copied store still reads the live system block.
  PointStoreAtOwnSystem();
}

// Unlike assigning a new Game_SaveState, this leaves Replay as it was.
void Game_SaveState::RenewParts() {
  MapState = Game_Map();
  Variables = Game_VariableStore();
  Hero = Game_Player();
  System = Game_SystemState();
  RenewMainInterpreter(Interpreter);
  Pictures = Game_PictureList();
  Database = Game_Database();
  PointStoreAtOwnSystem();
  System.SystemValue24 = 0;
}

// The result is true even when the stream ran short; callers must look at the stream's overrun
// flag. The second parameter is unused.
bool Game_SaveState::RestoreLive(bool live, bool) {
  if (live) {
    ReadIntoLiveGame(Services());
  } else {
    ReadIntoSnapshot();
  }
  return true;
}

// If the hero block overruns, for example, the map, system and variables already read stay, while
// pictures, database and replay are skipped.
void Game_SaveState::ReadIntoSnapshot() {
  MapState.Reset();
  Pictures.Clear(false);
  if (StreamWhole()) MapState.Load(false);
  if (StreamWhole()) System.Load();
  if (StreamWhole()) Variables.Load(false);
  if (StreamWhole()) Hero.Load();
  if (StreamWhole()) Pictures.ReadSave(false);
  if (StreamWhole()) Database.LoadChangeable();
  if (StreamWhole()) Replay.Load();
}

// The order matters: old resources and records go first, the databases are loaded before the
// save's blocks, and the steps that use SystemState's loaded values come after them.
void Game_SaveState::ReadIntoLiveGame(SaveRestoreServices& s) {
  s.StopSound(kSoundKindMusic);  // 1
  s.StopSound(kSoundKindBackground);
  s.ClearGraphicCache();  // 2
  s.DeleteAllImages();
  s.MakeTransitionBuffers();  // 3
  Screen.ResetPending = 1;
  Map.Reset();  // 4
  s.ChooseDefaultFonts();  // 5
  s.ClearFonts();
  s.LoadIcons();
  // Fresh records first, so that a block left unread by a short file does not keep the previous
  // game's values.
  SystemState = Game_SystemState();  // 6
  RenewMainInterpreter(MainInterpreter);
  VariableStore = Game_VariableStore();
  Player = Game_Player();
  ChangeableDatabase = Game_Database();
  s.ClearPictures();
  if (TestPlayMode) s.ReloadCommonEvents();  // 7
  ApplyFrameMode();                          // 8
  s.ForgetSoundEffects();                    // 9
  s.LoadDatabases();                         // 10
  ReadLiveBlocks();                          // 11
  Map.RefreshFlag = 1;                       // 12
  // Makes sure that index 0 exists before it is written; the cast keeps the low eight bits, so 258
  // would be stored as 2.
  if (Player.RangeBytes.empty()) Player.RangeBytes.resize(1);
  Player.RangeBytes[0] = static_cast<uint8_t>(SystemState.SystemValue36);
  s.LoadTransition(SystemState.TransitionNumber, SystemState.TransitionFrames, SystemState.TransitionFlag);  // 13
  for (size_t slot = 0; slot < SystemState.FontSlotNames.size(); ++slot) {  // 14
    s.SetSlotFont(static_cast<int>(slot), SystemState.FontSlotNames[slot]);
  }
  if (!TestPlayMode) Screen.InfoMode = kInfoModeRebuildPlain;  // 15
  // The replay block follows the database block in the stream, so the steps since ReadLiveBlocks
  // must not move the read position.
  if (StreamWhole()) InputReplay.Load();                        // 16
}
