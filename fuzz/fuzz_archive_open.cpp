// Opens bytes as an archive image and reads every entry it lists. Half the inputs are
// taken as they are; the other half choose a well-formed archive written with the
// test-side writer and then damage it, so that runs without a corpus still reach the
// tables, the keys and the decoders behind a valid header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// Long enough for a head-and-tail split at span 1, with stretches the LZ coder matches
// and stretches it cannot.
std::vector<uint8_t> Payload() {
  std::vector<uint8_t> payload;
  uint32_t state = 12345;
  while (payload.size() < 2600) {
    for (char c : std::string_view("the hero walks to the town; ")) payload.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < 40; ++i) {
      state = state * 214013u + 2531011u;
      payload.push_back(static_cast<uint8_t>(state >> 16));
    }
  }
  return payload;
}

// The well-formed archives an input's first bytes choose from: options (3 bits), a span
// of 1 KiB or the whole file (1 bit), and the codings of the two long files (2 bits).
constexpr int kChoices = 1 << 6;

std::vector<uint8_t> WriteArchive(int choice) {
  using archive_test::Coding;
  archive_test::ArchiveOptions options;
  options.no_key = choice & 1;
  options.plain_header = choice & 2;
  if (choice & 4) options.key_string = kKey;
  options.huffman_span = (choice & 8) ? 1 : 255;
  static const std::vector<uint8_t> payload = Payload();
  const std::vector<uint8_t> reversed(payload.rbegin(), payload.rend());
  const Coding codings[] = {Coding::kStored, Coding::kLz, Coding::kHuffman, Coding::kLzHuffman};
  const int coding = (choice >> 4) & 3;
  return archive_test::BuildArchive({{"a/b", payload, codings[coding]},
                                     {"c", reversed, codings[(coding + 1) % 4]},
                                     {"a/d/e", {payload.begin(), payload.begin() + 9}}},
                                    options);
}

// Writing an archive costs more than reading it, so every choice is written once, at
// the start of the run.
std::vector<std::vector<uint8_t>>& WrittenArchives() {
  static std::vector<std::vector<uint8_t>> written;
  return written;
}

const std::vector<uint8_t>& WrittenArchive(const uint8_t* bytes) {
  return WrittenArchives()[bytes[1] % kChoices];
}

std::vector<uint8_t> WrittenThenDamaged(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> image = WrittenArchive(bytes);
  // The rest of the input: (position, value) pairs XORed into the image.
  for (size_t i = 4; i + 2 < size; i += 3) {
    const size_t at = (bytes[i] | (bytes[i + 1] << 8)) % image.size();
    image[at] ^= bytes[i + 2];
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int choice = 0; choice < kChoices; ++choice) WrittenArchives().push_back(WriteArchive(choice));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzz_support::StartFromCleanState();
  std::vector<uint8_t> image;
  if (size >= 4 && (bytes[0] & 1)) {
    image = WrittenThenDamaged(bytes, size);
  } else {
    image.assign(bytes, bytes + size);
  }
  // The second way differs only in deciphering the entries in place or on each read: it
  // opens exactly when the first does, and is the same for an archive without a key.
  for (bool no_key_pass : {false, true}) {
    data::ArchiveContext ctx;
    if (data::Archive_OpenFromMemory(&ctx, image.data(), image.size(), false, no_key_pass, &kKey, "") != 0) {
      return 0;
    }
    ReadAll(&ctx, "", 0);
    if (ctx.no_key) return 0;
  }
  return 0;
}
