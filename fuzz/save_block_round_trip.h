#pragma once
// Drives one save-block reader with fuzz input: the first two bytes give the format
// version and the third whether texts are UTF-8, the rest is the block. A block that
// reads whole is written again in the newest form, and that must read back and write
// the very same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"

namespace fuzz_support {

inline void StartSaveBlock(std::vector<uint8_t>& bytes, int16_t version, int32_t utf8) {
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = version;
  SaveStream.text_is_utf8 = utf8;
}

// `load(record)` reads the stream into a fresh record, `save(record)` writes it and
// `small(record)` tells whether writing it again is cheap enough for a fuzz run.
template <class Record, class Load, class Save, class Small>
void RoundTripSaveBlock(const uint8_t* data, size_t size, Load load, Save save, Small small) {
  StartFromCleanState();
  if (size < 3) return;
  std::vector<uint8_t> block(data + 3, data + size);
  StartSaveBlock(block, static_cast<int16_t>(data[0] | (data[1] << 8)), data[2] & 1);
  Record record;
  if (load(record) && small(record)) {
    std::vector<uint8_t> first;
    if (!WriteSaveStreamTwoPass([&] { save(record); }, &first)) std::abort();
    Record again;
    StartSaveBlock(first, Game_SaveStream::kWriteFormatVersion, 1);
    if (!load(again)) std::abort();
    std::vector<uint8_t> second;
    if (!WriteSaveStreamTwoPass([&] { save(again); }, &second) || second != first) std::abort();
  }
  SaveStream = Game_SaveStream();
}

}  // namespace fuzz_support
