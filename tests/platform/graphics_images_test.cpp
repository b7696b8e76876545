// Image stores: decoding, loading by path, derived images, re-creation and counts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "graphics_fixture.h"
#include "platform/file_source.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "support/unreadable_files.h"

namespace graphics_test {
namespace {

using platform::testing::ReadImagePixels;
using test_support::PngKind;

// Straight ARGB: opaque red, half-transparent green, clear, opaque grey-blue ...
const std::vector<uint32_t> kStraight = {0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF3060C0u,
                                         0xFFFFFFFFu, 0x40FF8000u};
// ... and premultiplied as the store keeps them.
const std::vector<uint32_t> kPremultiplied = {0xFFFF0000u, 0x80008000u, 0x00000000u,
                                              0xFF3060C0u, 0xFFFFFFFFu, 0x40402000u};
// Six pixels without transparency, for the formats that are expected to come back without alpha.
// It has the same 3 x 2 shape as the two lists above.
const std::vector<uint32_t> kOpaque = {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u,
                                       0xFF3060C0u, 0xFFFFFFFFu, 0xFFFF8000u};

// Returns the new image's handle, or -1 when the bytes are refused. The length goes along, so zero
// bytes inside the file don't end it.
int FromBytes(const std::string& bytes) {
  return platform::CreateImageFromMemory(bytes.data(), bytes.size());
}

// Each format is built in memory, decoded, and compared with the premultiplied pixels the store
// should hold: straight 0x40FF8000 becomes 0x40402000, as 255 * 64 / 255 = 64 and 128 * 64 / 255 =
// 32.
TEST_F(GraphicsTest, DecodesEveryFormatAndKind) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> expected;
    bool has_alpha;
    // The largest difference allowed per channel. Most cases use 0 and must match exactly; the
    // TIFF with alpha gets 1 and the lossy JPEG 3.
    int tolerance;
  };
  std::vector<uint32_t> grey;
  // The expected grey is the green channel, copied into all three channels by the multiplication:
  // 0xFF3060C0 becomes 0xFF606060.
  for (uint32_t v : kOpaque) grey.push_back(0xFF000000u | ((v >> 8) & 0xFF) * 0x010101u);
  std::vector<uint32_t> bits16;
  for (uint32_t v : kOpaque) {
    // Cuts a channel to 5 bits and scales it back with rounding, which is the loss a 16-bit file
    // brings: 0x60 = 96 becomes 12, then (12 * 255 + 15) / 31 = 99. 0 and 255 come back unchanged.
    auto five = [](uint32_t c) { return ((c >> 3) * 255 + 15) / 31; };
    bits16.push_back(0xFF000000u | five((v >> 16) & 0xFF) << 16 | five((v >> 8) & 0xFF) << 8 | five(v & 0xFF));
  }
  // One bit per pixel can tell two colours apart, so this case needs its own image.
  const std::vector<uint32_t> two_colours = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu,
                                             0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu};
  // The flag has to follow the file: the plain 32-bit bitmap is expected without alpha, the one
  // with alpha fields with it. The JPEG is a single flat 8 x 8 block, which keeps the compression
  // error small.
  const Case cases[] = {
      {"png rgba", test_support::PngFile(kStraight, 3, 2), kPremultiplied, true, 0},
      {"png rgb", test_support::PngFile(kOpaque, 3, 2, PngKind::kRgb), kOpaque, false, 0},
      {"png palette with transparency", test_support::PngFile(kStraight, 3, 2, PngKind::kPalette),
       kPremultiplied, true, 0},
      {"png palette opaque", test_support::PngFile(kOpaque, 3, 2, PngKind::kPalette), kOpaque, false, 0},
      {"png grey", test_support::PngFile(kOpaque, 3, 2, PngKind::kGray), grey, false, 0},
      {"png 16-bit", test_support::PngFile(kStraight, 3, 2, PngKind::kRgba16), kPremultiplied, true, 0},
      {"bmp 1-bit", test_support::BmpFile(two_colours, 3, 2, 1), two_colours, false, 0},
      {"bmp 4-bit", test_support::BmpFile(kOpaque, 3, 2, 4), kOpaque, false, 0},
      {"bmp 8-bit top-down", test_support::BmpFile(kOpaque, 3, 2, 8, true), kOpaque, false, 0},
      {"bmp 16-bit", test_support::BmpFile(kOpaque, 3, 2, 16), bits16, false, 0},
      {"bmp 24-bit", test_support::BmpFile(kOpaque, 3, 2, 24), kOpaque, false, 0},
      {"bmp 32-bit", test_support::BmpFile(kOpaque, 3, 2, 32), kOpaque, false, 0},
      {"bmp 32-bit alpha fields", test_support::BmpFile(kStraight, 3, 2, 32, false, true),
       kPremultiplied, true, 0},
      {"tiff rgb", test_support::TiffFile(kOpaque, 3, 2, false), kOpaque, false, 0},
      {"tiff rgba", test_support::TiffFile(kStraight, 3, 2, true), kPremultiplied, true, 1},
      {"jpeg", test_support::JpegFile(std::vector<uint32_t>(64, 0xFF3060C0u), 8, 8),
       std::vector<uint32_t>(64, 0xFF3060C0u), false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int h = FromBytes(c.bytes);
    // ASSERT, as the size and pixel calls below need a valid handle.
    ASSERT_GT(h, 0);
    int w = 0, ht = 0;
    platform::GetImageSize(h, &w, &ht);
    std::vector<uint32_t> got = ReadImagePixels(h);
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(got.size(), c.expected.size());
    EXPECT_EQ(static_cast<size_t>(w * ht), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Near(got[i], c.expected[i], c.tolerance)) << i;
    EXPECT_EQ(platform::ImageHasAlpha(h), c.has_alpha);
  }
}

