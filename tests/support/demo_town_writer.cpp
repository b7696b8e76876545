/*
 * Builds the demo's town in memory: a map of tiles and events, plus the star, poster movie,
 * fountain sound, goods list and dog sheet. DemoTownFiles returns them keyed by their path, and
 * TownMapBytes joins the cells of TownLayers with the events. The events are lists of numbered
 * commands that work together through normal variables: the clock's decides whether the arrival
 * runs, and the notice's changes what the elder says. DemoTownRoadEvent and DemoHallExitEvent are
 * the ways in and set the clock's variable to 0 before the transfer; the gate and the hall door
 * call the leaving event before theirs.
 */
#include "support/demo_town_writer.h"

#include <cmath>
#include <string>
#include <utility>

#include "map/game_move_route.h"
#include "support/character_images.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_story_events.h"
#include "support/image_files.h"
#include "support/movie_files.h"
#include "support/sound_files.h"

namespace testsupport {

namespace {

constexpr int32_t kEmptyCell = 100000;
// An autotile cell is the autotile's number times this unit plus its pattern, so pattern 12 of
// autotile 3 would be 300012. kPond is the pond with pattern 0, the form that ShapeAutotiles looks
// for.
constexpr int32_t kAutotileUnit = 100000;
constexpr int32_t kPond = kDemoPondAutotile * kAutotileUnit;
// Refers to a variable of the event that runs the command. The elder sets it to 1 to remember the
// greeting.
constexpr int32_t kThisEventSelf = 1100000;
constexpr int32_t kTransferWithFade = 0x10;
constexpr const char* kDogFile = "CharaChip/dog.png";

// Turns a normal variable's number into the reference that commands and page conditions take:
// variable 100 becomes 2000100.
constexpr int32_t Var(int n) { return 2000000 + n; }

StoredCommand SetLiteral(int32_t variable, int32_t value, uint8_t indent = 0) {
  return Command({121, variable, value, 0, 0x0C}, indent);
}
// The same command as SetLiteral with 0x100 added to the operation word, which makes it add to the
// variable instead of replacing its value.
StoredCommand AddLiteral(int32_t variable, int32_t value, uint8_t indent = 0) {
  return Command({121, variable, value, 0, 0x10C}, indent);
}
// Calls a common event without arguments, 14 as 500014. Calls that pass numbers or strings write
// command 210 out themselves, as the elder's do.
StoredCommand Call(int32_t common_event, uint8_t indent = 0) {
  return Command({210, 500000 + common_event, 0}, indent);
}
StoredCommand Transfer(int x, int y, int32_t map) { return Command({130, -1, x, y, map, kTransferWithFade}); }
// The number sits above the low byte, beside the 0x20 that marks a sound effect: number 0 gives
// 0x20, number 2 gives 0x220.
StoredCommand SoundEffect(int32_t number, uint8_t indent = 0) { return Command({140, 0x20 | number << 8, 0}, indent); }
StoredCommand Message(const std::string& text, uint8_t indent = 0) { return Command({101}, indent, {text}); }
// Erases pictures `first` to `last` at once.
StoredCommand EraseRange(int32_t first, int32_t last) {
  constexpr int32_t kEraseRange = 0x01000002;
  return Command({150, kEraseRange, first, 0, 0, 0, last});
}

// The test is "at least 1", not "equals 1", so the page also holds for larger values. The arrival
// event depends on this when leaving the town sets the clock's variable to 2.
StoredPage PageWhileAtLeastOne(int32_t variable) {
  StoredPage page;
  page.condition_bytes[0] = 0x11;
  page.condition_variables[0] = variable;
  page.condition_values[0] = 1;
  return page;
}

StoredEvent Event(int32_t id, const char* name, int x, int y, std::vector<StoredPage> pages) {
  StoredEvent e;
  e.id = id;
  e.name = name;
  e.x = x;
  e.y = y;
  e.pages = std::move(pages);
  return e;
}

// An unseen plate that runs its commands when the hero steps on it.
StoredEvent Plate(int32_t id, const char* name, int x, int y, std::vector<StoredCommand> commands) {
  // Adds the closing command 0 itself, so callers pass only the commands before it. The page has
  // no graphic, which keeps the plate unseen.
  StoredPage page;
  page.start_type = 3;
  page.commands = std::move(commands);
  page.commands.push_back(Command({0}));
  return Event(id, name, x, y, {page});
}

using Layers = std::vector<std::vector<std::vector<int32_t>>>;

// A house of walls with eaves along its top and a door gap in its front wall.
void House(Layers& layers, int left, int top, int right, int bottom, int door_x) {
  // Fills the whole rectangle with wall, not just its outline, so the door is a gap one cell deep.
  // The corners are inclusive and must lie on the map, as nothing checks them; the door is cut
  // last because the wall loop would cover it.
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) layers[0][x][y] = kDemoWall;
    layers[1][x][top] = kDemoEaves;
  }
  layers[0][door_x][bottom] = kDemoFloor;
}

