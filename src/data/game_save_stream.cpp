/*
 * Encodes and decodes little-endian values at one shared cursor, the stream's position. Writes ask
 * Room for space, which checks against capacity, or only against the int32 range in a dry run;
 * reads ask Take, which checks against size. Reads made of a length or count and its contents
 * remember the cursor and last_width first, and put both back when the length or count proves bad.
 * WriteSaveStreamTwoPass drives the writing side by running the same callback once to measure and
 * once to store.
 */
#include "data/game_save_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

Game_SaveStream SaveStream;

namespace {
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
}

bool Game_SaveStream::Room(int32_t width) {
  // The order of the tests matters: with a negative position the subtraction could overflow. Once
  // this holds, position + width below cannot overflow either.
  bool ok = width >= 0 && position >= 0 && width <= kInt32Max - position;
  if (ok && !dry_run) ok = buffer != nullptr && position + width <= capacity;
  if (!ok) overrun = 1;
  return ok;
}

bool Game_SaveStream::WriteByte(uint8_t value) { return WriteBytes(&value, 1); }

bool Game_SaveStream::WriteInt16(int16_t value) {
  uint16_t u = static_cast<uint16_t>(value);
  uint8_t bytes[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
  return WriteBytes(bytes, 2);
}

bool Game_SaveStream::WriteInt32(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                      static_cast<uint8_t>(u >> 24)};
  return WriteBytes(bytes, 4);
}

bool Game_SaveStream::WriteBytes(const void* data, int32_t n) {
  if (!Room(n)) return false;
  // The test for n > 0 keeps memcpy away from the null pointer that an empty text may carry.
  if (!dry_run && n > 0) std::memcpy(buffer + position, data, static_cast<size_t>(n));
  position += n;
  last_width = n;
  return true;
}

bool Game_SaveStream::WriteString(std::string_view text) {
  // The NUL adds one to the length, so a text of exactly the int32 maximum would already overflow
  // it.
  if (text.size() >= static_cast<size_t>(kInt32Max)) {
    overrun = 1;
    return false;
  }
  int32_t length = static_cast<int32_t>(text.size()) + 1;
  if (!WriteInt32(length)) return false;
  // Room is asked for text and NUL together, so the text is never stored without its end. "abc"
  // gives length 4 and takes 8 bytes in all. On failure here the length bytes stay written and
  // overrun marks the output as unusable.
  if (!Room(length)) return false;
  if (!dry_run) {
    std::memcpy(buffer + position, text.data(), text.size());
    buffer[position + length - 1] = 0;
  }
  position += length;
  last_width = length;
  return true;
}

bool Game_SaveStream::WriteShortText(std::string_view text) {
  std::string_view fitted = FitShortText(text);
  // The cut text has at most 32766 bytes, so the length with its NUL is at most 32767 and fits an
  // int16.
  bool ok = WriteInt16(static_cast<int16_t>(fitted.size() + 1));
  // The call stands before "&& ok" so that it runs even after a failed write; the result still
  // remembers the failure.
  ok = WriteBytes(fitted.data(), static_cast<int32_t>(fitted.size())) && ok;
  return WriteByte(0) && ok;
}

// Cuts before a UTF-8 continuation byte, so a text too long for its field still ends
// on a whole character.
std::string_view FitShortText(std::string_view text) {
  if (text.size() <= kMaxShortTextBytes) return text;
  // This is the index of the first byte dropped. If a three-byte character starts at 32765, the
  // byte at 32766 is a continuation, so the cut moves back to 32765 and drops the whole character.
  size_t end = kMaxShortTextBytes;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

int32_t Game_SaveStream::Remaining() const {
  if (buffer == nullptr || position < 0 || position > size) return 0;
  return size - position;
}

// Written as width <= size - position so that no sum can overflow.
bool Game_SaveStream::Take(int32_t width) {
  // Only checks; the caller moves the position after it has taken its bytes.
  if (width < 0 || buffer == nullptr || position < 0 || position > size || width > size - position) {
    overrun = 1;
    return false;
  }
  return true;
}

bool Game_SaveStream::ReadByte(uint8_t* value) {
  if (!Take(1)) return false;
  *value = buffer[position];
  position += 1;
  last_width = 1;
  return true;
}

bool Game_SaveStream::ReadBool(bool* value) {
  uint8_t byte = 0;
  if (!ReadByte(&byte)) return false;
  *value = byte != 0;
  return true;
}

bool Game_SaveStream::ReadInt16(int16_t* value) {
  if (!Take(2)) return false;
  const uint8_t* p = buffer + position;
  *value = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  position += 2;
  last_width = 2;
  return true;
}

bool Game_SaveStream::ReadInt32(int32_t* value) {
  if (!Take(4)) return false;
  const uint8_t* p = buffer + position;
  // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
  // 24 would not fit a signed int.
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  *value = static_cast<int32_t>(u);
  position += 4;
  last_width = 4;
  return true;
}

bool Game_SaveStream::ReadBytes(int32_t n, const uint8_t** data) {
  if (!Take(n)) return false;
  *data = buffer + position;
  position += n;
  last_width = n;
  return true;
}

bool Game_SaveStream::ReadTextBytes(int32_t length, int32_t start, int32_t width_before, std::string* text) {
  const uint8_t* bytes = nullptr;
  // A negative length is refused here too, through Take, before it can reach memchr as a huge
  // size.
  if (!ReadBytes(length, &bytes)) {
    // A failed read moves nothing, the length included.
    position = start;
    last_width = width_before;
    return false;
  }
  // Stored bytes "ab", NUL, "c" with length 4 give "ab", yet the position moves past all four.
  // Without a NUL the whole length is text.
  const void* nul = std::memchr(bytes, 0, static_cast<size_t>(length));
  size_t used =
      nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) : static_cast<size_t>(length);
  text->assign(reinterpret_cast<const char*>(bytes), used);
  return true;
}

