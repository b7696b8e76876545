// Movie pictures in every container the picture commands name, with their sound: each
// is shown as a movie, plays on the clock and, named "_loop.", starts again at its end.
#include <string>

#include "picture_command_args.h"
#include "picture_fixture.h"
#include "platform/movies.h"
#include "platform/testing.h"
#include "support/movie_files.h"

namespace picture_test {
namespace {

using test_support::MovieFormat;

class PictureMovieFormatsTest : public PictureTest {
 protected:
  static Game_Picture& At(int32_t number) { return PictureList.records[PictureList.FindIndex(number)]; }
};

TEST_F(PictureMovieFormatsTest, EveryFormatPlaysAndLoops) {
  for (const MovieFormat format :
       {MovieFormat::kMp4H264, MovieFormat::kMp4Mpeg4, MovieFormat::kAviMpeg4, MovieFormat::kAviMotionJpeg,
        MovieFormat::kMpgMpeg1, MovieFormat::kOgvTheora}) {
    const std::string name = "clip_loop" + std::string(test_support::MovieExtension(format));
    SCOPED_TRACE(name + " " + std::to_string(static_cast<int>(format)));
    // Six frames at 10 per second: the movie ends after 600 ms (the MPEG program stream
    // keeps back its last frame, so 500 ms).
    const std::string movie = test_support::MakeMovie(
        format,
        {.frames = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00}, .sound_seconds = 0.6});
    if (movie.empty() && format == MovieFormat::kMp4H264) continue;  // no H.264 encoder on this machine
    File(name, movie);
    Show(Add(1), {.source = name});
    ASSERT_EQ(At(1).isMovie, 1);
    PictureList.Update();
    EXPECT_EQ(At(1).moviePlaying, 1);
    EXPECT_EQ(platform::GetMovieState(At(1).imageHandle), 1);
    platform::testing::AdvanceClockMicroseconds(300000);
    PictureList.Update();
    EXPECT_EQ(At(1).moviePosition, 300);
    platform::testing::AdvanceClockMicroseconds(400000);
    PictureList.Update();
    // Past its end the looping movie started again from the beginning.
    EXPECT_EQ(At(1).moviePlaying, 1);
    EXPECT_EQ(platform::TellMovie(At(1).imageHandle), 0);
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
    PictureList.Clear(true);
  }
}

}  // namespace
}  // namespace picture_test
