// The sample game's pond made after a rest at the crystal, played by two runs in one
// folder. The first starts a new game, rests and saves at the crystal, stays, walks out
// of the hall through the town back onto the field, makes the pond with its switch and
// saves at the save point; F12 goes back to the title, where Continue and slot 2 bring
// the pond back. The second continues from the crystal's slot 1 and walks the same way.
// Each time slot 2 holds the field's cells with the pond, while slot 1 leaves the
// hall's tiles to the map file; the hall's banner and the crystal's pictures, shown by
// the crystal, stay in the hall: the town shows none of them and slot 2 holds none.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hall_pictures.h"
#include "save_readback.h"
#include "scenario.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"

namespace {

using e2e::Presses;
using testsupport::kDemoNewPondHeight;
using testsupport::kDemoNewPondWidth;
using testsupport::kDemoNewPondX;
using testsupport::kDemoNewPondY;
constexpr int kEnter = e2e::kKeyEnter, kZ = e2e::kKeyZ, kF12 = e2e::kKeyF12, kUp = e2e::kKeyUp,
              kDown = e2e::kKeyDown, kLeft = e2e::kKeyLeft, kRight = e2e::kKeyRight;

constexpr int kEvery = 30;
constexpr const char* kFieldSave = "Save/SaveData02.sav";
constexpr int32_t kAutotileUnit = 100000;

// From the tile above the crystal, facing it: a tile right and down the hall onto its
// way out; in the town left along the houses, down the west wall and out of its gate;
// on the field left along the shop, down onto the pond switch (its message closed),
// left along the bottom wall and up onto the save point, which saves into slot 2. F12
// goes back to the title: Continue, slot 2, and the hero walks down and right until
// the view rests at the field's right edge, the pond in sight at the last frame.
// Half-tile steps: a key held n frames takes ceil(n / 8) of them.
constexpr int kRouteFrames = 1840;
// The route's shot in the town, by the house whose door leads into the hall.
constexpr int kTownShotOnTheRoute = 310;
std::vector<std::string> CrystalToThePondAndContinue(int start) {
  std::vector<e2e::Press> route = {
      {0, kRight, 10},    {20, kDown, 140},   {170, kLeft, 10},                                 // the hall
      {340, kLeft, 80},   {430, kDown, 156},  {610, kLeft, 12},                                 // the town
      {700, kLeft, 108},  {820, kDown, 170},  {1040, kZ},                                       // the pond
      {1070, kLeft, 124}, {1210, kUp, 172},   {1400, kZ},       {1430, kZ},                     // the save
      {1460, kF12},       {1520, kDown},      {1530, kEnter},   {1550, kDown}, {1560, kEnter},  // slot 2
      {1620, kDown, 12},  {1640, kRight, 124}};
  for (e2e::Press& press : route) press.frame += start;
  return Presses(route);
}

// A new game through the door to the crystal: talk, rest and save, then stay. Each
// run's route starts where its last frame falls on a screenshot (every 30th).
constexpr int kNewGameRouteStart = 560;
// The hall after "Stay", the choice closed.
constexpr int kStayedShot = 540;
std::vector<std::string> NewGameRestAndStay() {
  std::vector<std::string> input = e2e::NewGameToTheDoor();
  for (const std::vector<std::string>& part :
       {Presses({{360, kDown, 70}, {440, kZ}, {480, kZ}, {510, kDown}, {520, kZ}}),
        CrystalToThePondAndContinue(kNewGameRouteStart)}) {
    input.insert(input.end(), part.begin(), part.end());
  }
  return input;
}

// Continue, slot 1: the hero stands above the crystal again.
constexpr int kContinueRouteStart = 110;
constexpr int kContinuedShot = 90;
std::vector<std::string> ContinueFromTheCrystal() {
  std::vector<std::string> input = Presses({{30, kDown}, {40, kEnter}, {60, kEnter}});
  const std::vector<std::string> route = CrystalToThePondAndContinue(kContinueRouteStart);
  input.insert(input.end(), route.begin(), route.end());
  return input;
}

// Slot 2 holds the field's cells, the switch's pond among them, and saves on with them.
void ExpectThePondSaved(const e2e::Scenario& run) {
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), kFieldSave);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << kFieldSave;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, 1);
  EXPECT_EQ(saved->System.SaveWithoutTiles, 0);
  EXPECT_EQ(saved->MapState.TilesAwaitReload, 0);
  const Game_TileLayer& ground = saved->MapState.Data.Layers.at(0);
  int pond_cells = 0;
  for (int x = kDemoNewPondX; x < kDemoNewPondX + kDemoNewPondWidth; ++x) {
    for (int y = kDemoNewPondY; y < kDemoNewPondY + kDemoNewPondHeight; ++y) {
      if (ground.Cell(x, y).value_or(0) / kAutotileUnit == testsupport::kDemoPondAutotile) ++pond_cells;
    }
  }
  EXPECT_EQ(pond_cells, kDemoNewPondWidth * kDemoNewPondHeight) << "the switch's pond in " << kFieldSave;
  for (int32_t picture :
       {testsupport::kDemoBannerPicture, testsupport::kDemoGlowPicture, testsupport::kDemoBlessingPicture}) {
    for (const Game_Picture& record : saved->Pictures.records) {
      EXPECT_NE(record.number, picture) << "the hall's picture " << picture << " saved on the field in " << kFieldSave;
    }
  }
}

