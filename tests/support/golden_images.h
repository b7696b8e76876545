#pragma once
// Golden images: small PNG files under tests/goldens/ that drawing results are compared
// with. scripts/update-goldens runs tests with GAME_UPDATE_GOLDENS=1 to write their
// goldens afresh; look at the new files before committing them.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Compares premultiplied ARGB pixels (row by row) with the golden `name`.png. Channels
// may differ by up to `tolerance`, and at most `max_off_share` of the pixels may differ
// by more, so that another FreeType release's hinting does not fail a golden. Returns
// an empty text when they match, otherwise what differs (and writes the actual image
// next to the build as golden_failures/<name>.png).
std::string CompareWithGolden(const std::string& name, const std::vector<uint32_t>& argb, int width,
                              int height, int tolerance = 8, double max_off_share = 0.01);

}  // namespace test_support