TEST_F(GraphicsTest, DamagedAndHostileFilesAreRefused) {
  // Whole, valid files; the loop below shortens them byte by byte, starting with no bytes at all.
  const std::string files[] = {
      test_support::PngFile(kStraight, 3, 2), test_support::BmpFile(kOpaque, 3, 2, 8),
      test_support::BmpFile(kOpaque, 3, 2, 24), test_support::TiffFile(kStraight, 3, 2, true),
      test_support::JpegFile(kOpaque, 3, 2)};
  // Every cut of every file: refused or decoded, never a crash (the sanitizer build
  // checks the reads).
  for (const std::string& f : files)
    for (size_t n = 0; n < f.size(); ++n) {
      // A cut file may still decode, for example when just its tail is gone. Such an image is
      // deleted at once, so that the count at the end of the test stays exact.
      int h = platform::CreateImageFromMemory(f.data(), n);
      if (h > 0) platform::DeleteImage(h);
    }

  std::string huge_bmp = test_support::BmpFile(kOpaque, 3, 2, 24);
  huge_bmp[18] = '\xFF';  // width 0x...FF03: far beyond any screen
  huge_bmp[20] = '\x7F';
  std::string huge_png = test_support::PngFile(kOpaque, 3, 2, PngKind::kRgb);
  huge_png[16] = '\x01';  // width 2^24 + 3
  // Byte 21 is the highest byte of the little-endian width, so the width becomes 0xFF000003, or
  // -16,777,213 as a signed number.
  std::string negative_width_bmp = test_support::BmpFile(kOpaque, 3, 2, 24);
  negative_width_bmp[21] = '\xFF';
  std::string bad_palette_bmp = test_support::BmpFile(kOpaque, 3, 2, 8);
  bad_palette_bmp[46] = '\xFF';  // claims a palette far past the end: colours default
  // Nothing at all, bare signatures without a header, plain text, and the headers with impossible
  // sizes.
  const std::string refused[] = {"", "BM", "\x89PNG\r\n\x1a\n", "not an image at all",
                                 huge_bmp, huge_png, negative_width_bmp};
  for (const std::string& f : refused) EXPECT_EQ(FromBytes(f), -1);
  // A null pointer is refused even though the length claims 100 bytes.
  EXPECT_EQ(platform::CreateImageFromMemory(nullptr, 100), -1);
  EXPECT_GT(FromBytes(bad_palette_bmp), 0);
  // The image with the odd palette is the one left. A higher count would mean that a refused file
  // had kept its slot.
  EXPECT_EQ(platform::ImageCount(), 1);
}