bool Game_SaveStream::ReadString(std::string* text) {
  int32_t start = position;
  int32_t width_before = last_width;
  int32_t length = 0;
  if (!ReadInt32(&length)) return false;
  return ReadTextBytes(length, start, width_before, text);
}

bool Game_SaveStream::ReadShortText(std::string* text) {
  int32_t start = position;
  int32_t width_before = last_width;
  int16_t stored = 0;
  if (!ReadInt16(&stored)) return false;
  if (stored == 0) {
    // The writer always counts the NUL, so an empty field is damage.
    position = start;
    last_width = width_before;
    overrun = 1;
    return false;
  }
  // Read as unsigned, a stored -32768 means 32768 bytes, so lengths above 32767 are accepted here.
  return ReadTextBytes(static_cast<uint16_t>(stored), start, width_before, text);
}

bool Game_SaveStream::CountFits(int64_t value, int32_t min_item_bytes, int32_t start, int32_t width_before) {
  int32_t left = Remaining();
  // Dividing avoids a product that could overflow. With 10 bytes left and items of 4, 10 / 4 is 2,
  // so a count of 3 is refused. A minimum of 0 or less leaves only the sign check.
  bool fits = value >= 0 && (min_item_bytes <= 0 ? true : value <= left / min_item_bytes);
  if (!fits) {
    position = start;
    last_width = width_before;
    overrun = 1;
  }
  return fits;
}

bool Game_SaveStream::ReadCount(int32_t* count, int32_t min_item_bytes) {
  int32_t start = position;
  int32_t width_before = last_width;
  int32_t value = 0;
  if (!ReadInt32(&value) || !CountFits(value, min_item_bytes, start, width_before)) return false;
  *count = value;
  return true;
}

bool Game_SaveStream::ReadShortCount(int16_t* count, int32_t min_item_bytes) {
  int32_t start = position;
  int32_t width_before = last_width;
  int16_t value = 0;
  if (!ReadInt16(&value) || !CountFits(value, min_item_bytes, start, width_before)) return false;
  *count = value;
  return true;
}

bool Game_SaveStream::ReadInt32List(std::vector<int32_t>* list) {
  int32_t count = 0;
  // Four bytes per value are assured before the list is resized; a refused count leaves the list
  // as it was.
  if (!ReadCount(&count, 4)) return false;
  list->resize(static_cast<size_t>(count));
  for (int32_t& value : *list) {
    if (!ReadInt32(&value)) return false;
  }
  return true;
}

bool Game_SaveStream::WriteInt32List(const std::vector<int32_t>& list) {
  bool ok = WriteInt32(static_cast<int32_t>(list.size()));
  for (int32_t value : list) ok = WriteInt32(value) && ok;
  return ok;
}

bool WriteSaveStreamTwoPass(const std::function<void()>& write, std::vector<uint8_t>* out) {
  out->clear();
  // Clears the sticky overrun and whatever an earlier file left. The callback must write the same
  // amount in both runs.
  SaveStream = Game_SaveStream();
  SaveStream.dry_run = 1;
  write();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int32_t>(SaveStream.position, 0)));
  // Overrun is not cleared between the passes, so a failure while measuring also fails the result.
  SaveStream.dry_run = 0;
  SaveStream.position = 0;
  SaveStream.buffer = bytes.data();
  SaveStream.capacity = static_cast<int32_t>(bytes.size());
  write();
  // Writing more than measured sets overrun, while writing less leaves the position short: 96
  // bytes after a measured 100 is a failure.
  bool ok = !SaveStream.overrun && SaveStream.position == static_cast<int32_t>(bytes.size());
  // The bytes belong to this function's vector, so the global stream must not keep pointing at
  // them.
  SaveStream.buffer = nullptr;
  if (ok) *out = std::move(bytes);
  return ok;
}
