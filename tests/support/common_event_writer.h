#pragma once
// Writes "BasicData/CommonEvent.dat". Only the file frame so far (header, version,
// record count, trailer): a game without common events. Plain C++, shared with the
// fuzzers and the demo game.

#include <cstdint>
#include <vector>

#include "support/data_file_writer.h"

namespace testsupport {

inline constexpr uint8_t kCommonEventFileVersion = 0x90;

// A common-event file holding no records.
std::vector<uint8_t> EmptyCommonEventFile(const DataFileOptions& options = {},
                                          uint8_t version = kCommonEventFileVersion,
                                          uint8_t trailer = kCommonEventFileVersion);

}  // namespace testsupport
