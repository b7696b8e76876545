// The hero's save block: the hero, its party, following held and the trails.
#include <functional>
#include <vector>

#include "save_block_fixture.h"

namespace map_test {
namespace {

using map_save_blocks::StoredHero;

// Checks the hero's save block in both directions: Save is compared byte for byte with a block
// built separately from a StoredHero, and Load is fed whole, older, damaged and cut blocks.
// Reading goes through the shared SaveStream, whose position and overrun flag tell how far it got
// and whether it failed. Load must therefore follow StartReading, which the fixture's helper takes
// care of.
constexpr int kLatest = 139;

class PlayerSaveTest : public SaveBlockTest {
 protected:
  bool Load(Game_Player& p, std::vector<uint8_t> bytes, int version = kLatest) {
    StartReading(std::move(bytes), version);
    return p.Load();
  }

  // A hero with non-default values in the fields the block stores, so a field that is skipped or
  // swapped changes the bytes.
  static Game_Player Populated() {
    Game_Player p;
    // Assigns just the character part of the player; party, trails and flags are filled in below.
    // The qualified name is needed because this function hides the fixture's function of the same
    // name.
    static_cast<Game_Character&>(p) = map_test::Populated(2);
    for (int i = 0; i < Game_Player::kPartyMembers; ++i) {
      p.Party[i] = map_test::Populated(3 + i);
      // Party ids run downwards from -3, so member 4 has id -7, which the round trip checks.
      p.Party[i].Id = -3 - i;
    }
    p.FollowingHeld = true;
    p.TrailPushed = true;
    p.Trail = {2, 4, 0, 6};
    p.PixelTrailX = {1, -2, 3};
    p.PixelTrailY = {5, 6, -7};
    return p;
  }
};

TEST_F(PlayerSaveTest, SaveWritesTheBlockByteForByte) {
  const Game_Player p = Populated();
  StoredHero expected;
  expected.hero = StoredFrom(p);
  for (int i = 0; i < Game_Player::kPartyMembers; ++i) expected.members[i] = StoredFrom(p.Party[i]);
  expected.following_held = 1;
  expected.trail_pushed = 1;
  expected.trail = {2, 4, 0, 6};
  // The object keeps X and Y in two lists, but the block stores them as pairs: X 1, -2, 3 with Y
  // 5, 6, -7.
  expected.pixel_trail = {{1, 5}, {-2, 6}, {3, -7}};
  EXPECT_EQ(Written([&] { return p.Save(); }), map_save_blocks::Hero(kLatest, expected));
  const Game_Player fresh;
  EXPECT_EQ(Written([&] { return fresh.Save(); }), map_save_blocks::Hero(kLatest, StoredHero()));
}

TEST_F(PlayerSaveTest, RoundTripRestoresTheHeroAndItsPartyButNotTheInputState) {
  Game_Player original = Populated();
  original.MovedByInput = true;
  original.HeldDirection = 8;
  const std::vector<uint8_t> bytes = Written([&] { return original.Save(); });
  Game_Player loaded;
  ASSERT_TRUE(Load(loaded, bytes));
  // Load must stop exactly at the end of the block, or whatever is read after it would start at
  // the wrong byte.
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(Written([&] { return loaded.Save(); }), bytes);
  EXPECT_EQ(loaded.Party[4].Id, -7);
  EXPECT_EQ(loaded.Party[4].GraphicFile, original.Party[4].GraphicFile);
  // Input state is not part of the block, so the loaded hero keeps its defaults, not the true and
  // 8 set before saving.
  EXPECT_FALSE(loaded.MovedByInput);
  EXPECT_EQ(loaded.HeldDirection, 0);
}

TEST_F(PlayerSaveTest, PixelTrailsAreReadFromVersion138) {
  StoredHero s;
  s.trail = {8};
  s.pixel_trail = {{4, 4}};
  for (int version : {99, 137, 138, kLatest}) {
    Game_Player p;
    // Values that are not in the block show whether Load touched the list: before version 138 the
    // 9s must remain, from 138 on they are replaced by the stored 4.
    p.PixelTrailX = {9, 9};
    p.PixelTrailY = {9, 9};
    ASSERT_TRUE(Load(p, map_save_blocks::Hero(version, s), version)) << version;
    EXPECT_EQ(p.Trail, std::vector<int32_t>{8});
    const std::vector<int32_t> pixel_trail_x = version >= 138 ? std::vector<int32_t>{4} : std::vector<int32_t>{9, 9};
    EXPECT_EQ(p.PixelTrailX, pixel_trail_x) << version;
  }
}

TEST_F(PlayerSaveTest, DamagedBlocksFailWithTheOverrunFlag) {
  struct Case {
    const char* what;
    std::function<void(StoredHero&)> damage;
  };
  const Case cases[] = {
      // Followers, sprites and character information all count on five members.
      {"four members", [](StoredHero& h) { h.members.resize(4); }},
      {"six members", [](StoredHero& h) { h.members.resize(6); }},
      {"member count -1", [](StoredHero& h) { h.member_count = -1; }},
      {"damaged member", [](StoredHero& h) { h.members[2].reserved_count = -1; }},
      {"trail count -1", [](StoredHero& h) { h.trail_count = -1; }},
      {"trail count past the bytes", [](StoredHero& h) { h.trail_count = 0x20000000; }},
      {"pixel trail count -1", [](StoredHero& h) { h.pixel_trail_count = -1; }},
      {"pixel trail count past the bytes", [](StoredHero& h) { h.pixel_trail = {{1, 1}}, h.pixel_trail_count = 2; }},
  };
  // Each case starts from a default hero and spoils one thing, so a failure points to that check.
  // Bad counts must raise the same overrun flag as running out of bytes.
  for (const Case& c : cases) {
    StoredHero s;
    c.damage(s);
    Game_Player p;
    EXPECT_FALSE(Load(p, map_save_blocks::Hero(kLatest, s))) << c.what;
    EXPECT_EQ(SaveStream.overrun, 1) << c.what;
  }
}

TEST_F(PlayerSaveTest, BlockCutAnywhereFails) {
  const Game_Player full = Populated();
  const std::vector<uint8_t> whole = Written([&] { return full.Save(); });
  // n is the number of bytes kept, from none to all but the last. The full length is left out
  // because that block loads.
  for (size_t n = 0; n < whole.size(); ++n) {
    Game_Player p;
    ASSERT_FALSE(Load(p, std::vector<uint8_t>(whole.begin(), whole.begin() + n))) << n;
    ASSERT_EQ(SaveStream.overrun, 1) << n;
  }
}

}  // namespace
}  // namespace map_test
