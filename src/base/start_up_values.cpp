#include "base/start_up_values.h"

// Constant-initialised, so records built before main already see them.
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t ScreenScale = 1;
int32_t TileSize = 32;
int32_t FrameFactor = 1;
int32_t FrameModeSetting = 0;
