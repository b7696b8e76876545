/*
 * Tells which of the hall's pictures a decoded screenshot shows by counting pixels of tell-tale
 * colours inside fixed boxes. Seen gives each picture its own box, colour test and least count,
 * and CountPixels does the scan for all four. ExpectHallPictures loads the shot, compares the
 * flags found with those expected and uses Describe to word a mismatch.
 */
#include "hall_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "support/demo_crystal_writer.h"
#include "support/demo_map_writer.h"

namespace e2e {
namespace {

using testsupport::kDemoBannerHeight;
using testsupport::kDemoBannerWidth;
using testsupport::kDemoBannerX;
using testsupport::kDemoBannerY;

// Drops the top byte of a pixel, so the colour tests compare red, green and blue alone.
constexpr uint32_t kRgb = 0xFFFFFF;

struct Box {
  int left, top, right, bottom;  // right and bottom excluded
};

// The box is clipped to the image first, so one reaching past an edge counts just its visible part
// and one wholly outside gives 0.
int CountPixels(const platform::internal::DecodedImage& image, const Box& box, bool (*match)(uint32_t rgb)) {
  int count = 0;
  for (int y = std::max(box.top, 0); y < std::min(box.bottom, image.height); ++y) {
    for (int x = std::max(box.left, 0); x < std::min(box.right, image.width); ++x) {
      // Pixels lie row after row: (3, 2) in an image 640 wide is at 2 * 640 + 3 = 1283.
      if (match(image.pixels[static_cast<size_t>(y) * image.width + x] & kRgb)) ++count;
    }
  }
  return count;
}

// Shift 0 gives blue, 8 green and 16 red, each from 0 to 255.
int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// The banner's opaque rim, wherever its shake has left it.
bool BannerRim(uint32_t rgb) { return rgb == (testsupport::kDemoBannerColour & kRgb); }
// The glow's frame is three quarters opaque: pale blue whatever lies under it.
bool GlowFrame(uint32_t rgb) {
  const uint32_t glow = testsupport::kDemoGlowColour & kRgb;
  // Over black, a three-quarters opaque colour keeps three quarters of each channel, and a lighter
  // ground only adds to that. White passes those three bounds too, so blue must also exceed red by
  // more than 40.
  return Channel(rgb, 0) >= Channel(glow, 0) * 3 / 4 && Channel(rgb, 8) >= Channel(glow, 8) * 3 / 4 &&
         Channel(rgb, 16) >= Channel(glow, 16) * 3 / 4 && Channel(rgb, 0) > Channel(rgb, 16) + 40;
}
bool CrystalFace(uint32_t rgb) {
  return rgb == (testsupport::kDemoCrystalLitColour & kRgb) || rgb == (testsupport::kDemoCrystalShadedColour & kRgb);
}
bool BlessingInk(uint32_t rgb) { return rgb == (testsupport::kDemoBlessingColour & kRgb); }

HallPictures Seen(const platform::internal::DecodedImage& image) {
  using namespace testsupport;
  // The box grows by this much on each side, so a banner shaken up to 24 pixels off its place is
  // still counted whole.
  constexpr int kShakeRoom = 24;
  const Box banner{kDemoBannerX - kShakeRoom, kDemoBannerY - kShakeRoom, kDemoBannerX + kDemoBannerWidth + kShakeRoom,
                   kDemoBannerY + kDemoBannerHeight + kShakeRoom};
  // The frame's left side, below the emblem.
  const Box frame{0, kDemoBlessingY + 32, kDemoGlowBorder, image.height - kDemoGlowBorder};
  const Box emblem{kDemoEmblemX, kDemoEmblemY, kDemoEmblemX + kDemoEmblemWidth, kDemoEmblemY + kDemoEmblemHeight};
  const Box blessing{kDemoBlessingX, kDemoBlessingY, kDemoBlessingX + 200, kDemoBlessingY + 24};
  // Taken from the image's height, so the glow's threshold grows with the screenshot.
  const int frame_pixels = (frame.right - frame.left) * (frame.bottom - frame.top);
  HallPictures seen;
  // Most of the rim, most of the frame, a good part of the crystal and some letters.
  seen.banner = CountPixels(image, banner, BannerRim) >= kDemoBannerWidth * 8;
  seen.glow = CountPixels(image, frame, GlowFrame) >= frame_pixels * 3 / 4;
  seen.emblem = CountPixels(image, emblem, CrystalFace) >= kDemoEmblemWidth * kDemoEmblemHeight / 4;
  // 50 of the box's 200 * 24 = 4800 pixels are enough, since thin letters cover little and blended
  // edges fail the exact colour match.
  seen.blessing = CountPixels(image, blessing, BlessingInk) >= 50;
  return seen;
}

}  // namespace

std::string Describe(const HallPictures& pictures) {
  std::string names;
  // The first entry spells out std::pair to fix the list's element type; the plain braces after it
  // convert to that type.
  for (const auto& [shown, name] : {std::pair{pictures.banner, "banner"}, {pictures.glow, "glow"},
                                    {pictures.emblem, "emblem"}, {pictures.blessing, "blessing"}}) {
    if (shown) names += names.empty() ? name : std::string(", ") + name;
  }
  return names.empty() ? "none" : names;
}

void ExpectHallPictures(const Scenario& run, int frame, const HallPictures& expected) {
  const std::string shot = ShotName(frame);
  platform::internal::DecodedImage image;
  // The failure is non-fatal, so the calling test goes on; the return keeps an image that was not
  // read from being judged.
  if (!run.ReadImage(shot, &image)) {
    ADD_FAILURE() << "frame " << frame << ": no image " << shot << "; run folder kept: " << run.Folder();
    return;
  }
  const HallPictures seen = Seen(image);
  if (seen != expected) {
    ADD_FAILURE() << "frame " << frame << ": the hall's pictures shown in " << shot << ": " << Describe(seen)
                  << "; expected: " << Describe(expected) << "; run folder kept: " << run.Folder();
  }
}

}  // namespace e2e