// The crystal's slot 1 still leaves the hall's tiles to the map file.
void ExpectTheHallSavedWithoutTiles(const e2e::Scenario& run) {
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), testsupport::kDemoSaveFile);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << testsupport::kDemoSaveFile;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, testsupport::kDemoHallMap);
  EXPECT_EQ(saved->MapState.TilesAwaitReload, 1);
}

uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
uint32_t Blue(uint32_t argb) { return argb & 0xFF; }

// The continued field at `frame`, its view at the right edge: tile (x, y) is drawn at
// ((x - 10) * 32, (y - 1) * 32). Water is bluer than green, the grass beside it greener.
void ExpectThePondShown(const e2e::Scenario& run, int frame) {
  const std::string shot = e2e::ShotName(frame);
  platform::internal::DecodedImage image;
  ASSERT_TRUE(run.ReadImage(shot, &image)) << "no screenshot " << shot;
  auto tile_centre = [&](int x, int y) {
    return image.pixels.at(static_cast<size_t>(((y - 1) * 32 + 16) * image.width + (x - 10) * 32 + 16));
  };
  const uint32_t water = tile_centre(kDemoNewPondX + 2, kDemoNewPondY + 1);
  const uint32_t grass = tile_centre(kDemoNewPondX - 1, kDemoNewPondY + 1);
  EXPECT_GT(Blue(water), Green(water)) << shot << ": no pond where the switch made it";
  EXPECT_GT(Green(grass), Blue(grass)) << shot;
}

TEST(PondRouteScenario, ThePondMadeAfterARestAtTheCrystalIsSavedOnTheFieldAndContinued) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());

  {
    SCOPED_TRACE("new game: rest at the crystal, stay, the pond, the save point, F12, continue slot 2");
    const int frames = kNewGameRouteStart + kRouteFrames;
    const e2e::RunResult result = run.Run(frames, NewGameRestAndStay(), kEvery);
    run.ExpectExited(result, 0);
    run.ExpectNoFile("Game_ErrorLog.txt");
    e2e::ExpectHallPictures(run, kStayedShot, e2e::kAllHallPictures);
    e2e::ExpectHallPictures(run, kNewGameRouteStart + kTownShotOnTheRoute, e2e::kNoHallPictures);
    ASSERT_NO_FATAL_FAILURE(ExpectTheHallSavedWithoutTiles(run));
    ASSERT_NO_FATAL_FAILURE(ExpectThePondSaved(run));
    ExpectThePondShown(run, frames);
  }
  // Slot 2 goes, so that what the next run finds there is its own.
  std::remove(run.Path(kFieldSave).c_str());
  {
    SCOPED_TRACE("continue from the crystal's slot 1: the same way to the pond and the save point");
    const int frames = kContinueRouteStart + kRouteFrames;
    const e2e::RunResult result = run.Run(frames, ContinueFromTheCrystal(), kEvery);
    run.ExpectExited(result, 0);
    run.ExpectNoFile("Game_ErrorLog.txt");
    e2e::ExpectHallPictures(run, kContinuedShot, e2e::kAllHallPictures);
    e2e::ExpectHallPictures(run, kContinueRouteStart + kTownShotOnTheRoute, e2e::kNoHallPictures);
    ASSERT_NO_FATAL_FAILURE(ExpectThePondSaved(run));
    ExpectThePondShown(run, frames);
  }
}

}  // namespace
