#include "map/game_tilemap.h"

#include "shell/game_screen.h"

void Game_Tilemap::Draw() { Screen.SceneTilemap = this; }
