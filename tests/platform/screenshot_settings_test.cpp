// The harness's screenshot settings on the real program: a setting that cannot be
// carried out is told in one line on standard error and the run still ends normally;
// the settings that can are carried out without a word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_game_writer.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

constexpr int kFrames = 30;

struct Case {
  const char* what;
  // Settings, with "{}" standing for the run's folder (ending in "/").
  const char* settings;
  // The lines the harness says about screenshots, "{}" as above.
  std::vector<std::string> lines;
  // Files the run leaves, "{}" as above.
  std::vector<std::string> files;
};

std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + folder.size())) {
    text.replace(at, 2, folder);
  }
  return text;
}

// The lines of the run's standard error that speak of a screenshot setting.
std::vector<std::string> ScreenshotLines(const std::string& errors) {
  std::vector<std::string> lines;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("ZELT_SCREENSHOT")) lines.push_back(line);
  }
  return lines;
}

TEST(ScreenshotSettings, ASettingThatCannotBeCarriedOutIsToldOnceAndTheRunEnds) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  std::vector<Case> cases = {
      {"a screenshot into a folder", "ZELT_SCREENSHOT={}shots/out.png", {}, {"{}shots/out.png"}},
      {"frames into a folder",
       "ZELT_SCREENSHOT_EVERY=10 ZELT_SCREENSHOT_DIR={}shots",
       {},
       {"{}shots/frame_000010.png", "{}shots/frame_000030.png"}},
      {"a screenshot into a missing folder",
       "ZELT_SCREENSHOT={}missing/out.png",
       {"ZELT_SCREENSHOT: cannot write {}missing/out.png (No such file or directory)"},
       {}},
      {"a screenshot under a file",
       "ZELT_SCREENSHOT={}file/out.png",
       {"ZELT_SCREENSHOT: cannot write {}file/out.png (Not a directory)"},
       {}},
      {"a screenshot named as a folder",
       "ZELT_SCREENSHOT={}shots",
       {"ZELT_SCREENSHOT: cannot write {}shots (Is a directory)"},
       {}},
      {"frames into a missing folder",
       "ZELT_SCREENSHOT_EVERY=10 ZELT_SCREENSHOT_DIR={}missing",
       {"ZELT_SCREENSHOT_DIR: cannot write {}missing/frame_000010.png (No such file or directory); no more "
        "frames are saved"},
       {}},
      {"frames into a file",
       "ZELT_SCREENSHOT_EVERY=10 ZELT_SCREENSHOT_DIR={}file",
       {"ZELT_SCREENSHOT_DIR: cannot write {}file/frame_000010.png (Not a directory); no more frames are "
        "saved"},
       {}},
      {"frames without a folder",
       "ZELT_SCREENSHOT_EVERY=10",
       {"ZELT_SCREENSHOT_EVERY needs ZELT_SCREENSHOT_DIR; no frames are saved"},
       {}},
      {"a folder without frames",
       "ZELT_SCREENSHOT_DIR={}shots",
       {"ZELT_SCREENSHOT_DIR needs ZELT_SCREENSHOT_EVERY; no frames are saved"},
       {}},
      {"frames that are no number",
       "ZELT_SCREENSHOT_EVERY=ten ZELT_SCREENSHOT_DIR={}shots",
       {"ZELT_SCREENSHOT_EVERY: 'ten' is not a number of frames above 0; no frames are saved"},
       {}},
      {"no frames apart",
       "ZELT_SCREENSHOT_EVERY=0 ZELT_SCREENSHOT_DIR={}shots",
       {"ZELT_SCREENSHOT_EVERY: '0' is not a number of frames above 0; no frames are saved"},
       {}},
      {"both settings failing, each told",
       "ZELT_SCREENSHOT={}missing/out.png ZELT_SCREENSHOT_EVERY=10",
       {"ZELT_SCREENSHOT_EVERY needs ZELT_SCREENSHOT_DIR; no frames are saved",
        "ZELT_SCREENSHOT: cannot write {}missing/out.png (No such file or directory)"},
       {}},
  };
  // The superuser writes into any folder: a folder without write permission only
  // refuses others.
  if (geteuid() != 0) {
    cases.push_back(
        {"frames into a read-only folder",
         "ZELT_SCREENSHOT_EVERY=10 ZELT_SCREENSHOT_DIR={}read-only",
         {"ZELT_SCREENSHOT_DIR: cannot write {}read-only/frame_000010.png (Permission denied); no more "
          "frames are saved"},
         {}});
  }
  // A disk that is full: the picture is larger than the file's buffer, so the write
  // fails inside the PNG writer.
  if (std::filesystem::is_character_file("/dev/full")) {
    cases.push_back({"a screenshot onto a full disk",
                     "ZELT_SCREENSHOT=/dev/full",
                     {"ZELT_SCREENSHOT: cannot write /dev/full (No space left on device)"},
                     {}});
  }
  TempFolder demo;
  ASSERT_TRUE(testsupport::WriteDemoGame(demo.path()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder t;
    std::filesystem::copy(demo.path(), t.path(), std::filesystem::copy_options::recursive);
    t.Write("shots/.keep", "");
    t.Write("file", "not a folder");
    t.Write("read-only/.keep", "");
    ASSERT_EQ(::chmod((t / "read-only").c_str(), 0555), 0);
    const std::string command =
        "cd " + t.path() +
        " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=" +
        std::to_string(kFrames) + " " + InFolder(c.settings, t.path()) + " " + bin + "/Game --game " +
        t.path() + " > " + (t / "out.txt") + " 2> " + (t / "err.txt");
    const int status = std::system(command.c_str());
    ::chmod((t / "read-only").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << t.Read("err.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << t.Read("err.txt");
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(InFolder(line, t.path()));
    const std::string errors = t.Read("err.txt");
    EXPECT_EQ(ScreenshotLines(errors), expected) << errors;
    EXPECT_EQ(errors.find("libpng"), std::string::npos) << errors;
    for (const std::string& file : c.files) {
      struct stat st {};
      EXPECT_EQ(::stat(InFolder(file, t.path()).c_str(), &st), 0) << file << "\n" << errors;
    }
  }
}

}  // namespace
