#pragma once
// The caption while the game runs: the game title with key hints, the frame rates, and in
// test play the rates with the frame's update and draw times and the script load.

#include <array>
#include <cstdint>
#include <string>

// The most symbols the update-time bar adds.
inline constexpr int kUpdateBarMostSymbols = 21;

// The title, the text after it, the software-mode note and the key hints.
std::string PlainCaption();
// The draw and loop rates with the frame mode's name.
std::string RatesCaption(int32_t draw_rate, int32_t loop_rate);
// `us` microseconds as milliseconds with one decimal, "ms" and a bar of its whole
// milliseconds: "|" for the first ten, every third "■" up to 25, every fifth "★"
// beyond, at most 21 symbols.
std::string UpdateTimeText(int64_t us);

// What the test-play caption shows besides the draw rate.
struct TestPlayCaptionValues {
  int32_t draw_rate = 0;
  int64_t last_draw_us = 0;
  int32_t frame_mode = 0;
  int32_t loop_rate = 0;
  int32_t mouse_x = 0, mouse_y = 0;  // game pixels
  int32_t image_count = 0;
  int32_t most_commands = 0;  // the most commands of the last five frames
  int64_t slowest_update_us = 0;
};
std::string TestPlayCaption(const TestPlayCaptionValues& v);
