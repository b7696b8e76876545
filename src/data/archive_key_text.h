#pragma once
// The archive key text and extension that start-up hands to the file layer, and the
// kind of game data an archive header announces.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace data {

constexpr std::array<std::string_view, 5> kArchiveKeyFileNames = {"Game", "List", "Data2", "GameFile",
                                                                  "BasicData2"};
constexpr std::array<std::string_view, 8> kArchiveKeyFileExtensions = {
    ".zelt", ".data", ".pak", ".bin", ".assets", ".content", ".res", ".resource"};

// Where the key file keeps its parts.
constexpr size_t kKeyFileSeedAt = 3;
constexpr size_t kKeyFileLengthAt = 9;
constexpr size_t kKeyFileSelectorAt = 13;
constexpr size_t kKeyFileRegionAt = 16;
constexpr size_t kKeyFileRegionSize = 512;
constexpr size_t kKeyFileFirstKeyByte = 7;  // within the region
constexpr size_t kKeyFileKeySpan = 480;     // key bytes lie span / length apart
constexpr size_t kKeyFileCheckAt = kKeyFileRegionAt + kKeyFileRegionSize;
constexpr uint8_t kKeyFileCheckValue = 0xA7;
constexpr size_t kKeyFileSize = kKeyFileCheckAt + 1;
constexpr int kKeyTextMaxLength = 127;

// The key text's length is capped where the file layer caps its key string.
constexpr size_t kArchiveKindKeyTextMax = 63;

// Mode -1 looks for the key file in the executable's folder, mode 0 in the data
// folder; any other mode gives an empty text at once. `extension` (with its ".") is
// replaced only when a valid key file is read.
std::string BuildArchiveKeyText(int mode, std::string* extension,
                                std::string_view data_folder_name = "Data/");
// The same reading of the key file in `folder` (with its trailing "/"): the start
// looks there before it knows which folder is the game's.
std::string ReadArchiveKeyFile(const std::string& folder, std::string* extension);

// The key text of archive kinds 10 and 11, which the program does not contain: it
// comes from ZELT_ARCHIVE_KEY_10 or ZELT_ARCHIVE_KEY_11, at most 63 bytes; empty for
// other kinds or when unset.
std::string ArchiveKindKeyText(int kind);

// The game-data kind that an archive file announces, read with plain file reads:
// -1 no such file, -2 not an archive, 9 another format version, 10 and 11 the two
// current kinds, -3 an unknown kind. (A plain data folder, 0, is the caller's to see.)
// `enciphered`, when given, tells whether a readable archive needs a key: false only
// when its header's flags say "no key".
enum ArchiveDataKind : int {
  kArchiveKindMissing = -1,
  kArchiveKindNotArchive = -2,
  kArchiveKindUnknown = -3,
  kArchiveKindTooOld = 9,
  kArchiveKindFirst = 10,
  kArchiveKindSecond = 11,
};
constexpr uint16_t kArchiveKindCodeFirst = 0;
constexpr uint16_t kArchiveKindCodeSecond = 300;
int ProbeArchiveDataKind(std::string_view archive_path, bool* enciphered = nullptr);

}  // namespace data
