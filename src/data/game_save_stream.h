#pragma once
// Game_SaveStream: the one byte stream through which save files are sized, written
// and read. Every block writer and reader of a save file works on the global
// SaveStream; one file at a time, main thread only.
//
// Writes run twice: a dry run that only measures, then a real pass into a buffer of
// the measured size. Reads are bounds-checked; a read that finds too few bytes sets
// the sticky overrun flag, moves nothing and fails, so a block reader can stop at the
// first failure and the file reader judges the whole file afterwards.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Game_SaveStream {
 public:
  // The format version that this program writes.
  static constexpr int16_t kWriteFormatVersion = 139;

  uint8_t* buffer = nullptr;  // owned by the save file writer or reader
  int32_t position = 0;
  int32_t size = 0;  // valid bytes while a file is read
  // Bytes the buffer holds while a file is written: the real pass never writes past
  // them, even when a block writer wrote more than it did in the dry run.
  int32_t capacity = 0;
  int32_t last_width = 0;
  int32_t dry_run = 0;
  uint8_t overrun = 0;
  int32_t text_is_utf8 = 0;
  int16_t format_version = 0;

  // Write primitives: in the dry run they only advance the position. In the real
  // pass a write that would pass the capacity stores nothing, sets overrun and
  // returns false.
  bool WriteByte(uint8_t value);
  bool WriteInt16(int16_t value);
  bool WriteInt32(int32_t value);
  bool WriteBytes(const void* data, int32_t n);
  // int32 length counting the NUL, then the text and its NUL.
  bool WriteString(std::string_view text);
  // uint16 length counting the NUL, then the text and its NUL; a text too long for the
  // length is cut first (FitShortText).
  bool WriteShortText(std::string_view text);

  // Read primitives: false (and overrun set) when the bytes are not there.
  bool ReadByte(uint8_t* value);
  // A byte, any value but 0 true.
  bool ReadBool(bool* value);
  bool ReadInt16(int16_t* value);
  bool ReadInt32(int32_t* value);
  // Points *data at n bytes inside the buffer.
  bool ReadBytes(int32_t n, const uint8_t** data);
  // The bytes before the first NUL among the stored bytes, unconverted.
  bool ReadString(std::string* text);
  // The same after a uint16 length; a length of 0 is damage (overrun set), since the
  // writer always counts the NUL.
  bool ReadShortText(std::string* text);

  // Reads an int32 count and refuses it (overrun set) unless `count` items of at
  // least `min_item_bytes` each could still follow, so that a damaged count never
  // sizes a container beyond what the file can fill.
  bool ReadCount(int32_t* count, int32_t min_item_bytes);
  // The same for an int16 count.
  bool ReadShortCount(int16_t* count, int32_t min_item_bytes);

  // An int32 count through ReadCount, then that many int32 values: the list takes the
  // count's size. WriteInt32List writes the same form.
  bool ReadInt32List(std::vector<int32_t>* list);
  bool WriteInt32List(const std::vector<int32_t>& list);

  // Bytes left for reading.
  int32_t Remaining() const;

 private:
  bool Room(int32_t width);
  bool Take(int32_t width);
  // Reads `length` text bytes, keeping those before the first NUL; on a short read
  // the position goes back to `start`.
  bool ReadTextBytes(int32_t length, int32_t start, int32_t width_before, std::string* text);
  // Whether `value` items of `min_item_bytes` could follow; else back to `start`.
  bool CountFits(int64_t value, int32_t min_item_bytes, int32_t start, int32_t width_before);
};

extern Game_SaveStream SaveStream;

// The longest text a 16-bit length field takes: the length counts the NUL, and readers
// that take it as signed must still see it positive.
inline constexpr size_t kMaxShortTextBytes = 32766;
// The text cut to kMaxShortTextBytes before a UTF-8 continuation byte, so a text too
// long for its field still ends on a whole character.
std::string_view FitShortText(std::string_view text);

// Runs `write` twice on a fresh SaveStream, a dry run that measures and a real pass
// into a buffer of that size, and returns the bytes. False (and `out` empty) when the
// real pass overran or wrote a different amount than the dry run measured.
bool WriteSaveStreamTwoPass(const std::function<void()>& write, std::vector<uint8_t>* out);
