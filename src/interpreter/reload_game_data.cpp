#include "interpreter/reload_game_data.h"

#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_tileset.h"
#include "sound/game_sound.h"
#include "state/game_system_state.h"

void ReloadGameDataServices::LoadCommonEvents() { ReloadCommonEventTable(); }
void ReloadGameDataServices::LoadDatabases() { ::LoadDatabases(true); }
void ReloadGameDataServices::BuildDatabaseNameMaps() { ::BuildDatabaseNameMaps(); }
void ReloadGameDataServices::PrepareCommonEventJumps() { ::PrepareCommonEventJumps(); }
void ReloadGameDataServices::LoadTileSets() { LoadTileSetData(Map.TileSets); }
void ReloadGameDataServices::ResetSound() { Sound.Reset(); }
void ReloadGameDataServices::ResetMainInterpreter() { MainInterpreter.Reset(1); }
void ReloadGameDataServices::LinkDatabases() { ::LinkDatabases(); }
void ReloadGameDataServices::LoadMap(int32_t map_number) { Map.LoadMap(map_number); }
void ReloadGameDataServices::PlayMapSounds() { Map.PlaySounds(); }

void ReloadGameData(ReloadGameDataServices& s) {
  // Loading the map scrolls it home; the player's view stays where it was.
  const int32_t scroll_x = Map.ScrollX;
  const int32_t scroll_y = Map.ScrollY;
  CommonEventFileMap.clear();
  CommonEventNameMap.clear();
  s.LoadCommonEvents();
  RebuildCommonEventNameMap();
  // So that the map load sets its panorama again.
  SystemState.PanoramaNumber = -1;
  s.LoadDatabases();
  s.BuildDatabaseNameMaps();
  // Before the main interpreter's reset, so that its new auto-start copies are prepared.
  s.PrepareCommonEventJumps();
  s.LoadTileSets();
  s.ResetSound();
  // The edited table may run other common events in parallel: the map load builds
  // the slots again.
  Map.ParallelSlots.clear();
  s.ResetMainInterpreter();
  s.LinkDatabases();
  s.LoadMap(Map.CurrentMapNumber);
  s.PlayMapSounds();
  Map.ScrollX = scroll_x;
  Map.ScrollY = scroll_y;
}

void ReloadGameData() {
  ReloadGameDataServices services;
  ReloadGameData(services);
}
