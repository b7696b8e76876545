/*
 * Assembles the body in plain form, sums it, scrambles it, and only then puts seeds, checksum and
 * text flag at fixed places in the header. Unscramble takes the seeds back from those places and
 * runs the same scrambling call again. LayoutOf repeats Build's arithmetic without building
 * anything, so a change to the order or size of a part belongs in both.
 */
#include "support/save_file_writer.h"

#include "data/game_data_file_stream.h"
#include "platform/crt_random.h"

namespace save_file_writer {
namespace {

constexpr size_t kHeaderSize = 20;

void PutInt16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Seeds and filler as the program draws them from the clock.
void DrawFromClock(int64_t clock, std::array<uint8_t, 3>* seeds, std::array<uint8_t, kHeaderSize>* filler) {
  platform::CrtSrand(static_cast<unsigned int>(clock));
  auto draw_seeds = [&] {
    for (uint8_t& seed : *seeds) seed = static_cast<uint8_t>((platform::CrtRand() >> 4) & 0xFF);
  };
  draw_seeds();
  // At most one redraw, which also moves the point in the random sequence where the filler starts.
  if ((*seeds)[0] == 0 && (*seeds)[1] == 0 && (*seeds)[2] == 0) draw_seeds();
  for (uint8_t& b : *filler) b = static_cast<uint8_t>((platform::CrtRand() >> 8) & 0xFF);
}

}  // namespace

// With a three-byte title, title is 21, version 21 + 2 + 3 + 1 = 27 and blocks 29.
Layout LayoutOf(const Options& options) {
  Layout layout;
  layout.title = kHeaderSize + 1;
  layout.version = layout.title + 2 + options.title.size() + 1;
  layout.blocks = layout.version + 2;
  layout.end_byte = layout.blocks + options.blocks.size();
  layout.size = layout.end_byte + (options.end_byte_present ? 1 : 0) + options.trailing.size();
  return layout;
}

std::vector<uint8_t> Build(const Options& options) {
  std::array<uint8_t, 3> seeds = options.seeds;
  std::array<uint8_t, kHeaderSize> header{};
  if (options.clock_seconds) DrawFromClock(*options.clock_seconds, &seeds, &header);

  std::vector<uint8_t> file(header.begin(), header.end());
  file.push_back(options.first_byte);
  PutInt16(file, static_cast<uint16_t>(options.title.size() + 1));
  file.insert(file.end(), options.title.begin(), options.title.end());
  file.push_back(0);
  PutInt16(file, options.version);
  file.insert(file.end(), options.blocks.begin(), options.blocks.end());
  if (options.end_byte_present) file.push_back(options.end_byte);
  // Marks the end of the summed range before the trailing bytes go in; those are scrambled but not
  // summed.
  const size_t checked_end = file.size();
  file.insert(file.end(), options.trailing.begin(), options.trailing.end());

  // The sum has to be taken before scrambling, as it covers the plain bytes.
  unsigned sum = 0;
  for (size_t i = kHeaderSize; i < checked_end; ++i) sum += file[i];
  ScrambleDataBuffer(file, kHeaderSize, static_cast<int64_t>(file.size()), 3, seeds.data(), kScrambleNone, nullptr,
                     "");
  // These writes come last because they replace filler drawn from the clock.
  file[0] = seeds[0];
  file[3] = seeds[1];
  file[9] = seeds[2];
  // Only the low byte is kept: a sum of 300 with a delta of 1 stores 45.
  file[2] = static_cast<uint8_t>(sum + static_cast<unsigned>(options.checksum_delta));
  file[8] = 0;
  file[6] = options.utf8 ? 0x55 : 0;
  return file;
}

std::vector<uint8_t> StubBlock(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

std::vector<uint8_t> Unscramble(std::vector<uint8_t> file) {
  // A file with no body comes back as it is, which also keeps the seed reads below in range.
  if (file.size() <= kHeaderSize) return file;
  const std::array<uint8_t, 3> seeds{file[0], file[3], file[9]};
  ScrambleDataBuffer(file, kHeaderSize, static_cast<int64_t>(file.size()), 3, seeds.data(), kScrambleNone, nullptr,
                     "");
  return file;
}

}  // namespace save_file_writer
