/*
 * Brings the game back to its starting state. RunTitleStart clears the graphics, rereads settings
 * and common events, then replaces the global sound, screen, variable, player, map, picture and
 * save objects and prepares the first map change. Subsystem calls go through TitleStartServices,
 * while many globals are assigned directly by the helpers. The order matters, because later steps
 * read or fill what earlier ones renewed. If the common events cannot be read, it stops before the
 * game objects are renewed.
 */
#include "shell/title_start.h"

#include <algorithm>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "data/random.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "net/download_wait_cell.h"
#include "pictures/game_picture_list.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "save/game_save_manager.h"
#include "shell/exit_game.h"
#include "shell/game_scene.h"
#include "shell/window_caption.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/game_font_cache.h"

uint8_t FirstTitleStart = 1;

namespace {

constexpr int kSettingByteSmoothScaling = 18;
constexpr int kSettingByteKeepRunning = 19;
constexpr int kSettingStringHeroGraphic = 7;
// Each sound list has ten slots more than its items; sounds played by file name
// take those.
constexpr int32_t kSoundFileSlots = 10;
constexpr int32_t kMaxFrameMode = 2;
// Holds one factor for each mode from 0 to kMaxFrameMode. Raising the maximum needs another factor
// here, since an entry left out would silently become 0.
constexpr float kDrawRateFactors[kMaxFrameMode + 1] = {1.0f, 0.5f, 0.25f};

// Drawing is moved to the back screen before the images go, so that no deleted image is left as
// the target. The transition buffers and the scene's screens are made after DeleteAllImages, which
// would otherwise take them along.
void ClearGraphics(Game_Scene& scene, TitleStartServices& s) {
  s.SetBackScreenAsTarget();
  s.ClearGraphicCache();
  s.DeleteAllImages();
  s.ClearMaskScreen();
  s.MakeTransitionBuffers();
  s.ClearPictures();
  s.RecreateScreens(scene);
}

void ReadGameSettings(TitleStartServices& s) {
  // The first try does not report a missing file, since there is still a second place to look.
  // Only the second try does.
  const std::string in_data_folder = GameFolder + DataFolder + "BasicData/" + kGameDatName;
  // A damaged file has been reported already; the one beside the game is looked for
  // only when the data folder has none.
  if (s.LoadGameSettings(in_data_folder, false) == 0 && !Game_Settings::LastLoadFoundDamage)
    s.LoadGameSettings(GameFolder + kGameDatName, true);
}

// Reads the settings ReadGameSettings has just loaded, so it has to run after it.
void TakeKitSettings(TitleStartServices& s) {
  SmoothScaling = Game_Settings::GetByte(kSettingByteSmoothScaling);
  KeepRunningInactive = Game_Settings::GetByte(kSettingByteKeepRunning);
  // The value this system state holds before step 15 replaces it.
  s.ApplyKitSettings(KeepRunningInactive != 0, SystemState.MouseCursorVisible != 0);
}

// Names of the previous table are dropped before the read, so none of them can point into the new
// one. The name map is built again only after a successful read.
bool LoadCommonEvents(TitleStartServices& s) {
  CommonEventNameMap.clear();
  CommonEventFileMap.clear();
  CommonEventTable.assign(1, Game_CommonEvent());
  if (s.LoadCommonEvents() == 0) return false;
  RebuildCommonEventNameMap();
  return true;
}

// The three updates give the sound object time to act on the play calls before the handles are
// deleted. The object itself is replaced only after that, and the last update runs on the new one.
void ResetSounds(TitleStartServices& s) {
  for (int32_t kind : {kSoundKindMusic, kSoundKindBackground, kSoundKindEffect})
    s.PlaySound(kind, -1, 0, 0, -1);
  for (int i = 0; i < 3; ++i) s.UpdateSound();
  s.DeleteAllSounds();
  s.RenewSoundManager();
  s.UpdateSound();
}

// Outside playback the old recording is thrown away. In playback its first value becomes the
// random seed, and an empty recording leaves the generator as it is.
void ResetReplay(TitleStartServices& s) {
  if (!ReplayPlaybackActive) {
    InputReplay = Game_InputReplay();
    return;
  }
  // Playback keeps its recording and draws the numbers it drew when it was recorded.
  if (!InputReplay.Values.empty()) s.SeedRandom(static_cast<uint32_t>(InputReplay.Values.front()));
}

// Must follow the database load, whose counts it reads, and the renewal of Screen, which would
// wipe the slots.
void SetSoundFileSlots() {
  for (int k = 0; k < Game_ScreenRecord::kSoundKinds; ++k) {
    const int32_t items = SystemDatabase.GetDataCount(k + 1);
    // Kind 0 reads type 1, and so on. A count of 30 gives a base of 20, while a count of 0 or
    // below is first turned into -1 and gives -11.
    Screen.SoundFileSlotBase[k] = (items > 0 ? items : -1) - kSoundFileSlots;
    Screen.SoundFileSlotNext[k] = 0;
  }
}

// Each object is replaced before it is filled: the changeable database before its load, the player
// before its graphic. The other way round, the assignment would discard what was just set.
void RenewGameObjects(TitleStartServices& s) {
  ChangeableDatabase = Game_Database();
  s.LoadChangeableDatabase();
  VariableStore = Game_VariableStore();
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  Player = Game_Player();
  s.SetHeroGraphic(Game_Settings::GetString(kSettingStringHeroGraphic));
  Map = Game_Map();
  PictureList = Game_PictureList();
  // A download that still runs holds no script of the new game.
  DownloadWaitCell::ClearUnlinked();
}

void TakeFrameMode() {
  // Clamping first keeps the table index in range, and the clamped value is kept in the global
  // too. A setting of 5 becomes 2 with factor 0.25, and -1 becomes 0 with factor 1.
  FrameModeSetting = std::clamp(FrameModeSetting, 0, kMaxFrameMode);
  SystemState.FrameMode = FrameModeSetting;
  SystemState.DrawRateFactor = kDrawRateFactors[FrameModeSetting];
}

void SetFirstMapChange() {
  Screen.SceneState = 1;
  // No map has the number -1, so none counts as the current one until the change is made.
  Map.CurrentMapNumber = -1;
  Screen.MapChangeRequested = 0;
  Screen.MapChangeTarget = SystemDatabase.GetInt(kStartPositionType, 0, 0);
  // The start position is stored in whole tiles and doubled for the map change, so tile 5, 7
  // becomes 10, 14.
  Screen.MapChangeX = 2 * SystemDatabase.GetInt(kStartPositionType, 0, 1);
  Screen.MapChangeY = 2 * SystemDatabase.GetInt(kStartPositionType, 0, 2);
}

}  // namespace

