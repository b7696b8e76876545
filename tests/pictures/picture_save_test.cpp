// The picture block of save files: the record layout of every version, damage, the
// live re-creation of images and texts, and reads for snapshots that leave the running
// game alone.
#include <algorithm>
#include <functional>
#include <variant>

#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "data/escaped_text.h"
#include "data/game_save_stream.h"
#include "data/graphic_cache.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "pictures/picture_filter_list.h"
#include "platform/files.h"
#include "support/picture_save_block.h"
#include "support/text_fonts.h"

namespace picture_test {
namespace {

using picture_save_block::Record;
// Game_Picture::WriteSave writes this version, so its bytes must be read and parsed with it; tests
// of older layouts name their versions as numbers.
constexpr int kLatest = Game_SaveStream::kWriteFormatVersion;

using FieldRef = std::variant<int32_t*, uint8_t*, uint16_t*, double*>;

// The member that each stored item names.
FieldRef Field(Game_Picture& p, const std::string& name) {
  // A table from layout name to a function that returns the member's address, as a variant because
  // the members differ in type. PLAIN takes a member under its own name; PART takes one array
  // element under a name such as colourTarget.1. The addresses point into p and last no longer
  // than it.
  const std::map<std::string, std::function<FieldRef(Game_Picture&)>> fields = {
#define PLAIN(member) {#member, [](Game_Picture& q) -> FieldRef { return &q.member; }}
#define PART(member, i) {#member "." #i, [](Game_Picture& q) -> FieldRef { return &q.member[i]; }}
      PLAIN(number), PLAIN(erasing), PLAIN(erased), PLAIN(anchor), PLAIN(isString), PLAIN(isShape),
      PLAIN(xTarget), PLAIN(yTarget), PLAIN(divisionsX), PLAIN(divisionsY), PLAIN(pattern), PLAIN(opacityTarget),
      PLAIN(blendMode), PLAIN(remainingFrames), PLAIN(durationFrames), PLAIN(zoomXTarget), PLAIN(zoomYTarget),
      PLAIN(angleTarget), PART(colourTarget, 0), PART(colourTarget, 1), PART(colourTarget, 2),
      PART(colourStart, 0), PART(colourStart, 1), PART(colourStart, 2), PLAIN(toneTarget), PLAIN(toneStart),
      PLAIN(toneRemaining), PLAIN(toneDuration), PLAIN(offsetXTarget), PLAIN(offsetYTarget), PLAIN(offsetXStart),
      PLAIN(offsetYStart), PLAIN(offsetRemaining), PLAIN(offsetDuration), PLAIN(pointZoomXTarget),
      PLAIN(pointZoomXStart), PLAIN(pointZoomYTarget), PLAIN(pointZoomYStart), PLAIN(pointZoomRemaining),
      PLAIN(pointZoomDuration), PLAIN(pointZoomTarget), PLAIN(pointZoomStart), PLAIN(followsMap),
      PLAIN(tileEdges), PLAIN(fourCorner), PART(cornerXTarget, 0), PART(cornerXTarget, 1), PART(cornerXTarget, 2),
      PART(cornerXTarget, 3), PART(cornerYTarget, 0), PART(cornerYTarget, 1), PART(cornerYTarget, 2),
      PART(cornerYTarget, 3), PLAIN(blinkColour), PLAIN(blinkPeriod), PLAIN(blinkPhase), PLAIN(blinkWave),
      PLAIN(bounceZoomX), PLAIN(bounceZoomY), PLAIN(bounceCounter), PLAIN(bounceDuration), PLAIN(bouncePause),
      PLAIN(animFirst), PLAIN(animLast), PLAIN(animStepFrames), PLAIN(animCounter), PLAIN(animMode),
      PLAIN(animPattern), PART(lastShowLocation, 1), PART(lastShowLocation, 2), PART(lastShowLocation, 3),
      PART(lastMoveLocation, 1), PART(lastMoveLocation, 2), PART(lastMoveLocation, 3), PLAIN(shapeKind),
      PLAIN(shapeParam), PLAIN(shapeFill), PLAIN(pivotXTarget), PLAIN(pivotXStart), PLAIN(pivotYTarget),
      PLAIN(pivotYStart), PLAIN(pivotDuration), PLAIN(pivotRemaining), PLAIN(zoomFactorXTarget),
      PLAIN(zoomFactorXStart), PLAIN(zoomFactorYTarget), PLAIN(zoomFactorYStart), PLAIN(zoomFactorDuration),
      PLAIN(zoomFactorRemaining), PLAIN(angleOffsetTarget), PLAIN(angleOffsetStart), PLAIN(angleOffsetDuration),
      PLAIN(angleOffsetRemaining), PLAIN(nearestFilter), PLAIN(opacityOffsetTarget), PLAIN(opacityOffsetStart),
      PLAIN(opacityOffsetDuration), PLAIN(opacityOffsetRemaining), PLAIN(moviePosition), PLAIN(moviePlaying),
      PLAIN(movieLoop), PLAIN(movieVolume), PLAIN(movieSpeed), PLAIN(maskMode), PLAIN(screenshotKind),
      PLAIN(cutOut), PLAIN(cutX), PLAIN(cutWidth), PLAIN(cutY), PLAIN(cutHeight),
#undef PLAIN
#undef PART
  };
  const auto found = fields.find(name);
  EXPECT_NE(found, fields.end()) << name;
  // An unknown name fails the test and yields a null pointer, which Get and Set check before use.
  return found == fields.end() ? FieldRef{static_cast<int32_t*>(nullptr)} : found->second(p);
}

// Widens each member type to int64_t, so that a double or a byte compares directly with the stored
// int32_t. A missing member reads as -999.
int64_t Get(Game_Picture& p, const std::string& name) {
  return std::visit([](auto* v) { return v ? static_cast<int64_t>(*v) : int64_t{-999}; }, Field(p, name));
}
// Casts to the member's own type, so a value for a byte member has to fit in a byte; Distinct sees
// to that.
void Set(Game_Picture& p, const std::string& name, int32_t value) {
  std::visit([&](auto* v) { if (v) *v = static_cast<std::remove_pointer_t<decltype(v)>>(value); }, Field(p, name));
}

// Text and filters live in their own members of Record; everything else in the layout goes through
// its numbers map.
bool IsNumber(const picture_save_block::Item& item) {
  return item.kind != picture_save_block::Item::kText && item.kind != picture_save_block::Item::kFilters;
}

// Checks the picture block from both sides: Written turns live pictures into bytes, and ReadFrom
// points the global SaveStream at bytes for Game_PictureList::ReadSave. The picture_save_block
// helpers write and parse the same layout on their own, so a mistake made alike in WriteSave and
// ReadSave cannot cancel out. ReadSave(false) takes in the records alone, as a snapshot does,
// while ReadSave(true) on the live list also makes images and texts again. Tests with damaged or
// older data change a Record and let the helper write it for the chosen version.
class PictureSaveTest : public PictureTest {
 protected:
  // SaveStream may still point into a vector of the finished test body, so the pointer is dropped.
  void TearDown() override {
    SaveStream = Game_SaveStream();
    PictureTest::TearDown();
  }

