// Music and background sound: cross-fades, levels, loops and the play paths.
#include "sound/sound_levels.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::MakeWav;
using test_support::SoundListEntry;

TEST(SoundLevelsTest, FadeArithmeticTruncatesInOrder) {
  using namespace sound_levels;
  EXPECT_EQ(IncomingMusic(71, 100, 100, 0), 28);  // trunc(28.999...), not 29
  EXPECT_EQ(KitVolume(28, 2.5), 70);
  EXPECT_EQ(IncomingMusic(1, 2, 50, 25), 25 + 12);
  EXPECT_EQ(IncomingBackground(1, 3, 10, 5), 7);  // trunc(6.66 + 1)
  EXPECT_EQ(Outgoing(2, 3, 100), 66);
  EXPECT_EQ(Outgoing(0, 0, 100), 0);  // a total below 1 never divides by zero
  EXPECT_EQ(IncomingMusic(0, -5, 80, 0), 80);
  EXPECT_EQ(Advance(5, 2), 3);
  EXPECT_EQ(Advance(1, 2), 0);
  EXPECT_EQ(Advance(0, 2), -1);
  EXPECT_EQ(Target(1, 50), 0);
  EXPECT_EQ(MultiplierOf(210), 1.0);
  EXPECT_EQ(MultiplierOf(211), 2.5);
  EXPECT_EQ(ScaledFrequency(44100, 2000000000), kMaxFrequency);  // no overflow
  EXPECT_EQ(ScaledFrequency(44100, 150), 66150);
}

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("a.wav", ToneWav());
    File("b.wav", ToneWav());
    // Each sample's value equals its index, so a mixed sample tells which position it came from.
    // The tags put the loop end at 1000 + 2000 = 3000.
    File("ramp.wav", MakeWav(kRate, 1, 16, Ramp(4000), {{"LIST", "LOOPSTART=1000 LOOPLENGTH=2000"}}));
    // The numbers after a name are volume, pitch and loop. No file is made for missing.wav, so
    // entry 4 fails to load.
    std::vector<SoundListEntry> music = {{"a.wav"}, {"b.wav", 50}, {"ramp.wav"}, {"ramp.wav", 0, 0, 10}, {"missing.wav", 40}};
    std::vector<SoundListEntry> background = {{"a.wav", 1}, {"b.wav"}, {"ramp.wav"}};
    Lists({music, background, {{"a.wav"}}});
  }
};

TEST_F(MusicTest, ChangeCrossFadesAndReleasesTheOutgoingMusic) {
  Sound.Play(0, 0, 0, 0, 0);
  Sound.Update();
  Sound.Update();
  const int a = Handle(0, 0);
  Log();
  // The outgoing music gets 3/3, 2/3, 1/3 and 0 of 100, cut to 100, 66, 33 and 0, which times 2.5
  // gives 250, 165, 82 and 0. The incoming one rises to 50 through 0, 16 and 33, hence 40 and 82
  // before 125.
  Sound.Play(0, 1, 2, 0, 0);  // 50 %, over 2 frames: counter and total 3
  const int b = Handle(0, 1);
  std::vector<int> out, in;
  for (int i = 0; i < 4; ++i) {
    Sound.Update();
    const auto log = Log();
    // -1 stands for an update that set no volume on the outgoing music, which would fail the
    // comparison below.
    out.push_back(Volumes(log, a).empty() ? -1 : Volumes(log, a).back());
    in.push_back(Volumes(log, b).back());
  }
  EXPECT_EQ(out, (std::vector<int>{250, 165, 82, 0}));
  EXPECT_EQ(in, (std::vector<int>{0, 40, 82, 125}));
  EXPECT_EQ(Sound.fadingBgmHandle, 0);
  EXPECT_EQ(Handle(0, 0), 0);  // released at the end of the fade
  EXPECT_EQ(Sound.bgmFadeLeft, -1);
  EXPECT_EQ(SystemState.CurrentBgm, 1);
  EXPECT_EQ(SystemState.CurrentBgmFile, "b.wav");
  EXPECT_EQ(SystemState.CurrentBgmVolume, 50);
  EXPECT_EQ(Screen.BgmEntryVolume, 50);
}

TEST_F(MusicTest, FrameCountsAndDataVersions) {
  struct Row {
    int frames;
    int16_t data_version;
    std::vector<int> volumes;
  };
  const Row rows[] = {
      {0, 211, {0, 250}},
      {-7, 211, {0, 250}},  // negative frames behave as 0
      {0, 210, {0, 100}},
  };
  for (const Row& row : rows) {
    StartTitle();
    Game_Settings::SetValue(kSettingValueDataVersion, row.data_version);
    Sound.Play(0, 0, row.frames, 0, 0);
    std::vector<int> volumes;
    for (int i = 0; i < 3; ++i) {
      Sound.Update();
      for (int v : Volumes(Log(), Handle(0, 0))) volumes.push_back(v);
    }
    // The first update leaves it at its fade-in volume; the second reaches the target.
    EXPECT_EQ(volumes[0], 0);
    // Only the last two volumes are compared, since starting the music may log volumes of its own
    // before the first update.
    EXPECT_EQ(std::vector<int>(volumes.end() - 2, volumes.end()), row.volumes) << row.frames;
    EXPECT_EQ(Sound.bgmFadeLeft, -1);
  }
}