// The same loading call is used twice: first for a file on disk, then for a path that exists only
// inside an installed source.
TEST_F(GraphicsTest, LoadsByPathThroughTheInstalledFileSource) {
  test_support::TempFolder folder;
  folder.Write("Data/pic.png", test_support::PngFile(kStraight, 3, 2));
  int loose = platform::LoadImage(folder / "Data/pic.png");
  ASSERT_GT(loose, 0);
  EXPECT_EQ(ReadImagePixels(loose), kPremultiplied);
  EXPECT_EQ(platform::LoadImage(folder / "Data/missing.png"), -1);
  EXPECT_EQ(platform::LoadImage(""), -1);

  // Knows exactly one path. The bytes are filled in below, before the source is installed.
  struct OneFile : platform::FileSource {
    std::string bytes;
    bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
      if (path != "in/archive.bmp") return false;
      out->assign(bytes.begin(), bytes.end());
      return true;
    }
    bool Exists(std::string_view path) override { return path == "in/archive.bmp"; }
  } source;
  source.bytes = test_support::BmpFile(kOpaque, 3, 2, 24);
  platform::InstallFileSource(&source);
  int packed = platform::LoadImage("in/archive.bmp");
  // The source is a local object, so it is removed before the ASSERT: a failing ASSERT leaves the
  // test at once, and the library would keep a pointer to an object that is gone.
  platform::InstallFileSource(nullptr);
  ASSERT_GT(packed, 0);
  EXPECT_EQ(ReadImagePixels(packed), kOpaque);
}

// A stream's size is what its source claims (an archive entry's header, a sparse
// file): past any whole file, the image is refused before a buffer of that size is
// taken. The same stream claiming its real size loads.
TEST_F(GraphicsTest, AStreamClaimingMoreThanAnyFileIsRefusedUnallocated) {
  struct Claiming : platform::FileSource {
    std::string bytes;
    int64_t claimed = 0;
    // Reading the file whole fails on purpose, so that the image can be loaded through the stream
    // alone.
    bool ReadWhole(std::string_view, std::vector<uint8_t>*) override { return false; }
    bool Exists(std::string_view) override { return true; }
    std::unique_ptr<platform::FileStream> OpenStream(std::string_view) override {
      struct Stream : platform::FileStream {
        const Claiming* source;
        int64_t position = 0;
        // The claimed size, which the test sets apart from the number of bytes that Read can
        // deliver.
        int64_t Size() override { return source->claimed; }
        int64_t Read(void* buffer, size_t size) override {
          // Seek accepts positions up to the claimed size, which can lie past the real bytes.
          // Without the lower limit of 0 the rest would be negative and become a huge length in
          // memcpy.
          const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(source->bytes.size()) - position);
          const int64_t n = std::min(left, static_cast<int64_t>(size));
          std::memcpy(buffer, source->bytes.data() + position, static_cast<size_t>(n));
          position += n;
          return n;
        }
        bool Seek(int64_t to) override {
          position = to;
          return to >= 0 && to <= source->claimed;
        }
      };
      auto stream = std::make_unique<Stream>();
      // The stream holds a plain pointer to the source, which therefore has to outlive it; it
      // lives until the end of the test.
      stream->source = this;
      return stream;
    }
  } source;
  source.bytes = test_support::PngFile(kStraight, 3, 2);
  platform::InstallFileSource(&source);
  // The honest size first. This proves that the stream itself works, so the refusal below is due
  // to the claim.
  source.claimed = static_cast<int64_t>(source.bytes.size());
  const int fitting = platform::LoadImage("Data/pic.png");
  source.claimed = static_cast<int64_t>(test_support::kHugeSparseFileBytes);
  // Taken after the good load, so the memory of ordinary decoding is already part of the peak. A
  // peak never falls, so the unsigned subtraction below can't wrap.
  const uint64_t peak_before = test_support::PeakResidentBytes();
  EXPECT_EQ(platform::LoadImage("Data/pic.png"), -1);
  // A buffer of the claimed size, once filled, would raise the peak by far more than this quarter;
  // the rest leaves room for unrelated growth.
  EXPECT_LT(test_support::PeakResidentBytes() - peak_before, test_support::kHugeSparseFileBytes / 4);
  // Again before the ASSERT, so that an early exit can't leave the local source installed.
  platform::InstallFileSource(nullptr);
  ASSERT_GT(fitting, 0);
  EXPECT_EQ(ReadImagePixels(fitting), kPremultiplied);
}