// Both corners are inclusive: 17, 11 to 22, 15 covers 6 by 5 cells. The caller keeps them inside
// the map.
void Fill(std::vector<std::vector<int32_t>>& layer, int left, int top, int right, int bottom, int32_t cell) {
  for (int x = left; x <= right; ++x) {
    for (int y = top; y <= bottom; ++y) layer[x][y] = cell;
  }
}

// Shapes the autotile cells of a layer once all of them are in place.
void ShapeAutotiles(std::vector<std::vector<int32_t>>& layer) {
  // Patterns go into a copy so that each cell's pattern is worked out from neighbours that are
  // still plain. Written in place, the cells already done would no longer equal kPond when the
  // next ones look at them.
  std::vector<std::vector<int32_t>> shaped = layer;
  for (int x = 0; x < kDemoTownWidth; ++x) {
    for (int y = 0; y < kDemoTownHeight; ++y) {
      if (layer[x][y] == kPond) shaped[x][y] += DemoAutotilePatterns(layer, x, y);
    }
  }
  layer = shaped;
}

Layers TownLayers() {
  // Cells are addressed as layer, x, y. The upper two layers stay empty except where something is
  // placed below.
  Layers layers(3, std::vector<std::vector<int32_t>>(kDemoTownWidth, std::vector<int32_t>(kDemoTownHeight, kEmptyCell)));
  auto& ground = layers[0];
  for (int x = 0; x < kDemoTownWidth; ++x) {
    for (int y = 0; y < kDemoTownHeight; ++y) {
      const bool edge = x == 0 || y == 0 || x == kDemoTownWidth - 1 || y == kDemoTownHeight - 1;
      ground[x][y] = edge ? kDemoWall : kDemoFloor;
    }
  }
  // Comes after the border loop, which would otherwise wall the gate up again.
  ground[kDemoTownGateX][kDemoTownGateY] = kDemoFloor;
  House(layers, 3, 1, 9, kDemoTownHallDoorY, kDemoTownHallDoorX);
  House(layers, 30, 1, 36, 4, 33);
  House(layers, 3, 25, 8, 28, 6);
  // The plaza's pond on the ground, and a fountain basin on the second layer over the
  // grass: autotiles on two layers.
  Fill(ground, 17, 11, 22, 15, kPond);
  Fill(layers[1], 30, 18, 33, 21, kPond);
  ShapeAutotiles(ground);
  ShapeAutotiles(layers[1]);
  // A hedge of tall grass, trees whose crowns hide who walks under them, and flowers.
  Fill(ground, 12, 20, 16, 22, kDemoBush);
  for (int x = 24; x <= 28; ++x) layers[2][x][24] = kDemoTreeTop;
  // Only the first entry names std::pair; the list's element type comes from it and the other
  // braces convert to it. The first four entries surround the flower circle's plate and leave its
  // own cell free.
  for (const auto& [x, y] : {std::pair{kDemoCircleX - 1, kDemoCircleY}, {kDemoCircleX + 1, kDemoCircleY},
                             {kDemoCircleX, kDemoCircleY - 1}, {kDemoCircleX, kDemoCircleY + 1}, {14, 6}, {20, 26},
                             {35, 10}, {4, 12}}) {
    layers[1][x][y] = kDemoFlowers;
  }
  return layers;
}

