// The merge of "_NetDownloadData" into the data folder at start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "base/shell_globals.h"
#include "net/downloaded_data.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

// Each test starts from a small data folder with known old contents, adds downloads or links,
// calls ApplyDownloadedData once and compares the files on both sides. The merge finds its place
// through the global DataFolderPath, which SetUp points into the temporary folder and TearDown
// resets. A sentinel file outside the game folder is read again after each test, so a merge that
// reaches beyond the data folder fails whichever test caused it.
class DownloadedDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("sentinel/secret.txt", "secret");
    DataFolderPath = temp_ / "game/Data/";
    temp_.Write("game/Data/a.png", "old a");
    temp_.Write("game/Data/sub/b.dat", "old b");
    temp_.Write("game/Data/sub/c.dat", "old c");
  }
  void TearDown() override {
    EXPECT_EQ(temp_.Read("sentinel/secret.txt"), "secret");
    ResetShellGlobals();
  }
  void Download(const std::string& relative, const std::string& bytes) {
    temp_.Write("game/Data/_NetDownloadData/" + relative, bytes);
  }
  bool Exists(const std::string& relative) { return platform::FileExists(temp_ / relative); }

  test_support::TempFolder temp_;
};

TEST_F(DownloadedDataTest, FilesReplaceTheirTargetsAndTheEmptyFolderGoes) {
  Download("a.png", "new a");
  Download("sub/b.dat", "new b");
  temp_.Write("game/Data/basicdata/x.dat", "old x");
  // The download is spelled BasicData while the data folder holds basicdata. On a file system that
  // tells case apart, a plain move would create a second folder and leave the old x.dat in place.
  Download("BasicData/x.dat", "new x");
  ApplyDownloadedData();
  EXPECT_EQ(temp_.Read("game/Data/a.png"), "new a");
  EXPECT_EQ(temp_.Read("game/Data/sub/b.dat"), "new b");
  EXPECT_EQ(temp_.Read("game/Data/sub/c.dat"), "old c");
  // Letter case follows the folder that exists.
  EXPECT_EQ(temp_.Read("game/Data/basicdata/x.dat"), "new x");
  EXPECT_FALSE(Exists("game/Data/_NetDownloadData"));
}

TEST_F(DownloadedDataTest, DotNamesStayAndKeepTheFolder) {
  Download("a.png", "new a");
  // The merge leaves this file behind, so the download folder is not empty and has to survive,
  // although a.png has moved out of it.
  Download(".keep", "");
  ApplyDownloadedData();
  EXPECT_EQ(temp_.Read("game/Data/a.png"), "new a");
  EXPECT_TRUE(Exists("game/Data/_NetDownloadData/.keep"));
  EXPECT_FALSE(Exists("game/Data/.keep"));
}

TEST_F(DownloadedDataTest, FolderWhereAFileMustGoStopsTheMoveForThisStart) {
  temp_.Write("game/Data/a.png_dir/inner.txt", "");
  Download("a.png_dir", "a file");
  // By name z.dat comes after the blocked a.png_dir. Its own target is free, so finding it still
  // in the download folder shows that the whole move stopped and did not just skip one entry.
  Download("z.dat", "later");
  ApplyDownloadedData();
  EXPECT_EQ(temp_.Read("game/Data/_NetDownloadData/a.png_dir"), "a file");
  EXPECT_EQ(temp_.Read("game/Data/_NetDownloadData/z.dat"), "later");
  EXPECT_FALSE(Exists("game/Data/z.dat"));
  EXPECT_TRUE(platform::IsFolder(temp_ / "game/Data/a.png_dir"));
}

TEST_F(DownloadedDataTest, LinksStayWhereTheyAre) {
  Download("plain.txt", "plain");
  const std::string downloads = temp_ / "game/Data/_NetDownloadData/";
  // Both links lead to the sentinel outside the game folder: one to the file itself, one to its
  // folder. Following or moving either would expose that content under the data folder.
  ASSERT_EQ(symlink((temp_ / "sentinel/secret.txt").c_str(), (downloads + "file_link.txt").c_str()), 0);
  ASSERT_EQ(symlink((temp_ / "sentinel").c_str(), (downloads + "folder_link").c_str()), 0);
  ApplyDownloadedData();
  EXPECT_EQ(temp_.Read("game/Data/plain.txt"), "plain");
  EXPECT_FALSE(Exists("game/Data/file_link.txt"));
  EXPECT_FALSE(Exists("game/Data/folder_link"));
  EXPECT_TRUE(Exists("game/Data/_NetDownloadData/file_link.txt"));
  // Leaving a link alone must also leave its target alone.
  EXPECT_TRUE(Exists("sentinel/secret.txt"));
}

TEST_F(DownloadedDataTest, NoDownloadFolderChangesNothing) {
  ApplyDownloadedData();
  EXPECT_EQ(temp_.Read("game/Data/a.png"), "old a");
  // The merge must not create the download folder when it finds none.
  EXPECT_FALSE(Exists("game/Data/_NetDownloadData"));
}

}  // namespace