// The second view is taken from the first one, so its rectangle counts from that view's corner:
// (1, 1) in it is (2, 3) in the parent.
TEST_F(GraphicsTest, DerivedImagesShareTheirParentsPixels) {
  int parent = CodedImage();
  int view = platform::DeriveImage(1, 2, 2, 2, parent);
  int view_of_view = platform::DeriveImage(1, 1, 5, 5, view);  // cut to what lies inside
  ASSERT_GT(view, 0);
  ASSERT_GT(view_of_view, 0);
  int w = 0, h = 0;
  // Asked for 5 x 5 from (1, 1) in a 2 x 2 view, which leaves a single pixel.
  platform::GetImageSize(view_of_view, &w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(1, 1));
  EXPECT_EQ(ReadImagePixels(view), std::vector<uint32_t>({Coded(1, 2), Coded(2, 2), Coded(1, 3), Coded(2, 3)}));

  // Drawing on the parent shows in both views, and drawing a view draws its rectangle.
  platform::SetDrawTarget(parent);
  // Paints the one parent pixel (2, 3). That is the last of the four in the first view and the
  // whole of the second.
  platform::DrawBox(2, 3, 3, 4, platform::ColorOf(1, 2, 3), true);
  EXPECT_EQ(ReadImagePixels(view)[3], 0xFF010203u);
  EXPECT_EQ(ReadImagePixels(view_of_view)[0], 0xFF010203u);
  int canvas = platform::MakeScreen(2, 2, false);
  platform::SetDrawTarget(canvas);
  platform::DrawImage(0, 0, view, false);
  EXPECT_EQ(ReadImagePixels(canvas), ReadImagePixels(view));

  // A view outlives its deleted parent; rectangles outside the parent are refused.
  platform::DeleteImage(parent);
  // The pixels live on as long as a view uses them, and this corner still has its first colour,
  // since the box painted another pixel.
  EXPECT_EQ(ReadImagePixels(view)[0], Coded(1, 2));
  // Starts outside the 1 x 1 view. The next two have no width, and a rectangle that ends exactly
  // where the view begins; neither shares a pixel with it.
  EXPECT_EQ(platform::DeriveImage(4, 0, 1, 1, view_of_view), -1);
  EXPECT_EQ(platform::DeriveImage(0, 0, 0, 1, view), -1);
  EXPECT_EQ(platform::DeriveImage(-5, -5, 5, 5, view), -1);
  // A size far too large is cut, not refused, as the start lies inside. Adding it to a start other
  // than 0 would overflow an int.
  EXPECT_EQ(platform::DeriveImage(0, 0, INT32_MAX, INT32_MAX, view) > 0, true);
  EXPECT_EQ(platform::DeriveImage(0, 0, 1, 1, -1), -1);
}