StoredEvent GateEvent() {
  // The leaving event runs before the transfer, so the clock is stopped and the town's pictures
  // are gone before the field appears.
  return Plate(kDemoTownGateEventId, "west gate", kDemoTownGateX, kDemoTownGateY,
               {Call(kDemoLeaveTownEvent), Transfer(kDemoFieldReturnX, kDemoFieldReturnY, 1)});
}

StoredEvent HallDoorEvent() {
  return Plate(kDemoTownHallDoorEventId, "hall door", kDemoTownHallDoorX, kDemoTownHallDoorY,
               {Call(kDemoLeaveTownEvent), Transfer(kDemoHallArrivalX, kDemoHallArrivalY, kDemoHallMap)});
}

std::string Code(const char* code, int n) { return std::string("\\") + code + "[" + std::to_string(n) + "]"; }

// The first page greets once, offering the apple stall or the music; the later pages take over as
// their conditions come to hold.
StoredEvent ElderEvent() {
  // Two choices; cancelling gives the branch state 4.
  constexpr int32_t kTwoChoicesWithCancel = 0x42;
  // The two lines take cases 2 and 3, so cancel gets the next one. The choice word 0x42 holds the
  // count 2 in its low four bits and case 4 above them.
  constexpr int32_t kCancelCase = 4;
  // For the number input: it starts at 1, goes no higher than the stock, and its answer lands in
  // the bought variable.
  constexpr int32_t kNumberArgumentsAndReturn = 0x01000002;
  // Takes the number bought from field 1 (stock) of item 0, the apples: with 5 in stock, buying 2
  // leaves 3. The read after it copies the new stock back into the variable, which would otherwise
  // still say 5.
  constexpr int32_t kDatabaseSubtract = 0x20;
  constexpr int32_t kDatabaseRead = 0x1000;
  // Multiplies the two operands, here variables: 2 apples at 12 make 24 paid.
  constexpr int32_t kTimes = 0x2000;
  constexpr int32_t kWaitForKeyboardKey = 0x100 | 0x80;
  constexpr int32_t kFadeFrames = 60;
  const int32_t bought = Var(kDemoBoughtVariable), stock = Var(kDemoAppleStockVariable);
  StoredPage greet;
  greet.graphic_file = kDemoVillagerFile;
  const std::string face = std::string("\\img[") + kDemoFaceFile + "]\n\n\n";
  // The purchase needs at least 1 bought, so both a chosen 0 and the -1 of a cancelled input end
  // in "Maybe another time." The self variable is set after the choice has closed, at indent 0, so
  // every answer, cancelling included, counts as having been greeted.
  greet.commands = {
      SoundEffect(0),
      Message(face + "\\c[4]Elder\\c[0]: Welcome, traveller!\nOur " + "\\cdb[" + std::to_string(kDemoGoodsType) +
              ":0] stall sells at " + Code("v", kDemoApplePriceVariable) + Code("i", 1) + " each."),
      Message("What brings you here?"),
      Command({102, kTwoChoicesWithCancel}, 0, {kDemoElderChoices[0], kDemoElderChoices[1]}),
      Command({402, 2}, 0),
      Command({210, 500000 + kDemoNumberInputEvent, kNumberArgumentsAndReturn, 1, stock, bought}, 1),
      Command({111, 1, bought, 1, 0x11}, 1),
      Command({401, 1}, 1),
      Command({250, kDemoGoodsType, 0, 1, kDatabaseSubtract, bought}, 2),
      Command({250, kDemoGoodsType, 0, 1, kDatabaseRead, stock}, 2),
      Command({121, Var(kDemoPaidVariable), bought, Var(kDemoApplePriceVariable), kTimes}, 2),
      Message("You bought " + Code("v", kDemoBoughtVariable) + " \\cdb[1:0:2] for " + Code("v", kDemoPaidVariable) +
                  Code("i", 1) + ".",
              2),
      Command({210, 500000 + kDemoLogEvent, 0x1010, 0}, 2,
              {"", "Bought " + Code("v", kDemoBoughtVariable) + " for " + Code("v", kDemoPaidVariable) + "."}),
      Command({420, 0}, 1),
      Message("Maybe another time.", 2),
      Command({499}, 1),
      Command({402, 3}, 0),
      Command({140, 0, kFadeFrames}, 1),
      Message("Listen... press any letter key when you have heard enough.", 1),
      Command({123, Var(kDemoKeyVariable), kWaitForKeyboardKey}, 1),
      Command({140, kDemoTownMusic << 8, kFadeFrames}, 1),
      Command({421, kCancelCase}, 0),
      Message(kDemoElderCancelText, 1),
      Command({499}, 0),
      SetLiteral(kThisEventSelf, 1),
      Command({0}),
  };
  // When several pages hold, the later one must win, as the greeting has no condition and holds at
  // any time. Reading the notice therefore brings up the fair page even for a hero the elder has
  // not greeted yet.
  StoredPage again = PageWhileAtLeastOne(kThisEventSelf);
  again.graphic_file = kDemoVillagerFile;
  again.commands = {Message(kDemoElderAgainText), Command({0})};
  StoredPage fair = PageWhileAtLeastOne(Var(kDemoNoticeReadVariable));
  fair.graphic_file = kDemoVillagerFile;
  fair.commands = {Message(kDemoElderFairText), Command({0})};
  return Event(kDemoElderEventId, "elder", kDemoElderX, kDemoElderY, {greet, again, fair});
}

