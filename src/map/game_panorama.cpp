/*
 * Each method forwards to a ScrollingImage that Steps() builds from the fields.
 */
#include "map/game_panorama.h"

void Game_Panorama::Change() { Steps().Change(); }
void Game_Panorama::ChangeByFile() { Steps().ChangeByFile(); }
void Game_Panorama::UpdateScroll() { Steps().UpdateScroll(); }
void Game_Panorama::Draw() { Steps().Draw(); }