TEST_F(GraphicsTest, RecreationKeepsTheHandleAndItsViews) {
  int image = FromBytes(test_support::PngFile(kOpaque, 3, 2, PngKind::kRgb));
  // A view of columns 1 and 2, so its first pixel is the image's pixel 1. The checks below rely on
  // that.
  int cell = platform::DeriveImage(1, 0, 2, 2, image);
  std::vector<uint32_t> inverted;
  // Flips the three colour channels and keeps the alpha, so each pixel differs from the old one:
  // opaque red becomes opaque cyan.
  for (uint32_t v : kOpaque) inverted.push_back(v ^ 0x00FFFFFFu);
  std::string next = test_support::PngFile(inverted, 3, 2, PngKind::kRgb);
  // Returns 0 rather than a handle, because the image keeps the one it has.
  ASSERT_EQ(platform::RecreateImageFromMemory(next.data(), next.size(), image), 0);
  EXPECT_EQ(ReadImagePixels(image), inverted);
  EXPECT_EQ(ReadImagePixels(cell)[0], inverted[1]);

  // A failed re-creation keeps the old pixels.
  EXPECT_EQ(platform::RecreateImageFromMemory("junk", 4, image), -1);
  EXPECT_EQ(ReadImagePixels(image), inverted);

  // Reloading a smaller file from a path: the view keeps what still lies inside.
  test_support::TempFolder folder;
  // The new image is 2 x 1. The view still starts at (1, 0), so one pixel of it remains, the
  // second colour.
  folder.Write("small.bmp", test_support::BmpFile({0xFF112233u, 0xFF445566u}, 2, 1, 24));
  ASSERT_EQ(platform::ReloadImage(folder / "small.bmp", image), 0);
  int w = 0, h = 0;
  platform::GetImageSize(cell, &w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(1, 1));
  EXPECT_EQ(ReadImagePixels(cell), std::vector<uint32_t>({0xFF445566u}));
  // Neither a missing file nor an unknown handle may change what is stored. The count below shows
  // that no image was added on the way: the image and its view are all there is.
  EXPECT_EQ(platform::ReloadImage(folder / "gone.bmp", image), -1);
  EXPECT_EQ(platform::ReloadImage(folder / "small.bmp", 99999), -1);
  EXPECT_EQ(platform::ImageCount(), 2);
}

TEST_F(GraphicsTest, CopiesAreDeepAndScreensStartAsTheySay) {
  int screen = platform::MakeScreen(2, 2, false);
  EXPECT_EQ(ReadImagePixels(screen), std::vector<uint32_t>(4, 0xFF000000u));
  int with_alpha = platform::MakeScreen(2, 2, true);
  EXPECT_EQ(ReadImagePixels(with_alpha), std::vector<uint32_t>(4, 0u));
  // MakeImage gives a plain image, which has pixels to read but can't be drawn on.
  int empty = platform::MakeImage(3, 1);
  EXPECT_EQ(ReadImagePixels(empty).size(), 3u);
  EXPECT_EQ(platform::SetDrawTarget(empty), -1);  // not a screen
  // The refused call must not change the target either; it is still the back screen, as no target
  // was set before.
  EXPECT_EQ(platform::GetDrawTarget(), platform::kBackScreen);

  int copy = platform::CopyImage(screen);
  platform::SetDrawTarget(screen);
  // Painted after the copy was made: if the two shared pixels, as a derived image does with its
  // parent, the copy would turn red.
  platform::DrawBox(0, 0, 2, 2, platform::ColorOf(255, 0, 0), true);
  EXPECT_EQ(ReadImagePixels(copy), std::vector<uint32_t>(4, 0xFF000000u));

  // No width, a negative height, 10^10 pixels, and a single row of 1,048,576. The last one is
  // small in memory, so the length of a side is limited too and not just the area.
  for (auto [w, h] : {std::pair(0, 5), std::pair(5, -1), std::pair(100000, 100000), std::pair(1 << 20, 1)}) {
    EXPECT_EQ(platform::MakeScreen(w, h, true), -1);
    EXPECT_EQ(platform::MakeImage(w, h), -1);
  }
}

