// A map made smaller since a save, played on the program. The game saved its 40 x 30
// field without the cells (system variable 127 set), the hero at (30, 20); a later
// version of the game makes the field 20 x 15. Continued, the hero saves on the spot
// with 127 clear into slot 2 (a key does it); F12, Continue and slot 2 load that save,
// and the hero walks back onto the map with the arrow keys to a save point, which
// saves into slot 3.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save_readback.h"
#include "scenario.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/map_file_writer.h"

namespace {

using e2e::Presses;
constexpr int kEnter = e2e::kKeyEnter, kZ = e2e::kKeyZ, kF12 = e2e::kKeyF12, kUp = e2e::kKeyUp,
              kDown = e2e::kKeyDown, kLeft = e2e::kKeyLeft;

struct Tile {
  int x, y;
};
constexpr int kSavedWidth = 40, kSavedHeight = 30;
constexpr int kFileWidth = 20, kFileHeight = 15;
// The hero's tile in the earlier save, off the smaller map, and the save point on the
// smaller map that the hero walks back to.
constexpr Tile kOffTheMap{30, 20};
constexpr Tile kOnTheMap{18, 13};
constexpr int32_t kOffTheMapSlot = 2, kOnTheMapSlot = 3;
constexpr const char* kOffTheMapSave = "Save/SaveData02.sav";
constexpr const char* kOnTheMapSave = "Save/SaveData03.sav";
constexpr int32_t kEmptyCell = 100000;

// An unseen point that the decide key, the hero standing on it, saves with the map's
// cells into its slot.
testsupport::StoredEvent SavePoint(Tile at) {
  testsupport::StoredEvent e;
  e.id = 1;
  e.name = "save point";
  e.x = at.x;
  e.y = at.y;
  testsupport::StoredPage save;
  save.commands = {testsupport::DemoSaveWithoutTiles(false), testsupport::Command({220, 0, kOnTheMapSlot}),
                   testsupport::Command({101}, 0, {"Saved."}), testsupport::Command({0})};
  e.pages = {save};
  return e;
}

// An unseen parallel event that saves with the map's cells wherever the hero stands
// (an event past the map's edge would be moved onto it), each time the S key goes
// down.
constexpr int kSaveKey = 31;  // S
constexpr int32_t kSaveKeyVariable = 2000095;
testsupport::StoredEvent SaveKey() {
  testsupport::StoredEvent e;
  e.id = 2;
  e.name = "save key";
  testsupport::StoredPage save;
  save.start_type = 2;  // parallel
  constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
  save.commands = {testsupport::Command({123, kSaveKeyVariable, kWaitForAskedKey, 100 + kSaveKey}),
                   testsupport::DemoSaveWithoutTiles(false), testsupport::Command({220, 0, kOffTheMapSlot}),
                   testsupport::Command({0})};
  e.pages = {save};
  return e;
}

// The field as the later version makes it: 20 x 15 floor tiles, the save key and a
// save point.
std::string SmallerField() {
  testsupport::StoredMap map;
  map.name = "Field";
  map.width = kFileWidth;
  map.height = kFileHeight;
  std::vector<std::vector<std::vector<int32_t>>> layers(
      3, std::vector<std::vector<int32_t>>(kFileWidth, std::vector<int32_t>(kFileHeight, kEmptyCell)));
  for (std::vector<int32_t>& column : layers[0]) column.assign(kFileHeight, testsupport::kDemoFloor);
  map.tiles = testsupport::TileBlock(layers);
  map.events = {SavePoint(kOnTheMap), SaveKey()};
  const std::vector<uint8_t> file = testsupport::MapFile(map);
  return std::string(file.begin(), file.end());
}

// The earlier version's save of its 40 x 30 field, without the cells.
std::string EarlierSave() {
  map_save_blocks::StoredMap map = testsupport::DemoSaveMap();
  map.width = kSavedWidth;
  map.height = kSavedHeight;
  const std::vector<uint8_t> file = testsupport::DemoSaveFile(
      map,
      {.saves_without_tiles = true, .hero_x = kOffTheMap.x, .hero_y = kOffTheMap.y, .past_the_title = true});
  return std::string(file.begin(), file.end());
}

// Half-tile steps: a key held n frames takes ceil(n / 8) of them.
constexpr int HoldFor(int half_steps) { return 8 * half_steps - 4; }

// Continue, slot 1; S saves on the spot into slot 2. F12, Continue, slot 2; left and up
// back onto the map to the save point, Z there and to close its message.
constexpr int kFrames = 780;
std::vector<std::string> SaveOffTheMapLoadAndWalkBack() {
  const int left = 2 * (kOffTheMap.x - kOnTheMap.x);
  const int up = 2 * (kOffTheMap.y - kOnTheMap.y);
  return Presses({{30, kDown}, {40, kEnter}, {60, kEnter},                                 // slot 1
                  {120, kSaveKey},                                                           // save
                  {180, kF12}, {240, kDown}, {250, kEnter}, {270, kDown}, {280, kEnter},  // slot 2
                  {340, kLeft, HoldFor(left)}, {560, kUp, HoldFor(up)},                    // back
                  {720, kZ}, {750, kZ}});
}

// A save that the run left, read back: the field at its saved size with its cells, and
// the hero on the tile.
void ExpectSaved(const e2e::Scenario& run, const char* path, Tile hero) {
  SCOPED_TRACE(path);
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), path);
  ASSERT_NE(saved, nullptr) << "save: no file, or the reader refused it";
  EXPECT_EQ(saved->MapState.Width(), kSavedWidth);
  EXPECT_EQ(saved->MapState.Height(), kSavedHeight);
  EXPECT_EQ(saved->MapState.TilesAwaitReload, 0);
  EXPECT_EQ(saved->MapState.Data.Layers.at(0).Cell(kFileWidth - 1, kFileHeight - 1), testsupport::kDemoFloor);
  EXPECT_EQ(saved->MapState.Data.Layers.at(0).Cell(kSavedWidth - 1, kSavedHeight - 1), kEmptyCell);
  EXPECT_EQ(saved->Hero.X, 2 * hero.x);
  EXPECT_EQ(saved->Hero.Y, 2 * hero.y);
}

TEST(SmallerMapScenario, ASaveOffAMapMadeSmallerKeepsItsSizeAndTheHeroWalksBackOntoTheMap) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  run.Write(std::string("Data/") + testsupport::kDemoMapFile, SmallerField());
  run.Write(testsupport::kDemoSaveFile, EarlierSave());

  const e2e::RunResult result = run.Run(kFrames, SaveOffTheMapLoadAndWalkBack(), 0);
  run.ExpectExited(result, 0);
  run.ExpectNoFile("Game_ErrorLog.txt");
  ExpectSaved(run, kOffTheMapSave, kOffTheMap);
  ExpectSaved(run, kOnTheMapSave, kOnTheMap);
}

}  // namespace