bool RunTitleStart(Game_Scene& scene, TitleStartServices& s) {
  // A return to the title at a report's panel can leave a value waiting for the flush
  // (written into a file whose report it was): it is written before anything of the
  // game is renewed, or the rebuilt save manager would drop it.
  SaveManager.FlushPending();
  ClearGraphics(scene, s);     // 1
  ReadGameSettings(s);         // 2, 3
  TakeKitSettings(s);          // 4
  if (!LoadCommonEvents(s)) {  // 5, 6
    s.ExitGame();
    return false;
  }
  s.UpdateWindowCaption(2);                                    // 7
  ResetSounds(s);                                              // 8
  SaveLoadedByEvent = 0;                                       // 9
  ResetReplay(s);                                              // 10
  // The load is skipped in one case only: the first start outside test play. Every return to the
  // title loads again, as the flag is cleared right after this test.
  if (!(FirstTitleStart && !TestPlayMode)) s.LoadDatabases();  // 11
  FirstTitleStart = 0;
  s.ChooseDefaultFonts();  // 12
  s.LoadIcons();
  s.MakeTransitionBuffers();  // 13
  // The assignment below resets the whole record, so the kind of return is carried across it by
  // hand.
  const int32_t title_return = Screen.TitleReturnKind;
  Screen = Game_Screen();
  Screen.TitleReturnKind = title_return;
  SetSoundFileSlots();                  // 14
  RenewGameObjects(s);                  // 15
  s.ResetInputControl();                // 16
  // The store was replaced in step 15, so it has to be linked to the system state again before the
  // system variables are set.
  VariableStore.System = &SystemState;  // 17
  for (int32_t n = 1; n <= 4; ++n) s.SetSystemVariable(n, -1);
  s.ApplyHeroSettings();             // 18
  TakeFrameMode();                   // 19
  SaveManager = Game_SaveManager();  // 20
  SetFirstMapChange();               // 21
  // Screen was renewed after the buffers of step 13 were made, so the new object has to make its
  // own.
  s.MakeTransitionBuffers();         // 22
  s.LoadTileSets();
  if (TestPlayMode) {  // 23
    s.BuildDatabaseNameMaps();
    Screen.InfoMode = kInfoModeRates;
  } else {
    Screen.InfoMode = kInfoModeRebuildPlain;
  }
  s.UpdateWindowCaption(3);  // 24
  s.PrepareCommonEventJumps();
  s.UpdateWindowCaption(4);
  s.ResetMainInterpreter();  // 25
  s.LinkDatabases();         // 26
  return true;
}

