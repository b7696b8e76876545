// Data files read through the stream come out of archives as they do from loose files.

#include <gtest/gtest.h>

#include "data/archive_file_system.h"
#include "data/game_data_file_stream.h"
#include "data/game_settings.h"
#include "support/archive_writer.h"
#include "support/data_file_writer.h"
#include "support/game_dat_writer.h"
#include "support/temp_folder.h"

namespace data {
namespace {

// Packs data files into an archive in a temporary folder, then reads them back by the paths they
// would have as loose files. SetUp closes leftover archives and gives the file layer its
// extension, key string and switch; TearDown clears all of these, since they live outside the
// fixture. Pack uses the same key string as SetUp, and the two must stay equal for the archive to
// open.
class ArchiveDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ArchiveFs_CloseUnused(true);
    SetArchiveExtension("zelt");
    SetArchiveKeyString(std::string_view("data file key"));
    SetUseArchives(true);
  }
  void TearDown() override {
    ArchiveFs_CloseUnused(true);
    SetArchiveExtension("");
    SetArchiveKeyString(std::nullopt);
    SetUseArchives(false);
  }
  void Pack(const std::string& archive, const std::vector<archive_test::FileSpec>& files) {
    archive_test::ArchiveOptions options;
    options.key_string = "data file key";
    ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / archive, archive_test::BuildArchive(files, options)));
  }
  test_support::TempFolder folder_;
};

TEST_F(ArchiveDataFileTest, SettingsAndScrambledFilesLoadFromAnArchive) {
  testsupport::GameDatContents game = testsupport::DefaultGameDat();
  game.values[kSettingValueScreenWidth] = 800;
  game.bytes[kSettingByteFreeScreenSize] = 1;  // keeps the stored size
  game.scrambled = true;
  game.seeds = {3, 5, 7};
  testsupport::DataFileOptions scrambled;
  scrambled.seeds = {11, 22, 33};
  scrambled.scrambled = true;
  testsupport::DataFileBody body;
  // The reads at the end of the test must take the fields in this order: byte, 32-bit integer,
  // string.
  body.Byte(0xC2).Int32(1234).String("名前");
  // Data.zelt stands for the folder Data, so entry paths start below it: BasicData/Game.dat is
  // asked for as Data/BasicData/Game.dat.
  Pack("Data.zelt",
       {{"BasicData/Game.dat", testsupport::BuildGameDat(game), archive_test::Coding::kLzHuffman},
        {"BasicData/DataBase.dat", testsupport::BuildDataFile(kDatabaseFileHeader, body.bytes(), scrambled),
         archive_test::Coding::kLz}});

  ASSERT_EQ(Game_Settings::Load(folder_ / "Data/BasicData/Game.dat", false), 1);
  EXPECT_EQ(Game_Settings::GetValue(kSettingValueScreenWidth), 800);

  // Lower-case folders, an upper-case name and backslashes must still find the entry
  // BasicData/DataBase.dat.
  const std::string path = folder_ / "data\\basicdata\\DATABASE.DAT";
  ASSERT_TRUE(DataFileStream.LoadFile(path));
  DataFileStream.ReadCommonHeader(kDatabaseFileHeader, path);
  EXPECT_EQ(DataFileStream.ReadByte(), 0xC2);
  EXPECT_EQ(DataFileStream.ReadInt32(), 1234);
  EXPECT_EQ(DataFileStream.ReadString(), "名前");
  EXPECT_TRUE(DataFileStream.VerifyChecksum(kDatabaseFileHeader, path));
  DataFileStream.Release();
  EXPECT_FALSE(DataFileStream.LoadFile(folder_ / "Data/BasicData/Missing.dat"));
}

}  // namespace
}  // namespace data
