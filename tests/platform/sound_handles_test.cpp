/*
 * Loads small generated WAV and Ogg sounds, plays them by handle and reads the mixer's output as
 * float frames, which lets loop points, volumes and positions be checked to the sample. Playback
 * moves only when a test asks for frames with MixSound or advances the test clock, so no test
 * waits for real time. The sound state is shared by the whole process: storage, volume curve and
 * handles set in one test would reach the next, so the fixture resets it on both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/sound.h"
#include "platform/sound_testing.h"
#include "support/sound_files.h"

namespace {

using platform::testing::MixSound;
using test_support::MakeOggOpus;
using test_support::MakeOggVorbis;
using test_support::MakeWav;
using test_support::SineWave;

// Sounds made at this rate are read one sample per output frame, which the exact comparisons below
// rely on.
constexpr int kRate = 44100;

class SoundHandlesTest : public ::testing::Test {
 protected:
  // A failed rate check is fatal in SetUp, so the test body does not run with sample numbers that
  // would no longer fit.
  void SetUp() override {
    ASSERT_EQ(platform::testing::SoundMixRate(), kRate);
    platform::testing::ResetSound();
  }
  void TearDown() override { platform::testing::ResetSound(); }

  // Returns the handle, or -1 when the bytes are refused.
  static int Load(const std::vector<uint8_t>& bytes) {
    return platform::LoadSoundFromMemory(bytes.data(), bytes.size());
  }
  // The mix is interleaved stereo: frame 5 has its left sample at index 10 and its right one at
  // 11.
  static float Left(const std::vector<float>& mix, int frame) { return mix[2 * frame]; }
};

// Mono 16-bit samples whose value is their own frame number: the output names the
// sample the mixer read.
std::vector<int16_t> Ramp(int frames) {
  // Keep frames at 32,768 or below: larger numbers do not fit 16 bits, and two frames would share
  // a value.
  std::vector<int16_t> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(i);
  return s;
}
// Undoes the mixer's division by 32768; rounding absorbs the float error. It gives the sample
// number only at full volume and for one sound at a time.
int SampleAt(const std::vector<float>& mix, int frame) { return static_cast<int>(std::lround(mix[2 * frame] * 32768)); }

// Counts values, not frames: in a stereo file 16,000 values make 8,000 frames.
std::vector<int16_t> Constant(int frames, int16_t value) { return std::vector<int16_t>(frames, value); }

TEST_F(SoundHandlesTest, LoadsEachFormatAndRefusesOthers) {
  auto wav16 = MakeWav(22050, 1, 16, Ramp(2205));
  auto wav8 = MakeWav(8000, 2, 8, Constant(16000, 0));
  auto vorbis = MakeOggVorbis(kRate, 1, SineWave(kRate, 1, kRate, 440, 0.5f));
  auto opus = MakeOggOpus(48000);
  // The refused variants are patched copies of a good file, so each differs from it in one respect
  // only.
  auto wav24 = wav16;
  wav24[34] = 24;  // bits per sample
  auto no_data = wav16;
  // The 44-byte header holds the data chunk's name at byte 36; renamed, the samples are still
  // there but no data chunk is found.
  std::memcpy(no_data.data() + 36, "junk", 4);
  auto cut_short = wav16;
  cut_short.resize(44 + 1000);  // the data chunk says 4410 bytes: the rest still plays
  auto ogg_garbage = vorbis;
  // The first 30 bytes stay as they are, so the bytes still begin like an Ogg file and the refusal
  // has to come from reading further.
  for (size_t i = 30; i < ogg_garbage.size(); ++i) ogg_garbage[i] ^= 0x5A;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int rate;  // -1: refused
    int64_t total_ms;
  } cases[] = {
      {"wav 16-bit mono", wav16, 22050, 100},
      {"wav 8-bit stereo", wav8, 8000, 1000},
      {"vorbis", vorbis, kRate, 1000},
      {"opus", opus, 48000, 1000},
      {"wav cut short", cut_short, 22050, 500 * 1000 / 22050},
      {"wav 24-bit", wav24, -1, -1},
      {"wav without data", no_data, -1, -1},
      {"wav header only", std::vector<uint8_t>(wav16.begin(), wav16.begin() + 20), -1, -1},
      {"damaged ogg", ogg_garbage, -1, -1},
      {"text", {'h', 'e', 'l', 'l', 'o'}, -1, -1},
      {"empty", {}, -1, -1},
  };
  // Both storages must accept and refuse the same files and report the same lengths, so a game can
  // switch between them.
  for (platform::SoundStorage storage : {platform::SoundStorage::kDecoded, platform::SoundStorage::kCompressed}) {
    platform::SetSoundStorage(storage);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Empty input is passed as a null pointer with size 0, which must be refused like any other
      // bad file.
      int h = platform::LoadSoundFromMemory(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size());
      if (c.rate < 0) {
        EXPECT_EQ(h, -1);
        continue;
      }
      ASSERT_GT(h, 0);
      EXPECT_EQ(platform::GetSoundFrequency(h), c.rate);
      // For the file cut short, 1,000 bytes are 500 samples: 500 * 1000 / 22050 is 22 ms in whole
      // numbers, not the 100 ms its header promises.
      EXPECT_EQ(platform::GetSoundTotalMs(h), c.total_ms);
    }
  }
  EXPECT_EQ(platform::GetSoundFrequency(12345), -1);
  EXPECT_EQ(platform::GetSoundTotalMs(-1), -1);
}

TEST_F(SoundHandlesTest, EightAndSixteenBitSamplesReachTheMixUnchanged) {
  // The last value is the largest 16-bit sample and must not be clipped or rounded.
  int h16 = Load(MakeWav(kRate, 1, 16, {1000, -2000, 32767}));
  ASSERT_EQ(platform::PlaySound(h16, platform::SoundPlayType::kOnce, true), 0);
  auto mix = MixSound(3);
  EXPECT_FLOAT_EQ(Left(mix, 0), 1000 / 32768.0f);
  EXPECT_FLOAT_EQ(mix[1], 1000 / 32768.0f);  // mono reaches both sides
  EXPECT_FLOAT_EQ(Left(mix, 1), -2000 / 32768.0f);
  EXPECT_FLOAT_EQ(Left(mix, 2), 32767 / 32768.0f);
  platform::DeleteSound(h16);

  // 0x4000 has a zero low byte, so nothing is lost in 8 bits and exactly half of full scale is
  // expected.
  int h8 = Load(MakeWav(kRate, 2, 8, {0x4000, -0x4000}));  // one stereo frame
  platform::PlaySound(h8, platform::SoundPlayType::kOnce, true);
  mix = MixSound(1);
  EXPECT_FLOAT_EQ(mix[0], 0.5f);
  EXPECT_FLOAT_EQ(mix[1], -0.5f);
}

TEST_F(SoundHandlesTest, LoopJumpsBackSampleExactly) {
  int h = Load(MakeWav(kRate, 1, 16, Ramp(1000)));
  ASSERT_GT(h, 0);
  platform::SetSoundLoopStartSamples(h, 100);
  platform::SetSoundLoopEndSamples(h, 300);
  platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
  auto mix = MixSound(700);
  for (int i = 0; i < 700; ++i) {
    // The end is exclusive: frame 299 plays sample 299, frame 300 plays sample 100, and each
    // further round lasts 200 frames, so frame 500 is sample 100 again.
    int expected = i < 300 ? i : 100 + (i - 300) % 200;
    ASSERT_EQ(SampleAt(mix, i), expected) << "frame " << i;
  }

  // Without a jump-back position the voice loops at the end.
  platform::SetSoundLoopEndSamples(h, 0);
  platform::SetSoundLoopStartMs(h, 10);  // 441 samples
  platform::SetSoundPositionMs(h, 0);
  // The sound is still playing and was only moved back to 0. It runs to its last sample, 999, then
  // goes on at 441; frame 1199 is 199 samples later, at 640.
  mix = MixSound(1200);
  EXPECT_EQ(SampleAt(mix, 999), 999);
  EXPECT_EQ(SampleAt(mix, 1000), 441);
  EXPECT_EQ(SampleAt(mix, 1199), 640);
  EXPECT_EQ(platform::CheckSoundPlaying(h), 1);
}

TEST_F(SoundHandlesTest, StreamedVorbisLoopsLikeTheDecodedSound) {
  // A tone whose pitch rises, so that a frame off shows.
  std::vector<float> chirp(6000);
  // The phase step grows from 0.05 to about 0.65 radians per sample, so no stretch matches a
  // shifted copy of itself.
  for (int i = 0; i < 6000; ++i) chirp[i] = 0.5f * static_cast<float>(std::sin(i * (0.05 + i * 0.00005)));
  auto ogg = MakeOggVorbis(kRate, 1, chirp);
  std::vector<std::vector<float>> outputs;
  for (platform::SoundStorage storage : {platform::SoundStorage::kDecoded, platform::SoundStorage::kCompressed}) {
    platform::SetSoundStorage(storage);
    int h = Load(ogg);
    ASSERT_GT(h, 0);
    platform::SetSoundLoopStartSamples(h, 1000);
    platform::SetSoundLoopEndSamples(h, 4000);
    platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
    // 9,000 frames take in two jumps: at frame 4000, and at 7000 after one loop of 3,000.
    outputs.push_back(MixSound(9000));
    platform::DeleteSound(h);
  }
  const auto& decoded = outputs[0];
  const auto& streamed = outputs[1];
  // Two separate decodes may differ slightly in rounding, so this tolerance is wider than the next
  // one, which compares the stream with itself.
  for (int i = 0; i < 9000; ++i) ASSERT_NEAR(Left(streamed, i), Left(decoded, i), 1e-3) << "frame " << i;
  for (int k = 0; k < 3000; ++k) {
    ASSERT_NEAR(Left(streamed, 4000 + k), Left(streamed, 1000 + k), 1e-6) << "after the jump, frame " << k;
  }
}

TEST_F(SoundHandlesTest, LoopTagsInTheFileApplyUnlessIgnored) {
  auto samples = SineWave(kRate, 1, 4000, 3000, 0.5f);
  for (int i = 0; i < 4000; ++i) samples[i] *= static_cast<float>(i) / 4000;  // no two stretches alike
  auto ogg = MakeOggVorbis(kRate, 1, samples, {"LOOPSTART=500", "LOOPLENGTH=1500"});
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignored" : "used");
    // Set before loading, since the tags come with the file.
    platform::SetSoundIgnoreLoopTags(ignore);
    int h = Load(ogg);
    platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
    auto mix = MixSound(4200);
    // LOOPSTART 500 plus LOOPLENGTH 1500 puts the jump at sample 2000. With the tags ignored the
    // sound loops as a whole, from 4000 back to 0.
    int jump_at = ignore ? 4000 : 2000;
    int back_to = ignore ? 0 : 500;
    for (int k = 0; k < 100; ++k) ASSERT_NEAR(Left(mix, jump_at + k), Left(mix, back_to + k), 1e-6);
    platform::DeleteSound(h);
  }
}

TEST_F(SoundHandlesTest, PositionIsSetBeforePlayingAndReadWhilePlaying) {
  auto tone = SineWave(kRate, 2, kRate, 440, 0.3f);
  for (platform::SoundStorage storage : {platform::SoundStorage::kDecoded, platform::SoundStorage::kCompressed}) {
    platform::SetSoundStorage(storage);
    int h = Load(MakeOggVorbis(kRate, 2, tone));
    EXPECT_EQ(platform::GetSoundTotalMs(h), 1000);
    EXPECT_EQ(platform::SetSoundPositionMs(h, 250), 0);
    EXPECT_EQ(platform::GetSoundPositionMs(h), 250);
    // The last argument chooses where to begin: true starts from the top, false keeps the position
    // just set. With true the next check would read 100 instead of 350.
    platform::PlaySound(h, platform::SoundPlayType::kOnce, false);
    MixSound(kRate / 10);
    // A tenth of the rate is 4,410 frames, 100 ms, on top of the 250 ms start.
    EXPECT_EQ(platform::GetSoundPositionMs(h), 350);
    // Positions past the end are held at the end.
    platform::SetSoundPositionMs(h, 5000);
    EXPECT_EQ(platform::GetSoundPositionMs(h), 1000);
    platform::DeleteSound(h);
  }
  EXPECT_EQ(platform::SetSoundPositionMs(77, 0), -1);
  EXPECT_EQ(platform::GetSoundPositionMs(77), -1);
}

TEST_F(SoundHandlesTest, DoubleFrequencyHalvesThePlayedLength) {
  auto wav = MakeWav(kRate, 1, 16, Constant(kRate / 2, 8000));
  auto ogg = MakeOggVorbis(kRate, 1, SineWave(kRate, 1, kRate / 2, 300, 0.4f));
  for (const auto* bytes : {&wav, &ogg}) {
    platform::SetSoundStorage(platform::SoundStorage::kCompressed);
    int h = Load(*bytes);
    ASSERT_EQ(platform::SetSoundFrequency(h, 2 * kRate), 0);
    EXPECT_EQ(platform::GetSoundFrequency(h), kRate);  // the sound's own stays
    platform::PlaySound(h, platform::SoundPlayType::kOnce, true);
    int frames = 0;
    // The frame limit ends the loop even if the sound never reports that it stopped.
    while (platform::CheckSoundPlaying(h) == 1 && frames < kRate) {
      MixSound(441);
      frames += 441;
    }
    // 22,050 samples read two at a time last 11,025 frames. The count moves in steps of 441, hence
    // the margin of two steps.
    EXPECT_NEAR(frames, kRate / 4, 2 * 441);
    // Halfway at double speed the position reads in the file's own samples.
    platform::SetSoundFrequency(h, kRate / 2);
    platform::PlaySound(h, platform::SoundPlayType::kOnce, true);
    // kRate / 2 plays this sound at half speed: 4,410 output frames use up 2,205 samples, which is
    // 50 ms of the file.
    MixSound(kRate / 10);
    EXPECT_NEAR(platform::GetSoundPositionMs(h), 50, 2);
    // -1 restores the sound's own frequency, also while playing.
    platform::SetSoundFrequency(h, -1);
    MixSound(kRate / 10);
    // Back at its own rate, the next 4,410 frames add a full 100 ms to the 50.
    EXPECT_NEAR(platform::GetSoundPositionMs(h), 150, 2);
    platform::DeleteSound(h);
  }
  EXPECT_EQ(platform::SetSoundFrequency(1, 44100), -1);
}

// The new curve squares volume / 255 and the old one is linear: 128 gives about 0.25 and 0.50.
// Volumes outside 0 to 255 are held at the nearer end.
TEST_F(SoundHandlesTest, VolumeCurvesAreSilentAtZeroAndUnityAtTop) {
  struct Case {
    platform::SoundVolumeCurve curve;
    int volume;
    float gain;
  } cases[] = {
      {platform::SoundVolumeCurve::kNew, 0, 0.0f},
      {platform::SoundVolumeCurve::kNew, 128, (128 / 255.0f) * (128 / 255.0f)},
      {platform::SoundVolumeCurve::kNew, 255, 1.0f},
      {platform::SoundVolumeCurve::kNew, 999, 1.0f},
      {platform::SoundVolumeCurve::kOld, 0, 0.0f},
      {platform::SoundVolumeCurve::kOld, 128, 128 / 255.0f},
      {platform::SoundVolumeCurve::kOld, 255, 1.0f},
      {platform::SoundVolumeCurve::kOld, -5, 0.0f},
  };
  int h = Load(MakeWav(kRate, 1, 16, Constant(100, 16384)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    platform::SetSoundVolumeCurve(c.curve);
    platform::SetSoundVolume(h, c.volume);
    // The volume is set before a fresh start, so the very first frame must already have the full
    // gain; a change during play would glide instead.
    platform::PlaySound(h, platform::SoundPlayType::kOnce, true);
    EXPECT_NEAR(Left(MixSound(1), 0), 0.5f * c.gain, 1e-6);
  }
  EXPECT_EQ(platform::SetSoundVolume(h + 1, 10), -1);
}

TEST_F(SoundHandlesTest, VolumeChangesWhilePlayingGlideInsteadOfStepping) {
  int h = Load(MakeWav(kRate, 1, 16, Constant(kRate, 16384)));
  platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
  MixSound(100);
  platform::SetSoundVolume(h, 0);
  auto mix = MixSound(400);
  // The level starts near 0.5, falls steadily and must be exactly 0 by frame 300, less than 7 ms
  // later. A sudden step would be heard as a click.
  EXPECT_GT(Left(mix, 0), 0.45f);
  EXPECT_GT(Left(mix, 100), Left(mix, 200));
  EXPECT_EQ(Left(mix, 300), 0.0f);
}

TEST_F(SoundHandlesTest, DuplicatesShareDataButPlayOnTheirOwn) {
  int original = Load(MakeWav(kRate, 1, 16, Constant(kRate, 8192)));
  platform::SetSoundVolume(original, 255);
  int copy = platform::DuplicateSound(original);
  ASSERT_GT(copy, 0);
  EXPECT_NE(copy, original);
  EXPECT_EQ(platform::DuplicateSound(-1), -1);

  platform::PlaySound(original, platform::SoundPlayType::kOnce, true);
  platform::PlaySound(copy, platform::SoundPlayType::kOnce, true);
  // Each handle plays 8192 / 32768 = 0.25, so 0.5 means both are in the mix. After the original is
  // deleted, only 0.25 may remain.
  EXPECT_FLOAT_EQ(Left(MixSound(10), 5), 0.5f);

  // Deleting the original while both play leaves the copy and its data alive.
  EXPECT_EQ(platform::DeleteSound(original), 0);
  EXPECT_EQ(platform::CheckSoundPlaying(original), -1);
  EXPECT_EQ(platform::DeleteSound(original), -1);
  EXPECT_FLOAT_EQ(Left(MixSound(10), 5), 0.25f);
  EXPECT_EQ(platform::CheckSoundPlaying(copy), 1);
  EXPECT_EQ(platform::GetSoundPositionMs(copy), 0);  // 20 frames in: still under 1 ms
}

TEST_F(SoundHandlesTest, DeletingAllWhilePlayingSilencesTheMix) {
  // Compressed storage makes the deletion happen while the voices are in the middle of decoding
  // their streams.
  platform::SetSoundStorage(platform::SoundStorage::kCompressed);
  auto ogg = MakeOggVorbis(kRate, 2, SineWave(kRate, 2, kRate, 500, 0.3f));
  std::vector<int> handles;
  for (int i = 0; i < 3; ++i) {
    handles.push_back(Load(ogg));
    platform::PlaySound(handles.back(), platform::SoundPlayType::kLoop, true);
  }
  MixSound(1000);
  platform::DeleteAllSounds();
  auto mix = MixSound(1000);
  // The output must be exactly zero, so no fade or leftover decoded samples may follow the
  // deletion.
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](float v) { return v == 0.0f; }));
  for (int h : handles) EXPECT_EQ(platform::CheckSoundPlaying(h), -1);
}

TEST_F(SoundHandlesTest, SoundThatEndsByItselfReadsStopped) {
  int h = Load(MakeWav(kRate, 1, 16, Ramp(100)));
  EXPECT_EQ(platform::CheckSoundPlaying(h), 0);  // never started
  platform::PlaySound(h, platform::SoundPlayType::kOnce, true);
  EXPECT_EQ(platform::CheckSoundPlaying(h), 1);
  auto mix = MixSound(150);
  EXPECT_EQ(SampleAt(mix, 99), 99);
  EXPECT_EQ(SampleAt(mix, 100), 0);
  EXPECT_EQ(platform::CheckSoundPlaying(h), 0);
  // Asked a second time, because reading the state must not change it.
  EXPECT_EQ(platform::CheckSoundPlaying(h), 0);
  // Played again from the current position, it starts over.
  platform::PlaySound(h, platform::SoundPlayType::kOnce, false);
  EXPECT_EQ(SampleAt(MixSound(10), 5), 5);

  // A stopped sound keeps its position and resumes there.
  platform::StopSound(h);
  // The mix above consumed samples 0 to 9. This frame is silent and must not move the position, so
  // playing resumes at 10.
  EXPECT_EQ(SampleAt(MixSound(1), 0), 0);
  platform::PlaySound(h, platform::SoundPlayType::kOnce, false);
  EXPECT_EQ(SampleAt(MixSound(1), 0), 10);
}

// Nothing calls MixSound here: ProcessMessages mixes as many frames as the test clock has moved
// on.
TEST_F(SoundHandlesTest, WithoutADeviceTheClockRunsTheMixer) {
  platform::ProcessMessages();  // the mixer starts counting from here
  int h = Load(MakeWav(kRate, 1, 16, Constant(kRate / 10, 100)));
  platform::PlaySound(h, platform::SoundPlayType::kOnce, true);
  platform::testing::AdvanceClockMicroseconds(50'000);
  platform::ProcessMessages();
  EXPECT_EQ(platform::GetSoundPositionMs(h), 50);
  // 50 and 60 ms together pass the sound's length of 100 ms, so it must have ended.
  platform::testing::AdvanceClockMicroseconds(60'000);
  platform::ProcessMessages();
  EXPECT_EQ(platform::CheckSoundPlaying(h), 0);
}

TEST_F(SoundHandlesTest, LoadsByPathThroughTheFileSource) {
  // Falls back to /tmp when the build folder is not given in the environment.
  std::string folder = std::string(std::getenv("GAME_BINARY_DIR") ? std::getenv("GAME_BINARY_DIR") : "/tmp") +
                       "/sound_path_test/";
  platform::CreateFolder(folder);
  auto wav = MakeWav(kRate, 1, 16, Ramp(kRate / 2));
  ASSERT_TRUE(platform::WriteBinaryFile(folder + "Tone.wav", wav.data(), wav.size()));
  // The file on disk is Tone.wav, so on a case-sensitive file system this loads only if the lookup
  // ignores case.
  int h = platform::LoadSoundFromPath(folder + "tone.WAV");  // letter case as games write it
  ASSERT_GT(h, 0);
  EXPECT_EQ(platform::GetSoundTotalMs(h), 500);
  EXPECT_EQ(platform::LoadSoundFromPath(folder + "missing.wav"), -1);
  platform::DeleteFile(folder + "Tone.wav");
}

TEST_F(SoundHandlesTest, LogRecordsTheOperations) {
  int h = Load(MakeWav(kRate, 1, 16, Ramp(10)));
  platform::SetSoundVolume(h, 128);
  platform::SetSoundFrequency(h, 22050);
  platform::SetSoundPositionMs(h, 0);
  platform::SetSoundLoopStartSamples(h, 2);
  platform::SetSoundLoopEndSamples(h, 8);
  platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
  platform::StopSound(h);
  Load({1, 2, 3});
  std::string id = std::to_string(h);
  // The order and wording are matched exactly, so a new log line in any of these calls breaks the
  // test. The refused load is logged too, with handle -1 and its size of 3 bytes. Taking the log
  // empties it.
  EXPECT_THAT(platform::testing::TakeSoundLog(),
              ::testing::ElementsAre("load " + id + " pcm 44100 10", "volume " + id + " 128",
                                     "frequency " + id + " 22050", "position-ms " + id + " 0",
                                     "loop-start " + id + " 2", "loop-end " + id + " 8", "play-loop " + id + " start",
                                     "stop " + id + " 0", "load -1 3"));
  EXPECT_TRUE(platform::testing::TakeSoundLog().empty());
}

}  // namespace