  // Points the save stream at `bytes` for reading.
  void ReadFrom(std::vector<uint8_t>& bytes, int version, bool utf8 = true) {
    // A new stream clears the read position and the overrun flag of the last read. It borrows the
    // buffer, so the caller's vector has to stay alive and unchanged until the read is done.
    SaveStream = Game_SaveStream();
    SaveStream.buffer = bytes.data();
    SaveStream.size = static_cast<int32_t>(bytes.size());
    SaveStream.format_version = static_cast<int16_t>(version);
    SaveStream.text_is_utf8 = utf8 ? 1 : 0;
  }

  static std::vector<uint8_t> Written(const std::vector<Game_Picture>& pictures) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteSaveStreamTwoPass(
        [&] {
          // The record count comes first, in two bytes, then the records in list order.
          SaveStream.WriteInt16(static_cast<int16_t>(pictures.size()));
          for (const Game_Picture& p : pictures) p.WriteSave();
        },
        &bytes));
    return bytes;
  }

  // Every stored number of the record distinct, so that a swapped pair shows.
  static Record Distinct() {
    Record r;
    int32_t value = 1;
    for (const auto& item : picture_save_block::Layout()) {
      if (!IsNumber(item)) continue;
      ++value;
      // A byte item gets 3 to 202, which fits; a wider one gets 1001 times value, so value 2 is
      // stored as 2002.
      r.numbers[item.name] = item.kind == picture_save_block::Item::kU8 ? value % 200 + 3 : value * 1000 + value;
    }
    // A record that survives reading: shown, no capture, not erased.
    r.numbers["erased"] = 0;
    r.numbers["isString"] = 0;
    r.numbers["screenshotKind"] = -7;
    r.text = "pic.png";
    r.filters = {{1, 2, 3, 4, 5}, {3, 0, 0, 0, 9}};
    return r;
  }
};

