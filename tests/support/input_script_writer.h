#pragma once
// Test-side writer of ZELT_INPUT scripts.

#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace test_support {

// Writes the lines into "script.txt" of the folder, with frame numbers counted from
// the frames the harness has counted so far, and makes it the input script.
void UseInputScript(const TempFolder& folder, const std::vector<std::pair<int, std::string>>& lines);

}  // namespace test_support