TEST_F(MusicTest, BackgroundNeverFadesToNothingButMusicDoes) {
  SystemState.BgmMasterVolume = 50;
  SystemState.BgsMasterVolume = 50;
  Sound.Play(1, 0, 0, 0, 0);  // 1 % of 50 %
  // Gives music entry 0 the same 1 % as the background entry. Both come to 0.5 under a master
  // volume of 50: music is cut to 0, while the background is held at 1.
  SystemDatabase.SetInt(1, 0, 1, 1);
  Sound.Play(0, 0, 0, 0, 0);
  EXPECT_EQ(Sound.bgsVolume, 1);
  EXPECT_EQ(Sound.bgmVolume, 0);
  EXPECT_EQ(SystemState.CurrentBgsVolume, 1);
}

TEST_F(MusicTest, MixedLevelFollowsTheVolumeCurve) {
  SystemState.BgmMasterVolume = 100;
  Sound.Play(0, 0, 0, 0, 0);
  Sound.Update();
  Sound.Update();
  Rms(2000);  // past the mixer's smoothing of volume changes
  const double full = Rms(2000);
  SystemState.BgmMasterVolume = 50;
  // Sets the fade by hand to its final step, with start and target both 50, so one update applies
  // the new volume without restarting the music.
  Sound.bgmVolume = 50;
  Sound.bgmFadeLeft = 0;
  Sound.bgmFadeTotal = 1;
  Sound.bgmFadeInFrom = 50;
  Sound.Update();
  Rms(2000);
  const double half = Rms(2000);
  ASSERT_GT(half, 0);
  // Kit volumes 250 and 125 on the squared curve: a quarter of the amplitude.
  EXPECT_NEAR(full / half, 4.0, 0.1);
  // Just as 2 frames count from 3, 3 frames count from 4, so five updates are needed to pass 4, 3,
  // 2, 1 and 0 and reach silence.
  Sound.Play(0, -1, 3, 0, 0);
  for (int i = 0; i < 5; ++i) Sound.Update();
  EXPECT_EQ(Rms(2000), 0.0);
}

TEST_F(MusicTest, LoopTagsMakeTheMusicJumpBack) {
  Sound.Play(0, 2, 0, 0, 0);
  Sound.Update();
  Sound.Update();
  const int h = Handle(0, 2);
  const auto log = Log();
  EXPECT_TRUE(Has(log, "loop-start " + std::to_string(h) + " 1000"));
  EXPECT_TRUE(Has(log, "loop-end " + std::to_string(h) + " 3000"));
  // 3400 frames run past the loop end at 3000, so the jump back lies inside the mixed stretch.
  const std::vector<float> mix = platform::testing::MixSound(3400);
  // The mix holds two interleaved channels, so a frame's first channel is at twice its index.
  // Multiplying by 32768 brings the floats back to 16-bit sample values.
  auto sample = [&](int frame) { return static_cast<int>(std::lround(mix[2 * static_cast<size_t>(frame)] * 32768)); };
  // Full volume on the squared curve is (250 / 255)^2; the ramp's values scale with it.
  const double gain = (250.0 / 255) * (250.0 / 255);
  EXPECT_NEAR(sample(2999), 2999 * gain, 2);
  EXPECT_NEAR(sample(3000), 1000 * gain, 2);  // continues at the loop-back sample
  EXPECT_NEAR(sample(3001), 1001 * gain, 2);
}

TEST_F(MusicTest, FieldThreeOverridesTagsAndBackgroundGetsNoJumpBack) {
  Sound.Play(0, 3, 0, 0, 0);
  const int music = Handle(0, 3);
  auto log = Log();
  EXPECT_TRUE(Has(log, "loop-start-ms " + std::to_string(music) + " 10"));
  // This entry uses the same tagged file as entry 2, so a loop end of 3000 here would mean that
  // the tags were still applied.
  EXPECT_FALSE(Has(log, "loop-end " + std::to_string(music) + " 3000"));
  Sound.Play(1, 2, 0, 0, 0);
  const int background = Handle(1, 2);
  log = Log();
  EXPECT_TRUE(Has(log, "loop-start " + std::to_string(background) + " 1000"));
  for (const auto& line : log) EXPECT_EQ(line.rfind("loop-end", 0), std::string::npos) << line;
}

