// Movies on image handles: the frame shown follows the platform clock; play, pause, seek,
// speed, the end, the sound track's volume, still images and bad handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/archive_file_system.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/movies.h"
#include "platform/sound_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "support/archive_writer.h"
#include "support/image_files.h"
#include "support/movie_files.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

using platform::testing::AdvanceClockMicroseconds;
using test_support::MovieFormat;

// One colour per frame at 10 frames per second: a frame names itself by its colour.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                        0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF};

// Graphics and sound state is global, so it is reset on both sides of each test. The helpers form
// a loop: Load puts bytes in a file and opens them as an image, the test moves the clock, and
// FrameShown and Peak tell what can be seen and heard.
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
  // Movies and still pictures both go through LoadImage, so the result is an ordinary image
  // handle, or -1 when the file is refused.
  int Load(const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
    return platform::LoadImage(folder_ / name);
  }
  int LoadColours(double sound_seconds = 0) {
    return Load("colours.ogv",
                test_support::MakeTheoraMovie({.frames = kColours, .sound_seconds = sound_seconds}));
  }
  // The loudest sample the mixer gives over the next tenth of a second.
  static float Peak() {
    // Mixing moves the voices on, so two calls in a row hear two successive tenths of a second.
    const std::vector<float> mixed = platform::testing::MixSound(platform::testing::SoundMixRate() / 10);
    float peak = 0;
    for (const float sample : mixed) peak = std::max(peak, std::abs(sample));
    return peak;
  }
  // The index of the colour an image shows, -1 when it is none of them.
  // The image's mean colour is taken, so that frames with fine noise name themselves too.
  static int FrameShown(int handle) {
    const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(handle);
    // Without this an unreadable image would lead to a division by zero below.
    if (pixels.empty()) return -1;
    for (size_t i = 0; i < kColours.size(); ++i) {
      bool near = true;
      for (int shift : {16, 8, 0}) {
        int64_t sum = 0;
        for (const uint32_t pixel : pixels) sum += (pixel >> shift) & 0xFF;
        const int64_t mean = sum / static_cast<int64_t>(pixels.size());
        // Lossy codecs shift colours a little. The palette's channels are all 0 or 255, so a
        // tolerance of 12 cannot confuse two entries: a mean of (250, 4, 3) is still red, index 0.
        near = near && std::abs(mean - ((kColours[i] >> shift) & 0xFF)) <= 12;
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
  // Frame times are in microseconds, while TellMovie and SeekMovie use milliseconds: 100000 here
  // is 100 ms, and eight frames make 800 ms.
  EXPECT_EQ(platform::GetMovieFrameTime(movie), 100000);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(platform::TellMovie(movie), 0);
  const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(movie);
  // The top byte is alpha: movie frames must be opaque, which FrameShown does not check.
  EXPECT_EQ(pixels.front() >> 24, 0xFFu);
}

TEST_F(MovieTest, FramesFollowTheClockInTheImageAndItsCells) {
  const int movie = LoadColours();
  // The cell is a part of the movie's picture, made before playing starts; it must show later
  // frames without being derived again.
  const int cell = platform::DeriveImage(8, 8, 8, 8, movie);
  ASSERT_EQ(platform::PlayMovie(movie, platform::kMoviePlayNormal, false), 0);
  EXPECT_EQ(platform::GetMovieState(movie), 1);
  AdvanceClockMicroseconds(250000);
  // Message processing decodes without any movie call.
  platform::ProcessMessages();
  // 250 ms at 100 ms a frame is inside the third frame, index 2.
  EXPECT_EQ(FrameShown(movie), 2);
  EXPECT_EQ(FrameShown(cell), 2);
  EXPECT_EQ(platform::TellMovie(movie), 250);

  EXPECT_EQ(platform::PauseMovie(movie), 0);
  AdvanceClockMicroseconds(300000);
  // The 300 ms that passed while paused do not count.
  EXPECT_EQ(platform::TellMovie(movie), 250);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(FrameShown(movie), 2);

  // Seeks decode across keyframes, forwards and back.
  const std::vector<std::pair<int, int>> seeks = {{650, 6}, {50, 0},  {799, 7},
                                                  {399, 3}, {-30, 0}, {90000, 7}};
  // The frame is the position divided by 100, rounded down, so 799 still shows 7 and 399 shows 3.
  // Positions outside the movie are clamped: -30 goes to the start and 90000 to the end.
  for (const auto& [ms, frame] : seeks) {
    EXPECT_EQ(platform::SeekMovie(movie, ms), 0);
    EXPECT_EQ(FrameShown(movie), frame) << ms;
  }
  // The last seek stopped at the movie's length of 800 ms, one full frame time after the last
  // frame begins.
  EXPECT_EQ(platform::TellMovie(movie), 800);

  platform::SeekMovie(movie, 100);
  platform::SetMoviePlaySpeed(movie, 2.0);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(100000);
  // At double speed 100 ms of clock move the movie by 200 ms, from 100 to 300.
  EXPECT_EQ(platform::TellMovie(movie), 300);
  EXPECT_EQ(FrameShown(cell), 3);
}

TEST_F(MovieTest, AMovieStopsAtItsEnd) {
  const int movie = LoadColours();
  platform::SeekMovie(movie, 700);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(150000);
  // 700 + 150 ms would pass the end at 800. No message processing ran, so the state query itself
  // has to notice the end.
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  EXPECT_EQ(platform::TellMovie(movie), 800);
  EXPECT_EQ(FrameShown(movie), 7);
  // Playing from the end does not rewind: the movie stays stopped until a seek takes it back.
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
  // The voice's number is the second word of the log line: for "load 3 ..." the space is found at
  // 6, so one character is taken from position 5.
  const std::string voice = log[0].substr(5, log[0].find(' ', 5) - 5);
  // Volumes run from 0 to 10000 and values beyond are clamped. The scale is not linear: 2500, a
  // quarter, gives level 128, about half of 255.
  for (const auto& [volume, level] : {std::pair{10000, 255}, {2500, 128}, {0, 0}, {20000, 255}, {-7, 0}}) {
    EXPECT_EQ(platform::SetMovieVolume(volume, movie), 0);
    // Taking the log also empties it, so each volume change must have added exactly one line.
    EXPECT_EQ(platform::testing::TakeSoundLog(),
              std::vector<std::string>{"volume " + voice + " " + std::to_string(level)})
        << volume;
  }
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  platform::PauseMovie(movie);
  log = platform::testing::TakeSoundLog();
  EXPECT_THAT(log, ::testing::Contains(::testing::StartsWith("play-once " + voice)));
  EXPECT_THAT(log, ::testing::Contains(::testing::StartsWith("stop " + voice)));
  // Deleting the image ends the movie and its voice.
  platform::DeleteImage(movie);
  // The voice has to be gone after one message processing; the test does not ask for it inside
  // DeleteImage.
  platform::ProcessMessages();
  EXPECT_THAT(platform::testing::TakeSoundLog(),
              ::testing::Contains(::testing::StartsWith("delete " + voice)));
}

TEST_F(MovieTest, StillImagesAnswerZeroAndBadHandlesMinusOne) {
  const int still = Load("still.png", test_support::PngFile(std::vector<uint32_t>(4, 0xFF112233), 2, 2));
  ASSERT_GT(still, 0);
  const int deleted = platform::MakeImage(1, 1);
  platform::DeleteImage(deleted);
  for (const int handle : {still, -1, 0, deleted}) {
    // A still image is a valid handle with nothing to play, so callers may use the movie functions
    // on any loaded image; -1 is kept for handles that name no image.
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
  // The movie calls must not have touched the still picture.
  EXPECT_EQ(platform::testing::ReadImagePixels(still)[0], 0xFF112233u);
}

TEST_F(MovieTest, OtherFormatsAndDamagedMoviesDoNotLoad) {
  const std::string movie = test_support::MakeTheoraMovie({.frames = kColours});
  // The length 12 is given because the text begins with zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(Load("clip.mp4", std::string("\0\0\0\x18"
                                         "ftypmp42",
                                         12) +
                                 std::string(64, '\0')),
            -1);
  EXPECT_EQ(Load("clip.avi", "RIFF\x10\0\0\0AVI LIST"), -1);
  EXPECT_EQ(Load("cut.ogv", movie.substr(0, movie.size() / 8)), -1);
  // An Ogg file with sound alone has the right container but no picture to show, so it is no
  // image.
  const std::vector<uint8_t> sound = test_support::MakeOggOpus(960);
  EXPECT_EQ(Load("sound.ogg", std::string(sound.begin(), sound.end())), -1);
}