StoredEvent LamplighterEvent() {
  constexpr uint8_t kDown = 0, kLeft = 1, kRight = 2, kUp = 3;
  constexpr uint8_t kRepeats = 1;
  StoredPage page;
  page.graphic_file = kDemoPartyFiles[2];
  page.route.settings[Game_MoveRoute::kSettingMoveType] = 1;
  page.route.settings[Game_MoveRoute::kSettingMoveFrequency] = 0;
  page.route.settings[Game_MoveRoute::kSettingRouteFlags] = kRepeats;
  // Right, down, left and up by the same number of steps close a square, so the repeating route
  // ends where it began and does not drift. The start is the square's top left corner; a side of 3
  // makes 12 steps.
  for (uint8_t code : {kRight, kDown, kLeft, kUp}) {
    StoredMoveCommand step;
    step.code = code;
    page.route.commands.insert(page.route.commands.end(), kDemoLamplighterSide, step);
  }
  page.commands = {Message("The lamps are lit at dusk."), Command({0})};
  return Event(kDemoLamplighterEventId, "lamplighter", kDemoLamplighterX, kDemoLamplighterY, {page});
}

StoredEvent DogEvent() {
  constexpr uint8_t kTowardHero = 3;
  StoredPage page;
  page.graphic_file = kDogFile;
  page.route.settings[Game_MoveRoute::kSettingMoveType] = kTowardHero;
  page.route.settings[Game_MoveRoute::kSettingMoveFrequency] = 1;
  page.commands = {SoundEffect(0), Message("Woof!"), Command({0})};
  return Event(kDemoDogEventId, "dog", kDemoDogX, kDemoDogY, {page});
}

