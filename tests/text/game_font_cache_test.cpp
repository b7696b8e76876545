// The font cache: the default font by language among the fonts really installed, font
// quality, handles made once and dropped as a whole, the failure path and the fonts a
// saved game asks for. Only the project's fonts exist (system fonts hidden); fonts
// with Windows names are the project's fonts renamed.
#include "text/game_font_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "data/game_settings.h"
#include "interpreter/main_interpreter.h"
#include "platform/files.h"
#include "platform/font_test_fonts.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "state/game_system_state.h"
#include "support/font_files.h"
#include "support/temp_folder.h"

namespace {

namespace hooks = platform::testing;

// Checks how FontCache turns settings into fonts and font handles. ChooseDefaults reads the
// language, quality and slot names from Game_Settings, picks the default font and empties the
// handle table; GetHandle then makes or finds a handle, and SetSlotFont swaps a font and drops the
// table. Tests therefore change settings first, call ChooseDefaults next and ask for handles last.
// Cache, settings, system state and installed fonts are global, so SetUp and TearDown both renew
// them, and Install adds renamed copies of a project font to make a name count as installed.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks::HideSystemFonts(true);
    AddProjectFonts();
    ResetSettings();
    FontCache = Game_FontCache();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    // Handles go before the fonts they were made from, and the cache is replaced below so that it
    // keeps no number of a deleted handle.
    platform::DeleteAllFontHandles();
    hooks::RemoveAllPrivateFonts();
    hooks::HideSystemFonts(false);
    ResetSettings();
    FontCache = Game_FontCache();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    TakeReportedErrorsForTest();
  }

  // The slot font strings outlive a reset of the settings.
  static void ResetSettings() {
    Game_Settings::SetDefaults();
    for (int i = 3; i <= 6; ++i) Game_Settings::SetString(i, "");
  }
  static void AddProjectFonts() {
    platform::AddPrivateFont(test_fonts::kGothic);
    platform::AddPrivateFont(test_fonts::kLatin);
  }
  // Makes `name` an installed font.
  void Install(const std::string& name) {
    // The source font is read from disk once and shared by all later calls, since each call only
    // needs a copy under another name.
    static const std::vector<uint8_t> latin = [] {
      std::vector<uint8_t> bytes;
      platform::ReadWholeFile(test_fonts::kLatin, &bytes);
      return bytes;
    }();
    const std::vector<uint8_t> renamed = testsupport::RenamedFont(latin, name);
    ASSERT_FALSE(renamed.empty());
    // The counter gives each font its own file, font1.ttf, font2.ttf and so on, so that a second
    // Install does not overwrite the first.
    const std::string path = folder_ / ("font" + std::to_string(++fonts_) + ".ttf");
    ASSERT_TRUE(platform::WriteBinaryFile(path, renamed.data(), renamed.size()));
    ASSERT_EQ(platform::AddPrivateFont(path), 1) << name;
    ASSERT_TRUE(platform::IsFontInstalled(name)) << name;
  }
  void OnlyProjectFonts() {
    // Fonts installed for an earlier row would change the choice in the next one, so everything
    // goes and the project's two come back.
    hooks::RemoveAllPrivateFonts();
    AddProjectFonts();
  }

  test_support::TempFolder folder_;
  int fonts_ = 0;
};

