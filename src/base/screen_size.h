#pragma once
// The kit's screen size and the frame step, from the game's settings.

#include <array>
#include <cstdint>

struct ScreenSizeChoice {
  int32_t scale = 1;  // 2 when a 320 x 240 game is shown at 640 x 480
  int32_t width = 0;  // the kit's screen: the game's size x scale
  int32_t height = 0;
};

struct SupportedScreenSize {
  int32_t width, height;
};
// The sizes a game may snap to, in the order that decides ties.
inline constexpr std::array<SupportedScreenSize, 11> kSupportedScreenSizes{{{320, 240},
                                                                            {640, 480},
                                                                            {800, 600},
                                                                            {848, 480},
                                                                            {854, 480},
                                                                            {960, 720},
                                                                            {960, 540},
                                                                            {1024, 768},
                                                                            {1024, 576},
                                                                            {1280, 960},
                                                                            {1280, 720}}};

// With `snap`, the supported size nearest to the game's (least |dw| + |dh|; ties go
// to the earlier size) stands in for it.
ScreenSizeChoice ChooseScreenSize(int32_t game_width, int32_t game_height, bool snap);

// 60 divided by the frames-per-second setting (below 1 counts as 1). At least 1: a
// setting above 60 would otherwise stop every per-frame countdown.
int32_t FrameFactorFor(int8_t frames_per_second);
