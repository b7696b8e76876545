/*
 * Passes the fog's work on to a scrolling image built over its fields.
 */
#include "map/game_fog.h"

void Game_Fog::Change() { Steps().Change(); }
void Game_Fog::ChangeByFile() { Steps().ChangeByFile(); }
void Game_Fog::UpdateScroll() { Steps().UpdateScroll(); }
void Game_Fog::Draw() { Steps().Draw(); }
