// Every reader of a resource name keeps to the game folder: a name from a script, a
// map list or a save file that leads beside the game reads nothing there and is
// reported as the missing file it names, while names that stay inside, ".." included,
// still load.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "data/archive_file_system.h"
#include "data/graphic_cache.h"
#include "map/game_map_data.h"
#include "pictures/game_picture.h"
#include "pictures/game_picture_image_cache.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/masks.h"
#include "platform/sound_testing.h"
#include "platform/testing.h"
#include "sound/game_sound.h"
#include "state/game_mask_screen.h"
#include "support/acknowledging_report_kit.h"
#include "support/archive_writer.h"
#include "support/image_files.h"
#include "support/map_file_writer.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Repeated(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// "*" stands for the reader's own file name.
std::string Named(std::string pattern, const std::string& file) {
  for (size_t at = pattern.find('*'); at != std::string::npos; at = pattern.find('*', at + file.size())) {
    pattern.replace(at, 1, file);
  }
  return pattern;
}

// One way a resource name is read, with the file it reads.
struct Reader {
  const char* what;
  const char* file;
  std::string bytes;
  std::function<bool(const std::string& name)> loads;
};

class ResourceReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_folder_ = platform::GetCurrentFolder();
    old_game_folder_ = GameFolder;
    old_data_folder_path_ = DataFolderPath;
    platform::SetScreenMode(640, 480);
    platform::testing::ResetGraphics();
    platform::testing::ResetSound();
    std::filesystem::create_directories(game() + "Data");
    platform::testing::SetExecutableFolder(game());
    ASSERT_TRUE(platform::SetCurrentFolder(game()));
    GameFolder = game();
    DataFolder = "Data/";
    DataFolderPath = game() + DataFolder;
    SetErrorReportKitForTest(&kit_);
  }
  void TearDown() override {
    ClearGraphicCache();
    PictureImageCache.Clear();
    Sound = Game_Sound();
    platform::DeleteAllMasks();
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
    GameFolder = old_game_folder_;
    DataFolderPath = old_data_folder_path_;
    platform::testing::SetExecutableFolder("");
    platform::SetCurrentFolder(old_folder_);
    platform::testing::ResetSound();
    platform::testing::ResetGraphics();
  }

  std::string game() const { return root_ / "game/"; }

  // The reader's file beside the game folder, in the game folder and in the data folder.
  void PlaceEverywhere(const Reader& reader) const {
    for (const char* folder : {"", "game/", "game/Data/"}) root_.Write(std::string(folder) + reader.file, reader.bytes);
  }

  static std::vector<Reader> Readers() {
    const std::string png = test_support::PngFile(std::vector<uint32_t>(4, 0xFF00FF00u), 2, 2);
    return {
        {"graphic cache", "image.png", png,
         [](const std::string& name) {
           const bool loaded = LoadGraphic(1, 1, 0, name);
           ClearGraphicCache();
           return loaded;
         }},
        {"divided graphic", "image.png", png,
         [](const std::string& name) {
           const int32_t handle = LoadDividedGraphic(1, 1, nullptr, 0, name);
           if (handle > 0) platform::DeleteImage(handle);
           return handle > 0;
         }},
        {"picture", "image.png", png,
         [](const std::string& name) {
           Game_Picture picture;
           const bool loaded = picture.LoadSource(1, 1, name);
           PictureImageCache.Clear();
           return loaded;
         }},
        {"mask", "image.png", png,
         [](const std::string& name) {
           Game_MaskScreen mask;
           mask.DrawMask(0, 0, 1, 0, name);
           const bool loaded = mask.MaskHandles.count(name) != 0 && mask.MaskHandles[name] != -1;
           platform::DeleteMaskScreen();
           return loaded;
         }},
        {"sound by name", "tone.wav", Text(test_support::MakeWav(22050, 1, 16, std::vector<int16_t>(64, 100))),
         [](const std::string& name) {
           Sound.LoadByName(2, 0, name);
           const bool loaded = seNameCache.count(DataFolder + name) != 0;
           Sound = Game_Sound();
           return loaded;
         }},
        {"map file", "town.mps", Text(testsupport::MapFile(testsupport::StoredMap{})),
         [](const std::string& name) { return Game_MapData().ReadFile(name); }},
    };
  }

  test_support::TempFolder root_;
  test_support::AcknowledgingReportKit kit_;
  std::string old_folder_, old_game_folder_, old_data_folder_path_;
};