TEST_F(PictureSaveTest, EveryFieldRoundTripsAtTheWrittenVersion) {
  const Record record = Distinct();
  Game_Picture p;
  for (const auto& [name, value] : record.numbers) Set(p, name, value);
  p.sourceName = record.text;
  p.filters = record.filters;
  std::vector<uint8_t> written = Written({p});
  // Compares with the helper's own bytes. A plain write and read would not notice two fields
  // swapped in both.
  EXPECT_EQ(written, picture_save_block::WriteBlock(kLatest, {record}));

  ReadFrom(written, kLatest);
  Game_PictureList list;
  ASSERT_TRUE(list.ReadSave(false));
  ASSERT_EQ(list.records.size(), 1u);
  Game_Picture& read = list.records[0];
  for (const auto& [name, value] : record.numbers) EXPECT_EQ(Get(read, name), value) << name;
  EXPECT_EQ(read.sourceName, "pic.png");
  EXPECT_EQ(read.filters, record.filters);
  // Not stored: the rest keeps its defaults; read steps set these.
  EXPECT_EQ(read.xStart, 0);
  EXPECT_EQ(read.imageHandle, 0);
  // No image was made, so the picture has nothing to draw yet.
  EXPECT_EQ(read.hidden, 1);
  EXPECT_EQ(read.movieRestart, 1);
  EXPECT_EQ(read.anchorStart, read.anchor);
  EXPECT_EQ(read.privateScreen, -1);
  EXPECT_EQ(Written(list.records), written);
}

TEST_F(PictureSaveTest, DoublesAreStoredTruncatedAndSaturated) {
  Game_Picture p;
  p.sourceName = "a.png";
  p.xTarget = 12.9;
  p.yTarget = -0.5;
  // Far outside int32_t: a bare cast from such a double is undefined in C++, so the writer has to
  // clamp first.
  p.zoomXTarget = 1e12;
  p.cornerXTarget[2] = -1e12;
  std::vector<uint8_t> bytes = Written({p});
  std::vector<Record> records;
  ASSERT_TRUE(picture_save_block::ParseBlock(bytes, kLatest, &records));
  EXPECT_EQ(records[0].numbers["xTarget"], 12);
  EXPECT_EQ(records[0].numbers["yTarget"], 0);
  EXPECT_EQ(records[0].numbers["zoomXTarget"], INT32_MAX);
  EXPECT_EQ(records[0].numbers["cornerXTarget.2"], INT32_MIN);
  // An empty text is its zero byte alone: 12 + 1 + 383 + 28 bytes.
  p.sourceName.clear();
  EXPECT_EQ(Written({p}).size(), 2u + 424u);
}

TEST_F(PictureSaveTest, ErasedRecordsAreDroppedAndTheRestKeepTheirOrder) {
  std::vector<Record> records(4);
  const int32_t numbers[] = {5, 9, 40, 100000};
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].numbers["number"] = numbers[i];
    records[i].text = "x.png";
  }
  records[1].numbers["erased"] = 1;
  records[2].text.clear();              // nothing to show: finally erased
  records[3].numbers["screenshotKind"] = 2;  // a capture does not survive
  // This copy stands after 100000 in the block although its number becomes 200. With 100000
  // dropped, the numbers left are 5 and 200, still ascending.
  records.push_back(records[0]);
  records.back().numbers["number"] = 200;
  records.back().numbers["isString"] = 1;
  records.back().text.clear();  // an empty string picture stays
  std::vector<uint8_t> block = picture_save_block::WriteBlock(kLatest, records);
  ReadFrom(block, kLatest);
  Game_PictureList list;
  ASSERT_TRUE(list.ReadSave(false));
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(list.records[0].number, 5);
  EXPECT_EQ(list.records[1].number, 200);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.FindIndex(200), 1);
  // Dropped records are read to their end as well, or the next one would start at a wrong byte.
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size()));
}

// Two records of each version: the second is found at its place, the groups the
// version lacks keep their defaults, and the version-gated steps follow.
TEST_F(PictureSaveTest, OlderVersionsReadTheirGroupsOnly) {
  // The layout grew between these versions; each item names the first version that stores it in
  // its from member.
  const int versions[] = {104, 105, 107, 114, 115, 116, 117, 118, 124, 125, 129, 135, 136, 137};
  for (int version : versions) {
    SCOPED_TRACE(version);
    Record first = Distinct(), second = Distinct();
    // The number and name differ from the first record, so a read that ends too early or too late
    // in the first shows in the second.
    second.numbers["number"] = 77;
    second.text = "second.png";
    std::vector<uint8_t> block = picture_save_block::WriteBlock(version, {first, second});
    ReadFrom(block, version);
    Game_PictureList list;
    ASSERT_TRUE(list.ReadSave(false));
    EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size()));
    ASSERT_EQ(list.records.size(), 2u);
    // Supplies the defaults that items newer than the version must keep.
    Game_Picture fresh;
    for (Game_Picture* read : {&list.records[0], &list.records[1]}) {
      const Record& want = read == &list.records[0] ? first : second;
      for (const auto& item : picture_save_block::Layout()) {
        if (!IsNumber(item)) continue;
        // At version 124, for example, an item with from 125 must read as in fresh, and one with
        // from 124 or less as written.
        EXPECT_EQ(Get(*read, item.name), version >= item.from ? want.numbers.at(item.name) : Get(fresh, item.name))
            << item.name;
      }
      EXPECT_EQ(read->filters.size(), version >= 137 ? 2u : 0u);
    }
    EXPECT_EQ(list.records[1].sourceName, "second.png");
    // A read from 135 on asks for a movie restart; from 137 on the anchor is copied to its start
    // value.
    EXPECT_EQ(list.records[0].movieRestart, version >= 135 ? 1 : 0);
    EXPECT_EQ(list.records[0].anchorStart, version >= 137 ? list.records[0].anchor : 0);
  }
}

