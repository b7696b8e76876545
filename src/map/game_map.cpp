/*
 * Loads a map and advances it frame by frame. Loading looks up the file name in the system
 * database's map list, reads the file, then sets up the tileset copy, events, panorama and looping
 * from it. A frame first lets events pick their pages if a refresh was requested, then moves the
 * view, then runs the events. A failed file read shows up as scene state -1 rather than as a
 * return value.
 */
#include "map/game_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "data/database.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "map/image_text_form.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// The map list: system database type 0, one row per map number.
constexpr int32_t kMapListType = 0;
constexpr int32_t kFieldFileName = 0;
constexpr int32_t kFieldLoop = 3;
constexpr int32_t kFieldPanorama = 4;
constexpr int32_t kFieldPanoramaText = 7;
constexpr int32_t kPanoramaFields = 5;
constexpr int32_t kPanoramaTextFields = 8;
constexpr int32_t kPanoramaByText = -3;
constexpr int32_t kLoopHorizontalBit = 1;
constexpr int32_t kLoopVerticalBit = 2;

}  // namespace

Game_Map::Game_Map() : TileSets(InitTilesetList()) { Reset(); }

// The file data, tileset, loop flags and event names stay as they were; the map number -1 is what
// marks the map as not loaded. Emptying ParallelSlots makes the next LoadMap build them again.
void Game_Map::Reset() {
  CurrentMapNumber = -1;
  ScrollX = ScrollY = 0;
  ZoomTargetX = ZoomStartX = ZoomTargetY = ZoomStartY = 0;
  ZoomTargetPercent = ZoomStartPercent = 100;
  ZoomDuration = ZoomCountdown = 0;
  ZoomCurrentX = ZoomCurrentY = 0;
  ZoomCurrentPercent = 100;
  RefreshFlag = 0;
  FrameCounter = 0;
  ShakePixelsX = ShakePixelsY = 0;
  ShakeX = ShakeY = Game_MapShake();
  Events.clear();
  ParallelSlots.clear();
  ReservedList.clear();
}

// The pointer goes into Events, so it must not be kept across a LoadMap or Reset, which clear that
// list.
Game_Event* Game_Map::EventById(int32_t id) {
  for (Game_Event& event : Events) {
    if (event.Id == id) return &event;
  }
  return nullptr;
}

void Game_Map::LoadMap(int32_t map_number) {
  CurrentMapNumber = map_number;
  if (!Data.ReadFile(SystemDatabase.GetString(kMapListType, map_number, kFieldFileName))) {
    Screen.SceneState = -1;
    return;
  }
  TilesAwaitReload = 0;
  // Needs the file read above, since the tileset number comes from its header.
  CopyTileset();
  ScrollX = ScrollY = 0;
  RefreshFlag = 0;
  Events.clear();
  // With the room reserved, events already built are not moved while the list grows.
  Events.reserve(Data.Events.size());
  for (const Game_MapEventData& definition : Data.Events) Events.emplace_back(map_number, definition);
  if (ParallelSlots.empty()) BuildParallelSlots();
  ScrollDirectionX = ScrollDirectionY = 0;
  ScrollRemainX = ScrollRemainY = 0;
  ScrollStepX = ScrollStepY = 4;
  ApplyPanorama();
  // A list without the loop field has no looping maps, and no report at every load.
  const bool has_loop_field = SystemDatabase.GetFieldCount(kMapListType) > kFieldLoop;
  const int32_t loop = has_loop_field ? SystemDatabase.GetInt(kMapListType, map_number, kFieldLoop) : 0;
  // 1 loops horizontally, 2 vertically, 3 both. The range is tested before the bits: 5 has bit 1
  // set, yet loops neither way.
  const bool known = loop >= 1 && loop <= 3;
  LoopHorizontal = known && (loop & kLoopHorizontalBit) ? 1 : 0;
  LoopVertical = known && (loop & kLoopVerticalBit) ? 1 : 0;
  EventNames.clear();
  for (const Game_MapEventData& definition : Data.Events) EventNames[definition.Name] = definition.Id;
}

// A number outside the list takes a default tileset rather than reading past it.
Game_Tileset Game_Map::ListedTileset(int32_t number) const {
  const bool listed = number >= 0 && static_cast<size_t>(number) < TileSets.size();
  return listed ? TileSets[static_cast<size_t>(number)] : Game_Tileset();
}

// The map gets its own names, flags and tags, so changing them leaves the entry in TileSets alone.
void Game_Map::CopyTileset() {
  Tileset = ListedTileset(Data.Header.TilesetNumber);
  ImageNames = Tileset.ImageNames;
  Flags = Tileset.Flags;
  SavedFlags = Flags;
  Tags = Tileset.Tags;
}

