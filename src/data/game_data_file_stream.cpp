/*
 * Holds one data file in memory, restores its scrambled body and hands out values from a moving
 * position. A loader calls LoadFile or LoadBytes, then ReadCommonHeader, which sets the seeds, the
 * text encoding and the start position, then the reads, and last VerifyChecksum, which needs the
 * position where reading stopped. A failed read sets an overrun flag that makes the later ones
 * give zeros or empty text, so a loader need not test each value. A damaged file is renamed and
 * reported, and then the program ends.
 */
#include "data/game_data_file_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/error_report.h"
#include "base/file_utilities.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/crt_random.h"
#include "platform/file_source.h"
#include "platform/files.h"

Game_DataFileStream DataFileStream;

namespace {

constexpr const char* kBrokenSuffix = ".broken";
// Enough for any folder a player keeps; a rename that keeps failing must not loop.
constexpr int kMaxRenameAsideTries = 64;

// Data files come through the file layer: an archive entry or a loose file.
bool ReadDataFileBytes(std::string_view path, std::vector<uint8_t>* bytes) {
  return platform::CurrentFileSource().ReadWhole(path, bytes);
}

std::function<void(int)>& ExitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// This returns when a handler is installed, so code after a call must still report failure.
void EndProgram(int code) {
  if (ExitHandler()) {
    ExitHandler()(code);
    return;
  }
  std::exit(code);
}

// The sum is kept modulo 256: bytes 200 and 100 give 300, stored as 44.
uint8_t SumOfBytes(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

// One pass: XOR each `step`th byte from the start with the top three bits of the
// runtime generator's next draw.
void XorPass(std::span<uint8_t> range, uint8_t seed, size_t step) {
  // Seeding anew makes the same draws repeat, and a second XOR with them restores the bytes, so
  // one function both scrambles and unscrambles.
  platform::CrtSrand(seed);
  // A draw is used up only for a byte that is changed: with step 5, the second draw goes to byte
  // 5.
  for (size_t i = 0; i < range.size(); i += step) {
    range[i] ^= static_cast<uint8_t>(platform::CrtRand() >> 12);
  }
}

}  // namespace

std::string RenameFileAside(std::string_view path, std::string_view suffix) {
  // A file inside an archive, or a folder, cannot be renamed.
  if (!platform::FileExists(path) || platform::IsFolder(path)) return std::string(path);
  std::string target = std::string(path) + std::string(suffix);
  for (int attempt = 0; attempt < kMaxRenameAsideTries; ++attempt) {
    if (platform::RenameNoReplace(path, target)) return target;
    // Only a taken name is worth another try.
    if (!platform::FileExists(target)) break;
    // If "a.dat.broken" is taken, "a.dat.brokenx" is tried next, then "a.dat.brokenxx".
    target += 'x';
  }
  // Getting the original path back tells the caller that nothing was renamed.
  return std::string(path);
}

// ---- Game_DataFileStream ----------------------------------------------------------

bool Game_DataFileStream::LoadFile(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!ReadDataFileBytes(path, &bytes)) return false;
  // Sizes and positions are signed 32-bit, as the files' own offsets are.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  LoadBytes(std::move(bytes));
  return true;
}

void Game_DataFileStream::LoadBytes(std::vector<uint8_t> bytes) {
  // Oversized data is replaced by an empty buffer, so the first read overruns.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) bytes.clear();
  buffer_ = std::move(bytes);
  position_ = 0;
  overrun_ = false;
  seeds_ = {};
  checksum_ = 0;
}

void Game_DataFileStream::Release() {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(buffer_);
  position_ = 0;
}

bool Game_DataFileStream::Take(void* out, int32_t count) {
  // Once set, the flag fails later reads even if bytes are left, so values after a bad one are not
  // taken from a wrong place.
  if (overrun_ || count > BytesLeft()) {
    overrun_ = true;
    position_ = Size();
    // The zeros give the callers a defined value, as they use the bytes without looking at the
    // result.
    std::memset(out, 0, static_cast<size_t>(count));
    return false;
  }
  std::memcpy(out, buffer_.data() + position_, static_cast<size_t>(count));
  position_ += count;
  return true;
}

uint8_t Game_DataFileStream::ReadByte() {
  uint8_t b[1];
  Take(b, 1);
  return b[0];
}

int16_t Game_DataFileStream::ReadInt16() {
  uint8_t b[2];
  Take(b, 2);
  // The low byte comes first whatever the machine's own order: bytes 34 12 give 0x1234.
  return static_cast<int16_t>(b[0] | (b[1] << 8));
}