TEST_F(PictureSaveTest, TextsAreConvertedAndUpgradedByVersion) {
  // The older form: 0x01, the old colour code 0x02, three digits and the byte 1.
  const std::string old_colour = "\x01\x02\x0E\x0E\x18\x01";
  // The newer form has the byte 0x06 after the leading 0x01; the rest is unchanged.
  const std::string colour = "\x01\x06\x02\x0E\x0E\x18\x01";
  // Version 124 text gets the new code, while 125 has it already and must not get it twice. With
  // the UTF-8 flag off the bytes count as Shift_JIS: 83 65, 83 58 and 83 67 are テ, ス and ト.
  struct Row {
    int version;
    bool utf8, is_string;
    std::string stored, read;
  } rows[] = {
      {124, true, true, "a" + old_colour, "a" + colour},
      {125, true, true, "a" + colour, "a" + colour},
      {124, true, false, old_colour, old_colour},  // a file name is never upgraded
      {139, false, false, "\x83\x65\x83\x58\x83\x67.png", "テスト.png"},
      {139, false, true, "\x83\x65" + colour, "テ" + colour},  // escape runs kept byte for byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    Record r;
    r.numbers["isString"] = row.is_string ? 1 : 0;
    r.text = row.stored;
    std::vector<uint8_t> block = picture_save_block::WriteBlock(row.version, {r});
    ReadFrom(block, row.version, row.utf8);
    Game_PictureList list;
    ASSERT_TRUE(list.ReadSave(false));
    ASSERT_EQ(list.records.size(), 1u);
    // One stored text serves two members: isString sends it to the text context, otherwise it is
    // the source name.
    EXPECT_EQ(row.is_string ? list.records[0].textContext.sourceText : list.records[0].sourceName, row.read);
  }
}

TEST_F(PictureSaveTest, LongTextsReadBackAndTooLongOnesAreCutOnACharacter) {
  Record r;
  // More than a signed 16-bit length can hold, and still read back whole.
  r.text = std::string(40000, 'a');
  std::vector<uint8_t> block = picture_save_block::WriteBlock(kLatest, {r});
  ReadFrom(block, kLatest);
  Game_PictureList list;
  ASSERT_TRUE(list.ReadSave(false));
  EXPECT_EQ(list.records.at(0).sourceName.size(), 40000u);

  // 32,767 bytes ending in a three-byte character that straddles the limit.
  Game_Picture p;
  // 32765 + 3 = 32768 is one byte over. Cutting at 32767 would keep two of the three bytes of the
  // last character and leave broken UTF-8, so the whole character goes.
  p.sourceName = std::string(32765, 'b') + "あ";
  ASSERT_EQ(p.sourceName.size(), 32768u);
  std::vector<uint8_t> written = Written({p});
  ReadFrom(written, kLatest);
  // The same list is used again: the read replaces the 40000-byte record instead of adding to it.
  ASSERT_TRUE(list.ReadSave(false));
  EXPECT_EQ(list.records.at(0).sourceName, std::string(32765, 'b'));
}