bool RunTitleStart(Game_Scene& scene) {
  TitleStartServices services;
  return RunTitleStart(scene, services);
}

void TitleStartServices::SetBackScreenAsTarget() { platform::SetDrawTarget(platform::kBackScreen); }
void TitleStartServices::ClearGraphicCache() { ::ClearGraphicCache(); }
void TitleStartServices::DeleteAllImages() { platform::DeleteAllImages(); }
void TitleStartServices::ClearMaskScreen() { MaskScreen.Clear(); }
void TitleStartServices::MakeTransitionBuffers() { Screen.MakeTransitionBuffers(); }
void TitleStartServices::ClearPictures() { PictureList.Clear(true); }
void TitleStartServices::RecreateScreens(Game_Scene& scene) { scene.RecreateScreens(); }

int TitleStartServices::LoadGameSettings(std::string_view path, bool report_missing) {
  return Game_Settings::Load(path, report_missing);
}

void TitleStartServices::ApplyKitSettings(bool keep_running_inactive, bool mouse_cursor_visible) {
  platform::SetRunWhileInactive(keep_running_inactive);
  platform::SetMouseVisible(mouse_cursor_visible);
}

int TitleStartServices::LoadCommonEvents() {
  return LoadCommonEventFile(CommonEventTable, kCommonEventFilePath, "");
}

void TitleStartServices::ExitGame() { ::ExitGame(kFailedStartExitStatus); }
void TitleStartServices::UpdateWindowCaption(int step) { ::UpdateWindowCaption(step); }

void TitleStartServices::PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t flag) {
  Sound.Play(kind, number, fade, start, flag);
}

void TitleStartServices::UpdateSound() { Sound.Update(); }
void TitleStartServices::DeleteAllSounds() { platform::DeleteAllSounds(); }
void TitleStartServices::RenewSoundManager() {
  // The temporary's destructor runs at the end of this statement and, while the kit is in use,
  // deletes all of the platform's sounds. Nothing loaded earlier survives this line, so sounds
  // must be loaded after it.
  Sound = Game_Sound();
  Sound.ResetArrays();
}
void TitleStartServices::SeedRandom(uint32_t seed) { Random(kRandomSeed, seed); }
void TitleStartServices::LoadDatabases() { ::LoadDatabases(false); }
void TitleStartServices::ChooseDefaultFonts() { FontCache.ChooseDefaults(); }
void TitleStartServices::LoadIcons() { FontCache.LoadIcons(); }
void TitleStartServices::LoadChangeableDatabase() { ChangeableDatabase.Load(kChangeableDatabaseBase); }
void TitleStartServices::SetHeroGraphic(const std::string& file_name) {
  Player.SetGraphic(file_name);
}
void TitleStartServices::ResetInputControl() { Game_Input::ResetControl(); }
void TitleStartServices::SetSystemVariable(int32_t n, int32_t value) {
  VariableStore.SetSystemVariable(n, value);
}
void TitleStartServices::ApplyHeroSettings() { Player.ApplySettings(); }
// Fills the tile sets inside the global map, so it must come after Map is renewed, or they would
// be lost.
void TitleStartServices::LoadTileSets() { LoadTileSetData(Map.TileSets); }
void TitleStartServices::BuildDatabaseNameMaps() { ::BuildDatabaseNameMaps(); }
void TitleStartServices::PrepareCommonEventJumps() { ::PrepareCommonEventJumps(); }
void TitleStartServices::ResetMainInterpreter() { MainInterpreter.Reset(1); }

// Gives each of the three databases pointers to all three, itself included, so that code holding
// one can reach the others. Assigning a new Game_Database to one of them replaces its pointers
// too, so this runs after the changeable database is renewed.
void TitleStartServices::LinkDatabases() {
  for (Game_Database* db : {&SystemDatabase, &UserDatabase, &ChangeableDatabase}) {
    db->system_database = &SystemDatabase;
    db->user_database = &UserDatabase;
    db->changeable_database = &ChangeableDatabase;
  }
}
