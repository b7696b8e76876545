/*
 * Writes, measures and reads back the system-state block by walking one table of items. Each table
 * entry gives a name, a storage kind and the range of versions that hold it, and the table's order
 * is the byte order of the block. Writing, offset lookup and parsing share that table and the same
 * version test, so a change to the table reaches all three at once. Values pass through a field
 * map keyed by the item names, so a misspelt name in a test is written as if it were absent.
 */
#include "support/system_state_block_writer.h"

#include <cstring>

namespace system_state_block {

namespace {

// Bounds for items without a first or a last version.
constexpr int kAny = 0;
constexpr int kLatest = 0x7FFF;

void Add(std::vector<Item>& items, std::initializer_list<const char*> names, Item::Kind kind, int from = kAny,
         int up_to = kLatest) {
  for (const char* name : names) items.push_back({name, kind, from, up_to});
}

// A colour is three separate 16-bit items, so "ToneCurrent.1" can be set or located by itself.
void AddColour(std::vector<Item>& items, const std::string& name) {
  for (int i = 0; i < 3; ++i) items.push_back({name + "." + std::to_string(i), Item::kI16, kAny, kLatest});
}

// The order of these lines is the stored order, so a new item goes where its bytes lie, whatever
// its first version. Moving a line shifts the offsets of the items it passes.
std::vector<Item> BuildLayout() {
  std::vector<Item> l;
  Add(l, {"SpareByte0", "SpareByte1"}, Item::kU8);
  Add(l, {"PlaySeconds", "SpareInt0", "CurrentBgm", "CurrentBgs"}, Item::kI32);
  Add(l, {"DrawRateFactor"}, Item::kF32);
  Add(l,
      {"FrameMode", "SystemValue0", "MessageTextX", "MessageTextY", "ChoiceWindowX", "ChoiceWindowY",
       "ChoiceDecideSe", "ChoiceCursorSe", "ChoiceCancelSe", "ChoiceInitialIndex"},
      Item::kI32);
  AddColour(l, "ToneCurrent");
  AddColour(l, "ToneTarget");
  AddColour(l, "ToneStart");
  Add(l, {"ToneFramesLeft", "ToneFramesTotal"}, Item::kI16);
  AddColour(l, "FlashColour");
  Add(l, {"FlashFramesLeft", "FlashFramesTotal"}, Item::kI16);
  Add(l,
      {"SystemFontSize", "PanoramaNumber", "PanoramaSpeedX", "PanoramaSpeedY", "FogNumber", "FogSpeedX",
       "FogSpeedY", "FogBlendMode", "FogOpacity"},
      Item::kI32);
  Add(l, {"MovesDuringEvents"}, Item::kU8);
  Add(l, {"SystemValue36"}, Item::kI16);
  Add(l, {"KeyRepeatDelay", "KeyRepeatInterval"}, Item::kI32);
  Add(l, {"WaitCursorX", "WaitCursorY", "StringInputX", "StringInputY"}, Item::kI16);
  Add(l, {"MessageSpeed", "PictureTextSpeed", "MessageDelay"}, Item::kI32);
  Add(l, {"SystemValue14"}, Item::kU8);
  // The one item with a last version: from version 97 on it is gone, and what follows starts 4
  // bytes earlier. Version 97 also lacks the two items that begin at 98.
  Add(l, {"ObsoleteValue"}, Item::kI32, kAny, 96);
  Add(l, {"ScrollLimitFlag"}, Item::kI32);
  Add(l, {"TextShadowOffset", "MouseForWindows"}, Item::kI32, 98);
  Add(l, {"TransitionNumber", "TransitionFrames"}, Item::kI32, 100);
  Add(l, {"TransitionFlag"}, Item::kU8, 100);
  // The first item of variable size. Offsets before it depend on the version alone; offsets after
  // it depend on the field values too.
  Add(l, {"PartyGraphics"}, Item::kTextList, 100);
  Add(l, {"PartyOverrides"}, Item::kIntList, 100);
  Add(l, {"ChoiceSkinBlend", "PanoramaParallax", "FogParallax", "KeyWaitDecideRepeat", "KeyWaitCancelRepeat"},
      Item::kI32, 100);
  Add(l, {"KeyDecide", "PadDecide", "KeyCancel", "PadCancel", "KeySub", "PadSub"}, Item::kI32, 101);
  Add(l, {"SystemValue37"}, Item::kI16, 102);
  Add(l, {"SystemStringA", "SystemStringB"}, Item::kShortText, 103);
  Add(l, {"FrameCounter"}, Item::kI32, 104);
  Add(l, {"BgmMasterVolume", "BgsMasterVolume", "SeMasterVolume"}, Item::kI32, 106);
  Add(l, {"CurrentBgmFile"}, Item::kShortText, 108);
  Add(l, {"CurrentBgmVolume", "CurrentBgmPitch", "CurrentBgmExtra"}, Item::kI32, 108);
  Add(l, {"CurrentBgsFile"}, Item::kShortText, 108);
  Add(l, {"CurrentBgsVolume", "CurrentBgsPitch", "CurrentBgsExtra"}, Item::kI32, 108);
  Add(l, {"PanoramaFile", "FogFile"}, Item::kShortText, 109);
  Add(l, {"MouseCursorVisible"}, Item::kU8, 109);
  Add(l, {"PartyCommandFlag"}, Item::kU8, 110);
  // The numbers in these names do not follow the stored order, which is 0, 2, 1.
  Add(l, {"SpareText0", "SpareText2", "SpareText1"}, Item::kShortText, 119);
  Add(l, {"SystemValue49"}, Item::kI32, 121);
  Add(l, {"SystemValue42"}, Item::kI32, 122);
  Add(l, {"SystemValue50"}, Item::kI32, 124);
  Add(l, {"SystemValue23"}, Item::kI32, 126);
  Add(l, {"CustomTileImages"}, Item::kI32, 128);
  Add(l, {"SystemValue123", "FontThickness"}, Item::kI32, 129);
  Add(l, {"SystemValue122"}, Item::kI32, 130);
  Add(l, {"SaveWithoutTiles"}, Item::kI32, 131);
  Add(l, {"DiagonalSpeedX", "DiagonalSpeedY", "ScrollMarginX", "ScrollMarginY"}, Item::kI32, 132);
  Add(l, {"PadPovAsDirection"}, Item::kU8, 134);
  Add(l, {"PadStickAsDirection"}, Item::kU8, 136);
  // 28 numbers of 4 bytes, so version 137 adds 112 bytes here.
  Add(l, {"SystemValueMap",      "FilterActive",  "MapHueMode",
          "LastHueMode",         "MapHue",        "MapSaturation",
          "MapBrightness",       "MapBlur",       "MapColourFramesLeft",
          "MapBlurFramesLeft",   "LastHue",       "LastSaturation",
          "LastBrightness",      "LastBlur",      "LastColourFramesLeft",
          "LastBlurFramesLeft",  "MapHueStart",   "MapSaturationStart",
          "MapBrightnessStart",  "MapBlurStart",  "MapColourFramesTotal",
          "MapBlurFramesTotal",  "LastHueStart",  "LastSaturationStart",
          "LastBrightnessStart", "LastBlurStart", "LastColourFramesTotal",
          "LastBlurFramesTotal"},
      Item::kI32, 137);
  Add(l, {"SystemValueEffect", "ChoiceSpacingX", "ChoiceSpacingY", "SavedLanguage"}, Item::kI32, 138);
  Add(l, {"SpareText3"}, Item::kLongText, 138);
  Add(l, {"FontSlotNames"}, Item::kTextList, 138);
  return l;
}

// Low byte first, dropping bits above the given width: -1 cast to uint32_t and written in 2 bytes
// gives FF FF.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length counts the closing 0 byte: "abc" is stored as length 4 and then 4 bytes. A
// stored_lengths entry replaces only that number; the text is still written in full, so the two
// disagree on purpose.
void PutText(std::vector<uint8_t>& out, const std::string& text, int length_bytes, const Fields& fields,
             const std::string& name) {
  auto stored = fields.stored_lengths.find(name);
  uint32_t length = stored != fields.stored_lengths.end() ? static_cast<uint32_t>(stored->second)
                                                          : static_cast<uint32_t>(text.size() + 1);
  PutLE(out, length, length_bytes);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Returns a pointer into the map, or null for an absent name, so callers can tell absent from a
// stored 0 or empty value.
template <class T>
const T* Find(const std::map<std::string, T>& map, const std::string& name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// An override changes only the count, not the elements written after it: -1 is stored as FF FF FF
// FF.
void PutCount(std::vector<uint8_t>& out, size_t size, const Fields& fields, const std::string& name) {
  const int32_t* stored = Find(fields.stored_counts, name);
  PutLE(out, static_cast<uint32_t>(stored ? *stored : static_cast<int32_t>(size)), 4);
}

void PutItem(std::vector<uint8_t>& out, const Item& item, const Fields& fields) {
  const double* number = Find(fields.numbers, item.name);
  // A double holds every 32-bit integer exactly. Going through int64_t lets negative values wrap
  // as expected when cast to uint32_t: -2 becomes FE FF FF FF in the block.
  int64_t whole = number ? static_cast<int64_t>(*number) : 0;
  switch (item.kind) {
    case Item::kU8:
      PutLE(out, static_cast<uint32_t>(whole), 1);
      break;
    case Item::kI16:
      PutLE(out, static_cast<uint32_t>(whole), 2);
      break;
    case Item::kI32:
      PutLE(out, static_cast<uint32_t>(whole), 4);
      break;
    case Item::kF32: {
      float f = number ? static_cast<float>(*number) : 0.0f;
      uint32_t bits = 0;
      // Copies the float's bit pattern instead of converting its value: 1.0 is 0x3F800000, stored
      // as 00 00 80 3F.
      std::memcpy(&bits, &f, sizeof bits);
      PutLE(out, bits, 4);
      break;
    }
    case Item::kShortText:
    case Item::kLongText: {
      const std::string* text = Find(fields.texts, item.name);
      PutText(out, text ? *text : std::string(), item.kind == Item::kShortText ? 2 : 4, fields, item.name);
      break;
    }
    case Item::kTextList: {
      const std::vector<std::string>* list = Find(fields.text_lists, item.name);
      // Declared outside the if because list may point at it until the loop ends.
      std::vector<std::string> empty;
      if (!list) list = &empty;
      PutCount(out, list->size(), fields, item.name);
      for (const std::string& text : *list) PutText(out, text, 4, fields, "");
      break;
    }
    case Item::kIntList: {
      const std::vector<int32_t>* list = Find(fields.int_lists, item.name);
      std::vector<int32_t> empty;
      if (!list) list = &empty;
      PutCount(out, list->size(), fields, item.name);
      for (int32_t v : *list) PutLE(out, static_cast<uint32_t>(v), 4);
      break;
    }
  }
}

// Both ends are inclusive: an item from 100 is in version 100 and not in 99.
bool Holds(const Item& item, int version) { return version >= item.from && version <= item.up_to; }

}  // namespace

// Built on the first call and kept until the program ends, so references to its items stay valid.
const std::vector<Item>& Layout() {
  static const std::vector<Item> layout = BuildLayout();
  return layout;
}

std::vector<uint8_t> WriteBlock(int version, const Fields& fields) {
  std::vector<uint8_t> out;
  for (const Item& item : Layout())
    if (Holds(item, version)) PutItem(out, item, fields);
  return out;
}

// Writes the preceding items into a scratch buffer and takes its size, so texts and lists count at
// their real length. Pass the same fields as to WriteBlock. "DrawRateFactor" comes after 2 single
// bytes and 4 numbers, so it starts at 2 + 16 = 18.
int32_t OffsetOf(const std::string& name, int version, const Fields& fields) {
  std::vector<uint8_t> out;
  for (const Item& item : Layout()) {
    if (!Holds(item, version)) continue;
    if (item.name == name) return static_cast<int32_t>(out.size());
    PutItem(out, item, fields);
  }
  return -1;
}

namespace {

// A read position over bytes it does not own, so the vector must outlive it. After one failed read
// ok() stays false, and later reads give 0 or an empty text without moving on.
class Parser {
 public:
  explicit Parser(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }

  // One byte is read as unsigned, wider numbers as signed: FF gives 255, while FF FF gives -1. A
  // failed read also gives 0, so only ok() tells the two apart.
  int64_t Signed(int width) {
    uint64_t value = 0;
    if (!Need(width)) return 0;
    for (int i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += width;
    if (width == 1) return static_cast<uint8_t>(value);
    if (width == 2) return static_cast<int16_t>(value);
    return static_cast<int32_t>(value);
  }
  std::string Text(int length_width) {
    int64_t length = Signed(length_width);
    // Undoes the sign for 2-byte lengths, or a text of 40000 bytes would seem to have length
    // -25536. A negative 4-byte length is refused below.
    if (length_width == 2) length = static_cast<uint16_t>(length);
    if (length < 0 || !Need(static_cast<size_t>(length))) {
      ok_ = false;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<size_t>(length));
    at_ += static_cast<size_t>(length);
    // The position has already moved by the full stored length, so cutting at the first 0 byte
    // does not affect the next item.
    return text.substr(0, text.find('\0'));
  }

 private:
  bool Need(size_t width) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + width could for a
    // huge width.
    if (ok_ && bytes_.size() - at_ >= width) return true;
    ok_ = false;
    return false;
  }
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

// Stops at the first item that does not fit; the fields set up to then stay changed, including
// that item's own entry. Bytes after the last item are not looked at.
bool ParseBlock(const std::vector<uint8_t>& block, int version, Fields* fields) {
  Parser p(block);
  for (const Item& item : Layout()) {
    if (!Holds(item, version)) continue;
    switch (item.kind) {
      case Item::kU8:
        fields->numbers[item.name] = static_cast<double>(p.Signed(1));
        break;
      case Item::kI16:
        fields->numbers[item.name] = static_cast<double>(p.Signed(2));
        break;
      case Item::kI32:
        fields->numbers[item.name] = static_cast<double>(p.Signed(4));
        break;
      case Item::kF32: {
        uint32_t bits = static_cast<uint32_t>(p.Signed(4));
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        fields->numbers[item.name] = f;
        break;
      }
      case Item::kShortText:
        fields->texts[item.name] = p.Text(2);
        break;
      case Item::kLongText:
        fields->texts[item.name] = p.Text(4);
        break;
      case Item::kTextList: {
        int64_t n = p.Signed(4);
        std::vector<std::string>& list = fields->text_lists[item.name];
        list.clear();
        // Checking ok() ends the loop at the first failed read, so a huge count in a short block
        // does not run on. A negative count gives an empty list.
        for (int64_t i = 0; i < n && p.ok(); ++i) list.push_back(p.Text(4));
        break;
      }
      case Item::kIntList: {
        int64_t n = p.Signed(4);
        std::vector<int32_t>& list = fields->int_lists[item.name];
        list.clear();
        for (int64_t i = 0; i < n && p.ok(); ++i) list.push_back(static_cast<int32_t>(p.Signed(4)));
        break;
      }
    }
    if (!p.ok()) return false;
  }
  return true;
}

}  // namespace system_state_block