int32_t Game_DataFileStream::ReadInt32() {
  uint8_t b[4];
  Take(b, 4);
  // The bytes are widened to unsigned first, because shifting a large top byte as a signed int
  // would reach the sign bit.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

std::string Game_DataFileStream::ReadString() {
  int32_t length = ReadInt32();
  if (overrun_) return {};
  // A length of 0 counts as an error too: an empty text must be stored with at least one byte, its
  // NUL.
  if (length <= 0 || length > BytesLeft()) {
    overrun_ = true;
    position_ = Size();
    return {};
  }
  const char* start = reinterpret_cast<const char*>(buffer_.data() + position_);
  // The position moves by the full stored length, even if the NUL comes earlier, so that the next
  // value is read from its proper place.
  position_ += length;
  // The text ends at its first NUL; a length without one keeps all its bytes.
  std::string_view text(start, strnlen(start, static_cast<size_t>(length)));
  if (utf8_flag_ == 1) return std::string(text);
  return ConvertCodePageToUtf8(text, GameCodePageLocale());
}

void Game_DataFileStream::SetPosition(int64_t position) {
  // The end itself is a valid position. A successful move does not clear an earlier overrun.
  if (position < 0 || position > Size()) {
    overrun_ = true;
    position_ = Size();
    return;
  }
  position_ = static_cast<int32_t>(position);
}

bool Game_DataFileStream::CanHold(int64_t count, int64_t item_size) const {
  if (count < 0 || item_size < 0) return false;
  if (item_size == 0) return true;
  // Dividing avoids the overflow that count * item_size could cause. With 10 bytes left and items
  // of 4, two fit and three do not.
  return count <= BytesLeft() / item_size;
}

int Game_DataFileStream::ByteAt(int64_t offset) const {
  if (offset < 0 || offset >= Size()) return -1;
  return buffer_[static_cast<size_t>(offset)];
}

void Game_DataFileStream::ReadCommonHeader(const DataFileHeaderLayout& layout, std::string_view path) {
  // Header bytes beyond a short file read as 0; the loader sees the overrun flag.
  auto header_byte = [&](int32_t offset) { return static_cast<uint8_t>(std::max(0, ByteAt(offset))); };
  for (size_t i = 0; i < seeds_.size(); ++i) seeds_[i] = header_byte(layout.seed_offsets[i]);
  checksum_ = layout.checksum_offset >= 0 ? header_byte(layout.checksum_offset) : 0;

  // A letter beyond the end of the file compares as -1 and does not match, so such a file is not
  // taken as plain.
  bool plain = std::all_of(layout.plain_letters.begin(), layout.plain_letters.end(),
                           [&](const DataFileHeaderLayout::Letter& l) {
                             return ByteAt(l.offset) == static_cast<uint8_t>(l.letter);
                           });
  if (!plain && Size() > layout.body_start) {
    // The header in front of body_start is left as it is.
    ScrambleDataBuffer(buffer_, layout.body_start, Size(), 3, seeds_.data(), kScrambleNone, nullptr, path);
  }
  utf8_flag_ = ByteAt(layout.utf8_flag_offset) == kUtf8FlagLetter ? 1 : 0;
  // If the file ends before the body starts, this sets the overrun flag.
  SetPosition(layout.body_start);
}

bool Game_DataFileStream::VerifyChecksum(const DataFileHeaderLayout& layout, std::string_view path) {
  if (layout.checksum_offset < 0) return true;
  if (std::all_of(seeds_.begin(), seeds_.end(), [](uint8_t s) { return s == 0; })) return true;
  // No seeds are passed, so the body is only summed, up to the current position. Calling this
  // before the whole body is read would compare the sum of a part.
  return ScrambleDataBuffer(buffer_, layout.body_start, position_, 0, nullptr, kScrambleVerify, &checksum_,
                            path);
}

// ---- Scrambling and damaged files -------------------------------------------------

bool ScrambleDataBuffer(std::span<uint8_t> buffer, int64_t start, int64_t end, int seed_count,
                        const uint8_t* seeds, int mode, uint8_t* checksum, std::string_view path) {
  seed_count = seeds ? std::clamp(seed_count, 0, 3) : 0;
  if (seed_count >= 1 && std::all_of(seeds, seeds + seed_count, [](uint8_t s) { return s == 0; })) {
    return true;
  }
  const int64_t size = static_cast<int64_t>(buffer.size());
  start = std::clamp<int64_t>(start, 0, size);
  // An end before the start gives an empty range, not a negative size.
  end = std::clamp<int64_t>(end, start, size);
  std::span<uint8_t> range = buffer.subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));

  // A negative mode sums before the passes and a positive one after them, so both sums are over
  // the plain bytes when scrambling and when restoring.
  if (mode < 0 && checksum) *checksum = SumOfBytes(range);
  constexpr size_t kPassSteps[3] = {1, 2, 5};
  // With steps 1, 2 and 5, byte 3 is changed by the first pass only, byte 4 by the first two and
  // byte 10 by all three.
  for (int pass = 0; pass < seed_count; ++pass) XorPass(range, seeds[pass], kPassSteps[pass]);
  if (mode > 0 && checksum && SumOfBytes(range) != *checksum) {
    HandleDamagedDataFile(path);
    return false;
  }
  return true;
}

void HandleDamagedDataFile(std::string_view path) {
  RenameFileAside(path, kBrokenSuffix);
  std::string message = FormatText(
      Localize("ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。"),
      path);
  // Seen even at start-up: the game would otherwise vanish without a word.
  ReportErrorAlwaysSeen(message);
  // This comes last because it normally does not return; the renaming and the message must be done
  // by then.
  EndProgram(1);
}

// An empty handler brings back the normal exit.
void SetDataFileExitHandler(std::function<void(int)> handler) { ExitHandler() = std::move(handler); }
