// Kept listings against fresh walks where many changes come between two refreshes, with
// notices and without: whatever came and went, the keys and paths are a fresh walk's.
// When a folder's time has settled, by the step of the file system's times.

#include "platform/folder_listings.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/files_testing.h"
#include "platform/internal/folder_names.h"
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

// A time with a sub-second part settles within a moment; one in whole seconds, which a
// file system stepping by seconds or a tool may give, only after seconds. Times far off
// either way are judged without overflow.
TEST(FolderListings, AFolderTimeSettlesByTheStepOfItsFileSystemsTimes) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ago = [&](int64_t milliseconds, bool whole) {
    timespec t{};
    const int64_t at = (now.tv_sec * 1000 + now.tv_nsec / 1'000'000) - milliseconds;
    t.tv_sec = at / 1000;
    t.tv_nsec = whole ? 0 : (at % 1000) * 1'000'000 + 1;
    return t;
  };
  constexpr int64_t kFar = std::numeric_limits<int64_t>::max();
  const struct {
    const char* what;
    timespec modified;
    bool settled;
  } cases[] = {
      {"fine, just now", ago(0, false), false},
      {"fine, 10 ms ago", ago(10, false), false},
      {"fine, 300 ms ago", ago(300, false), true},
      {"fine, 1.5 s ago", ago(1500, false), true},
      {"fine, an hour ago", ago(3'600'000, false), true},
      {"fine, in a second", ago(-1000, false), false},
      {"whole seconds, 300 ms ago", ago(300, true), false},
      {"whole seconds, 2 s ago", ago(2000, true), false},
      {"whole seconds, 5 s ago", ago(5000, true), true},
      {"fine, as far on as can be", {kFar, 5}, false},
      {"whole seconds, as far on as can be", {kFar, 0}, false},
      {"fine, as far back as can be", {-kFar, 5}, true},
      {"whole seconds, as far back as can be", {-kFar, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::internal::FolderHasSettled(c.modified), c.settled) << c.what;
  }
}

}  // namespace
