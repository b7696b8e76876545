// Sound effects: delays, tags, duplicates, stops and releases.
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::SoundListEntry;

class EffectTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("click.wav", ToneWav(441));     // 10 ms
    File("long.wav", ToneWav(kRate));    // 1 s
    std::vector<SoundListEntry> effects = {{"click.wav"}, {"long.wav", 50, 200}, {""}};
    Lists({{{"m.wav"}}, {{"b.wav"}}, effects});
  }
  // The update (1-based) in which the effect's first play shows in the log.
  static int UpdateOfFirstPlay(int updates) {
    for (int u = 1; u <= updates; ++u) {
      Sound.Update();
      for (const auto& line : Log()) {
        if (line.rfind("play-once", 0) == 0) return u;
      }
    }
    return -1;
  }
};

TEST_F(EffectTest, DelaysCountFrameUnits) {
  struct Row {
    int delay, frame_factor, first_play;
  };
  for (const Row& row : {Row{0, 1, 1}, Row{3, 1, 4}, Row{3, 2, 3}, Row{-4, 1, 1}}) {
    StartTitle();
    FrameFactor = row.frame_factor;
    Sound.Play(2, 0, row.delay, 0, -1);
    EXPECT_EQ(UpdateOfFirstPlay(10), row.first_play) << row.delay << " " << row.frame_factor;
  }
  EXPECT_TRUE(Sound.seHandles.empty() || Sound.seDelays[0] == -1);
}

TEST_F(EffectTest, VolumeAndPitchOfTheEffect) {
  Sound.Play(2, 1, 0, 0, -1);
  auto log = Log();
  const int copy = Sound.seHandles.at(0);
  EXPECT_NE(copy, Handle(2, 1));  // tagged: a duplicate
  EXPECT_EQ(Volumes(log, copy), (std::vector<int>{125}));
  EXPECT_TRUE(Has(log, "frequency " + std::to_string(copy) + " 88200"));
  Game_Settings::SetValue(kSettingValueDataVersion, 210);
  Sound.Update();
  Sound.Play(2, 0, 0, 0, 0);
  EXPECT_EQ(Volumes(Log(), Handle(2, 0)), (std::vector<int>{100}));
  SystemState.SeMasterVolume = 0;
  Sound.Play(2, 0, 0, 0, 0);
  EXPECT_EQ(Sound.seHandles.size(), 2u);  // silenced effects are not queued
}

TEST_F(EffectTest, DelayedStopRemovesOnlyItsTag) {
  Sound.Play(2, 1, 0, 0, 5);
  Sound.Play(2, 1, 0, 0, 6);
  Sound.Update();
  Sound.Play(2, -1, 3, 0, 5);
  for (int i = 0; i < 3; ++i) Sound.Update();
  EXPECT_EQ(Sound.seTags, (std::vector<int32_t>{5, 6, 5}));
  Sound.Update();  // the fourth update carries out the stop
  EXPECT_EQ(Sound.seTags, (std::vector<int32_t>{6}));
  EXPECT_EQ(platform::CheckSoundPlaying(Sound.seHandles[0]), 1);
}

// A stop due in the same update as later effects runs, and they still start.
TEST_F(EffectTest, EffectsDueWithADelayedStopStillStart) {
  Sound.Play(2, 1, 0, 0, 5);
  Sound.Update();
  const int stopped = Sound.seHandles.at(0);
  Sound.Play(2, -1, 2, 0, 5);
  Sound.Play(2, 1, 2, 0, 6);
  Sound.Play(2, 1, 2, 0, 5);  // named by the stop before it: removed unplayed
  Sound.Play(2, 0, 2, 0, 7);
  for (int i = 0; i < 3; ++i) Sound.Update();
  EXPECT_EQ(Sound.seTags, (std::vector<int32_t>{6, 7}));
  EXPECT_EQ(platform::CheckSoundPlaying(stopped), -1);
  for (int handle : Sound.seHandles) EXPECT_EQ(platform::CheckSoundPlaying(handle), 1) << handle;
  EXPECT_GT(Rms(256), 0.0);
}

