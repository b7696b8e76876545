// A character's save record: the bytes written, the round trip, the fields each format
// version holds, names from code-page saves, overlays and damaged records.
#include <functional>
#include <string>
#include <vector>

#include "save_block_fixture.h"

namespace map_test {
namespace {

using map_save_blocks::StoredCharacter;

constexpr int kLatest = 139;

std::vector<uint8_t> Record(int version, const StoredCharacter& c) {
  return map_save_blocks::Character(version, c);
}

class CharacterSaveTest : public SaveBlockTest {
 protected:
  bool Load(Game_Character& c, std::vector<uint8_t> bytes, int version = kLatest, bool utf8 = true) {
    StartReading(std::move(bytes), version, utf8);
    return c.Load();
  }
};

TEST_F(CharacterSaveTest, SaveWritesTheNewestRecordByteForByte) {
  Game_Character fresh;
  EXPECT_EQ(Written([&] { return fresh.Save(); }), Record(kLatest, StoredCharacter()));
  Game_Character full = Populated(2);
  EXPECT_EQ(Written([&] { return full.Save(); }), Record(kLatest, StoredFrom(full)));
}

TEST_F(CharacterSaveTest, RoundTripRestoresEveryStoredFieldAndStandsStill) {
  const Game_Character original = Populated(2);
  const std::vector<uint8_t> bytes = Written([&] { return original.Save(); });
  Game_Character loaded = Populated(3);
  loaded.DrawnX = loaded.DrawnY = 12345;
  ASSERT_TRUE(Load(loaded, bytes));
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(Written([&] { return loaded.Save(); }), bytes);
  EXPECT_EQ(loaded.GraphicKind, 1);  // the kind follows the name
  EXPECT_EQ(loaded.OverlayGraphics, original.OverlayGraphics);
  // Half tiles to quarter pixels, plus the pixel shift (3, -2).
  EXPECT_EQ(loaded.DrawnX, 6 * 32 * 2 + 4 * 3);
  EXPECT_EQ(loaded.DrawnY, 11 * 32 * 2 - 4 * 2);
  EXPECT_FALSE(loaded.IsMoving());
}

// One row per format version at which the record changed: a field the version holds
// is read, one it lacks keeps the character's previous value.
class CharacterVersionTest : public CharacterSaveTest, public ::testing::WithParamInterface<int> {};

struct Field {
  const char* name;
  int since;
  std::function<std::string(const Game_Character&)> get;
};

template <class T>
std::string Text(const T& v) {
  return std::to_string(v);
}
std::string Text(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += s + "|";
  return out;
}
std::string Text(const std::vector<int32_t>& list) {
  std::string out;
  for (int32_t v : list) out += std::to_string(v) + "|";
  return out;
}

#define FIELD(member, since) \
  Field { #member, since, [](const Game_Character& c) { return Text(c.member); } }

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      FIELD(Id, 0),
      FIELD(X, 0),
      FIELD(Y, 0),
      FIELD(Height, 0),
      FIELD(Erased, 0),
      FIELD(TileGraphic, 0),
      {"GraphicFile", 0, [](const Game_Character& c) { return c.GraphicFile; }},
      FIELD(Opacity, 0),
      FIELD(BlendMode, 0),
      FIELD(Direction, 0),
      FIELD(Pattern, 0),
      FIELD(ForcedRoute, 0),
      FIELD(PassThrough, 0),
      {"Route", 0,
       [](const Game_Character& c) { return Text(c.Route.Settings[0]) + Text(c.Route.Commands.size()); }},
      {"SavedRoute", 0,
       [](const Game_Character& c) {
         return Text(c.SavedRoute.Settings[1]) + Text(c.SavedRoute.Commands[0].Args[0]);
       }},
      FIELD(MoveType, 0),
      FIELD(MoveSpeed, 0),
      FIELD(MoveFrequency, 0),
      FIELD(AnimationSpeed, 0),
      FIELD(RoutePosition, 0),
      FIELD(SavedRoutePosition, 0),
      FIELD(DirectionFixed, 0),
      FIELD(TopPass, 0),
      FIELD(TurnedTowardHero, 0),
      FIELD(ReservedList, 0),
      FIELD(AnimatesWhileWalking, 112),
      FIELD(AnimatesWhileStanding, 112),
      FIELD(BlinkColour, 115),
      FIELD(BlinkPeriod, 115),
      FIELD(BlinkPhase, 115),
      FIELD(BlinkMode, 115),
      FIELD(StepWidth, 120),
      FIELD(OpacityChangeTarget, 133),
      FIELD(OpacityChangeDuration, 133),
      FIELD(OpacityChangeFramesLeft, 133),
      FIELD(OverlayGraphics, 138),
      FIELD(EffectNumber, 138),
      FIELD(DrawingFilter, 138),
      FIELD(PixelShiftX, 138),
      FIELD(PixelShiftY, 138),
      FIELD(WalkInPlace, 139),
  };
  return fields;
}

TEST_P(CharacterVersionTest, FieldsComeOnlyFromTheVersionThatHoldsThem) {
  const int version = GetParam();
  const Game_Character prior = Populated(1);
  const Game_Character stored = Populated(2);
  const std::vector<uint8_t> bytes = Record(version, StoredFrom(stored));
  Game_Character loaded = prior;
  ASSERT_TRUE(Load(loaded, bytes, version));
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));
  for (const Field& f : Fields()) {
    const Game_Character& expected = version >= f.since ? stored : prior;
    EXPECT_EQ(f.get(loaded), f.get(expected)) << f.name << " at version " << version;
  }
  // The prior pixel shift (2, -1) stays, yet an old record stands on its half tile.
  const int32_t shift_x = version >= 138 ? 3 : 0;
  const int32_t shift_y = version >= 138 ? -2 : 0;
  EXPECT_EQ(loaded.DrawnX, 6 * 64 + 4 * shift_x);
  EXPECT_EQ(loaded.DrawnY, 11 * 64 + 4 * shift_y);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, CharacterVersionTest,
                         ::testing::Values(99, 100, 104, 105, 111, 112, 113, 114, 115, 119, 120, 132, 133, 137,
                                           138, 139));