TEST_F(PictureSaveTest, DamagedBlocksFailWithTheOverrunFlag) {
  Record good = Distinct();
  const std::vector<uint8_t> whole = picture_save_block::WriteBlock(kLatest, {good, good});
  // Every shorter length is tried, from an empty buffer up to one byte missing, so the data ends
  // at each possible place.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
    ReadFrom(part, kLatest);
    Game_PictureList list;
    ASSERT_FALSE(list.ReadSave(false)) << cut;
    ASSERT_EQ(SaveStream.overrun, 1) << cut;
    // The first record may be complete, but a partly read second one must not stay in the list.
    EXPECT_LE(list.records.size(), 1u);
  }
  // Each row leaves the contents as they are and falsifies one stored count or length.
  // stored_count replaces the record count when it has a value.
  struct Case {
    const char* name;
    std::function<void(Record&)> damage;
    std::optional<int16_t> stored_count;
  } cases[] = {
      {"negative count", [](Record&) {}, int16_t{-1}},
      {"more records than bytes", [](Record&) {}, int16_t{200}},
      {"text length 0", [](Record& r) { r.stored_text_length = 0; }, {}},
      {"text past the end", [](Record& r) { r.stored_text_length = 60000; }, {}},
      {"negative filter count", [](Record& r) { r.stored_filter_count = -1; }, {}},
      {"huge filter count", [](Record& r) { r.stored_filter_count = INT32_MAX; }, {}},
      {"negative value count", [](Record& r) { r.stored_value_counts[1] = -5; }, {}},
      {"huge value count", [](Record& r) { r.stored_value_counts[0] = 1 << 30; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = good;
    // A huge count has to be held against the bytes left before memory is reserved or sizes are
    // multiplied: 1 << 30 values of four bytes make 2^32, which is 0 in 32 bits.
    c.damage(r);
    std::vector<uint8_t> block = picture_save_block::WriteBlock(kLatest, {r}, c.stored_count);
    ReadFrom(block, kLatest);
    Game_PictureList list;
    EXPECT_FALSE(list.ReadSave(false));
    EXPECT_EQ(SaveStream.overrun, 1);
    EXPECT_TRUE(list.records.empty());
  }
}

// A snapshot's read touches nothing of the running game: no image made or released,
// no name given up, the live list as it was.
TEST_F(PictureSaveTest, ReadsForSnapshotsLeaveTheRunningGameAlone) {
  File("live.png", Png(4, 4));
  Game_Picture& live = Add(3, "live.png");
  ASSERT_TRUE(live.LoadSource(1, 1, "live.png"));
  live.hidden = 0;
  // Gives the picture a private screen, one of the handles compared at the end.
  live.ApplyFilter({3, 0, 0, 0, 0});
  SystemState.FullCaptureImage = platform::MakeImage(8, 8);
  // Adding may move the records, so live is not used from here on.
  Game_Picture& capture = Add(5, "<SCREENSHOT>");
  ASSERT_TRUE(capture.LoadSource(1, 1, "<SCREENSHOT>"));
  capture.screenshotKind = 2;
  // A name already waiting for release: the reads must neither release it nor add another.
  PictureImageCache.pendingRelease.insert("old.png");
  const std::vector<Game_Picture> before = PictureList.records;
  const int images = platform::ImageCount();
  const int entries = PictureImageCache.Size();

  Record shown = Distinct();
  shown.numbers["number"] = 3;
  shown.text = "live.png";
  Record captured;
  captured.numbers["number"] = 5;
  captured.numbers["screenshotKind"] = 2;
  captured.text = "<SCREENSHOT>";
  Record short_filter = shown;
  short_filter.filters = {{3, 0, 0, 0}};
  Record damaged = shown;
  damaged.stored_filter_count = INT32_MAX;
  // The first block reads through, the second breaks off at its filter count. The result is
  // ignored, as both paths must leave no trace.
  for (const auto& records : {std::vector<Record>{shown, captured, short_filter}, std::vector<Record>{damaged}}) {
    std::vector<uint8_t> block = picture_save_block::WriteBlock(kLatest, records);
    ReadFrom(block, kLatest);
    // Destroyed at the end of each round, so the counts below also cover what its going away might
    // release.
    Game_PictureList snapshot;
    snapshot.ReadSave(false);
  }
  EXPECT_EQ(platform::ImageCount(), images);
  EXPECT_EQ(PictureImageCache.Size(), entries);
  EXPECT_EQ(PictureImageCache.pendingRelease, std::set<std::string>{"old.png"});
  EXPECT_TRUE(PictureImageCache.lastEraser.empty());
  ASSERT_EQ(PictureList.records.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(PictureList.records[i].imageHandle, before[i].imageHandle);
    EXPECT_EQ(PictureList.records[i].privateScreen, before[i].privateScreen);
    EXPECT_EQ(PictureList.records[i].divisionHandles, before[i].divisionHandles);
  }
}

// A string picture drawn with nearest sampling keeps it through a save and a load: the
// glyphs after an inline image that asks for nearest sampling draw as they did before.
TEST_F(PictureSaveTest, AStringPictureWithAnImageDrawsTheSameAfterALoad) {
  test_support::UseOnlyTheProjectGothicFont();
  test_support::GiveEveryFontSlotTheProjectGothic();
  SystemState.SystemFontSize = 24;
  File("dot.png", Png(4, 4, kBlue));
  const std::string folder = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));  // inline images load from there
  SmoothScaling = 1;
  SystemState.SystemValue123 = 1;
  constexpr uint32_t kGrey = 0xFF808080;
  // Each call draws on a new screen with bilinear drawing set beforehand, so nearest sampling in
  // the result comes from the picture's own drawing.
  auto drawn = [] {
    const int screen = platform::MakeScreen(128, 96, false);
    platform::SetDrawTarget(screen);
    platform::DrawBox(0, 0, 128, 96, kGrey, true);
    platform::SetDrawMode(platform::kDrawBilinear);
    At(1).textContext.revealed = Game_TextContext::kRevealAll;  // as the update reveals it
    PictureList.DrawLayer(0);
    std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(screen);
    platform::DeleteImage(screen);
    return pixels;
  };
  Game_Picture& p = Add(1);
  // The 300 percent zoom matters: unscaled, nearest and bilinear sampling can give the same
  // pixels.
  p.ShowText(0, 0, 1, 255, 0, 0, 300, 300, 0, 0, kNeutralColour, 0, false,
             EncodeEscape(EscapeCode::ImageNearest) + "dot.png]Ab");
  const std::vector<uint32_t> before = drawn();
  // Counts pixels that are neither background nor image, which leaves the glyphs. Without them the
  // comparison after the load would say nothing about text.
  const auto lit = std::count_if(before.begin(), before.end(), [](uint32_t c) { return c != kGrey && c != kBlue; });
  EXPECT_GT(lit, 0);  // glyphs as well as the image
  std::vector<uint8_t> bytes = Written({p});
  PictureList.Clear(true);
  // Changed between save and load, so the sampling has to come from the record and not from the
  // current setting.
  SystemState.SystemValue123 = 0;
  ReadFrom(bytes, kLatest);
  EXPECT_TRUE(PictureList.ReadSave(true));
  EXPECT_EQ(drawn(), before);

  SmoothScaling = 0;
  ClearGraphicCache();
  platform::SetCurrentFolder(folder);
  platform::DeleteAllFontHandles();
  // The cache would otherwise still hold the handles deleted just above.
  FontCache = Game_FontCache();
  platform::testing::RemoveAllPrivateFonts();
  platform::testing::HideSystemFonts(false);
}

