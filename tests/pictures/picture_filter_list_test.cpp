// The filter list a picture keeps for reloads stays short whatever a game does.
#include <gtest/gtest.h>

#include <vector>

#include "pictures/picture_filter_list.h"

namespace {

using picture_filters::Entry;

TEST(PictureFilterListTest, OnlyRepeatsThatChangeNoPixelGoAndTheOldestGoes) {
  const Entry hsb{1, 10, 20, 30, 0}, invert{3, 0, 0, 0, 0}, blur{2, 5, 0, 0, 0}, hue{0, 40, 0, 0, 0};
  const Entry grey{1, 0, -255, 0, 0}, green{1, 120, 0, 0, 0}, darker{1, 0, 0, -100, 0};
  const Entry paler{1, 0, -100, 0, 0}, short_entry{1};
  struct Case {
    const char* what;
    std::vector<Entry> applied;
    std::vector<Entry> kept;
  };
  const Case cases[] = {
      // A brightness acts on the pixels it finds: twice is darker than once.
      {"the same colour values twice", {hsb, hsb}, {hsb, hsb}},
      {"a darkening twice", {darker, darker}, {darker, darker}},
      {"a paling twice", {paler, paler}, {paler, paler}},
      {"two inversions undo each other", {blur, invert, invert}, {blur}},
      {"three inversions leave one", {invert, invert, invert}, {invert}},
      {"blurs add up", {blur, blur}, {blur, blur}},
      {"relative hues add up", {hue, hue}, {hue, hue}},
      {"a repeat after another filter counts", {hsb, blur, hsb}, {hsb, blur, hsb}},
      // Settings that are their own result: their repeats do not crowd out the rest.
      {"grey again", {invert, grey, grey, grey, grey, grey, grey, grey, grey}, {invert, grey}},
      {"a hue set again", {blur, green, green, green, green, green, green, green, green}, {blur, green}},
      {"grey again after an inversion pair", {grey, invert, invert, grey}, {grey}},
      {"entries of a save too short to read", {short_entry, short_entry}, {short_entry, short_entry}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> list;
    for (const Entry& e : c.applied) picture_filters::Keep(list, e);
    EXPECT_EQ(list, c.kept);
  }
  // A filter every frame: only the newest stay.
  std::vector<Entry> list;
  for (int frame = 0; frame < 1000; ++frame) picture_filters::Keep(list, {2, frame, 0, 0, 0});
  ASSERT_EQ(list.size(), picture_filters::kMaxKeptFilters);
  EXPECT_EQ(list.front()[1], 1000 - static_cast<int>(picture_filters::kMaxKeptFilters));
  EXPECT_EQ(list.back()[1], 999);
}

}  // namespace
