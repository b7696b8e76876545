/*
 * Recovers key texts and classifies archives before one is opened. The key-file route picks a
 * folder, takes the first existing file among the candidate names, descrambles its fixed region
 * with a generator seeded from the file, and then picks the key bytes out at even spacing. Key
 * texts of the two current kinds come from the environment instead. On these routes a failure
 * gives an empty text, while the archive probe answers with one of the kind codes.
 */
#include "data/archive_key_text.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/archive_format.h"
#include "platform/crt_random.h"
#include "platform/files.h"
#include "platform/system.h"

namespace data {
namespace {

std::string KeyFileFolder(int mode, std::string_view data_folder_name) {
  std::string folder = platform::ExecutableFolder();
  if (mode == 0) {
    std::string name(data_folder_name);
    // One trailing slash is dropped because one is added below, so "Data/" and "Data" lead to the
    // same folder.
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    folder += name + "/";
  }
  return folder;
}

// All extensions of a name are tried before the next name.
std::string FindKeyFile(const std::string& folder) {
  for (std::string_view name : kArchiveKeyFileNames) {
    for (std::string_view extension : kArchiveKeyFileExtensions) {
      std::string path = folder + std::string(name) + std::string(extension);
      if (platform::FileExists(path) && !platform::IsFolder(path)) return path;
    }
  }
  return {};
}

// One pass of the data-file generator, step 1; a seed of 0 leaves the bytes as they are.
void UnscrambleRegion(uint8_t* bytes, size_t size, uint8_t seed) {
  if (seed == 0) return;
  // Byte i is XORed with draw i after seeding, so the loop must draw exactly once per byte and in
  // this order.
  platform::CrtSrand(seed);
  for (size_t i = 0; i < size; ++i) bytes[i] ^= static_cast<uint8_t>(platform::CrtRand() >> 12);
}

}  // namespace

std::string BuildArchiveKeyText(int mode, std::string* extension, std::string_view data_folder_name) {
  if (mode != 0 && mode != -1) return {};
  return ReadArchiveKeyFile(KeyFileFolder(mode, data_folder_name), extension);
}

std::string ReadArchiveKeyFile(const std::string& folder, std::string* extension) {
  const std::string path = FindKeyFile(folder);
  if (path.empty()) return {};
  std::vector<uint8_t> file;
  if (!platform::ReadWholeFile(path, &file) || file.size() < kKeyFileSize) return {};
  const uint8_t length = file[kKeyFileLengthAt];
  const uint8_t selector = file[kKeyFileSelectorAt];
  // A length of at least 1 keeps the division below defined, and the selector bound keeps the
  // extension lookup inside its table.
  if (length < 1 || length > kKeyTextMaxLength || selector >= kArchiveKeyFileExtensions.size()) {
    return {};
  }
  uint8_t* region = file.data() + kKeyFileRegionAt;
  UnscrambleRegion(region, kKeyFileRegionSize, file[kKeyFileSeedAt]);
  // The check byte sits at 528, just past the region, so it is compared as stored and not
  // descrambled.
  if (file[kKeyFileCheckAt] != kKeyFileCheckValue) return {};
  // A length of 100 gives a step of 4, so the key bytes lie at 7, 11 and so on up to 403. The last
  // index stays below 7 + 480, inside the 512-byte region.
  const size_t step = kKeyFileKeySpan / length;
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += static_cast<char>(region[kKeyFileFirstKeyByte + i * step]);
  }
  if (extension) *extension = std::string(kArchiveKeyFileExtensions[selector]);
  return text;
}

std::string ArchiveKindKeyText(int kind) {
  const char* name = kind == kArchiveKindFirst    ? "ZELT_ARCHIVE_KEY_10"
                     : kind == kArchiveKindSecond ? "ZELT_ARCHIVE_KEY_11"
                                                  : nullptr;
  const char* value = name ? std::getenv(name) : nullptr;
  if (!value) return {};
  return std::string(value).substr(0, kArchiveKindKeyTextMax);
}

int ProbeArchiveDataKind(std::string_view archive_path, bool* enciphered) {
  if (!platform::FileExists(archive_path) || platform::IsFolder(archive_path)) {
    return kArchiveKindMissing;
  }
  std::FILE* f = std::fopen(platform::ResolvePath(archive_path).c_str(), "rb");
  if (!f) return kArchiveKindMissing;
  uint8_t bytes[kArchiveHeaderSize] = {};
  const size_t got = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (got < 4 || ReadLe16(bytes) != kArchiveMagic) return kArchiveKindNotArchive;
  // The version is judged before a full header is demanded, so a short file of another version
  // still gives 9.
  if (ReadLe16(bytes + 2) != kArchiveVersion) return kArchiveKindTooOld;
  if (got < kArchiveHeaderSize) return kArchiveKindNotArchive;
  const ArchiveHeader header = ParseArchiveHeader(bytes);
  if (enciphered) *enciphered = (header.flags & kArchiveFlagNoKey) == 0;
  switch (header.DataKindCode()) {
    case kArchiveKindCodeFirst:
      return kArchiveKindFirst;
    case kArchiveKindCodeSecond:
      return kArchiveKindSecond;
    default:
      return kArchiveKindUnknown;
  }
}

}  // namespace data
