/*
 * Checks an image against a stored PNG and returns an empty string when they agree, otherwise a
 * text saying why not. In update mode it writes the image as the new golden and compares nothing.
 * A failed comparison also saves the given image under golden_failures, so it can be viewed beside
 * the golden.
 */
#include "support/golden_images.h"

#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/internal/image_codecs.h"
#include "platform/presentation.h"

namespace test_support {
namespace {

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

int Channel(uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); }

}  // namespace

std::string CompareWithGolden(const std::string& name, const std::vector<uint32_t>& argb, int width,
                              int height, int tolerance, double max_off_share) {
  const std::string golden = EnvOr("GAME_SOURCE_DIR", ".") + "/tests/goldens/" + name + ".png";
  // Comes before anything is written, since the PNG writer is given width and height and would
  // otherwise work with a buffer of another size. The cast makes the product a size_t.
  if (argb.size() != static_cast<size_t>(width) * height) return "pixel count does not match size";
  // Only the exact value "1" switches to updating.
  if (EnvOr("GAME_UPDATE_GOLDENS", "") == "1") {
    platform::CreateFolder(EnvOr("GAME_SOURCE_DIR", ".") + "/tests/goldens");
    return platform::WritePng(golden, argb.data(), width, height, width, 9) ? "" : "cannot write " + golden;
  }
  std::vector<uint8_t> bytes;
  platform::internal::DecodedImage expected;
  std::ostringstream why;
  // The file is decoded only if it could be read; both failures give the same message.
  if (!platform::ReadWholeFile(golden, &bytes) ||
      !platform::internal::DecodePng(bytes.data(), bytes.size(), &expected)) {
    why << "no golden " << golden << " (scripts/update-goldens writes it for review)";
  } else if (expected.width != width || expected.height != height) {
    why << "size " << width << "x" << height << ", golden " << expected.width << "x" << expected.height;
  } else {
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < argb.size(); ++i) {
      int diff = 0;
      for (int shift : {24, 16, 8, 0}) {
        // A pixel counts by its worst channel, not by the sum: differences of 2, 0, 5 and 1 make
        // 5, which still passes at tolerance 5.
        diff = std::max(diff, std::abs(Channel(argb[i], shift) - Channel(expected.pixels[i], shift)));
      }
      worst = std::max(worst, diff);
      if (diff > tolerance) ++off;
    }
    // The allowance is rounded down: a share of 0.001 permits 10 pixels in a 100x100 image but
    // none in a 30x30 one. A share of 0 permits no pixel beyond the tolerance.
    if (off <= static_cast<size_t>(max_off_share * static_cast<double>(argb.size()))) return "";
    why << off << " of " << argb.size() << " pixels differ by more than " << tolerance << " (worst " << worst
        << ")";
  }
  // A missing golden, a different size and too many differing pixels all end here.
  const std::string failures = EnvOr("GAME_BINARY_DIR", ".") + "/golden_failures";
  platform::CreateFolder(failures);
  platform::WritePng(failures + "/" + name + ".png", argb.data(), width, height, width, 9);
  return why.str();
}

}  // namespace test_support
