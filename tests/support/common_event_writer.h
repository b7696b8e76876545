#pragma once
// Writes common-event records section by section, "BasicData/CommonEvent.dat" and
// single ".common" files. Every section byte and count can be overridden to write
// damaged data. Plain C++, shared with the fuzzers and the demo game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/data_file_writer.h"
#include "support/event_command_writer.h"

namespace testsupport {

inline constexpr uint8_t kCommonEventFileVersion = 0x90;
inline constexpr int32_t kCommonFileCodePageText = 0x030C386C;
inline constexpr int32_t kCommonFileUtf8Text = 0x030C386D;

struct StoredCommonEvent {
  uint8_t record_start = 1;
  int32_t number = 0;
  uint8_t start_byte = 0x20;
  int32_t condition_variable = 2000000;
  int32_t condition_value = 0;
  std::array<uint8_t, 2> authoring_bytes{0, 0};
  std::string name;
  std::vector<StoredCommand> commands{Command({0})};
  std::optional<int32_t> command_count;
  std::vector<uint8_t> byte_list{0};
  std::optional<int32_t> byte_count;
  std::string text1;

  // How many of the five sections are stored; the byte after the last one ends the
  // record and the bytes before it open the next section, unless overridden.
  int sections = 5;
  std::array<std::optional<uint8_t>, 5> section_bytes;

  // Section 2.
  std::vector<std::string> texts;
  std::optional<int32_t> text_count;
  std::vector<uint8_t> codes;
  std::optional<int32_t> code_count;
  std::vector<std::vector<std::string>> text_lists;
  std::optional<int32_t> text_list_count;
  std::vector<std::vector<int32_t>> number_lists;
  std::optional<int32_t> number_list_count;
  std::vector<int32_t> numbers;
  std::optional<int32_t> number_count;
  // Section 3.
  int32_t authoring_number = 0;
  std::array<std::string, 100> slot_texts;
  // Sections 4 and 5.
  std::string text2;
  std::string text3;
  int32_t return_slot = -1;
};

// Strings are UTF-8, written in the game's code page when `utf8` is false.
void WriteCommonEvent(DataFileBody& body, const StoredCommonEvent& record, bool utf8 = true);

// A whole "BasicData/CommonEvent.dat": header, version, count (or `count`), records,
// trailer.
// Adds empty common events, each numbered by its place, until `records` holds `count`, so
// the events that follow keep their numbers.
void PadCommonEvents(std::vector<StoredCommonEvent>& records, size_t count);

std::vector<uint8_t> CommonEventFile(const std::vector<StoredCommonEvent>& records, const DataFileOptions& options = {},
                                     uint8_t version = kCommonEventFileVersion,
                                     uint8_t trailer = kCommonEventFileVersion,
                                     std::optional<int32_t> count = std::nullopt);

// A ".common" file: text form (or `text_form`), count (or `count`), records.
std::vector<uint8_t> CommonEventSingleFile(const std::vector<StoredCommonEvent>& records, bool utf8 = true,
                                           std::optional<int32_t> text_form = std::nullopt,
                                           std::optional<int32_t> count = std::nullopt);

}  // namespace testsupport