const MovieFormat kFormats[] = {MovieFormat::kOgvTheora, MovieFormat::kMp4Mpeg4,      MovieFormat::kMp4H264,
                                MovieFormat::kAviMpeg4,  MovieFormat::kAviMotionJpeg, MovieFormat::kMpgMpeg1};

// Every container and codec plays the same way, told apart by content alone: the frame
// follows the clock, seeks, speed, pause and the end; the sound track is heard and
// silenced by volume 0.
TEST_F(MovieTest, EveryFormatPlaysWithItsSound) {
  for (const MovieFormat format : kFormats) {
    const std::string extension = test_support::MovieExtension(format);
    SCOPED_TRACE(extension + " " + std::to_string(static_cast<int>(format)));
    const std::string bytes = test_support::MakeMovie(format, {.frames = kColours, .sound_seconds = 1.0});
    // Empty bytes are excused for H.264 alone; for another format they go on to Load and fail the
    // test there.
    if (bytes.empty() && format == MovieFormat::kMp4H264) {
      std::printf("This machine's FFmpeg has no H.264 encoder: H.264 is not tried.\n");
      continue;
    }
    // The ".bin" name gives no hint of the format, and the number keeps the files apart.
    const int movie = Load("clip" + std::to_string(static_cast<int>(format)) + ".bin", bytes);
    ASSERT_GT(movie, 0);
    EXPECT_EQ(FrameShown(movie), 0);
    EXPECT_EQ(platform::GetMovieFrameTime(movie), 100000);
    // The MPEG program stream muxer keeps back the last frame of so short a movie.
    EXPECT_GE(platform::GetMovieTotalFrames(movie), 7);

    platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
    EXPECT_GT(Peak(), 0.2f);
    AdvanceClockMicroseconds(250000);
    platform::ProcessMessages();
    EXPECT_EQ(FrameShown(movie), 2);
    platform::SetMovieVolume(0, movie);
    Peak();  // the voice glides to its new gain
    // The level must be exactly zero here; the call before used up the glide from the old volume.
    EXPECT_EQ(Peak(), 0.0f);
    platform::PauseMovie(movie);
    AdvanceClockMicroseconds(200000);
    // The position follows the platform clock and not the mixer: three Peak calls have mixed 0.3 s
    // of sound, yet the movie stands at 250. The 200 ms after the pause are left out too.
    EXPECT_EQ(platform::TellMovie(movie), 250);

    for (const auto& [ms, frame] : std::vector<std::pair<int, int>>{{550, 5}, {150, 1}, {0, 0}, {450, 4}}) {
      platform::SeekMovie(movie, ms);
      EXPECT_EQ(FrameShown(movie), frame) << ms;
    }
    platform::SetMoviePlaySpeed(movie, 2.0);
    platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
    AdvanceClockMicroseconds(100000);
    platform::ProcessMessages();
    // Playing resumes from the last seek: 450 ms plus 100 ms at double speed is 650, frame 6.
    EXPECT_EQ(FrameShown(movie), 6);
    AdvanceClockMicroseconds(1000000);
    EXPECT_EQ(platform::GetMovieState(movie), 0);
    platform::DeleteImage(movie);
    platform::ProcessMessages();
  }
}

