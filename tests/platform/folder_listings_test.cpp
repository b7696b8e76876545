// Kept listings against fresh walks where many changes come between two refreshes, with
// notices and without: whatever came and went, the keys and paths are a fresh walk's.

#include "platform/folder_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/files_testing.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

std::string Numbered(const char* stem, int i) { return std::string(stem) + std::to_string(i) + ".sav"; }

// A thousand saves; between two refreshes half of them go, five hundred others come,
// one goes and comes back, one comes and goes, and copies named by case alone land
// beside saves that stay.
TEST(FolderListings, ManyChangesBetweenTwoRefreshesAreAllTakenIn) {
  for (const bool notices : {true, false}) {
    SCOPED_TRACE(notices ? "notices" : "no notices");
    platform::testing::RefuseChangeNotices(!notices);
    TempFolder t;
    for (int i = 0; i < 1000; ++i) t.Write("Save/" + Numbered("Old", i), "x");
    const std::string root = t.path();
    platform::FolderListings listings;
    std::vector<std::string> names = {"Save/old1.sav",  "Save/OLD700.SAV", "Save/new7.sav", "Save/Back.sav",
                                      "Save/Brief.sav", "Save/old3.sav",   "Save/Old3.sav."};
    const auto expect_as_fresh = [&](const char* when) {
      listings.Refresh();
      for (const std::string& name : names) {
        SCOPED_TRACE(std::string(when) + ": " + name);
        const platform::ReachedFile kept = platform::ReachFile(root + name, root, &listings);
        EXPECT_EQ(kept.key, platform::ReachFile(root + name, root).key);
        EXPECT_EQ(kept.path, platform::ResolvePath(root + name));
      }
    };
    t.Write("Save/Back.sav", "x");
    expect_as_fresh("at first");

    for (int i = 500; i < 1000; ++i) fs::remove(t / ("Save/" + Numbered("Old", i)));
    for (int i = 0; i < 500; ++i) t.Write("Save/" + Numbered("New", i), "x");
    fs::remove(t / "Save/Back.sav");
    t.Write("Save/Back.sav", "y");
    t.Write("Save/Brief.sav", "x");
    fs::remove(t / "Save/Brief.sav");
    t.Write("Save/old3.sav", "a copy named by case");
    t.Write("Save/OLD3.SAV", "another");
    expect_as_fresh("after the changes");
  }
  platform::testing::RefuseChangeNotices(false);
}

}  // namespace