TEST_F(ResourceReadsTest, NamesLeadingOutOfTheGameFolderReadNothing) {
  // Read without the guard, most of these find the file beside the game folder (the
  // one with a NUL finds the data folder's, cut at the NUL).
  const std::vector<std::string> refused = {
      "../../*",
      "..\\..\\*",
      "Sub/../../../*",
      "/../../*",
      "\\..\\..\\*",
      "C:/*",
      "c:\\*",
      std::string("*\0../../*", 9),
      Repeated("x/", 2100) + Repeated("../", 2102) + "*",
  };
  // A leading separator joins the data folder ("Data//x.png") and names its file.
  const std::vector<std::string> allowed = {"*",  "../*", "Sub/../*", "sub\\..\\..\\*",
                                            "/*", "\\*",  "\\\\*",    "/../*"};
  for (const Reader& reader : Readers()) {
    PlaceEverywhere(reader);
    for (const std::string& pattern : refused) {
      const std::string name = Named(pattern, reader.file);
      SCOPED_TRACE(std::string(reader.what) + " " + name.substr(0, 80));
      EXPECT_FALSE(IsGameResourceName(name));
      EXPECT_FALSE(reader.loads(name));
      EXPECT_FALSE(TakeReportedErrorsForTest().empty() && platform::testing::TakeMessageBoxes().empty());
    }
    for (const std::string& pattern : allowed) {
      const std::string name = Named(pattern, reader.file);
      SCOPED_TRACE(std::string(reader.what) + " " + name);
      EXPECT_TRUE(reader.loads(name));
    }
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
}

// An overlong encoding of ".." is a folder name like any other: the climb it seems to
// make toward the file beside the game folder leads into a folder that does not exist,
// while a valid name in another script still loads.
TEST_F(ResourceReadsTest, OverlongDotsClimbNowhere) {
  const std::vector<std::string> missing = {
      "\xC0\xAE\xC0\xAE/\xC0\xAE\xC0\xAE/*",
      "\xE0\x80\xAE\xE0\x80\xAE\\\xE0\x80\xAE\xE0\x80\xAE\\*",
      "\xF0\x80\x80\xAE\xF0\x80\x80\xAE/\xF0\x80\x80\xAE\xF0\x80\x80\xAE/*",
      "../\xC0\xAE\xC0\xAE/*",
      "\xC0\xAE/../../../*",
  };
  for (const Reader& reader : Readers()) {
    PlaceEverywhere(reader);
    root_.Write("game/Data/\u8868\u30BD/" + std::string(reader.file), reader.bytes);
    for (const std::string& pattern : missing) {
      const std::string name = Named(pattern, reader.file);
      SCOPED_TRACE(std::string(reader.what) + " " + name);
      EXPECT_EQ(IsGameResourceName(name), !pattern.ends_with("../../*"));
      EXPECT_FALSE(reader.loads(name));
      EXPECT_FALSE(TakeReportedErrorsForTest().empty() && platform::testing::TakeMessageBoxes().empty());
    }
    EXPECT_TRUE(reader.loads(Named("\u8868\u30BD/*", reader.file))) << reader.what;
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
}

// A name that looks absolute is joined to the data folder like any other: it reads the
// file at that place inside the data folder, never the one the name gives.
TEST_F(ResourceReadsTest, AbsoluteLookingNamesReadInsideTheDataFolder) {
  for (const Reader& reader : Readers()) PlaceEverywhere(reader);
  for (const Reader& reader : Readers()) {
    for (const std::string& name : {root_ / reader.file, "\\" + root_ / reader.file}) {
      SCOPED_TRACE(std::string(reader.what) + " " + name);
      EXPECT_TRUE(IsGameResourceName(name));
      EXPECT_FALSE(reader.loads(name));
      EXPECT_FALSE(TakeReportedErrorsForTest().empty() && platform::testing::TakeMessageBoxes().empty());
    }
  }
  for (const Reader& reader : Readers()) {
    root_.Write("game/Data" + root_ / reader.file, reader.bytes);
    EXPECT_TRUE(reader.loads(root_ / reader.file)) << reader.what;
  }
}

// Games packed into an archive name their files with a leading separator as well.
TEST_F(ResourceReadsTest, LeadingSeparatorsFindArchivedFiles) {
  data::SetArchiveExtension("zelt");
  data::SetUseArchives(true);
  for (const Reader& reader : Readers()) {
    const std::vector<uint8_t> archive = archive_test::BuildArchive(
        {{reader.file, std::vector<uint8_t>(reader.bytes.begin(), reader.bytes.end())}});
    root_.Write("game/Data.zelt", std::string(archive.begin(), archive.end()));
    data::ArchiveFs_CloseUnused(true);
    for (const std::string pattern : {"/*", "\\*", "*"}) {
      const std::string name = Named(pattern, reader.file);
      EXPECT_TRUE(reader.loads(name)) << reader.what << " " << name;
    }
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
  data::SetUseArchives(false);
  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveExtension("");
}

TEST_F(ResourceReadsTest, ADataFolderNamedOutsideKeepsNamesWithinIt) {
  DataFolder = "../Other/";
  EXPECT_TRUE(IsGameResourceName("a/../b.png"));
  EXPECT_FALSE(IsGameResourceName("../b.png"));
  DataFolder = "Data/";
}

}  // namespace
