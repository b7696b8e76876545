/*
 * Serializes common-event records by appending their fields, in stored order, to a DataFileBody.
 * WriteCommonEvent drives a RecordWriter through as many sections as the record asks for and puts
 * a marker byte after each one. Two callers wrap the records: one adds a version, count and
 * trailer and passes the body to BuildDataFile, the other puts a text form and count in front and
 * returns the bare bytes. Overrides replace only the stored marker or count, and the content
 * itself is still written in full.
 */
#include "support/common_event_writer.h"

namespace testsupport {

namespace {

// Per section: the byte that ends the record there, and the one that opens the next.
constexpr std::array<uint8_t, 5> kSectionEnd{0x8E, 0x8F, 0x90, 0x91, 0x92};
// One entry shorter than the end table, because nothing can follow the fifth section.
constexpr std::array<uint8_t, 4> kSectionNext{0x8F, 0x90, 0x91, 0x92};

class RecordWriter {
 public:
  RecordWriter(DataFileBody& body, bool utf8) : body_(body), utf8_(utf8) {}

  // Conversion comes before String, so the stored length counts the converted bytes, not the UTF-8
  // ones.
  void Text(const std::string& text) { body_.String(utf8_ ? text : CodePageBytes(text)); }
  // An override changes just the number written. A count of 5 over two items still leaves two
  // items in the body.
  void Count(std::optional<int32_t> stored, size_t size) {
    body_.Int32(stored.value_or(static_cast<int32_t>(size)));
  }
  // The byte closing section `index` (0 based).
  void SectionByte(const StoredCommonEvent& r, int index) {
    const size_t i = static_cast<size_t>(index);
    // With three sections the bytes are 8F, 90, 90: the first two open the next section and the
    // last ends the record. With one section the only byte is 8E.
    const uint8_t fallback = index + 1 >= r.sections ? kSectionEnd[i] : kSectionNext[i];
    body_.Byte(r.section_bytes[i].value_or(fallback));
  }

  void Section1(const StoredCommonEvent& r) {
    body_.Byte(r.record_start).Int32(r.number).Byte(r.start_byte);
    body_.Int32(r.condition_variable).Int32(r.condition_value);
    body_.Byte(r.authoring_bytes[0]).Byte(r.authoring_bytes[1]);
    Text(r.name);
    WriteEventCommandList(body_, r.commands, utf8_, r.command_count);
    Count(r.byte_count, r.byte_list.size());
    body_.Bytes(r.byte_list);
    // The text's presence follows the stored count, not the real list. Overriding the count to 0
    // over the default one-byte list still writes that byte but leaves text1 out.
    if (r.byte_count.value_or(static_cast<int32_t>(r.byte_list.size())) >= 1) Text(r.text1);
  }
  void Section2(const StoredCommonEvent& r) {
    Count(r.text_count, r.texts.size());
    for (const std::string& text : r.texts) Text(text);
    Count(r.code_count, r.codes.size());
    body_.Bytes(r.codes);
    Count(r.text_list_count, r.text_lists.size());
    for (const auto& list : r.text_lists) {
      // Inner lengths are always the true sizes; only the outer count can be overridden.
      body_.Int32(static_cast<int32_t>(list.size()));
      for (const std::string& text : list) Text(text);
    }
    Count(r.number_list_count, r.number_lists.size());
    for (const auto& list : r.number_lists) {
      body_.Int32(static_cast<int32_t>(list.size()));
      for (int32_t value : list) body_.Int32(value);
    }
    Count(r.number_count, r.numbers.size());
    for (int32_t value : r.numbers) body_.Int32(value);
  }
  void Section3(const StoredCommonEvent& r) {
    body_.Int32(r.authoring_number);
    // No count precedes these: all 100 slots are written, an empty one as an empty stored string.
    for (const std::string& text : r.slot_texts) Text(text);
  }

 private:
  DataFileBody& body_;
  bool utf8_;
};

}  // namespace

// Section 1 and its marker are written whatever the section count is; later sections depend on it.
// The marker must directly follow its section's fields.
void WriteCommonEvent(DataFileBody& body, const StoredCommonEvent& record, bool utf8) {
  RecordWriter w(body, utf8);
  w.Section1(record);
  w.SectionByte(record, 0);
  if (record.sections >= 2) {
    w.Section2(record);
    w.SectionByte(record, 1);
  }
  if (record.sections >= 3) {
    w.Section3(record);
    w.SectionByte(record, 2);
  }
  if (record.sections >= 4) {
    w.Text(record.text2);
    w.SectionByte(record, 3);
  }
  if (record.sections >= 5) {
    w.Text(record.text3);
    body.Int32(record.return_slot);
    w.SectionByte(record, 4);
  }
}

std::vector<uint8_t> CommonEventFile(const std::vector<StoredCommonEvent>& records, const DataFileOptions& options,
                                     uint8_t version, uint8_t trailer, std::optional<int32_t> count) {
  DataFileBody body;
  body.Byte(version).Int32(count.value_or(static_cast<int32_t>(records.size())));
  for (const StoredCommonEvent& record : records) WriteCommonEvent(body, record, options.utf8);
  body.Byte(trailer);
  return BuildDataFile(kCommonEventFileHeader, body.bytes(), options);
}

std::vector<uint8_t> CommonEventSingleFile(const std::vector<StoredCommonEvent>& records, bool utf8,
                                           std::optional<int32_t> text_form, std::optional<int32_t> count) {
  DataFileBody body;
  // An override changes the marker alone. The strings keep the encoding chosen by `utf8`, so the
  // two can be made to disagree.
  body.Int32(text_form.value_or(utf8 ? kCommonFileUtf8Text : kCommonFileCodePageText));
  body.Int32(count.value_or(static_cast<int32_t>(records.size())));
  for (const StoredCommonEvent& record : records) WriteCommonEvent(body, record, utf8);
  return body.bytes();
}

void PadCommonEvents(std::vector<StoredCommonEvent>& records, size_t count) {
  while (records.size() < count) {
    records.emplace_back();
    // The new record is already counted, hence the minus one: padding two records to four adds
    // numbers 2 and 3. Existing records keep their numbers, and a list that is long enough is left
    // alone.
    records.back().number = static_cast<int32_t>(records.size()) - 1;
  }
}

}  // namespace testsupport
