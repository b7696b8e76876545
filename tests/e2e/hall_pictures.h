#pragma once
// The pictures that belong to the sample game's hall: its banner, and the crystal's
// glow (a frame round the screen with the crystal's emblem) and blessing, as a
// screenshot shows them. They are told by colours nothing else draws where they stand,
// so a check finds them in the hall and finds them gone wherever the party went on to.

#include <string>

#include "scenario.h"

namespace e2e {

struct HallPictures {
  bool banner = false;
  bool glow = false;
  bool emblem = false;
  bool blessing = false;
  bool operator==(const HallPictures&) const = default;
};
inline constexpr HallPictures kNoHallPictures{};
inline constexpr HallPictures kBannerOnly{.banner = true};
inline constexpr HallPictures kAllHallPictures{.banner = true, .glow = true, .emblem = true, .blessing = true};

// The pictures named, as "banner, glow", or "none".
std::string Describe(const HallPictures& pictures);

// Fails unless the screenshot of `frame` shows exactly the `expected` pictures.
void ExpectHallPictures(const Scenario& run, int frame, const HallPictures& expected);

}  // namespace e2e