// Starts by itself, once for each arrival. The visit is counted before it is logged, so the first
// line says visit 1, and only that visit runs the chronicle. The clock is switched on last: that
// brings up the resting page, without which the arrival would run again, and the clock finds its
// frame count already set.
StoredEvent ArrivalEvent() {
  StoredPage arrive;
  arrive.start_type = 1;
  arrive.commands = {
      AddLiteral(Var(kDemoVisitsVariable), 1),
      Command({210, 500000 + kDemoLogEvent, 0x1010, 0}, 0,
              {"", "Arrived in town, visit " + Code("v", kDemoVisitsVariable) + "."}),
      Command({111, 1, Var(kDemoVisitsVariable), 1, 0x12}),
      Command({401, 1}),
      Call(kDemoChronicleEvent, 1),
      Command({499}),
      // The clock shows the time at once, then counts on.
      SetLiteral(Var(kDemoClockFramesVariable), 59),
      SetLiteral(Var(kDemoClockOnVariable), 1),
      Command({0}),
  };
  // An empty page that holds at 1 while the clock runs and also at 2 while the hero leaves, so the
  // arrival cannot start again during the way out. Only a 0 from one of the ways in wakes it.
  StoredPage rest = PageWhileAtLeastOne(Var(kDemoClockOnVariable));
  return Event(kDemoArrivalEventId, "arrival", kDemoTownWidth - 2, kDemoTownHeight - 2, {arrive, rest});
}

StoredEvent NoticeEvent() {
  StoredPage page;
  page.tile_graphic = 5;
  constexpr int32_t kCentre = 0x1000;
  // The poster stands behind the message and goes when the player has read it. The variable set
  // afterwards moves the elder to the fair page.
  page.commands = {Command({150, kCentre, kDemoPosterPicture, 0, 1, 1, 1, 255, 320, 120, 100, 0}, 0, {kDemoPosterFile}),
                   Message(kDemoNoticeText),
                   EraseRange(kDemoPosterPicture, kDemoPosterPicture),
                   SetLiteral(Var(kDemoNoticeReadVariable), 1),
                   Command({0})};
  return Event(kDemoNoticeEventId, "notice", kDemoNoticeX, kDemoNoticeY, {page});
}

StoredEvent CircleEvent() {
  constexpr int32_t kCentre = 0x1000;
  constexpr int32_t kShape = 0x30;
  // Red, green and blue packed from the high byte down: 0xC89600.
  constexpr int32_t kGold = 200 << 16 | 150 << 8 | 0;
  constexpr int32_t kTone = 0;
  constexpr int32_t kNoPattern = -1;
  constexpr int x = 320, y = 200, ring = 160;
  // Each wait is at least as long as the change before it: 60 frames for the star's rise, 40 for a
  // tone change of 30, 30 for the fade. The fade repeats size 200 and angle 3600 so that the star
  // only loses opacity and does not shrink or turn back. The erasing and the return to the plain
  // tone stand between commands 161 and 162, so the transition covers them.
  std::vector<StoredCommand> show = {
      Command({150, kCentre, kDemoStarPicture, 0, 1, 1, 1, 255, x, y + 40, 50, 0}, 0, {kDemoStarFile}),
      // Up, twice as large and once round in a second.
      Command({150, kCentre | 1, kDemoStarPicture, 60, 1, 1, 1, 255, x, y, 200, 3600}),
      Command({180, 60}),
      Command({150, kCentre | kShape, kDemoRingPicture, 0, ring, ring, 1, 255, x, y, 100, 0, 0, kGold}, 0,
              {"<CIRCLE>FRAME"}),
      Command({290, 0x30, 4, kDemoStarPicture, kDemoStarPicture, 8, 0, 6}),  // shake the star
      Command({151, kTone, 30, 70, 70, 130}),
      Command({180, 40}),
      Command({150, kCentre | 1, kDemoStarPicture, 30, 1, 1, 1, 0, x, y, 200, 3600}),
      Command({150, kCentre | 1, kDemoRingPicture, 30, 1, 1, 1, 0, x, y, 100, 0}),
      Command({180, 30}),
      Command({160, kNoPattern, 0, 40}),
      Command({161}),
      EraseRange(kDemoStarPicture, kDemoRingPicture),
      Command({151, kTone, 0, 100, 100, 100}),
      Command({162}),
  };
  return Plate(kDemoCircleEventId, "flower circle", kDemoCircleX, kDemoCircleY, show);
}

