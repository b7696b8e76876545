#pragma once
// The one stream every data file is read through: Game.dat, the databases, the
// common events, the tilesets and the maps. A loader loads the whole file, reads the
// common header (which unscrambles the body when needed), reads the body field by
// field and, except for Game.dat, verifies the checksum over what it read.
//
// Every read is bounds-checked. A read past the end returns 0 (or empty text) and
// sets a sticky overrun flag; loaders test the flag and check every count against the
// bytes left before they size a list, and report a damaged file in their own words.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where a data file keeps its header items; every offset is from the start of the file.
struct DataFileHeaderLayout {
  struct Letter {
    int32_t offset;
    char letter;
  };
  int32_t body_start;
  // The letters that mark a plain (unscrambled) file; the last is the kind letter.
  std::array<Letter, 5> plain_letters;
  // Seed bytes in the order the passes use them.
  std::array<int32_t, 3> seed_offsets;
  int32_t checksum_offset;  // -1: the file has no checksum
  int32_t utf8_flag_offset;
};

inline constexpr char kUtf8FlagLetter = 'U';

// In Game.dat offset 8 is both the kind letter of a plain file and the second seed of
// a scrambled one. It has no checksum.
inline constexpr DataFileHeaderLayout kGameDatHeader{
    10, {{{1, 'Z'}, {4, 'E'}, {5, 'L'}, {7, 'T'}, {8, 'M'}}}, {0, 8, 6}, -1, 9};
inline constexpr DataFileHeaderLayout kCommonEventFileHeader{
    10, {{{1, 'Z'}, {4, 'E'}, {5, 'L'}, {7, 'T'}, {8, 'C'}}}, {0, 3, 9}, 2, 6};
inline constexpr DataFileHeaderLayout kDatabaseFileHeader{
    10, {{{1, 'Z'}, {4, 'E'}, {5, 'L'}, {7, 'T'}, {8, 'M'}}}, {0, 3, 9}, 2, 6};
inline constexpr DataFileHeaderLayout kTileSetFileHeader{
    10, {{{1, 'Z'}, {4, 'E'}, {5, 'L'}, {7, 'T'}, {8, 'M'}}}, {0, 3, 9}, 2, 6};
inline constexpr DataFileHeaderLayout kMapFileHeader{
    20, {{{10, 'Z'}, {11, 'E'}, {12, 'L'}, {13, 'T'}, {14, 'M'}}}, {0, 3, 9}, 2, 16};

class Game_DataFileStream {
 public:
  // Reads the whole file through the file layer (archive entry or loose file).
  // False when it cannot be opened or is too large for the stream; the loader then
  // reports in its own words.
  bool LoadFile(std::string_view path);
  // Takes bytes already in memory, as LoadFile would have read them.
  void LoadBytes(std::vector<uint8_t> bytes);
  // Frees the buffer; the loader calls it when it has finished.
  void Release();

  uint8_t ReadByte();
  int16_t ReadInt16();
  int32_t ReadInt32();
  // An int32 length counting the NUL, then that many bytes; the text is what comes
  // before the first NUL. A length of 0 or less, or one past the end, gives empty text
  // and sets the overrun flag. Code-page text is converted to UTF-8.
  std::string ReadString();

  // Keeps the seeds and checksum, unscrambles a scrambled body, sets the UTF-8 flag
  // and moves to the body start. A file shorter than its header sets the overrun flag.
  void ReadCommonHeader(const DataFileHeaderLayout& layout, std::string_view path);
  // When a seed is non-zero, checks the checksum over [body start, position); a
  // mismatch handles the file as damaged. False when the check failed.
  bool VerifyChecksum(const DataFileHeaderLayout& layout, std::string_view path);

  bool Overrun() const { return overrun_; }
  int32_t Size() const { return static_cast<int32_t>(buffer_.size()); }
  int32_t Position() const { return position_; }
  // Positions outside the file set the overrun flag and move to the end.
  void SetPosition(int64_t position);
  int32_t BytesLeft() const { return Size() - position_; }
  // True when `count` items of `item_size` bytes each can still follow; a loader
  // checks a stored count with it before sizing a list.
  bool CanHold(int64_t count, int64_t item_size = 1) const;
  // The byte at an offset, or -1 outside the file; moves nothing, flags nothing.
  int ByteAt(int64_t offset) const;

  // 1 when the strings of the current file are UTF-8, 0 for the game's code page.
  int Utf8Flag() const { return utf8_flag_; }
  void SetUtf8Flag(int flag) { utf8_flag_ = flag; }

  std::span<uint8_t> Buffer() { return buffer_; }

 private:
  bool Take(void* out, int32_t count);

  std::vector<uint8_t> buffer_;
  int32_t position_ = 0;
  int utf8_flag_ = 0;
  bool overrun_ = false;
  std::array<uint8_t, 3> seeds_{};
  uint8_t checksum_ = 0;
};

// The stream for the whole run; one loader at a time uses it.
extern Game_DataFileStream DataFileStream;

// ScrambleDataBuffer modes.
inline constexpr int kScrambleStore = -1;  // store the sum of the bytes before scrambling
inline constexpr int kScrambleNone = 0;
inline constexpr int kScrambleVerify = 1;  // compare the sum after unscrambling

// Scrambles or unscrambles [start, end) of the buffer in place (one routine does both)
// with up to three seed bytes (none when `seeds` is null), and stores or verifies the
// byte checksum. A range outside the buffer is cut to it. A failed verification
// handles `path` as a damaged file and returns false; otherwise true.
bool ScrambleDataBuffer(std::span<uint8_t> buffer, int64_t start, int64_t end, int seed_count,
                        const uint8_t* seeds, int mode, uint8_t* checksum, std::string_view path);

// Renames a loose file out of the way: to `path` + `suffix`, or with one "x" more for
// each name already taken, never replacing a file and giving up after a bounded
// number of tries. Returns the name the file has afterwards (`path` when it stayed).
std::string RenameFileAside(std::string_view path, std::string_view suffix);

// Renames the file out of the way (".broken", then ".brokenx", ... never replacing a
// file), tells the player and ends the program with exit code 1.
void HandleDamagedDataFile(std::string_view path);

// How the program ends after a damaged file; std::exit by default. Tests install a
// handler that returns, after which the routines above report failure to their caller.
void SetDataFileExitHandler(std::function<void(int exit_code)> handler);
