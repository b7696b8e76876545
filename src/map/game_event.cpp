#include "map/game_event.h"

int32_t KeepEventLooks = 0;