StoredEvent BellTowerEvent() {
  StoredPage page;
  page.start_type = 2;
  // The wait comes first, so the bell does not ring at the moment of arrival. The count goes up
  // after each ring.
  page.commands = {Command({180, kDemoBellTowerFrames}), SoundEffect(0), AddLiteral(Var(kDemoChimesVariable), 1),
                   Command({0})};
  return Event(kDemoBellTowerEventId, "bell tower", kDemoTownWidth - 2, 1, {page});
}

std::vector<uint8_t> TownMapBytes() {
  StoredMap map;
  map.name = "Town";
  map.width = kDemoTownWidth;
  map.height = kDemoTownHeight;
  map.tiles = TileBlock(TownLayers());
  // An event has to be in this list to be on the map; writing its function alone does not place
  // it.
  map.events = {GateEvent(),   HallDoorEvent(), ElderEvent(),  LamplighterEvent(), DogEvent(),
                ArrivalEvent(), NoticeEvent(),   CircleEvent(), BellTowerEvent()};
  return MapFile(map, DataFileOptions());
}

// A five-pointed gold star with a darker rim, on a clear ground.
std::vector<uint8_t> StarImage() {
  constexpr double kPi = 3.14159265358979323846;
  const int n = kDemoStarSize;
  std::vector<uint32_t> pixels(static_cast<size_t>(n * n), 0);
  // The middle lies between pixels when the size is even, which keeps the star symmetrical: size
  // 64 gives 31.5.
  const double c = (n - 1) / 2.0;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double dx = x - c, dy = y - c;
      const double r = std::hypot(dx, dy);
      // The star's edge lies between the inner and outer radius by the angle.
      const double a = std::atan2(dy, dx) + kPi / 2;
      // k is 0 at a tip and 1 in a notch, five times round. Straight up a is 0, the remainder of
      // 10.5 is 0.5 and k is 0; a tenth of a turn on, the sum is 11, the remainder 0 and k is 1.
      // The 10 in 10.5 keeps the sum positive for angles below 0, where fmod would give negative
      // remainders.
      const double k = std::fabs(std::fmod(a * 5 / (2 * kPi) + 10.5, 1.0) - 0.5) * 2;
      // The radius runs from 0.48 of the size at a tip to 0.2 in a notch; staying under 0.5 keeps
      // the tips inside the image. The outer 3 pixels become the rim.
      const double edge = n * (0.2 + 0.28 * (1 - k));
      if (r <= edge) pixels[static_cast<size_t>(y * n + x)] = r > edge - 3 ? 0xFFB07010 : 0xFFFFD040;
    }
  }
  const std::string png = test_support::PngFile(pixels, n, n);
  return std::vector<uint8_t>(png.begin(), png.end());
}

// Two seconds of soft splashing: a low hum with a gentle wobble, looped whole.
std::vector<uint8_t> FountainSound() {
  constexpr int kRate = 22050;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<float> samples(static_cast<size_t>(kRate * 2));
  // A fixed start value gives the same noise, and so the same samples, on each run. The
  // multiplication wraps at 32 bits, which unsigned arithmetic allows.
  uint32_t noise = 12345;
  for (size_t i = 0; i < samples.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const double t = static_cast<double>(i) / kRate;
    const double splash = (static_cast<double>(noise >> 16 & 0x7FFF) / 0x7FFF - 0.5) * 0.1;
    // The peak is 0.12 plus 0.05 of noise, well below 1, so nothing clips. In two seconds the hum
    // makes 440 whole waves and the wobble 2, so the end meets the start without a jump in either;
    // another length or pitch should keep them whole.
    samples[i] = static_cast<float>(0.12 * std::sin(2 * kPi * 220 * t) * (0.6 + 0.4 * std::sin(2 * kPi * t)) + splash);
  }
  return test_support::MakeOggVorbis(kRate, 1, samples, {"LOOPSTART=0", "LOOPLENGTH=" + std::to_string(kRate * 2)});
}