// An effect whose entry did not load queues nothing, so the effects already sounding
// (menu sounds use tag -1, as a stop of everything would) play on.
TEST_F(EffectTest, AnEntryThatDidNotLoadLeavesTheOthersSounding) {
  File("noise.wav", std::vector<uint8_t>(64, 0x5a));
  Lists({{{"m.wav"}}, {{"b.wav"}}, {{"click.wav"}, {"long.wav", 50, 200}, {"gone.wav"}, {"noise.wav"}}});
  PlaySe(1);
  Sound.Update();
  const int menu = Sound.seHandles.at(0);
  TakeReportedErrorsForTest();
  struct Case {
    const char* what;
    int32_t number;
    const char* report;
  };
  const Case cases[] = {
      {"a missing file", 2, "ｼｽﾃﾑDBﾀｲﾌﾟ3-2:" },
      {"data that cannot be decoded, reported as missing", 3, "ｼｽﾃﾑDBﾀｲﾌﾟ3-3:"},
      {"a number beyond the list", 50, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t tag : {-1, 0, 3}) Sound.Play(2, c.number, 0, 0, tag);
    EXPECT_EQ(Sound.seHandles, (std::vector<int32_t>{menu}));
    const auto reports = TakeReportedErrorsForTest();
    if (c.report == nullptr) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports[0].second.rfind(c.report, 0), 0u) << reports[0].second;
    }
    Sound.Update();
    EXPECT_EQ(platform::CheckSoundPlaying(menu), 1);
  }
  EXPECT_GT(Rms(256), 0.0);
}

TEST_F(EffectTest, StopZeroLeavesDuplicatesStopAllDoesNot) {
  Sound.Play(2, 1, 0, 0, 0);
  Sound.Play(2, 1, 0, 0, 4);
  Sound.Play(2, 1, 0, 0, -1);
  Sound.Update();
  const int own = Handle(2, 1);
  const int four = Sound.seHandles[1];
  const int copy = Sound.seHandles[2];
  Sound.StopSe(0);
  EXPECT_EQ(Sound.seTags, (std::vector<int32_t>{4, -1}));
  EXPECT_EQ(platform::CheckSoundPlaying(own), 0);
  EXPECT_EQ(platform::CheckSoundPlaying(four), 1);
  EXPECT_EQ(platform::CheckSoundPlaying(copy), 1);
  Sound.StopSe(-1);
  EXPECT_TRUE(Sound.seHandles.empty());
  EXPECT_EQ(platform::CheckSoundPlaying(copy), -1);  // duplicates are deleted
}

TEST_F(EffectTest, UntaggedEffectRequestedAgainStillSounds) {
  Sound.Play(2, 0, 0, 0, 0);
  Sound.Update();
  const int own = Handle(2, 0);
  Sound.Play(2, 0, 2, 0, 0);  // queued while the first copy still plays
  platform::testing::MixSound(600);  // the first copy finishes
  Sound.Update();
  EXPECT_EQ(Handle(2, 0), own);  // not unloaded while the queued one needs it
  Sound.Update();
  Log();
  Sound.Update();
  EXPECT_TRUE(Has(Log(), "play-once " + std::to_string(own) + " start"));
  platform::testing::MixSound(600);
  Sound.Update();
  Sound.Update();
  EXPECT_EQ(Handle(2, 0), 0);  // now it unloads
  EXPECT_TRUE(Sound.seHandles.empty());
}

TEST_F(EffectTest, PlaySeSkipsEmptyAndNegativeEntries) {
  PlaySe(-1);
  PlaySe(2);
  EXPECT_TRUE(Sound.seHandles.empty());
  PlaySe(0);
  EXPECT_EQ(Sound.seTags, (std::vector<int32_t>{-1}));
  Sound.Play(2, -7, 0, 0, 3);
  EXPECT_EQ(Sound.seHandles.size(), 1u);
}

TEST_F(EffectTest, ReleasesOfPlayingStoppedAndQueuedSounds) {
  File("m.wav", ToneWav());
  Sound.Play(0, 0, 0, 0, 0);
  Sound.LoadEntry(2, 0);
  Sound.Play(2, 1, 50, 0, 0);  // queued
  ASSERT_TRUE(Sound.ReleaseLoaded(false));
  EXPECT_GT(Handle(0, 0), 0);  // playing
  EXPECT_GT(Handle(2, 1), 0);  // queued
  EXPECT_EQ(Handle(2, 0), 0);  // stopped
  Sound.ReleaseLoaded(true);
  EXPECT_EQ(Handle(0, 0), 0);
  EXPECT_TRUE(Has(Log(), "delete-all"));
}

}  // namespace
}  // namespace sound_test
