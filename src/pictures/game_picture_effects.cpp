// Picture effects. Coming later: until then an effect changes nothing.
#include "pictures/game_picture.h"

void Game_Picture::SetEffect(int32_t /*kind*/, int32_t /*p1*/, int32_t /*p2*/, int32_t /*p3*/, int32_t /*duration*/) {}