std::vector<uint8_t> DogSheet(int t) {
  // The height is one and a half times the width, 16 by 24 for a tile of 16; an odd tile size
  // rounds down.
  const std::string png =
      test_support::CharacterSheetPng(6, t, t * 3 / 2, true, {0xFF8B5A2B, 0xFFC08850, 0xFF3A2410});
  return std::vector<uint8_t>(png.begin(), png.end());
}

}  // namespace

// The clock's variable at 0 starts the town's arrival event.
StoredEvent DemoTownRoadEvent() {
  return Plate(kDemoTownRoadEventId, "town road", kDemoTownRoadX, kDemoTownRoadY,
               {SetLiteral(Var(kDemoClockOnVariable), 0), Transfer(kDemoTownArrivalX, kDemoTownArrivalY, kDemoTownMap)});
}

// The hero arrives one cell below the hall door. On the door's own cell lies the plate that leads
// back into the hall.
StoredEvent DemoHallExitEvent() {
  // A game continued from the crystal's save comes back choosing saves without tiles;
  // that choice stays in the hall, and so do the hall's banner and the crystal's glow
  // and blessing, however the party came to the hall (a continued game brings them
  // back with the save). The town's march takes over from the lullaby on arrival.
  return Plate(kDemoHallExitEventId, "hall exit", kDemoHallExitX, kDemoHallExitY,
               {DemoSaveWithoutTiles(false), EraseRange(kDemoBannerPicture, kDemoBannerPicture),
                EraseRange(kDemoGlowPicture, kDemoBlessingPicture), SetLiteral(Var(kDemoClockOnVariable), 0),
                Transfer(kDemoTownHallDoorX, kDemoTownHallDoorY + 1, kDemoTownMap)});
}

// Eight seconds of the poster's colours going round, in the format games use most.
std::vector<uint8_t> PosterMovie() {
  test_support::MovieSpec spec{.width = 160, .height = 96, .fps = 10, .frames = {}, .keyframe_interval = 10};
  // A round is 20 frames, two seconds: ten that brighten in green and blue, then ten of plain
  // blue. The last step adds 0x48 to 0x80 and 0x20, giving 0xC0C868, so no colour carries over
  // into the next.
  for (int i = 0; i < 80; ++i) spec.frames.push_back(i % 20 < 10 ? 0xC08020u + 0x000808u * (i % 10) : 0x2040A0u);
  std::string movie = test_support::MakeMovie(test_support::MovieFormat::kMp4H264, spec);
  // An empty result means the first format gave no movie, so MPEG-4 is tried. If that is empty
  // too, the poster becomes a file of no bytes.
  if (movie.empty()) movie = test_support::MakeMovie(test_support::MovieFormat::kMp4Mpeg4, spec);
  return std::vector<uint8_t>(movie.begin(), movie.end());
}

// Only the dog's sheet depends on the tile size; the other files come out the same for any value.
std::map<std::string, std::vector<uint8_t>> DemoTownFiles(int tile_size) {
  return {
      {kDemoTownMapFile, TownMapBytes()},
      {kDemoStarFile, StarImage()},
      {kDemoPosterFile, PosterMovie()},
      {kDemoFountainFile, FountainSound()},
      {kDemoGoodsCsvFile, DemoGoodsCsv()},
      {kDogFile, DogSheet(tile_size)},
  };
}

}  // namespace testsupport