// A repeated filter that darkens again stays in the kept list, so the loaded picture is
// as dark as the running one; two inversions cancel, in opaque and see-through pixels
// alike.
TEST_F(PictureSaveTest, RepeatedFiltersLookTheSameAfterALoad) {
  constexpr uint32_t kPink = 0xFFF0A0A0, kSeeThroughPink = 0x80F0A0A0, kFaintGreen = 0x1F20E040;
  // Alpha runs from full through 0x80 and 0x1F down to 0, so a filter that treats see-through
  // pixels differently shows up too.
  const std::vector<uint32_t> image = {kPink, kSeeThroughPink, kFaintGreen, 0x00000000, 0xFF102030, 0xC0FFFFFF};
  File("tile.png", test_support::PngFile(image, 3, 2));
  auto drawn = [] {
    const int screen = platform::MakeScreen(16, 8, false);
    platform::SetDrawTarget(screen);
    platform::DrawBox(0, 0, 16, 8, 0xFF808080, true);
    PictureList.DrawLayer(0);
    std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(screen);
    platform::DeleteImage(screen);
    return pixels;
  };
  // Saves the picture, empties the list, loads it live, draws it and empties the list again.
  // References into the list are dead afterwards, so the callers pass a copy.
  auto loaded = [&](const Game_Picture& p) {
    std::vector<uint8_t> bytes = Written({p});
    PictureList.Clear(true);
    ReadFrom(bytes, kLatest);
    EXPECT_TRUE(PictureList.ReadSave(true));
    std::vector<uint32_t> pixels = drawn();
    PictureList.Clear(true);
    return pixels;
  };
  // Effect kinds and their values; the entry a picture keeps is the kind less 21.
  struct Filter {
    int32_t kind, p1, p2, p3, fifth;
  };
  const Filter grey{22, 0, -255, 0, 0}, green{22, 120, 0, 0, 0}, darker{22, 0, 0, -100, 0};
  const Filter invert{24, 0, 0, 0, 0}, blur{23, 3, 0, 0, 0}, level{26, 40, 200, 20, 235};
  auto then_times = [](Filter first, Filter repeated, int times) {
    std::vector<Filter> list{first};
    list.insert(list.end(), times, repeated);
    return list;
  };
  struct Case {
    const char* what;
    std::vector<Filter> applied;
    size_t kept;
  };
  // The last number is the length of the kept list. A repeat that changes nothing adds no entry, a
  // repeat that darkens further does, and the second inversion takes the first away.
  const Case cases[] = {
      // Settings that are their own result do not crowd out the filter before them.
      {"inverted, then grey 8 times", then_times(invert, grey, 8), 2},
      {"blurred, then hue 120 8 times", then_times(blur, green, 8), 2},
      {"levelled, then grey 8 times", then_times(level, grey, 8), 2},
      {"inverted, then grey 7 times", then_times(invert, grey, 7), 2},
      {"brightness -100 twice", {darker, darker}, 2},
      {"two inversions", {invert, invert}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game_Picture& p = Add(1);
    Show(p, {.source = "tile.png", .x = 2, .y = 2});
    for (const Filter& f : c.applied) p.SetEffect(f.kind, f.p1, f.p2, f.p3, f.fifth);
    EXPECT_EQ(p.filters.size(), c.kept);
    const std::vector<uint32_t> live = drawn();
    const Game_Picture shown = p;
    EXPECT_EQ(loaded(shown), live);
    // The previous build kept every repeat: its saves of lists within the bound load
    // to the same picture.
    if (c.applied.size() > picture_filters::kMaxKeptFilters) continue;
    Game_Picture previous = shown;
    // Builds the full list by hand with every repeat in it; kind 22, for example, is stored as 1.
    previous.filters.clear();
    for (const Filter& f : c.applied) previous.filters.push_back({f.kind - 21, f.p1, f.p2, f.p3, f.fifth});
    EXPECT_EQ(loaded(previous), live);
  }
  // The darkening went in twice: 240 -> 146 -> 89.
  Game_Picture& p = Add(1);
  // The numbers follow from scaling by 155 / 255 and rounding in each pass. Red goes from 240 to
  // 145.9, so 146, then to 88.7, so 89 or 0x59; green and blue go from 160 to 97 to 59 or 0x3B.
  Show(p, {.source = "tile.png"});
  for (int i = 0; i < 2; ++i) p.SetEffect(darker.kind, darker.p1, darker.p2, darker.p3, darker.fifth);
  EXPECT_EQ(platform::testing::ReadImagePixels(p.imageHandle).front(), 0xFF593B3Bu);
}

// Live reads make each kind of picture again from the game folder.
TEST_F(PictureSaveTest, LiveReadsMakeImagesTextsAndShapesAgain) {
  File("grid.png", Png(8, 4));
  File("window.png", Png(12, 12));
  // The loaded text takes its reveal speed from this setting, as checked below.
  SystemState.PictureTextSpeed = 37;
  // A capture has to be there before the load, as record 8 refers to it.
  SystemState.FullCaptureScreen = platform::MakeImage(16, 16);
  SystemState.FullCaptureImage = platform::CopyImage(SystemState.FullCaptureScreen);
  auto record = [](int32_t number, const std::string& text, std::map<std::string, int32_t> numbers) {
    Record r;
    r.numbers["shapeKind"] = -1;  // an image, unless the row says otherwise
    // The row's values come after the default, so a row can name another shapeKind, as record 3
    // does.
    for (const auto& [name, value] : numbers) r.numbers[name] = value;
    r.numbers["number"] = number;
    r.text = text;
    return r;
  };
  std::vector<Record> records = {
      record(1, "grid.png", {{"divisionsX", 2}, {"divisionsY", 2}}),
      record(2, "window.png", {{"isShape", 1}, {"divisionsX", 60}, {"divisionsY", 40}}),
      record(3, "<SQUARE>", {{"isShape", 1}, {"divisionsX", 5}, {"divisionsY", 5}, {"shapeKind", 0}}),
      record(4, "Hello", {{"isString", 1}}),
      record(5, "gone.png", {}),
      record(6, "grid.png", {{"divisionsX", 1}, {"divisionsY", 1}, {"cutOut", 1}, {"cutWidth", 3}, {"cutHeight", 2}}),
      record(7, "grid.png", {{"divisionsX", 1}, {"divisionsY", 1}}),
      record(8, "<SCREENSHOT>", {{"screenshotKind", 2}}),
  };
  // These belong to record 7. The last entry has four values instead of five and is to be skipped.
  records[6].filters = {{3, 0, 0, 0, 0}, {5, 10, 200, 0, 255}, {3, 0, 0, 0}};
  // 136 is below the version that stores filters, cut-outs and the capture kind, so the same
  // records are tested with and without them.
  for (int version : {136, kLatest}) {
    SCOPED_TRACE(version);
    PictureList.Clear(true);
    TakeReportedErrorsForTest();
    std::vector<uint8_t> block = picture_save_block::WriteBlock(version, records);
    ReadFrom(block, version);
    platform::testing::StartDrawLog();
    ASSERT_TRUE(PictureList.ReadSave(true));
    const std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
    platform::testing::StopDrawLog();

    Game_Picture& grid = At(1);
    EXPECT_EQ(grid.hidden, 0);
    EXPECT_EQ(grid.divisionHandles.size(), 4u);
    EXPECT_EQ(std::pair(grid.cellWidthStart, grid.cellHeightStart), std::pair(4, 2));
    EXPECT_EQ(grid.loadedName, "grid.png");
    Game_Picture& window = At(2);
    EXPECT_EQ(window.hidden, 0);
    // A window picture is cut into nine pieces, while its divisionsX and divisionsY keep the size
    // 60 x 40.
    EXPECT_EQ(window.divisionHandles.size(), 9u);
    EXPECT_EQ(std::pair(window.divisionsX, window.divisionsY), std::pair(60, 40));
    EXPECT_EQ(At(3).hidden, 0);
    EXPECT_EQ(At(3).imageHandle, 0);
    Game_Picture& text = At(4);
    EXPECT_EQ(text.hidden, 0);
    EXPECT_EQ(text.textContext.revealSpeed, 37);
    EXPECT_GT(text.cellWidth, 0);
    EXPECT_EQ(text.cellWidthStart, text.cellWidth);
    EXPECT_GT(text.cellHeight, 0);
    // A missing file is reported; the picture stays, hidden.
    EXPECT_EQ(At(5).hidden, 1);
    EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
    // Cut-outs and filters are stored from 137 on.
    const bool filters_stored = version >= 137;
    EXPECT_EQ(std::pair(At(6).cellWidth, At(6).cellHeight), filters_stored ? std::pair(3, 2) : std::pair(8, 4));
    // Filters in their order on a private copy; the short entry stays unapplied.
    EXPECT_EQ(At(7).privateScreen != -1, filters_stored);
    // Collects the log entries whose operation starts with Filter, which shows the order as well
    // as the number of passes.
    std::vector<std::string> filter_calls;
    for (const auto& entry : log)
      if (entry.operation.rfind("Filter", 0) == 0) filter_calls.push_back(entry.operation);
    const std::vector<std::string> applied = {"FilterInvert", "FilterLevel"};
    EXPECT_EQ(filter_calls, filters_stored ? applied : std::vector<std::string>());
    // Before the capture kind was stored, a capture picture is made from the current one.
    const bool capture_kept = PictureList.FindIndex(8) < static_cast<int32_t>(PictureList.records.size());
    EXPECT_EQ(capture_kept, version < 137);
    if (capture_kept) {
      // The picture uses the current capture's handle itself, not a copy.
      EXPECT_EQ(At(8).imageHandle, SystemState.FullCaptureImage);
    }

    // A later show of another source gives the loaded image up.
    grid.Show(1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, Game_Picture::kNeutralTone, 0, false, 0, "window.png");
    EXPECT_EQ(PictureImageCache.pendingRelease.count("grid.png"), 1u);
  }
}

// A damaged save cannot fill the image table or freeze a load: a stored grid is held to
// the show command's limits, and a long filter list is kept short before it is applied.
TEST_F(PictureSaveTest, LoadedRecordsKeepTheShowLimitsAndAShortFilterList) {
  File("grid.png", Png(8, 4));
  auto record = [](int32_t number, int32_t columns, int32_t rows) {
    Record r;
    r.numbers = {{"number", number}, {"shapeKind", -1}, {"divisionsX", columns}, {"divisionsY", rows}};
    r.text = "grid.png";
    return r;
  };
  // 100 x 100 makes 10000 cells, which reaches the limit, so record 1 is refused; 2 x 2 passes.
  std::vector<Record> records = {record(1, 100, 100), record(2, 2, 2), record(3, 1, 1)};
  records[2].filters.assign(2000, {2, 5, 0, 0, 0});  // blurs
  std::vector<uint8_t> block = picture_save_block::WriteBlock(kLatest, records);
  ReadFrom(block, kLatest);
  platform::testing::StartDrawLog();
  // The read still succeeds: a refused grid is reported and dropped, and the records after it
  // load.
  ASSERT_TRUE(PictureList.ReadSave(true));
  const std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
  platform::testing::StopDrawLog();

  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, FormatText(Localize("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"), 1, 100, 100));
  ASSERT_EQ(PictureList.records.size(), 2u);
  EXPECT_EQ(PictureList.records[0].number, 2);
  EXPECT_EQ(At(2).divisionHandles.size(), 4u);
  EXPECT_EQ(At(3).filters.size(), picture_filters::kMaxKeptFilters);
  // Counts the filter calls made during the load. If the list were cut after being applied, this
  // would be 2000.
  size_t passes = 0;
  for (const auto& entry : log) passes += entry.operation.rfind("Filter", 0) == 0 ? 1 : 0;
  EXPECT_EQ(passes, picture_filters::kMaxKeptFilters);
}

}  // namespace
}  // namespace picture_test
