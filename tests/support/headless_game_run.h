#pragma once
// Runs the built program on a game folder as a player would, without a window or sound,
// for the end-to-end tests.

#include <cstdlib>
#include <string>

namespace testsupport {

// Starts `bin`/Game in `game` on the frame clock for 600 frames, reading the input
// script at `input`, with its output in `log`; returns std::system's status.
inline int RunGameHeadless(const std::string& bin, const std::string& game, const std::string& input,
                           const std::string& log) {
  const std::string command = "cd " + game +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                              "ZELT_EXIT_AFTER_FRAMES=600 ZELT_INPUT=" +
                              input + " timeout 120 " + bin + "/Game --game " + game + " > " + log + " 2>&1";
  return std::system(command.c_str());
}

}  // namespace testsupport
