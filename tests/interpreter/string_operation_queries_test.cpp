// The questions a script asks through the string command's file read, against a small
// map, its tileset, the common events and the picture list.
#include <string>

#include "base/file_utilities.h"
#include "interpreter_fixture.h"
#include "pictures/game_picture_list.h"
#include "support/sound_files.h"

namespace {

// Puts questions to command 122 as a script would and compares the text it leaves in string
// variable 0. The tests fill the global map, name tables, picture list or the fixture's folder by
// hand, then send their queries through Ask, which runs a one-command map event.
constexpr int32_t kTarget = 3'000'000;

class StringOperationQueriesTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    // File queries take names relative to the executable folder, so it must point at folder_,
    // where the tests write their files.
    platform::testing::SetExecutableFolder(folder_.path());
    PictureList.Clear(true);
  }
  void TearDown() override {
    // The list, the name map and the folder are global; anything left here could answer a query in
    // a later test.
    PictureList.Clear(true);
    CommonEventNameMap.clear();
    platform::testing::SetExecutableFolder("");
    InterpreterTest::TearDown();
  }
  // The answer stored for the query text.
  static std::string Ask(const std::string& query) {
    // 0x0500 is operation 5 in bits 8 to 11 with source 0, so the query is read from the command's
    // own string 0 and not from a source variable.
    Game_EventCommand c = Command({122, kTarget, 0x0500, 0});
    c.Strings = {query};
    RunAsMapEvent({c, Command({0})});
    return VariableStore.Strings.empty() ? std::string() : VariableStore.Strings[0];
  }
};

TEST_F(StringOperationQueriesTest, MapEventsTilesetAndCommonEvents) {
  Game_MapEventData a, b, c;
  a.Id = 4;
  a.Name = "door";
  b.Id = 9;
  b.Name = "door";
  c.Id = 4;
  c.Name = "second four";
  // Events a and b share a name, a and c share an id. The expected answers, 9 for "door" and
  // "second four" for 4, are the pairs that EventNames holds.
  Map.Data.Events = {a, b, c};
  Map.EventNames = {{"door", 9}, {"second four", 4}};
  Map.ImageNames[0] = "base.png";
  Map.ImageNames[31] = "auto31.png";
  Map.Events.resize(2);
  // GET_MAPEV_FILENAME takes an index into Map.Events, not an event id. The tile number comes back
  // 32 higher, 5 as 37, and an empty overlay keeps its own blank line.
  Map.Events[0].TileGraphic = 5;
  Map.Events[1].SetGraphic("walker.png");
  Map.Events[1].OverlayGraphics = {"hat.png", "", "cape.png"};
  CommonEventNameMap = {{"Shop", 12}};

  struct Case {
    const char* query;
    const char* answer;
  } cases[] = {
      {"<<GET_MAPEVENT_ID_FROM_NAME>>door", "9"},
      {"<<GET_MAPEVENT_ID_FROM_NAME>>none", "-1"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>4", "second four"},
      {"<<GET_MAPEVENT_NAME_FROM_ID>>5", "<<NotFound>>"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>Shop", "12"},
      {"<<GET_COMMONEVENT_ID_FROM_NAME>>Inn", "-1"},
      {"<<GET_TILE_FILENAME>>0", "base.png"},
      {"<<GET_TILE_FILENAME>>31", "auto31.png"},
      {"<<GET_TILE_FILENAME>>32", "<<NotFound>>"},
      {"<<GET_TILE_FILENAME>>-1", "<<NotFound>>"},
      {"<<GET_MAPEV_FILENAME>>0", "<TILE>37"},
      {"<<GET_MAPEV_FILENAME>>1", "walker.png\nhat.png\n\ncape.png"},
      {"<<GET_MAPEV_FILENAME>>2", "<<NotFound>>"},
      {"<<GET_STRING_WIDTH_COUNT>>abあ\nc", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.query), c.answer) << c.query;
}

TEST_F(StringOperationQueriesTest, PicturesFilesAndSounds) {
  PictureList.records.resize(2);
  PictureList.records[0].number = 3;
  PictureList.records[0].sourceName = "pic/a.png";
  PictureList.records[1].number = 4;
  PictureList.records[1].isString = 1;
  PictureList.records[1].sourceName = "unused";
  PictureList.records[1].textContext.sourceText = "hello";
  // The records were written directly, so the index has to be rebuilt before pictures are looked
  // up by number. A string picture answers with its source text, even with a sourceName set.
  PictureList.RebuildIndex();
  EXPECT_EQ(Ask("<<GET_FILENAME_FROM_PICTURE>>3"), "pic/a.png");
  EXPECT_EQ(Ask("<<GET_FILENAME_FROM_PICTURE>>4"), "hello");
  EXPECT_EQ(Ask("<<GET_FILENAME_FROM_PICTURE>>5"), "<<NotFound>>");

  folder_.Write("here.txt", "x");
  EXPECT_EQ(Ask("<<GET_FILE_EXIST>>here.txt"), "1");
  EXPECT_EQ(Ask("<<GET_FILE_EXIST>>there.txt"), "0");

  // Half a second at 8 kHz.
  const std::vector<uint8_t> ogg =
      test_support::MakeOggVorbis(8000, 1, test_support::SineWave(8000, 1, 4000, 440.0, 0.5f));
  folder_.Write("se/tone.ogg", std::string(ogg.begin(), ogg.end()));
  // 4000 samples at 8000 per second last 500 ms, so the answer is in milliseconds; a missing file
  // gives -1.
  EXPECT_EQ(Ask("<<GET_SOUNDTIME>>se/tone.ogg"), "500");
  EXPECT_EQ(Ask("<<GET_SOUNDTIME>>se/none.ogg"), "-1");
  // A text that begins with "<<" but no known question is a file name.
  folder_.Write("<<odd>>.txt", "odd");
  EXPECT_EQ(Ask("<<odd>>.txt"), "odd");
}

}  // namespace
