#pragma once
// The shell command that runs the built program headless on the game in a test's
// folder, on the frame clock, for a number of frames: with an input script and the
// last frame saved as "shot.png", its output in "log.txt".

#include <string>

#include "support/temp_folder.h"

namespace shell_test {

inline std::string HeadlessRunCommand(const test_support::TempFolder& folder, const std::string& bin, int frames,
                                      const std::string& input_script) {
  return "cd " + folder.path() + " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=" +
         std::to_string(frames) + " ZELT_INPUT=" + (folder / input_script) + " ZELT_SCREENSHOT=" +
         (folder / "shot.png") + " timeout 300 " + bin + "/Game --game " + folder.path() + " > " +
         (folder / "log.txt") + " 2>&1";
}

}  // namespace shell_test
