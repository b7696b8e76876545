#include "map/game_map.h"

void LoadTileSetData(std::vector<Game_TileSet>& /*tilesets*/) {}