// Only the first load after a reset builds them; they stay across map changes.
void Game_Map::BuildParallelSlots() {
  for (const Game_CommonEvent& common_event : CommonEventTable) {
    const int type = common_event.StartType();
    if (type != Game_CommonEvent::kStartParallelWhile && type != Game_CommonEvent::kStartParallelAlways)
      continue;
    Game_ParallelCommonEventSlot slot;
    slot.CommonEventNumber = common_event.Number;
    slot.Refresh();
    ParallelSlots.push_back(std::move(slot));
  }
}

void Game_Map::ApplyPanorama() {
  const int32_t fields = SystemDatabase.GetFieldCount(kMapListType);
  if (fields < kPanoramaFields) return;
  const int32_t value = SystemDatabase.GetInt(kMapListType, CurrentMapNumber, kFieldPanorama);
  // -1 and up is stored as the panorama number, -3 goes on to the text field, and other negatives
  // such as -2 leave the panorama as it is.
  if (value >= -1) {
    SystemState.PanoramaNumber = value;
    return;
  }
  if (value != kPanoramaByText || fields < kPanoramaTextFields) return;
  const ImageTextForm form = ReadImageTextForm(SystemDatabase.GetString(kMapListType, CurrentMapNumber, kFieldPanoramaText));
  if (form.Empty()) {
    SystemState.PanoramaFile.clear();
    SystemState.PanoramaSpeedX = SystemState.PanoramaSpeedY = SystemState.PanoramaParallax = 0;
  } else {
    // Lines the text does not hold keep their settings.
    SystemState.PanoramaFile = form.name;
    SystemState.PanoramaSpeedX = form.speed_x.value_or(SystemState.PanoramaSpeedX);
    SystemState.PanoramaSpeedY = form.speed_y.value_or(SystemState.PanoramaSpeedY);
    SystemState.PanoramaParallax = form.divisor.value_or(SystemState.PanoramaParallax);
  }
  Screen.PanoramaRefresh = 1;
  // Without a file name there is nothing to load, so the refresh request just made is withdrawn
  // and the number becomes -1.
  if (SystemState.PanoramaFile.empty()) {
    Screen.PanoramaRefresh = 0;
    SystemState.PanoramaNumber = -1;
  }
}

void Game_Map::ReloadTiles(int32_t map_number) {
  CurrentMapNumber = map_number;
  // Read into a local, so a failed read leaves the present layers whole. On success the header,
  // events and tileset still stay.
  Game_MapData fresh;
  if (!fresh.ReadFile(SystemDatabase.GetString(kMapListType, map_number, kFieldFileName))) {
    Screen.SceneState = -1;
    return;
  }
  Data.Layers = std::move(fresh.Layers);
  TilesAwaitReload = 0;
}

void Game_Map::TakeMapFileSize() {
  // A map the list does not name keeps its size, and nothing is reported: a save file
  // is being read, not a map loaded.
  const bool listed = CurrentMapNumber >= 0 && CurrentMapNumber < SystemDatabase.GetDataCount(kMapListType) &&
                      SystemDatabase.GetFieldCount(kMapListType) > kFieldFileName;
  if (!listed) return;
  const auto size =
      Game_MapData::ReadFileSize(SystemDatabase.GetString(kMapListType, CurrentMapNumber, kFieldFileName));
  if (!size) return;
  // The layers are untouched and may now differ in size from the header.
  Data.Header.Width = size->first;
  Data.Header.Height = size->second;
}

void Game_Map::RefreshEvents() {
  if (CurrentMapNumber != -1) {
    // Must precede the refreshes: page conditions read self variables by ids that hold event and
    // digit but no map, such as 1000123 for event 12, digit 3.
    VariableStore.MapContext = CurrentMapNumber;
    for (Game_Event& event : Events) event.Refresh();
    for (Game_ParallelCommonEventSlot& slot : ParallelSlots) slot.Refresh();
  }
  // Cleared after the pass, and also when no map is loaded.
  RefreshFlag = 0;
}

void Game_Map::Update() {
  Screen.CommandCounter = 0;
  // Comes before the events' updates, so they act on their new pages in this same frame.
  if (RefreshFlag) RefreshEvents();
  UpdateScroll();
  UpdateShake();
  UpdateZoom();
  // An event that loads a save replaces this map: nothing more of it may run.
  for (size_t i = 0; i < Events.size(); ++i) {
    Events[i].Update();
    // Leaving here also skips the frame count, so the loaded map keeps its own FrameCounter.
    if (SaveLoadedByEvent) return;
  }
  // Runs from 0 to 2399999 and starts over, so it cannot overflow.
  FrameCounter = (FrameCounter + 1) % kMapFrameCounterPeriod;
}