TEST_F(MovieTest, AMovieInsideAnArchivePlays) {
  // The archive settings are global, so the destructor puts them back even when a failed ASSERT
  // leaves the test early. Unused archives are closed before the extension changes in either
  // direction.
  struct UsingArchives {
    UsingArchives() {
      data::ArchiveFs_CloseUnused(true);
      data::SetArchiveExtension("zelt");
      data::SetUseArchives(true);
    }
    ~UsingArchives() {
      data::ArchiveFs_CloseUnused(true);
      data::SetArchiveExtension("");
      data::SetUseArchives(false);
    }
  } archives;
  const std::string movie = test_support::MakeMovie(MovieFormat::kMp4Mpeg4, {.frames = kColours});
  // The archive stands in for a folder: "Data.zelt" holds "Picture/clip.mp4", and the movie is
  // then opened as "Data/Picture/clip.mp4" although no such folder was written. The entry is
  // stored compressed, so the movie is read through the decoder.
  const std::vector<uint8_t> archive = archive_test::BuildArchive(
      {{"Picture/clip.mp4", std::vector<uint8_t>(movie.begin(), movie.end()), archive_test::Coding::kLz}});
  folder_.Write("Data.zelt", std::string(archive.begin(), archive.end()));
  const int handle = platform::LoadImage(folder_ / "Data/Picture/clip.mp4");
  ASSERT_GT(handle, 0);
  platform::PlayMovie(handle, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(350000);
  platform::ProcessMessages();
  EXPECT_EQ(FrameShown(handle), 3);
}

// A source that cannot read whole files: what it serves is read in pieces.
class PieceSource final : public platform::FileSource {
 public:
  explicit PieceSource(std::string bytes) : bytes_(std::move(bytes)) {}
  bool ReadWhole(std::string_view, std::vector<uint8_t>*) override { return false; }
  bool Exists(std::string_view) override { return true; }
  std::unique_ptr<platform::FileStream> OpenStream(std::string_view) override {
    // Each stream owns a copy of the bytes but reports to the source by reference, so the source
    // must outlive the last read made through it.
    struct Counted final : platform::FileStream {
      Counted(PieceSource& source)
          : source(source), inner(platform::MemoryFileStream({source.bytes_.begin(), source.bytes_.end()})) {}
      int64_t Size() override { return inner->Size(); }
      int64_t Read(void* buffer, size_t size) override {
        // This records the size asked for, not the size delivered, so a large request counts even
        // near the end of the file.
        source.largest_read = std::max(source.largest_read, size);
        // The flag is checked at each read, so setting it also breaks streams that are already
        // open.
        return source.broken ? -1 : inner->Read(buffer, size);
      }
      bool Seek(int64_t position) override { return inner->Seek(position); }
      PieceSource& source;
      std::unique_ptr<platform::FileStream> inner;
    };
    return std::make_unique<Counted>(*this);
  }
  size_t largest_read = 0;
  bool broken = false;  // every read fails from now on

 private:
  std::string bytes_;
};

TEST_F(MovieTest, ALargeMovieIsReadInPieces) {
  test_support::MovieSpec spec{.width = 160, .height = 128, .frames = kColours, .textured = true};
  const std::string bytes = test_support::MakeMovie(MovieFormat::kAviMpeg4, spec);
  // Guards the test itself: with more than 65536 bytes, even two reads of the largest size allowed
  // below could not fetch the whole file.
  ASSERT_GT(bytes.size(), 65536u);
  PieceSource source(bytes);
  platform::InstallFileSource(&source);
  const int movie = platform::LoadImage("large.avi");
  // The source is taken out as soon as the movie is loaded; the movie goes on reading from the
  // stream it opened.
  platform::InstallFileSource(nullptr);
  ASSERT_GT(movie, 0);
  EXPECT_EQ(platform::GetMovieTotalFrames(movie), 8);
  platform::SeekMovie(movie, 650);
  EXPECT_EQ(platform::TellMovie(movie), 650);
  EXPECT_LE(source.largest_read, 32768u);
}

// A file that fails while the movie plays (a disk or an archive gone): the movie ends
// before the frame it could not reach, keeping the last good one, and plays again only
// that far.
TEST_F(MovieTest, AMovieWhoseFileFailsEndsBeforeTheFrameItCannotReach) {
  // Frames large enough that playing on needs further reads.
  PieceSource source(test_support::MakeMovie(
      MovieFormat::kAviMpeg4, {.width = 160, .height = 128, .frames = kColours, .textured = true}));
  platform::InstallFileSource(&source);
  const int movie = platform::LoadImage("clip.avi");
  platform::InstallFileSource(nullptr);
  ASSERT_GT(movie, 0);
  // Position 150 makes frame 1 decode while the file still works, so there is a good frame to
  // keep.
  platform::SeekMovie(movie, 150);
  EXPECT_EQ(FrameShown(movie), 1);
  source.broken = true;
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(1000000);
  platform::ProcessMessages();
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  const int end = platform::TellMovie(movie);
  // Frame 1 was already decoded and lasts until 200 ms, so the end cannot come earlier; an end of
  // 800 would mean that nothing was lost.
  EXPECT_GE(end, 200);
  EXPECT_LT(end, 800);
  // A good frame from before the end stays (a frame cut short is filled in from the one
  // before it).
  EXPECT_GE(FrameShown(movie), 1);
  // The end is where the first unreachable frame would begin: with an end of 400, frame 4 is
  // missing and the picture may be 3 at most.
  EXPECT_LT(FrameShown(movie), end / 100);
  platform::SeekMovie(movie, 0);
  platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
  AdvanceClockMicroseconds(1000000);
  EXPECT_EQ(platform::GetMovieState(movie), 0);
  // The second run starts from 0 with the file still failing, and may not claim more than the
  // first one reached.
  EXPECT_LE(platform::TellMovie(movie), end);
}

// The first chunk offset table's entries from `first` on, pointed past the end.
std::string WithChunksPastTheEnd(std::string mp4, size_t first) {
  const size_t table = mp4.find("stco");
  // An empty result makes the caller's check for empty bytes fail, so a missing table cannot pass
  // as a damaged file.
  if (table == std::string::npos) return {};
  // MP4 numbers are big-endian. Each char goes through uint8_t first, because a negative char
  // would spread its sign over the higher bytes.
  const auto read = [&](size_t at) {
    return (uint32_t{static_cast<uint8_t>(mp4[at])} << 24) |
           (uint32_t{static_cast<uint8_t>(mp4[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(mp4[at + 2])} << 8) | static_cast<uint8_t>(mp4[at + 3]);
  };
  // After the four letters of the name come four bytes of version and flags, then the count at +8
  // and the entries from +12, four bytes each: entry 4 is at +28.
  const uint32_t count = read(table + 8);
  for (size_t i = first; i < count; ++i) {
    const size_t at = table + 12 + 4 * i;
    // Writes the offset 0x7FF0F0F0, nearly 2 GiB, far beyond these small files but still positive
    // as a signed 32-bit number.
    mp4[at] = 0x7F, mp4[at + 1] = mp4[at + 2] = mp4[at + 3] = static_cast<char>(0xF0);
  }
  return mp4;
}

// Where the Ogg stream's nth page (from 0) begins.
size_t NthPage(const std::string& ogg, int n) {
  size_t at = 0;
  // Each page starts with "OggS", and searching from at + 1 steps past the page just found. For n
  // = 6 the loop runs seven times and stops at the seventh page; with too few pages the stream's
  // size is returned.
  for (int i = 0; i <= n && at != std::string::npos; ++i) at = ogg.find("OggS", i == 0 ? 0 : at + 1);
  return at == std::string::npos ? ogg.size() : at;
}

std::string WithNoiseAfter(std::string bytes, size_t keep) {
  // The fixed seed gives the same noise in every run, so a failure can be repeated. The length
  // stays as it was, and a `keep` at or past the end changes nothing.
  std::mt19937 noise(7);
  for (size_t i = keep; i < bytes.size(); ++i) bytes[i] = static_cast<char>(noise());
  return bytes;
}

// Damaged and hostile files never crash or hang: they are refused, or they play what
// can be decoded and stop.
TEST_F(MovieTest, DamagedMoviesAreRefusedOrEndEarly) {
  // With each frame a keyframe, the ones whose chunks are still in place decode without the lost
  // ones.
  const std::string mp4 = test_support::MakeMovie(
      MovieFormat::kMp4Mpeg4, {.frames = kColours, .keyframe_interval = 1, .sound_seconds = 0.8});
  const std::string avi =
      test_support::MakeMovie(MovieFormat::kAviMpeg4, {.frames = kColours, .sound_seconds = 0.8});
  const std::string ogv = test_support::MakeTheoraMovie({.frames = kColours, .sound_seconds = 0.8});
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  // A file that keeps its headers and some frames loads and plays short; one that loses its
  // headers, index or first frames is refused. The last case is not damaged at all: its width of
  // 4112 alone rules it out.
  const Case cases[] = {
      {"MP4 cut in half (its index comes last)", mp4.substr(0, mp4.size() / 2), false},
      {"AVI cut in half", avi.substr(0, avi.size() / 2), true},
      {"Ogg cut in half (through its codebooks)", ogv.substr(0, ogv.size() / 2), false},
      {"Ogg cut short of its end", ogv.substr(0, ogv.size() * 9 / 10), true},
      {"MP4 header only", mp4.substr(0, 40), false},
      {"AVI header only", avi.substr(0, 300), false},
      {"AVI with noise after its header", WithNoiseAfter(avi, 400), false},
      {"Ogg with noise after its first frames", WithNoiseAfter(ogv, NthPage(ogv, 6)), true},
      {"MP4 whose index points past the end", WithChunksPastTheEnd(mp4, 4), true},
      {"MP4 wider than 4096",
       test_support::MakeMovie(MovieFormat::kMp4Mpeg4, {.width = 4112, .height = 16, .frames = {0xFF0000}}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    // All cases use the name "damaged.mp4", also the AVI and Ogg ones, so the extension cannot
    // help the loader.
    const int movie = Load("damaged.mp4", c.bytes);
    ASSERT_EQ(movie > 0, c.loads);
    if (movie <= 0) continue;
    EXPECT_NE(FrameShown(movie), -1);
    platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
    // Twelve steps of 100 ms are 1.2 s, more than the undamaged 0.8 s, so a movie that still runs
    // afterwards has failed to end. Short steps make it meet the damage while playing, as in a
    // program's own loop.
    for (int step = 0; step < 12; ++step) {
      AdvanceClockMicroseconds(100000);
      platform::ProcessMessages();
    }
    EXPECT_EQ(platform::GetMovieState(movie), 0);
    EXPECT_LE(platform::TellMovie(movie), 800);
    EXPECT_NE(FrameShown(movie), -1);  // the last frame that decoded stays
    platform::DeleteImage(movie);
  }
}

// A stream header may claim any frame time. A movie whose length no clock holds is
// refused as damaged; slow and long movies within a day still play.
TEST_F(MovieTest, AMovieLongerThanADayIsRefused) {
  using test_support::WithAviFrameTime;
  // Tiny grey frames with a single keyframe interval for all 5,000 keep the file small, although
  // the movie is long.
  const std::string many =
      test_support::MakeMovie(MovieFormat::kAviMpeg4, {.width = 16,
                                                       .height = 16,
                                                       .frames = std::vector<uint32_t>(5000, 0x808080),
                                                       .keyframe_interval = 5000});
  const std::string few = test_support::MakeMovie(MovieFormat::kAviMpeg4, {.frames = kColours});
  const std::string one = test_support::MakeMovie(MovieFormat::kAviMpeg4, {.frames = {0xFF0000}});
  // With a rate of 1 the scale is the frame time in whole seconds, so this is the longest that a
  // signed 32-bit field can state.
  constexpr uint32_t kLongestScale = 0x7FFFFFFF;
  constexpr int64_t kSecond = 1000000;
  struct Case {
    const char* name;
    std::string bytes;
    int64_t frame_us;  // 0: refused
  };
  // The limit is on the whole length, not on the frame time: a day has 86,400 s, and 5,000 x 17 =
  // 85,000 fits while 5,000 x 18 = 90,000 does not. A single frame is refused too when it alone
  // lasts longer.
  const Case cases[] = {
      {"5,000 frames as written", many, kSecond / 10},
      {"5,000 frames of 2^31 - 1 s", WithAviFrameTime(many, kLongestScale, 1), 0},
      {"5,000 frames of 17 s: 23.6 hours", WithAviFrameTime(many, 17, 1), 17 * kSecond},
      {"5,000 frames of 18 s: 25 hours", WithAviFrameTime(many, 18, 1), 0},
      {"one frame of 2^31 - 1 s", WithAviFrameTime(one, kLongestScale, 1), 0},
      {"8 frames of 30 s", WithAviFrameTime(few, 30, 1), 30 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const int movie = Load("long.avi", c.bytes);
    ASSERT_EQ(movie > 0, c.frame_us > 0);
    if (movie <= 0) continue;
    EXPECT_EQ(platform::GetMovieFrameTime(movie), c.frame_us);
    platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
    // Two and a half frames on, each accepted movie is still running, as the shortest has eight.
    // For 17 s frames that is 42.5 s, told as 42500 ms.
    AdvanceClockMicroseconds(c.frame_us * 5 / 2);
    EXPECT_EQ(platform::TellMovie(movie), c.frame_us * 5 / 2 / 1000);
    EXPECT_EQ(platform::GetMovieState(movie), 1);
    // The largest int is about 24.8 days in milliseconds, past the end of any movie accepted here,
    // so the seek is clamped to the length.
    EXPECT_EQ(platform::SeekMovie(movie, 0x7FFFFFFF), 0);
    // frame_us is 64 bits wide, which the product needs: 5,000 x 17,000,000 is 85,000,000,000.
    // Divided by 1000 it fits an int again.
    EXPECT_EQ(platform::TellMovie(movie), platform::GetMovieTotalFrames(movie) * c.frame_us / 1000);
    // Seeking to the end stops a movie that was playing, without any time passing.
    EXPECT_EQ(platform::GetMovieState(movie), 0);
    platform::DeleteImage(movie);
  }
}

}  // namespace
