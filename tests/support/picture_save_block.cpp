/*
 * Writes and reads picture records by walking one shared table, in which every item carries the
 * first version that stores it. The writer and the parser both take the items in table order and
 * skip those newer than the requested version. They agree only while both handle each kind alike,
 * so a change to one needs the same change in the other. Reading goes through a bounds-checked
 * cursor shared by all records of a block, since a record's length is known only once it is
 * parsed.
 */
#include "support/picture_save_block.h"

#include <cstring>

namespace picture_save_block {
namespace {

// Low byte first: the value 258 in two bytes becomes 2, 1. Higher bytes beyond the width are
// dropped.
void Put(std::vector<uint8_t>& out, int64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The order of the calls is the byte order in the block, not the order of versions: items from 115
// follow items from 117. A new item therefore goes where its bytes lie.
std::vector<Item> MakeLayout() {
  std::vector<Item> items;
  auto add = [&](Item::Kind kind, int from, std::initializer_list<const char*> names) {
    for (const char* name : names) items.push_back({name, kind, from});
  };
  // Both bounds are inclusive, so 0 to 2 gives three items, ending in .0, .1 and .2.
  auto parts = [&](int from, const std::string& name, int first, int last) {
    for (int i = first; i <= last; ++i) items.push_back({name + "." + std::to_string(i), Item::kI32, from});
  };
  add(Item::kI32, 0, {"number"});
  add(Item::kU8, 0, {"erasing", "erased"});
  add(Item::kU16, 0, {"anchor"});
  add(Item::kU8, 0, {"isString", "isShape"});
  add(Item::kText, 0, {"text"});
  add(Item::kI32, 0,
      {"xTarget", "yTarget", "divisionsX", "divisionsY", "pattern", "opacityTarget", "blendMode", "remainingFrames",
       "durationFrames", "zoomXTarget", "zoomYTarget", "angleTarget"});
  parts(0, "colourTarget", 0, 2);
  parts(0, "colourStart", 0, 2);
  add(Item::kI32, 105,
      {"toneTarget", "toneStart", "toneRemaining", "toneDuration", "offsetXTarget", "offsetYTarget", "offsetXStart",
       "offsetYStart", "offsetRemaining", "offsetDuration", "pointZoomXTarget", "pointZoomXStart",
       "pointZoomYTarget", "pointZoomYStart", "pointZoomRemaining", "pointZoomDuration", "pointZoomTarget",
       "pointZoomStart"});
  add(Item::kU8, 107, {"followsMap"});
  add(Item::kU8, 114, {"tileEdges", "fourCorner"});
  parts(114, "cornerXTarget", 0, 3);
  parts(114, "cornerYTarget", 0, 3);
  add(Item::kI32, 115, {"blinkColour", "blinkPeriod", "blinkPhase", "blinkWave"});
  add(Item::kI32, 116, {"bounceZoomX", "bounceZoomY", "bounceCounter", "bounceDuration", "bouncePause"});
  add(Item::kI32, 117, {"animFirst", "animLast", "animStepFrames", "animCounter", "animMode", "animPattern"});
  parts(115, "lastShowLocation", 1, 3);
  parts(115, "lastMoveLocation", 1, 3);
  add(Item::kI32, 118, {"shapeKind", "shapeParam", "shapeFill"});
  add(Item::kI32, 129,
      {"pivotXTarget", "pivotXStart", "pivotYTarget", "pivotYStart", "pivotDuration", "pivotRemaining",
       "zoomFactorXTarget", "zoomFactorXStart", "zoomFactorYTarget", "zoomFactorYStart", "zoomFactorDuration",
       "zoomFactorRemaining", "angleOffsetTarget", "angleOffsetStart", "angleOffsetDuration",
       "angleOffsetRemaining", "nearestFilter", "opacityOffsetTarget", "opacityOffsetStart",
       "opacityOffsetDuration", "opacityOffsetRemaining"});
  add(Item::kI32, 135, {"moviePosition", "moviePlaying", "movieLoop", "movieVolume", "movieSpeed"});
  add(Item::kFilters, 137, {"filters"});
  add(Item::kI32, 137, {"maskMode", "screenshotKind", "cutOut", "cutX", "cutWidth", "cutY", "cutHeight"});
  return items;
}

class Cursor {
 public:
  // Keeps a reference to the bytes, so the vector must outlive the cursor and stay unchanged.
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Four-byte values are sign-extended and narrower ones are not: four FF bytes give -1, two give
  // 65535. On a short read neither the position nor the output changes.
  bool Take(int width, int64_t* value) {
    if (pos_ + width > bytes_.size()) return false;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += width;
    *value = width == 4 ? int64_t{static_cast<int32_t>(v)} : static_cast<int64_t>(v);
    return true;
  }
  bool Bytes(size_t n, std::string* out) {
    if (pos_ + n > bytes_.size()) return false;
    out->assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Text and filters would fall into the 4 here, so callers branch on those kinds first.
int Width(Item::Kind kind) { return kind == Item::kU8 ? 1 : kind == Item::kU16 ? 2 : 4; }

// On false the record keeps whatever was read before the bytes ran out. Items newer than the
// version get no entry in the number map, which tells them apart from a stored 0.
bool ParseRecord(Cursor& in, int version, Record* record) {
  for (const Item& item : Layout()) {
    if (version < item.from) continue;
    int64_t v = 0;
    if (item.kind == Item::kText) {
      if (!in.Take(2, &v)) return false;
      std::string bytes;
      if (!in.Bytes(static_cast<size_t>(v), &bytes)) return false;
      // The stored length counts the terminator, so the text is cut at the first zero byte: length
      // 3 over "ab" and a zero gives "ab".
      record->text = bytes.substr(0, std::strlen(bytes.c_str()));
    } else if (item.kind == Item::kFilters) {
      if (!in.Take(4, &v) || v < 0) return false;
      record->filters.assign(static_cast<size_t>(v), {});
      for (std::vector<int32_t>& entry : record->filters) {
        if (!in.Take(4, &v) || v < 0) return false;
        entry.assign(static_cast<size_t>(v), 0);
        for (int32_t& value : entry) {
          if (!in.Take(4, &v)) return false;
          value = static_cast<int32_t>(v);
        }
      }
    } else {
      if (!in.Take(Width(item.kind), &v)) return false;
      record->numbers[item.name] = static_cast<int32_t>(v);
    }
  }
  return true;
}

}  // namespace

// Built on the first call and kept for the rest of the run, so the reference stays valid.
const std::vector<Item>& Layout() {
  static const std::vector<Item> items = MakeLayout();
  return items;
}

std::vector<uint8_t> WriteRecord(int version, const Record& record) {
  std::vector<uint8_t> out;
  for (const Item& item : Layout()) {
    if (version < item.from) continue;
    if (item.kind == Item::kText) {
      // The length includes the terminator: "abc" stores 4. An override changes this number only;
      // the text and its zero byte are still written whole.
      Put(out, record.stored_text_length.value_or(static_cast<uint16_t>(record.text.size() + 1)), 2);
      out.insert(out.end(), record.text.begin(), record.text.end());
      out.push_back(0);
    } else if (item.kind == Item::kFilters) {
      Put(out, record.stored_filter_count.value_or(static_cast<int32_t>(record.filters.size())), 4);
      for (size_t i = 0; i < record.filters.size(); ++i) {
        // Overrides are keyed by the filter's index in the list, and the entry's real values
        // follow whatever count is stored.
        const auto stored = record.stored_value_counts.find(i);
        Put(out, stored != record.stored_value_counts.end() ? stored->second : int32_t(record.filters[i].size()), 4);
        for (int32_t v : record.filters[i]) Put(out, v, 4);
      }
    } else {
      const auto found = record.numbers.find(item.name);
      // Values wider than the item lose their high bytes: 300 in a one-byte item is stored as 44.
      Put(out, found == record.numbers.end() ? 0 : found->second, Width(item.kind));
    }
  }
  return out;
}

std::vector<uint8_t> WriteBlock(int version, const std::vector<Record>& records, std::optional<int16_t> stored_count) {
  std::vector<uint8_t> out;
  Put(out, stored_count.value_or(static_cast<int16_t>(records.size())), 2);
  for (const Record& record : records) {
    std::vector<uint8_t> bytes = WriteRecord(version, record);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

bool ParseBlock(const std::vector<uint8_t>& block, int version, std::vector<Record>* records) {
  Cursor in(block);
  int64_t count = 0;
  if (!in.Take(2, &count)) return false;
  // The two bytes were read without sign, so the cast restores it: 65535 becomes -1 and is refused
  // below.
  count = static_cast<int16_t>(count);
  if (count < 0) return false;
  records->assign(static_cast<size_t>(count), {});
  for (Record& record : *records) {
    if (!ParseRecord(in, version, &record)) return false;
  }
  // Bytes left over after the last record do not make the parse fail.
  return true;
}

}  // namespace picture_save_block
