// Two runs of one input on the frame clock, each on a fresh copy of the sample game:
// a new game saves at the save point, then PrintScreen saves the field under a name
// from the calendar. Both runs leave the same bytes behind: the save (whose scramble
// seeds come from the clock), the screenshot and its name, and every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "save_readback.h"
#include "scenario.h"
#include "support/demo_map_writer.h"

namespace {

using e2e::Presses;

constexpr const char* kSlotTwo = "Save/SaveData02.sav";
constexpr int kPrintScreen = 183;
constexpr int kEvery = 10;
constexpr int kFrames = 220;
// The calendar of a headless run starts at 2000-01-01 00:00:00.
constexpr const char* kFirstScreenshotMinute = "ScreenShot_2000_0101_00_00_";

// Saved at the save point; the message closed; PrintScreen, and a key that ends the
// screenshot's wait.
std::vector<std::string> SaveAndScreenshot() {
  std::vector<std::string> input = e2e::NewGameToTheSavePoint();
  const std::vector<std::string> more = Presses({{150, e2e::kKeyZ}, {170, kPrintScreen}, {190, e2e::kKeyZ}});
  input.insert(input.end(), more.begin(), more.end());
  return input;
}

// The names of the files in `folder` of the run whose names start with `prefix`.
std::set<std::string> FilesIn(const e2e::Scenario& run, const std::string& folder,
                              const std::string& prefix) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.Path(folder))) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.insert(folder + name);
  }
  return names;
}

TEST(ReproducibleRunScenario, TwoRunsOfOneInputWriteTheSameSaveAndScreenshots) {
  e2e::Scenario first("first"), second("second");
  if (!first.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  for (e2e::Scenario* run : {&first, &second}) {
    ASSERT_TRUE(run->WriteGame());
    run->ExpectExited(run->Run(kFrames, SaveAndScreenshot(), kEvery), 0);
    run->ExpectNoFile("Game_ErrorLog.txt");
  }
  // A save the game itself reads, of the hero on the save point.
  const std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(first.Folder(), kSlotTwo);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << kSlotTwo;
  EXPECT_EQ(saved->Hero.X, 2 * testsupport::kDemoSavePointX);

  const std::set<std::string> screenshots = FilesIn(first, "", "ScreenShot_");
  ASSERT_EQ(screenshots.size(), 1u);
  EXPECT_TRUE(screenshots.begin()->starts_with(kFirstScreenshotMinute)) << *screenshots.begin();
  const std::set<std::string> frames = FilesIn(first, "shots/", "frame_");
  EXPECT_GE(frames.size(), 15u);
  EXPECT_EQ(FilesIn(second, "", "ScreenShot_"), screenshots);
  EXPECT_EQ(FilesIn(second, "shots/", "frame_"), frames);

  std::vector<std::string> compared = {kSlotTwo};
  compared.insert(compared.end(), screenshots.begin(), screenshots.end());
  compared.insert(compared.end(), frames.begin(), frames.end());
  for (const std::string& file : compared) {
    // Compared as a flag: the bytes themselves would say nothing in a failure.
    EXPECT_TRUE(first.Read(file) == second.Read(file)) << file << " differs between the two runs";
  }
}

}  // namespace