// A made image has no pixels until first used; each way of first using one must see
// its blank colour: drawing through a view, reading it as a source, re-creating it.
TEST_F(GraphicsTest, MadeImagesStartBlankWhicheverWayTheyAreFirstUsed) {
  const uint32_t red = 0xFFFF0000u, white = 0xFFFFFFFFu, black = 0xFF000000u;
  int screen = platform::MakeScreen(2, 2, false);
  // The right column of the screen. The view is made before the screen's own pixels have been used
  // in any way.
  int column = platform::DeriveImage(1, 0, 1, 2, screen);
  ASSERT_EQ(platform::SetDrawTarget(column), 0);
  platform::DrawBox(0, 0, 1, 2, platform::ColorOf(255, 0, 0), true);
  // The red must land in the parent's right column, while the left one, never drawn on, must
  // already be black.
  EXPECT_EQ(ReadImagePixels(screen), std::vector<uint32_t>({black, red, black, red}));

  int canvas = platform::MakeScreen(2, 1, false);
  platform::SetDrawTarget(canvas);
  platform::DrawBox(0, 0, 2, 1, platform::ColorOf(255, 255, 255), true);
  // The new screen has alpha and starts clear, so drawing it with transparency leaves the white
  // canvas as it was.
  platform::DrawImage(0, 0, platform::MakeScreen(2, 1, true), true);
  EXPECT_EQ(ReadImagePixels(canvas), std::vector<uint32_t>(2, white));
  // Without transparency the blank 1 x 1 image covers just the first pixel, and it shows as opaque
  // black.
  platform::DrawImage(0, 0, platform::MakeImage(1, 1), false);
  EXPECT_EQ(ReadImagePixels(canvas), std::vector<uint32_t>({black, white}));

  int recreated = platform::MakeImage(5, 5);
  std::string file = test_support::PngFile(kOpaque, 3, 2, PngKind::kRgb);
  // The 5 x 5 size asked for at first is given up: the image takes the 3 x 2 size and the pixels
  // of the file.
  ASSERT_EQ(platform::RecreateImageFromMemory(file.data(), file.size(), recreated), 0);
  EXPECT_EQ(ReadImagePixels(recreated), kOpaque);
}

TEST_F(GraphicsTest, ManyImagesLiveAndDeleteCleanly) {
  constexpr int kMany = 33000;
  std::vector<int> handles;
  for (int i = 0; i < kMany; ++i) handles.push_back(platform::MakeImage(1, 1));
  // The check is on the whole list, so one failed creation among the thousands is noticed here.
  EXPECT_TRUE(std::all_of(handles.begin(), handles.end(), [](int h) { return h > 0; }));
  EXPECT_EQ(platform::ImageCount(), kMany);
  EXPECT_EQ(platform::DeleteImage(handles[7]), 0);
  // Deleting twice is reported and has no effect; the count below goes down by one, not two.
  EXPECT_EQ(platform::DeleteImage(handles[7]), -1);
  // The size isn't wanted here, just whether the handle is still known, so both outputs are null.
  EXPECT_EQ(platform::GetImageSize(handles[7], nullptr, nullptr), -1);
  EXPECT_EQ(platform::ImageCount(), kMany - 1);

  // Deleting the current target returns drawing to the back screen.
  int screen = platform::MakeScreen(2, 2, false);
  platform::SetDrawTarget(screen);
  platform::DeleteImage(screen);
  EXPECT_EQ(platform::GetDrawTarget(), platform::kBackScreen);

  platform::DeleteAllImages();
  EXPECT_EQ(platform::ImageCount(), 0);
  // This handle was still valid before DeleteAllImages, unlike number 7, so its refusal comes from
  // that call.
  EXPECT_EQ(platform::GetImageSize(handles[100], nullptr, nullptr), -1);
}

}  // namespace
}  // namespace graphics_test