TEST_F(FontCacheTest, DefaultFontIsTheFirstInstalledOfTheLanguageRowOrItsLast) {
  struct Row {
    int language;
    std::vector<std::string> installed;
    std::string chosen;
  };
  // The order of the language's list decides, not the order of installing: with Gulim and Batang
  // present, language 2 takes Batang. With nothing from the list installed its last name is used
  // all the same, such as Arial for 5. Negative languages act like 0, and 8 has no list and leaves
  // the name as it was.
  const Row rows[] = {
      {0, {}, "MS UI Gothic"},
      {0, {"Meiryo"}, "Meiryo"},
      {-1, {"Meiryo"}, "Meiryo"},
      {-100, {}, "MS UI Gothic"},
      {1, {"MS UI Gothic"}, "MS UI Gothic"},
      {2, {}, "Malgun Gothic"},
      {2, {"Gulim", "Batang"}, "Batang"},
      {3, {"新細明體"}, "新細明體"},
      {4, {"SimSun", "楷体"}, "楷体"},
      {5, {}, "Arial"},
      {5, {"System"}, "System"},
      {105, {"Segoe UI"}, "Segoe UI"},
      {7, {"MS Serif"}, "MS Serif"},
      {8, {"Meiryo"}, "kept"},
      {-8, {"Meiryo"}, "Meiryo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    OnlyProjectFonts();
    for (const std::string& name : row.installed) Install(name);
    // A marker that is no real font, so that a language without a list shows as an untouched name.
    FontCache.DefaultFontName = "kept";
    Game_Settings::SetByte(17, static_cast<int8_t>(row.language));
    FontCache.ChooseDefaults();
    EXPECT_EQ(FontCache.DefaultFontName, row.chosen);
    EXPECT_EQ(SystemState.DefaultFontName, row.chosen);
    EXPECT_EQ(platform::GetDefaultFontName(), row.chosen);
  }
}

TEST_F(FontCacheTest, ChooseDefaultsTakesSlotFontsFromGameDatAndClears) {
  // Setting string 3 + n names the font of slot n, so 3 and 5 fill slots 0 and 2. Slots 1 and 3
  // have no name and take the default, which is Arial for language 5.
  Game_Settings::SetString(3, "Slot Zero");
  Game_Settings::SetString(5, "Slot Two");
  Game_Settings::SetByte(17, 5);
  // Set away from the expected 10 so that the check below proves ChooseDefaults writes the size.
  platform::SetDefaultFontSize(30);
  FontCache.ChooseDefaults();
  EXPECT_EQ(FontCache.SlotFontNames, (std::vector<std::string>{"Slot Zero", "Arial", "Slot Two", "Arial"}));
  for (int32_t charset : FontCache.SlotCharsets) EXPECT_EQ(charset, 7);
  // A 0 in the table means that no handle has been made for that size yet.
  for (const std::vector<int32_t>& list : FontCache.Handles) EXPECT_EQ(list, std::vector<int32_t>(500, 0));
  // 65001 is the code page number of UTF-8.
  EXPECT_EQ(FontCache.TextCodePage, 65001);
  EXPECT_EQ(platform::GetDefaultFontSize(), 10);
  EXPECT_EQ(platform::GetDefaultFontThickness(), 5);
}

TEST_F(FontCacheTest, FontQualityPicksTypesIndexAndTextScale) {
  // Quality 2 doubles the text scale and leaves the index alone; 3 and -1 change neither types nor
  // index. The scale is written in each case, which is why it starts at 0.
  struct Row {
    int quality;
    std::array<int32_t, 2> types;
    int32_t index;
    int32_t scale;
  };
  // Types and index start at 9 to show what a setting leaves alone.
  const Row rows[] = {{0, {0x22, 0x23}, 1, 100}, {1, {0, 1}, 0, 100}, {2, {0, 1}, 9, 200}, {3, {9, 9}, 9, 100},
                      {-1, {9, 9}, 9, 100}};
  for (const Row& row : rows) {
    FontCache.FontTypes = {9, 9};
    FontCache.QualityIndex = 9;
    FontCache.TextScale = 0;
    Game_Settings::SetByte(14, static_cast<int8_t>(row.quality));
    FontCache.ChooseDefaults();
    EXPECT_EQ(FontCache.FontTypes, row.types) << row.quality;
    EXPECT_EQ(FontCache.QualityIndex, row.index) << row.quality;
    EXPECT_EQ(FontCache.TextScale, row.scale) << row.quality;
  }
}

TEST_F(FontCacheTest, HandlesAreMadeOnceForEachSlotOutlineSmoothingAndSize) {
  Game_Settings::SetString(4, "IPAGothic");
  Game_Settings::SetByte(14, 1);  // the game's setting: plain glyphs
  FontCache.ChooseDefaults();
  // The list number is (slot * 10 + outline) * 2 + smoothing, so slot 1 with outline 3 and no
  // smoothing is list 26. The thickness has no place in it. Of the two types in a pair, the second
  // is used as soon as there is an outline: 0x22 without one, 0x23 with one.
  struct Row {
    int slot, size, outline, anti_alias;
    int list;  // the handle list it lands in
    int type;
  };
  const Row rows[] = {
      {1, 20, 0, 0, (1 * 10 + 0) * 2 + 0, 0x00}, {1, 20, 3, 0, (1 * 10 + 3) * 2 + 0, 0x01},
      {1, 20, 0, 1, (1 * 10 + 0) * 2 + 1, 0x22}, {1, 20, 2, 1, (1 * 10 + 2) * 2 + 1, 0x23},
      {1, 20, 2, 7, (1 * 10 + 2) * 2 + 0, 0x01},  // the game's setting: index 0, plain types
      {3, 600, 9, 0, (3 * 10 + 9) * 2 + 0, 0x01},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    const int made = FontCache.CreationCount;
    const int32_t handle = FontCache.GetHandle(row.slot, row.size, 6, row.outline, row.anti_alias);
    ASSERT_GE(handle, 1);
    // Within a list the handle's position is its size.
    EXPECT_EQ(FontCache.Handles[row.list].at(row.size), handle);
    EXPECT_EQ(FontCache.CreationCount, made + 1);
    platform::FontInfo info;
    ASSERT_TRUE(platform::GetFontInfo(handle, &info));
    EXPECT_EQ(info.requested_name, FontCache.SlotFontNames[row.slot]);
    EXPECT_EQ(info.size, row.size);
    EXPECT_EQ(info.thickness, 6);
    EXPECT_EQ(info.type, row.type);
    EXPECT_EQ(info.edge_size, row.outline);
    // Asked again: the same handle, nothing made.
    EXPECT_EQ(FontCache.GetHandle(row.slot, row.size, 6, row.outline, row.anti_alias), handle);
    EXPECT_EQ(FontCache.CreationCount, made + 1);
  }
  EXPECT_EQ(FontCache.Handles[(1 * 10 + 3) * 2].size(), 500u);
  // Lists begin with 500 places and grow just far enough for the size asked: 600 needs 601, while
  // a list used for size 20 keeps its 500.
  EXPECT_EQ(FontCache.Handles[(3 * 10 + 9) * 2].size(), 601u);
  // A ruby size far beyond any font is held at the largest one.
  const int32_t huge = FontCache.GetHandle(0, 50000000, 5, 0, 0);
  // The largest size is 1024, so 50000000 is stored at index 1024 of a list of 1025.
  EXPECT_EQ(FontCache.Handles[0].size(), 1025u);
  EXPECT_EQ(FontCache.Handles[0][1024], huge);
}

TEST_F(FontCacheTest, TheCacheIsDroppedBeforeTheCreationAfterThe101st) {
  FontCache.ChooseDefaults();
  std::vector<int32_t> handles;
  // Sizes 1 to 101 are all different, so each request makes a handle; the 101st still fits without
  // clearing.
  for (int size = 1; size <= 101; ++size) handles.push_back(FontCache.GetHandle(0, size, 5, 0, 0));
  EXPECT_EQ(FontCache.CreationCount, 101);
  EXPECT_EQ(platform::FontHandleCount(), 101);
  EXPECT_EQ(FontCache.Handles[0][101], handles.back());
  // Any request clears first, even one the table could serve.
  EXPECT_NE(FontCache.GetHandle(0, 50, 5, 0, 0), 0);
  // Size 50 was in the table but was dropped with the rest and made anew, so the count starts over
  // at 1.
  EXPECT_EQ(FontCache.CreationCount, 1);
  EXPECT_EQ(platform::FontHandleCount(), 1);
  EXPECT_EQ(FontCache.Handles[0][101], 0);
  EXPECT_FALSE(platform::IsFontHandleValid(handles[0]));
}

TEST_F(FontCacheTest, AFontThatCannotBeMadeIsReportedAndTheSlotFallsBackForGood) {
  Game_Settings::SetString(4, "Broken Font");
  FontCache.ChooseDefaults();
  // A handle that works, made while fonts exist, to show later that the failure drops other slots'
  // handles too.
  const int32_t earlier = FontCache.GetHandle(0, 16, 5, 0, 0);
  ASSERT_GE(earlier, 1);
  // No font at all: every creation fails.
  hooks::RemoveAllPrivateFonts();
  EXPECT_EQ(FontCache.GetHandle(1, 700, 5, 0, 0), -1);
  // Taking the reports also empties them, so the check at the end sees only what the second
  // request adds.
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "Broken Font");
  EXPECT_EQ(reports[0].second, "This font was not generable.");
  EXPECT_EQ(reports[0].third, "");
  // The slot's name itself is replaced, so its later requests ask for the default font.
  EXPECT_EQ(FontCache.SlotFontNames[1], FontCache.DefaultFontName);
  // The first failure cleared the cache; the failed result is stored and counted.
  EXPECT_FALSE(platform::IsFontHandleValid(earlier));
  EXPECT_EQ(FontCache.Handles[0][16], 0);
  EXPECT_EQ(FontCache.Handles[(1 * 10 + 0) * 2].at(700), -1);
  // The count was already 1 for the earlier handle; clearing set it to 0, and this 1 stands for
  // the failed result.
  EXPECT_EQ(FontCache.CreationCount, 1);
  // The stored failure is not tried again.
  EXPECT_EQ(FontCache.GetHandle(1, 700, 5, 0, 0), -1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(FontCacheTest, FontsASaveAsksForAreUsedOnlyWhenInstalled) {
  Install("Saved Font");
  Game_Settings::SetString(5, "Game Font Two");
  Game_Settings::SetByte(17, 5);
  FontCache.ChooseDefaults();
  struct Row {
    // Slots 0 to 3 are the ordinary slots. Slot 4 stands for the default font and changes only the
    // system state's copy, not FontCache's own name.
    int slot;
    std::string name;
    // 1 means the requested font is installed and used, -1 that it is not. A slot then returns to
    // the game's own font: slot 2 to Game Font Two, slot 0 to the default.
    int32_t state;
    std::string slot_font;     // the slot's font afterwards (slots 0..3)
    std::string default_copy;  // the system state's default-font copy afterwards
  };
  // The rows build on each other: the fourth needs slot 1 still changed by the first, and the last
  // one undoes the default copy set by the row before it.
  const Row rows[] = {
      {1, "Saved Font", 1, "Saved Font", "Arial"},
      {2, "Not There", -1, "Game Font Two", "Arial"},
      {0, "Not There", -1, "Arial", "Arial"},
      {1, "", 0, "Arial", "Arial"},
      {4, "Saved Font", 1, "", "Saved Font"},
      {4, "Not There", -1, "", "Arial"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    const std::vector<std::string> slots_before = FontCache.SlotFontNames;
    // A handle is made before each change, so the zero counts below show that SetSlotFont drops
    // the cache even when the font is not installed.
    FontCache.GetHandle(0, 20, 5, 0, 0);
    FontCache.SetSlotFont(row.slot, row.name);
    // The name is recorded as the save asked for it, installed or not; the state beside it tells
    // whether it is in use.
    EXPECT_EQ(SystemState.FontSlotNames[row.slot], row.name);
    EXPECT_EQ(SystemState.FontSlotFallback[row.slot], row.state);
    EXPECT_EQ(SystemState.DefaultFontName, row.default_copy);
    if (row.slot < 4) {
      EXPECT_EQ(FontCache.SlotFontNames[row.slot], row.slot_font);
    } else {
      EXPECT_EQ(FontCache.SlotFontNames, slots_before);
      EXPECT_EQ(FontCache.DefaultFontName, "Arial");
    }
    EXPECT_EQ(FontCache.CreationCount, 0);
    EXPECT_EQ(platform::FontHandleCount(), 0);
  }
  // Names a save holds beyond the five slots change nothing.
  FontCache.SetSlotFont(5, "Saved Font");
  FontCache.SetSlotFont(-1, "Saved Font");
  EXPECT_EQ(SystemState.FontSlotNames.size(), 5u);
}

}  // namespace