TEST_F(CharacterSaveTest, OverlaysAreSetLayerByLayerAndTrailingEmptyNamesDrop) {
  struct Case {
    std::vector<std::string> stored;
    std::vector<std::string> loaded;
  };
  const Case cases[] = {
      {{"", "a", ""}, {"", "a"}},
      {{}, {}},
      {{"", ""}, {}},
      // Names past the fifth land on the fifth layer.
      {{"1", "2", "3", "4", "5", "6", ""}, {"1", "2", "3", "4"}},
      {{"1", "2", "3", "4", "5", "6", "7"}, {"1", "2", "3", "4", "7"}},
  };
  for (const Case& c : cases) {
    StoredCharacter s;
    s.overlays = c.stored;
    Game_Character loaded;
    loaded.OverlayGraphics = {"old", "old", "old"};
    ASSERT_TRUE(Load(loaded, Record(kLatest, s)));
    EXPECT_EQ(loaded.OverlayGraphics, c.loaded);
    EXPECT_EQ(loaded.GraphicChanged, c.stored.empty() ? 0 : 1);
  }
}

TEST_F(CharacterSaveTest, CodePageRecordConvertsTheGraphicAndOverlayNames) {
  StoredCharacter s;
  s.graphic = "\x82\xA0T.png";  // "あT.png" in the Japanese code page
  s.overlays = {"\x82\xA2.png"};
  Game_Character loaded;
  ASSERT_TRUE(Load(loaded, Record(kLatest, s), kLatest, false));
  EXPECT_EQ(loaded.GraphicFile, "あT.png");
  EXPECT_EQ(loaded.GraphicKind, 1);
  EXPECT_EQ(loaded.OverlayGraphics, std::vector<std::string>{"い.png"});
  // A UTF-8 save takes the bytes as they are.
  s.graphic = "あ.png";
  ASSERT_TRUE(Load(loaded, Record(kLatest, s)));
  EXPECT_EQ(loaded.GraphicFile, "あ.png");
}

// A script may set any text as a graphic name; one too long for the int16 length is
// cut on a character boundary instead of wrapping the length.
TEST_F(CharacterSaveTest, OverlongGraphicNameIsCutToWhatTheLengthHolds) {
  Game_Character c;
  std::string name = "x";
  while (name.size() < 40000) name += "あ";
  c.SetGraphic(name);
  const std::vector<uint8_t> bytes = Written([&] { return c.Save(); });
  Game_Character loaded;
  ASSERT_TRUE(Load(loaded, bytes));
  EXPECT_EQ(loaded.GraphicFile, name.substr(0, 1 + 3 * 10921));
  EXPECT_EQ(loaded.Opacity, 255);
  // Another writer's longer name: its stored length is taken as unsigned.
  StoredCharacter s;
  s.graphic = std::string(40000, 'a');
  s.opacity = 7;
  ASSERT_TRUE(Load(loaded, Record(kLatest, s)));
  EXPECT_EQ(loaded.GraphicFile.size(), 40000u);
  EXPECT_EQ(loaded.Opacity, 7);
}

// Every damaged record fails as damaged: false with the overrun flag set.
TEST_F(CharacterSaveTest, DamagedRecordsFailWithTheOverrunFlag) {
  struct Case {
    const char* what;
    std::function<void(StoredCharacter&)> damage;
  };
  const Case cases[] = {
      // The route reader refuses these without the flag; the rest would be misread.
      {"route count 65537", [](StoredCharacter& c) { c.route.stored_count = 65537; }},
      {"route count -1", [](StoredCharacter& c) { c.route.stored_count = -1; }},
      {"saved route count -1", [](StoredCharacter& c) { c.saved_route.stored_count = -1; }},
      {"reserved count -1", [](StoredCharacter& c) { c.reserved_count = -1; }},
      {"reserved count past the bytes", [](StoredCharacter& c) { c.reserved_count = 0x40000000; }},
      {"overlay count -1", [](StoredCharacter& c) { c.overlay_count = -1; }},
      {"overlay count past the bytes", [](StoredCharacter& c) { c.overlay_count = 30000; }},
      {"name length past the bytes", [](StoredCharacter& c) { c.graphic_length = 60000; }},
  };
  for (const Case& c : cases) {
    StoredCharacter s;
    c.damage(s);
    Game_Character loaded;
    EXPECT_FALSE(Load(loaded, Record(kLatest, s))) << c.what;
    EXPECT_EQ(SaveStream.overrun, 1) << c.what;
  }
}

TEST_F(CharacterSaveTest, RecordCutAnywhereFails) {
  for (int version : {111, kLatest}) {
    const std::vector<uint8_t> whole = Record(version, StoredFrom(Populated(2)));
    for (size_t n = 0; n < whole.size(); ++n) {
      Game_Character loaded;
      ASSERT_FALSE(Load(loaded, std::vector<uint8_t>(whole.begin(), whole.begin() + n), version)) << n;
      ASSERT_EQ(SaveStream.overrun, 1) << n;
    }
  }
}

}  // namespace
}  // namespace map_test
