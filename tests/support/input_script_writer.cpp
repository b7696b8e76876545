/*
 * Adds the harness's frame count to each line's frame, so 5 becomes 125 after 120 frames, and
 * saves the script before its path is set.
 */
#include "support/input_script_writer.h"

#include "platform/input_testing.h"
#include "platform/testing.h"

namespace test_support {

void UseInputScript(const TempFolder& folder, const std::vector<std::pair<int, std::string>>& lines) {
  std::string script;
  for (const auto& [frame, text] : lines)
    script += std::to_string(platform::testing::HarnessFrames() + frame) + ' ' + text + '\n';
  folder.Write("script.txt", script);
  platform::testing::SetInputScript(folder / "script.txt");
}

}  // namespace test_support
