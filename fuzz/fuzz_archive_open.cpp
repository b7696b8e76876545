// Opens bytes as an archive image and reads every entry it lists. Half the inputs are
// taken as they are; the other half build a well-formed archive with the test-side
// writer and then damage it, so that runs without a corpus still reach the tables,
// the keys and the decoders behind a valid header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_clean_state.h"
#include "data/archive_entry_stream.h"
#include "data/archive_reader.h"
#include "support/archive_writer.h"

namespace {

const std::string kKey = "fuzz key";

void ReadAll(data::ArchiveContext* ctx, const std::string& directory, int depth) {
  if (depth > 8) return;
  data::ArchiveFindResult r;
  auto state = data::Archive_FindFirst(ctx, directory + "*", &r);
  if (!state) return;
  do {
    if (r.name == "." || r.name == "..") continue;
    if (r.is_directory) {
      ReadAll(ctx, directory + r.name + "/", depth + 1);
      continue;
    }
    data::ArchiveEntryStream s;
    if (data::ArchiveStream_Open(&s, ctx, directory + r.name, false) != 0) continue;
    uint8_t buffer[4096];
    while (data::ArchiveStream_Read(&s, buffer, sizeof buffer) > 0) {
    }
    data::ArchiveStream_Seek(&s, -3, 2);
    data::ArchiveStream_Read(&s, buffer, 16);
  } while (data::Archive_FindNext(state.get(), &r) == 0);
}

std::vector<uint8_t> WrittenThenDamaged(const uint8_t* bytes, size_t size) {
  using archive_test::Coding;
  archive_test::ArchiveOptions options;
  options.no_key = bytes[1] & 1;
  options.plain_header = bytes[1] & 2;
  if (bytes[1] & 4) options.key_string = kKey;
  options.huffman_span = bytes[2] % 4 == 0 ? 255 : bytes[2] % 4;
  const size_t half = 4 + (size - 4) / 2;
  const std::vector<uint8_t> payload(bytes + 4, bytes + half);
  const std::vector<uint8_t> reversed(payload.rbegin(), payload.rend());
  const Coding codings[] = {Coding::kStored, Coding::kLz, Coding::kHuffman, Coding::kLzHuffman};
  std::vector<uint8_t> image = archive_test::BuildArchive(
      {{"a/b", payload, codings[bytes[3] & 3]},
       {"c", reversed, codings[(bytes[3] >> 2) & 3]},
       {"a/d/e", {payload.begin(), payload.begin() + std::min<size_t>(payload.size(), 9)}}},
      options);
  // The rest of the input: (position, value) pairs XORed into the image.
  for (size_t i = half; i + 2 < size; i += 3) {
    const size_t at = (bytes[i] | (bytes[i + 1] << 8)) % image.size();
    image[at] ^= bytes[i + 2];
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz_support::StartFromCleanState();
  std::vector<uint8_t> image;
  if (size >= 4 && (bytes[0] & 1)) {
    image = WrittenThenDamaged(bytes, size);
  } else {
    image.assign(bytes, bytes + size);
  }
  for (bool no_key_pass : {false, true}) {
    data::ArchiveContext ctx;
    if (data::Archive_OpenFromMemory(&ctx, image.data(), image.size(), false, no_key_pass, &kKey, "") != 0) {
      continue;
    }
    ReadAll(&ctx, "", 0);
  }
  return 0;
}
