// Damaged archives whose sizes claim far more than the file holds: the reader refuses
// them before taking memory for what they claim, and the file layer, once it has met
// one, does not read it again for every file it opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "allocation_peak.h"
#include "data/archive_file_system.h"
#include "data/archive_reader.h"
#include "platform/files.h"
#include "support/archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr uint8_t kEscape = 0xFF;

// The stored copy of the header block, what decoding it may rightly take, and some room.
size_t Bound(size_t file_size) { return 4 * file_size + (64 << 10); }

// A Huffman stream of `count` zero bytes in which each byte takes a single bit, so that
// it claims eight times its size.
Bytes DenseHuffman(size_t count) {
  std::array<uint16_t, 256> weights{};
  weights[0] = 1;
  return archive_test::HuffmanEncodeWithWeights(Bytes(count, 0), weights);
}

// A keyless archive of one small file whose stored header block is `stored` and whose
// header promises a header block of `header_block_size` bytes.
Bytes ArchiveWithHeaderBlock(const Bytes& stored, uint32_t header_block_size) {
  archive_test::ArchiveOptions options;
  options.no_key = true;
  archive_test::ArchiveLayout layout;
  Bytes image = archive_test::BuildArchive({{"a.txt", Bytes{'a'}}}, options, &layout);
  image.resize(layout.header_block_start);
  image.insert(image.end(), stored.begin(), stored.end());
  archive_test::PokeLe(&image, archive_test::kHeaderBlockSizeAt, header_block_size, 4);
  return image;
}

uint32_t RealHeaderBlockSize() {
  archive_test::ArchiveOptions options;
  options.no_key = true;
  archive_test::ArchiveLayout layout;
  archive_test::BuildArchive({{"a.txt", Bytes{'a'}}}, options, &layout);
  return static_cast<uint32_t>(layout.header_block_size);
}

struct Case {
  const char* what;
  std::function<Bytes()> image;
};

TEST(DamagedArchiveMemoryTest, AHeaderBlockClaimingMoreThanTheFileCostsNoMoreThanTheFile) {
  const Case cases[] = {
      {"header block of 256 MiB behind 16 KiB of codes",
       [] { return ArchiveWithHeaderBlock(DenseHuffman(128 << 10), 256u << 20); }},
      {"Huffman output far beyond the LZ stream a header block can need",
       [] { return ArchiveWithHeaderBlock(DenseHuffman(1 << 20), RealHeaderBlockSize()); }},
      {"LZ stream decoding to less than the header block",
       [] {
         Bytes stored = archive_test::HuffmanEncode(archive_test::LzStream(1000, kEscape, Bytes(1000, 'x')));
         stored.resize(stored.size() + (16 << 10), 0);
         return ArchiveWithHeaderBlock(stored, 1u << 20);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = c.image();
    data::ArchiveContext ctx;
    allocation_peak::Start();
    EXPECT_EQ(data::Archive_OpenFromMemory(&ctx, image.data(), image.size(), false, false, nullptr, ""), -1);
    EXPECT_LE(allocation_peak::Peak(), Bound(image.size()));
  }
}

TEST(DamagedArchiveMemoryTest, ADamagedArchiveIsReadOnceForManyFileOpensUntilItChanges) {
  const std::string game = (fs::temp_directory_path() / ("damaged_archive_" + std::to_string(::getpid()))).string() + "/";
  const std::string archive = game + "Data.zelt";
  const Bytes damaged = ArchiveWithHeaderBlock(DenseHuffman(8 << 20), 0xFFFFFFFFu);
  constexpr int kFiles = 30;
  for (int i = 0; i < kFiles; ++i) {
    const std::string text = "loose " + std::to_string(i);
    fs::create_directories(game + "Data/BasicData");
    ASSERT_TRUE(platform::WriteBinaryFile(game + "Data/BasicData/f" + std::to_string(i), text.data(), text.size()));
  }
  ASSERT_TRUE(platform::WriteBinaryFile(archive, damaged.data(), damaged.size()));
  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveExtension("zelt");
  data::SetArchiveSearchFolder(game);
  auto read = [&](int i) -> std::optional<std::string> {
    Bytes bytes;
    if (!data::ArchiveFs_ReadWholeFile(game + "Data/BasicData/f" + std::to_string(i), &bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
  };

  allocation_peak::Start();
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(read(i), "loose " + std::to_string(i));
  // One reading of the archive in all, not one per file.
  EXPECT_LE(allocation_peak::Allocated(), 2 * damaged.size() + (1 << 20));

  archive_test::ArchiveOptions options;
  options.no_key = true;
  const Bytes mended = archive_test::BuildArchive({{"BasicData/f0", Bytes{'p'}}}, options);
  ASSERT_TRUE(platform::WriteBinaryFile(archive, mended.data(), mended.size()));
  EXPECT_EQ(read(0), "p");

  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveSearchFolder("");
  data::SetArchiveExtension("");
  fs::remove_all(game);
}

}  // namespace
