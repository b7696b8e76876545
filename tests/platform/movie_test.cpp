// Movies on image handles: the frame shown follows the platform clock; play, pause, seek,
// speed, the end, the sound track's volume, still images and bad handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/movies.h"
#include "platform/sound_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "support/image_files.h"
#include "support/movie_files.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

using platform::testing::AdvanceClockMicroseconds;

// One colour per frame at 10 frames per second: a frame names itself by its colour.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                        0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF};

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetGraphics();
    platform::testing::ResetSound();
  }
  void TearDown() override {
    platform::testing::ResetGraphics();
    platform::testing::ResetSound();
  }
  int Load(const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
    return platform::LoadImage(folder_ / name);
  }
  int LoadColours(double sound_seconds = 0) {
    return Load("colours.ogv", test_support::MakeTheoraMovie({.frames = kColours, .sound_seconds = sound_seconds}));
  }
  // The index of the colour an image shows, -1 when it is none of them.
  static int FrameShown(int handle) {
    const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(handle);
    if (pixels.empty()) return -1;
    for (size_t i = 0; i < kColours.size(); ++i) {
      bool near = true;
      for (int shift : {16, 8, 0}) {
        const int a = (pixels[pixels.size() / 2] >> shift) & 0xFF, b = (kColours[i] >> shift) & 0xFF;
        near = near && std::abs(a - b) <= 12;
      }
      if (near) return static_cast<int>(i);
    }
    return -1;
  }
  test_support::TempFolder folder_;
};

TEST_F(MovieTest, LoadsAsAnImageShowingItsFirstFrame) {
  const int movie = LoadColours();
  ASSERT_GT(movie, 0);
  int w = 0, h = 0;
  platform::GetImageSize(movie, &w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  EXPECT_EQ(FrameShown(movie), 0);
  EXPECT_EQ(platform::GetMovieTotalFrames(movie), 8);
  EXPECT_EQ(platform::GetMovieFrameTime(movie), 100000);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(platform::TellMovie(movie), 0);
  const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(movie);
  EXPECT_EQ(pixels.front() >> 24, 0xFFu);
}

TEST_F(MovieTest, FramesFollowTheClockInTheImageAndItsCells) {
  const int movie = LoadColours();
  const int cell = platform::DeriveImage(8, 8, 8, 8, movie);
  ASSERT_EQ(platform::PlayMovie(movie, platform::kMoviePlayNormal, false), 0);
  EXPECT_EQ(platform::GetMovieState(movie), 1);
  AdvanceClockMicroseconds(250000);
  // Message processing decodes without any movie call.
  platform::ProcessMessages();
  EXPECT_EQ(FrameShown(movie), 2);
  EXPECT_EQ(FrameShown(cell), 2);
  EXPECT_EQ(platform::TellMovie(movie), 250);

  EXPECT_EQ(platform::PauseMovie(movie), 0);
  AdvanceClockMicroseconds(300000);
  EXPECT_EQ(platform::TellMovie(movie), 250);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(FrameShown(movie), 2);

  // Seeks decode across keyframes, forwards and back.
  const std::vector<std::pair<int, int>> seeks = {{650, 6}, {50, 0}, {799, 7}, {399, 3}, {-30, 0}, {90000, 7}};
  for (const auto& [ms, frame] : seeks) {
    EXPECT_EQ(platform::SeekMovie(movie, ms), 0);
    EXPECT_EQ(FrameShown(movie), frame) << ms;
  }
  EXPECT_EQ(platform::TellMovie(movie), 800);

  platform::SeekMovie(movie, 100);
  platform::SetMoviePlaySpeed(movie, 2.0);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(100000);
  EXPECT_EQ(platform::TellMovie(movie), 300);
  EXPECT_EQ(FrameShown(cell), 3);
}

TEST_F(MovieTest, AMovieStopsAtItsEnd) {
  const int movie = LoadColours();
  platform::SeekMovie(movie, 700);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(150000);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(platform::TellMovie(movie), 800);
  EXPECT_EQ(FrameShown(movie), 7);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  // Played again from the start, as a looping picture does.
  platform::SeekMovie(movie, 0);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  EXPECT_EQ(platform::GetMovieState(movie), 1);
  EXPECT_EQ(FrameShown(movie), 0);
}

TEST_F(MovieTest, TheSoundTrackIsAVoiceAtTheMovieVolume) {
  const int movie = LoadColours(0.5);
  std::vector<std::string> log = platform::testing::TakeSoundLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_THAT(log[0], ::testing::StartsWith("load "));
  const std::string voice = log[0].substr(5, log[0].find(' ', 5) - 5);
  for (const auto& [volume, level] : {std::pair{10000, 255}, {2500, 128}, {0, 0}, {20000, 255}, {-7, 0}}) {
    EXPECT_EQ(platform::SetMovieVolume(volume, movie), 0);
    EXPECT_EQ(platform::testing::TakeSoundLog(), std::vector<std::string>{"volume " + voice + " " + std::to_string(level)})
        << volume;
  }
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  platform::PauseMovie(movie);
  log = platform::testing::TakeSoundLog();
  EXPECT_THAT(log, ::testing::Contains(::testing::StartsWith("play-once " + voice)));
  EXPECT_THAT(log, ::testing::Contains(::testing::StartsWith("stop " + voice)));
  // Deleting the image ends the movie and its voice.
  platform::DeleteImage(movie);
  platform::ProcessMessages();
  EXPECT_THAT(platform::testing::TakeSoundLog(), ::testing::Contains(::testing::StartsWith("delete " + voice)));
}

TEST_F(MovieTest, StillImagesAnswerZeroAndBadHandlesMinusOne) {
  const int still = Load("still.png", test_support::PngFile(std::vector<uint32_t>(4, 0xFF112233), 2, 2));
  ASSERT_GT(still, 0);
  const int deleted = platform::MakeImage(1, 1);
  platform::DeleteImage(deleted);
  for (const int handle : {still, -1, 0, deleted}) {
    const int expected = handle == still ? 0 : -1;
    EXPECT_EQ(platform::PlayMovie(handle, 1, false), expected) << handle;
    EXPECT_EQ(platform::PauseMovie(handle), expected);
    EXPECT_EQ(platform::SeekMovie(handle, 10), expected);
    EXPECT_EQ(platform::TellMovie(handle), expected);
    EXPECT_EQ(platform::GetMovieState(handle), expected);
    EXPECT_EQ(platform::SetMovieVolume(5000, handle), expected);
    EXPECT_EQ(platform::SetMoviePlaySpeed(handle, 2.0), expected);
    EXPECT_EQ(platform::GetMovieTotalFrames(handle), expected);
    EXPECT_EQ(platform::GetMovieFrameTime(handle), expected);
  }
  EXPECT_EQ(platform::testing::ReadImagePixels(still)[0], 0xFF112233u);
}

TEST_F(MovieTest, OtherFormatsAndDamagedMoviesDoNotLoad) {
  const std::string movie = test_support::MakeTheoraMovie({.frames = kColours});
  EXPECT_EQ(Load("clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(64, '\0')), -1);
  EXPECT_EQ(Load("clip.avi", "RIFF\x10\0\0\0AVI LIST"), -1);
  EXPECT_EQ(Load("cut.ogv", movie.substr(0, movie.size() / 8)), -1);
  const std::vector<uint8_t> sound = test_support::MakeOggOpus(960);
  EXPECT_EQ(Load("sound.ogg", std::string(sound.begin(), sound.end())), -1);
}

}  // namespace