TEST_F(MusicTest, SameNumberJumpsOnlyWithAStartPosition) {
  Sound.Play(0, 0, 0, 0, 0);
  const int h = Handle(0, 0);
  Log();
  Sound.Play(0, 0, 30, 0, 0);
  EXPECT_TRUE(Log().empty());
  // The total is still the 1 from the first call with 0 frames; the 30 was not taken over.
  EXPECT_EQ(Sound.bgmFadeTotal, 1);  // no new fade
  Sound.Play(0, 0, 30, 5000, 0);
  // The order matters: the sound is stopped, moved, and then played from its current position, as
  // a play from the start would lose the move.
  EXPECT_EQ(Log(), (std::vector<std::string>{"stop " + std::to_string(h) + " 0",
                                             "position-ms " + std::to_string(h) + " 5000",
                                             "play-loop " + std::to_string(h) + " current"}));
}

TEST_F(MusicTest, StopWithoutFadeDeletesEntriesButKeepsNamedSounds) {
  Sound.Play(0, 0, 0, 0, 0);
  const int entry = Handle(0, 0);
  Log();
  Sound.Play(0, -1, 0, 0, 0);
  EXPECT_TRUE(Has(Log(), "delete " + std::to_string(entry) + " 0"));
  EXPECT_EQ(Handle(0, 0), 0);
  EXPECT_EQ(SystemState.CurrentBgm, -1);
  EXPECT_EQ(SystemState.CurrentBgmFile, "");

  const int32_t slot = Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "b.wav");
  // The music list has entries 0 to 4, so the first slot is 5. The calls below rely on that
  // number, hence the ASSERT.
  ASSERT_EQ(slot, 5);
  Sound.Play(0, slot, 0, 0, 0);
  const int named = Handle(0, slot);
  ASSERT_GT(named, 0);
  Log();
  Sound.Play(0, -1, 0, 0, 0);
  EXPECT_FALSE(Has(Log(), "delete " + std::to_string(named) + " 0"));
  // The cache must still hold the same handle, because a sound named by file outlives the stop,
  // unlike the list entry above.
  EXPECT_EQ(musicNameCache.at("Data/b.wav"), named);
}

TEST_F(MusicTest, FailedLoadKeepsTheOldMusicFading) {
  Sound.Play(0, 0, 0, 0, 0);
  Sound.Update();
  Sound.Update();
  const int a = Handle(0, 0);
  // One frame makes a total of 2. The old music therefore goes from 100 through 100 + (40 - 100) /
  // 2 = 70 to 40, which is 250, 175 and 100 after the multiplier.
  Sound.Play(0, 4, 1, 0, 0);  // missing file, volume field 40
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(Sound.bgmHandle, a);
  EXPECT_EQ(Sound.bgmVolume, 40);
  EXPECT_EQ(SystemState.CurrentBgmVolume, 40);
  Log();
  Sound.Update();
  Sound.Update();
  Sound.Update();
  // From the volume it played at down to the entry's, never through silence.
  EXPECT_EQ(Volumes(Log(), a), (std::vector<int>{250, 175, 100}));
  EXPECT_EQ(Handle(0, 0), a);  // still loaded and playing
}

TEST_F(MusicTest, QuickBackgroundChangesLeaveNothingUntracked) {
  File("c.wav", ToneWav());
  // Replaces the ramp in background entry 2 with a file that has not been loaded yet, so the third
  // change has to load it while two others are still in play.
  SystemDatabase.SetString(2, 2, 0, "c.wav");
  Sound.Play(1, 0, 30, 0, 0);
  Sound.Update();
  Sound.Play(1, 1, 30, 0, 0);  // 0 fades out
  Sound.Update();
  Sound.Play(1, 2, 30, 0, 0);  // 1 fades out; 0 is cut off although 2 was not loaded
  // 30 frames count from 31 down to 0, which takes 32 updates; 40 leaves room for the release at
  // the end.
  for (int i = 0; i < 40; ++i) Sound.Update();
  int playing = 0;
  for (int kind = 0; kind < 3; ++kind) {
    // Comparing with 1 counts playing sounds only, as a stopped one gives 0 and a deleted one -1.
    // All three kinds are searched, so a leftover in another list would show.
    for (int n = 0; n < 3; ++n) playing += platform::CheckSoundPlaying(Handle(kind, n)) == 1;
  }
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(platform::CheckSoundPlaying(Handle(1, 2)), 1);
  EXPECT_EQ(Handle(1, 0), 0);
  EXPECT_EQ(Handle(1, 1), 0);
}

TEST_F(MusicTest, SoundSettingKeepsTheNumberForLater) {
  // Under this setting a request for music is still recorded, though no handle is kept for it.
  SEandBGM = 1;
  Sound.Play(0, 4, 0, 0, 0);
  EXPECT_EQ(SystemState.CurrentBgm, 4);
  EXPECT_EQ(Sound.bgmHandle, 0);
  Sound.Play(0, 65535, 0, 0, 0);
  // Music 65535 is recorded as it stands, whereas a negative background number such as -5 is
  // recorded as -1.
  EXPECT_EQ(SystemState.CurrentBgm, 65535);
  Sound.Play(1, -5, 0, 0, 0);
  EXPECT_EQ(SystemState.CurrentBgs, -1);
}

}  // namespace
}  // namespace sound_test
