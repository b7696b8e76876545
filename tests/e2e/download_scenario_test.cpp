// The sample game fetches an update from a loopback server: a new game, then the U key
// sets off the field's update event, which downloads a picture into the data folder
// and shows it, downloads a text into a string variable and a file and shows it,
// downloads a new well text to be merged at the next start, and asks for a file the
// server lacks. What arrived is checked byte for byte, with the server's requests, the
// screen showing the update and the missing file's status, and the absence of an error
// log; a second start merges the waiting well text into the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/demo_map_writer.h"
#include "support/http_test_server.h"
#include "support/image_files.h"

namespace {

using namespace testsupport;
using test_support::BodyReply;
using test_support::HttpTestServer;

constexpr int kNewGame = 40;
constexpr int kUpdateKey = 80;
// Each download holds its worker half a second of real time before it reads, while the
// frames run on as fast as the machine draws them: the shot comes some three times
// later than the two downloads end on a fast machine, and a slower one draws fewer
// frames meanwhile.
constexpr int kFrames = 3600;
// Refused connections end without any wait: a few hundred frames cover them.
constexpr int kRefusedFrames = 600;
// Enough for the second start to merge what waits and draw its title.
constexpr int kSecondStartFrames = 10;
constexpr const char* kNotes = "Update 1.1: the east bridge is open.";
constexpr const char* kWellText = "A newer note from the well:\nIt runs deeper still.";

// A signpost unlike anything in the sample game: a green board with a yellow stripe.
std::string SignPng() {
  constexpr int kWidth = 96, kHeight = 64;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF208040);
  for (int y = 24; y < 40; ++y) {
    for (int x = 8; x < kWidth - 8; ++x) pixels[static_cast<size_t>(y * kWidth + x)] = 0xFFF0D020;
  }
  return test_support::PngFile(pixels, kWidth, kHeight);
}

// A new game from the title (Enter), then the U key on the field.
std::vector<std::string> NewGameThenUpdate() {
  std::vector<std::string> input = e2e::PressKey(kNewGame, e2e::kKeyEnter);
  for (const std::string& line : e2e::PressKey(kUpdateKey, kDemoUpdateKey)) input.push_back(line);
  return input;
}

// Whether a file of the folder (or below it) has a name that holds `part`.
bool AnyFileNamed(const std::string& folder, const std::string& part) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(DownloadScenario, TheUpdateArrivesIsShownAndAMissingFileLetsTheGameGoOn) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  HttpTestServer server;
  const std::string sign = SignPng();
  server.Handle("/update/sign.png", BodyReply(sign));
  server.Handle("/update/notes.txt", BodyReply(kNotes));
  server.Handle("/update/well.txt", BodyReply(kWellText));
  ASSERT_TRUE(run.WriteGame());
  run.Write(std::string("Data/") + kDemoUpdateUrlFile, server.Url("/update/"));

  const e2e::RunResult result = run.Run(kFrames, NewGameThenUpdate(), kFrames);
  run.ExpectExited(result, 0);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u) << run.Read("log.txt");
  const char* targets[] = {"/update/sign.png", "/update/notes.txt", "/update/well.txt", "/update/missing.txt"};
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, "GET") << i;
    EXPECT_EQ(requests[i].target, targets[i]) << i;
    EXPECT_EQ(requests[i].Header("User-Agent"), "ZELT RPG EDITOR") << i;
  }
  // The update merged into the data folder as it was served; the missing file left
  // nothing behind, not even a temporary file.
  run.ExpectFileText(kDemoUpdatePictureFile, sign);
  run.ExpectFileText(kDemoUpdateTextFile, kNotes);
  run.ExpectFileText(kDemoUpdateWellFile, kWellText);
  run.ExpectNoFile(kDemoUpdateMissingFile);
  EXPECT_FALSE(AnyFileNamed(run.Folder(), "_tmp"));
  // The sign as picture 30, the text and "Missing: 404 -1" (the server's status and the
  // failed result) as string picture 31.
  run.ExpectScreenshot(kFrames, "e2e_update_arrived");
  run.ExpectNoFile("Game_ErrorLog.txt");

  // The next start moves the waiting file over the shipped one and removes the folder.
  run.ExpectExited(run.Run(kSecondStartFrames, {}, 0), 0);
  run.ExpectFileText(std::string("Data/") + kDemoWellTextFile, kWellText);
  run.ExpectNoFile("Data/_NetDownloadData");
  run.ExpectNoFile("Game_ErrorLog.txt");
}

// With nothing listening at the address every request is refused at once: no file
// arrives and nothing is reported, the status shows the failure and the game goes on.
TEST(DownloadScenario, RefusedConnectionsLeaveNoFilesAndTheGameGoesOn) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  std::string closed_address;
  {
    HttpTestServer gone;
    closed_address = gone.Url("/update/");
  }
  ASSERT_TRUE(run.WriteGame());
  run.Write(std::string("Data/") + kDemoUpdateUrlFile, closed_address);
  const e2e::RunResult result = run.Run(kRefusedFrames, NewGameThenUpdate(), kRefusedFrames);
  run.ExpectExited(result, 0);
  for (const char* file : {kDemoUpdatePictureFile, kDemoUpdateTextFile, kDemoUpdateWellFile, kDemoUpdateMissingFile}) {
    run.ExpectNoFile(file);
  }
  EXPECT_FALSE(AnyFileNamed(run.Folder(), "_tmp"));
  // No picture, an empty text and "Missing: -1 -1": no server ever answered.
  run.ExpectScreenshot(kRefusedFrames, "e2e_update_refused");
  run.ExpectNoFile("Game_ErrorLog.txt");
}

}  // namespace
