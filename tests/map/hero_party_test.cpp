// The party walking the hero's trail: the spacing, following held, the trail's length,
// pixel moves, the members' speed and shadows.
#include "hero_fixture.h"

namespace map_test {
namespace {

class HeroPartyTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    Player.GatherParty();
  }
  // The hero steps once in `direction` and walks until it stands; the members move in
  // the same frames.
  static void Step(int32_t direction) {
    StepByDirection(Player, direction, true);
    Arrive();
    for (int i = 0; i < 20; ++i) Player.Update(0, 1);
  }
  static const Game_Character& Member(int i) { return Player.Party[static_cast<size_t>(i)]; }
};

TEST_F(HeroPartyTest, GatheringPutsEveryMemberOnTheHeroAndResetsTheTrails) {
  Player.PixelShiftX = 3;
  Player.DrawnX += 12;
  Player.PixelTrailX = Player.PixelTrailY = {1, 2};
  Player.GatherParty();
  for (const Game_Character& member : Player.Party) {
    EXPECT_EQ(member.X, 10);
    EXPECT_EQ(member.Y, 10);
    EXPECT_EQ(member.DrawnX, Player.DrawnX);
    EXPECT_EQ(member.DrawnY, Player.DrawnY);
    EXPECT_EQ(member.PixelShiftX, 3);
  }
  EXPECT_EQ(Player.Trail, std::vector<int32_t>(Game_Player::kTrailLength, 0));
  EXPECT_TRUE(Player.PixelTrailX.empty() && Player.PixelTrailY.empty());
}

TEST_F(HeroPartyTest, WithSpacingTwoTheFirstMemberStartsAtTheHerosThirdStep) {
  SystemState.SystemValue37 = 2;
  Step(6);
  Step(6);
  EXPECT_EQ(Member(0).X, 10);
  Step(6);
  EXPECT_EQ(Member(0).X, 11);
  EXPECT_EQ(Member(0).LastStepDirection, 6);
  EXPECT_EQ(Member(1).X, 10);
  // Member 1 repeats the hero's step of two steps before, member 2 of four before and
  // member 3 of six before.
  Step(2);
  Step(2);
  EXPECT_EQ(Member(0).X, 13);
  EXPECT_EQ(Member(0).Y, 10);
  Step(2);
  EXPECT_EQ(Member(0).Y, 11);
  EXPECT_EQ(Member(1).X, 12);
  EXPECT_EQ(Member(2).X, 10);
  Step(2);
  EXPECT_EQ(Member(2).X, 11);
}

TEST_F(HeroPartyTest, ASpacingBelowOneCountsAsOne) {
  for (int16_t spacing : {0, -3, 1}) {
    SCOPED_TRACE(spacing);
    SystemState.SystemValue37 = spacing;
    Stand(10, 10);
    Player.GatherParty();
    Step(6);
    EXPECT_EQ(Member(0).X, 10);
    Step(6);
    EXPECT_EQ(Member(0).X, 11);
    EXPECT_EQ(Member(1).X, 10);
    // Pixel moves are kept for 18 frames per spacing.
    for (int i = 0; i < 40; ++i) {
      Player.ShiftPixels(i % 2 == 0 ? 1 : -1, 0);
      Player.Update(0, 1);
    }
    EXPECT_EQ(Player.PixelTrailX.size(), 18u);
    EXPECT_EQ(Player.PixelTrailY.size(), 18u);
  }
}

TEST_F(HeroPartyTest, WhileFollowingIsHeldEveryMemberRepeatsTheStepAtOnce) {
  Player.FollowingHeld = true;
  StepByDirection(Player, 2, true);
  Player.Update(0, 1);
  for (const Game_Character& member : Player.Party) EXPECT_EQ(member.Y, 11);
  EXPECT_EQ(Player.HeldDirection, 2);
  // The trail neither grows nor shrinks meanwhile.
  EXPECT_EQ(Player.Trail, std::vector<int32_t>(Game_Player::kTrailLength, 0));
}

TEST_F(HeroPartyTest, TheTrailKeepsItsLengthOverManySteps) {
  for (int i = 0; i < 30; ++i) Step(i % 2 == 0 ? 6 : 4);
  ASSERT_EQ(Player.Trail.size(), static_cast<size_t>(Game_Player::kTrailLength));
  EXPECT_EQ(Player.Trail[0], 4);
  EXPECT_EQ(Player.Trail[1], 6);
  EXPECT_EQ(Player.Trail[30], 0);
}

TEST_F(HeroPartyTest, PixelMovesReachTheFirstMemberThreeFramesPerSpacingLater) {
  SystemState.SystemValue37 = 1;
  for (int frame = 1; frame <= 4; ++frame) {
    Player.ShiftPixels(2, 0);
    Player.Update(0, 1);
    // Entry 3 exists from the fourth push on.
    EXPECT_EQ(Member(0).PixelShiftX, frame == 4 ? 2 : 0) << frame;
  }
  EXPECT_EQ(Member(0).Direction, 6);
  EXPECT_EQ(Member(1).PixelShiftX, 0);
  // Members move no further by themselves once their moves are cleared.
  const int32_t drawn = Member(0).DrawnX;
  for (int i = 0; i < 5; ++i) Player.Update(0, 1);
  EXPECT_EQ(Member(0).DrawnX, drawn);
  EXPECT_EQ(Member(0).PixelMoving, 0);
}

TEST_F(HeroPartyTest, MembersTakeTheHerosSpeedAndStandStillWhilePartyFollowingIsOff) {
  Player.MoveSpeed = 5;
  SystemState.PartyCommandFlag = 0;
  Step(6);
  Step(6);
  Step(6);
  EXPECT_EQ(Member(0).X, 10);
  EXPECT_EQ(Member(0).MoveSpeed, 3);
  SystemState.PartyCommandFlag = 1;
  Player.Update(0, 1);
  EXPECT_EQ(Member(0).MoveSpeed, 5);
}

TEST_F(HeroPartyTest, MemberShadowsComeFromThePartyListOrTheHero) {
  SystemState.SystemValue36 = 4;
  SystemState.PartyOverrides = {-1, -2, -9, 0, 7};
  Player.Update(0, 1);
  const std::vector<int> expected = {4, 255, 255, 0, 7};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Player.Party[i].RangeBytes[0], expected[i]) << i;
  // A list cut short leaves the missing members with the hero's shadow.
  SystemState.PartyOverrides = {3};
  Player.Update(0, 1);
  EXPECT_EQ(Member(0).RangeBytes[0], 3);
  EXPECT_EQ(Member(4).RangeBytes[0], 4);
}

}  // namespace
}  // namespace map_test
