/*
 * Builds the demo's two maps, their tileset, images and small text files in memory and hands them
 * out as one table from path to bytes. DemoMapFiles starts the work: the images are painted on a
 * Canvas and encoded as PNG, while events and tile layers are put together as Stored records that
 * MapFile and TilesetFile turn into bytes. One set of tile numbers ties the parts together: the
 * base image, the flags, the tags and the map cells must agree on them. Events hand control from
 * page to page through variables, so a page's last assignment decides what the event does next.
 */
#include "support/demo_map_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "map/game_tileset.h"
#include "support/character_images.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_town_writer.h"
#include "support/image_files.h"
#include "support/map_file_writer.h"
#include "support/tileset_file_writer.h"

namespace testsupport {

namespace {

// Tile k lies in column k % 8 and row k / 8 of the base image.
constexpr int kBaseImageColumns = 8;
constexpr int kPondFrames = 3;
constexpr int kAutotilePatterns = 5;
// An autotile cell holds its number times this unit plus four pattern digits, so dividing by the
// unit gives back the number whatever the digits are.
constexpr int32_t kAutotileUnit = 100000;
// Divided by the autotile unit this gives 1, while a base tile, stored as its plain small number,
// gives 0. DemoAutotilePatterns therefore tells the two apart.
constexpr int32_t kEmptyCell = 100000;

// Colours are 0xAARRGGBB; the FF on top makes them opaque.
constexpr uint32_t kGrass = 0xFF4CA64C;
constexpr uint32_t kGrassDark = 0xFF3A8A3A;
constexpr uint32_t kStone = 0xFF8A8A8A;
constexpr uint32_t kMortar = 0xFF5A5A5A;
constexpr uint32_t kWood = 0xFF8B5A2B;
constexpr uint32_t kWoodTop = 0xFFB07A40;
constexpr uint32_t kWoodDark = 0xFF4A2C12;
constexpr uint32_t kLeaves = 0xFF2E7D32;
constexpr uint32_t kWater = 0xFF2A6FD0;
constexpr uint32_t kRipple = 0xFF6FA8F0;
constexpr uint32_t kRoof = 0xFFA0402A;
constexpr uint32_t kRoofShade = 0xFF702818;
constexpr uint32_t kPetal = 0xFFF0D040;
constexpr uint32_t kPetalPink = 0xFFF080B0;

// A pixel buffer stored row by row. Drawing overwrites what is there and never blends, so later
// shapes win and the order of calls matters.
class Canvas {
 public:
  // Pixels start as 0, fully transparent. Tiles that paint just a part of their square, such as
  // the tree top and the flowers, rely on this.
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), 0) {}
  // Clips to the canvas but not to a tile: x = -2 with w = 5 paints columns 0 to 2, while a shape
  // too wide for its tile runs into the next one. A zero or negative size paints nothing.
  void Fill(int x, int y, int w, int h, uint32_t argb) {
    for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j) {
      for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i) pixels_[static_cast<size_t>(j * width_ + i)] = argb;
    }
  }
  // Tests each pixel of the bounding square by squared distance, edge included, so the disc is 2r
  // + 1 pixels across and r = 0 gives one pixel. Painting through Fill gives it the same clipping.
  void Disc(int cx, int cy, int r, uint32_t argb) {
    for (int j = cy - r; j <= cy + r; ++j) {
      for (int i = cx - r; i <= cx + r; ++i) {
        if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) Fill(i, j, 1, 1, argb);
      }
    }
  }
  std::vector<uint8_t> Png() const {
    std::string png = test_support::PngFile(pixels_, width_, height_);
    return std::vector<uint8_t>(png.begin(), png.end());
  }

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

// The field's stone wall: grey blocks in courses of a quarter tile.
void DrawWall(Canvas& c, int x, int y, int t) {
  c.Fill(x, y, t, t, kStone);
  // With t = 16 the mortar lines lie at rows 0, 4, 8 and 12, and the upright joints at column 0 in
  // even courses and column 8 in odd ones, which gives the staggered bond.
  for (int row = 0; row < 4; ++row) {
    c.Fill(x, y + row * t / 4, t, 1, kMortar);
    c.Fill(x + (row % 2 ? t / 2 : 0), y + row * t / 4, 1, t / 4, kMortar);
  }
}

// A plank door with a round top set in the wall, open to the floor below it, with a
// brass handle: seen at once in the grey wall. It stays inside its own tile.
void DrawDoor(Canvas& c, int x, int y, int t) {
  // The wall goes first, because the door leaves a margin of it visible on both sides and above
  // the arch.
  DrawWall(c, x, y, t);
  // For t = 16 the door starts 2 pixels in, is 12 wide, and its arch has radius 6 around row 8, so
  // it reaches from row 2 to the tile's bottom.
  const int left = x + t / 8, width = t - t / 4, arch_y = y + t / 2, radius = width / 2;
  c.Disc(x + t / 2, arch_y, radius, kWoodDark);
  c.Fill(left, arch_y, width, y + t - arch_y, kWoodDark);
  // The same shape again, drawn 2 pixels narrower on each side, leaves the dark wood as a frame.
  c.Disc(x + t / 2, arch_y, radius - 2, kWood);
  c.Fill(left + 2, arch_y, width - 4, y + t - arch_y, kWood);
  // Two seams split the door into three planks; at t = 16 they stand 4 and 8 pixels from its left
  // edge.
  for (int seam = 1; seam < 3; ++seam) c.Fill(left + seam * width / 3, y + t / 4, 1, 3 * t / 4, kWoodDark);
  c.Fill(left + 2, arch_y + t / 8, width - 4, 2, kWoodTop);
  c.Disc(left + width - t / 6, y + 11 * t / 16, std::max(t / 16, 1), kPetal);
}

// Paints the tiles in number order, each at its own square. The tile count has to be a multiple of
// eight: the division rounds down, and tiles of a partly filled last row would fall outside the
// canvas.
std::vector<uint8_t> BaseImage(int t) {
  const int rows = kDemoBaseTileCount / kBaseImageColumns;
  Canvas c(kBaseImageColumns * t, rows * t);
  for (int k = 0; k < kDemoBaseTileCount; ++k) {
    const int x = (k % kBaseImageColumns) * t, y = (k / kBaseImageColumns) * t;
    switch (k) {
      case kDemoFloor:
        c.Fill(x, y, t, t, kGrass);
        c.Fill(x + t / 4, y + t / 4, 2, 2, kGrassDark);
        c.Fill(x + 3 * t / 4, y + t / 2, 2, 2, kGrassDark);
        break;
      case kDemoWall:
        DrawWall(c, x, y, t);
        break;
      case kDemoDoorTile:
        DrawDoor(c, x, y, t);
        break;
      case kDemoCounter:
        c.Fill(x, y, t, t, kWood);
        c.Fill(x, y, t, t / 4, kWoodTop);
        break;
      case kDemoTreeTop:
        // Transparent around the crown, so the characters under it show through.
        c.Disc(x + t / 2, y + t / 2, t / 2 - 1, kLeaves);
        break;
      case kDemoLedge:
        c.Fill(x, y, t, t, kGrass);
        c.Fill(x, y + 3 * t / 4, t, t / 4, kGrassDark);
        break;
      case kDemoBush:
        c.Fill(x, y, t, t, kGrassDark);
        // Two rows of four blades, with every second blade lowered by an eighth of a tile. The max
        // keeps a blade at least one pixel wide on very small tiles.
        for (int blade = 0; blade < 4; ++blade) {
          c.Fill(x + blade * t / 4 + 1, y + (blade % 2) * t / 8, std::max(t / 8, 1), t / 2, kLeaves);
          c.Fill(x + blade * t / 4 + t / 8, y + t / 2 + (blade % 2) * t / 8, std::max(t / 8, 1), t / 3, kLeaves);
        }
        break;
      case kDemoEaves:
        // The lower half only: the wall's top shows above it.
        c.Fill(x, y + t / 2, t, t / 2, kRoof);
        // The step has a floor of 2, since t / 4 is 0 for tiles under 4 pixels and the loop would
        // never end.
        for (int i = 0; i < t; i += std::max(t / 4, 2)) c.Fill(x + i, y + t / 2, 1, t / 2, kRoofShade);
        c.Fill(x, y + t - 2, t, 2, kRoofShade);
        break;
      case kDemoFlowers:
        // Transparent around the blossoms, over the grass of the first layer.
        c.Disc(x + t / 4, y + t / 3, std::max(t / 10, 1), kPetal);
        c.Disc(x + 3 * t / 4, y + t / 2, std::max(t / 10, 1), kPetalPink);
        c.Disc(x + t / 2, y + 3 * t / 4, std::max(t / 10, 1), kPetal);
        break;
      default:
        // Tiles without a drawing of their own get a frame and a filling computed from their
        // number, so they can be told apart: k = 2 would give 0xFF406080 around 0xFFA0C0E0. The OR
        // forces full alpha even when the product runs past 24 bits.
        c.Fill(x, y, t, t, 0xFF000000 | static_cast<uint32_t>(0x203040 * k));
        c.Fill(x + 2, y + 2, t - 4, t - 4, 0xFF000000 | static_cast<uint32_t>(0x405060 * k + 0x202020));
        break;
    }
  }
  return c.Png();
}

// One column per animation frame, one row per pattern: 0 no neighbour, 1 the vertical
// one, 2 the horizontal one, 3 both edges without the corner, 4 surrounded.
std::vector<uint8_t> PondImage(int t) {
  // DemoAutotilePatterns picks a pattern for each corner of a cell separately, so a pattern shows
  // its shore on both opposite sides, or in all four corners, and fits whichever corner asks for
  // it.
  Canvas c(kPondFrames * t, kAutotilePatterns * t);
  const int shore = std::max(t / 8, 1);
  // Frames must be painted from left to right: in frame 1 the lower ripple starts at 4t / 5 and is
  // t / 4 wide, so at t = 20 it spills one pixel into frame 2, whose own water then covers it.
  for (int f = 0; f < kPondFrames; ++f) {
    for (int p = 0; p < kAutotilePatterns; ++p) {
      const int x = f * t, y = p * t;
      c.Fill(x, y, t, t, kWater);
      // The two ripples move a fifth of a tile to the right per frame. At t = 20 the upper one
      // starts at 4, 8 and 12, the lower one at 12, 16 and, wrapped round by the modulo, 0.
      c.Fill(x + (f + 1) * t / 5, y + t / 3, t / 4, 2, kRipple);
      c.Fill(x + ((f + 3) % 5) * t / 5, y + 2 * t / 3, t / 4, 2, kRipple);
      // Patterns 0 and 1 have no water beside them, so grass runs down the left and right sides.
      if (p == 0 || p == 1) {
        c.Fill(x, y, shore, t, kGrass);
        c.Fill(x + t - shore, y, shore, t, kGrass);
      }
      // Patterns 0 and 2 have no water above or below, so grass runs along the top and bottom.
      if (p == 0 || p == 2) {
        c.Fill(x, y, t, shore, kGrass);
        c.Fill(x, y + t - shore, t, shore, kGrass);
      }
      // Both edges touch water but the diagonal cell does not, which leaves a small square of
      // grass in the corner. Pattern 4 gets no shore at all.
      if (p == 3) {
        for (int corner = 0; corner < 4; ++corner) {
          c.Fill(x + (corner % 2) * (t - shore), y + (corner / 2) * (t - shore), shore, shore, kGrass);
        }
      }
    }
  }
  return c.Png();
}

// The far view: the purple with darker streaks of the same hue.
std::vector<uint8_t> FarViewImage() {
  Canvas c(kDemoFarImageWidth, kDemoFarImageHeight);
  c.Fill(0, 0, kDemoFarImageWidth, kDemoFarImageHeight, kDemoPanoramaColour);
  // The streaks start at rows 24, 72, 120 and so on and cross the full width, so the picture looks
  // the same however far it is shifted sideways.
  for (int y = 24; y < kDemoFarImageHeight; y += 48) c.Fill(0, y, kDemoFarImageWidth, 6, 0xFF901CB0);
  return c.Png();
}

// The fog: one colour whose alpha changes down the image only, so that drifting
// sideways it looks the same wherever it lies.
std::vector<uint8_t> CloudImage() {
  Canvas c(kDemoFarImageWidth, kDemoFarImageHeight);
  constexpr double kPi = 3.14159265358979323846;
  for (int y = 0; y < kDemoFarImageHeight; ++y) {
    // Two whole waves fit into the height, so the value past the last row equals the one at row 0
    // and the image repeats downwards without a seam.
    const double wave = std::sin(2 * kPi * y / (kDemoFarImageHeight / 2.0));
    // Alpha swings between 112 - 48 = 64 and 112 + 48 = 160, so the fog is never opaque and never
    // quite gone.
    const uint32_t alpha = static_cast<uint32_t>(std::lround(112 + 48 * wave));
    // The alpha is joined by OR, so the fog colour must leave its top byte clear; bits set there
    // would mix into the wave.
    c.Fill(0, y, kDemoFarImageWidth, 1, (alpha << 24) | kDemoFogColour);
  }
  return c.Png();
}

// Tags and flags share one numbering: autotile n sits at n - 1 and base tile k at
// kBaseTilePosition + k. Both lists must have the same length as the tile positions they describe.
std::vector<uint8_t> TilesetFileBytes() {
  StoredTileset t;
  t.name = "Field";
  t.image_names = {kDemoBaseImage, kDemoPondImage};
  t.tags.assign(kBaseTilePosition + kDemoBaseTileCount, 0);
  t.flags = DemoTilesetFlags();
  t.tags[kDemoPondAutotile - 1] = 1;
  t.tags[kBaseTilePosition + kDemoWall] = 2;
  t.tags[kBaseTilePosition + kDemoCounter] = 3;
  t.tags[kBaseTilePosition + kDemoLedge] = 4;
  TilesetFileOptions options;
  options.format = 4;
  // The seeds are literals, so nothing chosen here changes from one run to the next.
  options.file.seeds = {11, 22, 33};
  options.file.scrambled = true;
  return TilesetFile({t}, options);
}

using Layers = std::vector<std::vector<std::vector<int32_t>>>;

}  // namespace

// Returns four digits, one per corner in the order top left, top right, bottom left, bottom right.
// The top left cell of a pond, with water only to the right and below, gives 0, 2, 1 and 4, thus
// 214. The layer is indexed by column first, must not be empty, and must contain (x, y).
int32_t DemoAutotilePatterns(const std::vector<std::vector<int32_t>>& layer, int x, int y) {
  const int width = static_cast<int>(layer.size()), height = static_cast<int>(layer[0].size());
  auto same = [&](int dx, int dy) {
    const int i = x + dx, j = y + dy;
    // Cells beyond the map count as the same kind, so water reaching the border gets no shore
    // there.
    if (i < 0 || j < 0 || i >= width || j >= height) return true;
    // Comparing after the division ignores the pattern digits, so cells already shaped still match
    // those that are not.
    return layer[i][j] / kAutotileUnit == layer[x][y] / kAutotileUnit;
  };
  // dx and dy point to one corner. The diagonal cell matters only when both edge neighbours match;
  // it then decides between 3 and 4.
  auto digit = [&](int dx, int dy) {
    const bool v = same(0, dy), h = same(dx, 0);
    if (v && h) return same(dx, dy) ? 4 : 3;
    return v ? 1 : h ? 2 : 0;
  };
  return digit(-1, -1) * 1000 + digit(1, -1) * 100 + digit(-1, 1) * 10 + digit(1, 1);
}

namespace {

// Fills the three layers, indexed [layer][x][y], from the general to the particular. Later steps
// overwrite earlier ones, so the floor and border come first and the hole and the pond last.
Layers MapLayers() {
  Layers layers(3, std::vector<std::vector<int32_t>>(kDemoMapWidth, std::vector<int32_t>(kDemoMapHeight, kEmptyCell)));
  auto& ground = layers[0];
  for (int x = 0; x < kDemoMapWidth; ++x) {
    for (int y = 0; y < kDemoMapHeight; ++y) {
      const bool edge = x == 0 || y == 0 || x == kDemoMapWidth - 1 || y == kDemoMapHeight - 1;
      ground[x][y] = edge ? kDemoWall : kDemoFloor;
    }
  }
  ground[kDemoDoorX][kDemoDoorTileY] = kDemoDoorTile;
  // A shop: walls around, its counter facing the field.
  for (int x = 18; x <= 26; ++x) ground[x][3] = kDemoWall;
  // The side walls join the row at y = 3, and the counter below fills the gap between them at y =
  // 7, which closes the shop all round.
  for (int y = 3; y <= 7; ++y) ground[18][y] = ground[26][y] = kDemoWall;
  for (int x = 19; x <= 25; ++x) ground[x][7] = kDemoCounter;
  for (int x = 3; x <= 8; ++x) ground[x][9] = kDemoLedge;
  // Tall grass a few steps below where the hero starts.
  for (int x = 10; x <= 13; ++x) {
    for (int y = 10; y <= 11; ++y) ground[x][y] = kDemoBush;
  }
  for (int x = kDemoEavesFirstColumn; x <= kDemoEavesLastColumn; ++x) layers[1][x][kDemoEavesRow] = kDemoEaves;
  // Tree crowns on the top layer, drawn over whoever walks under them.
  for (int x = 11; x <= 13; ++x) layers[2][x][4] = kDemoTreeTop;
  for (const auto& [x, y] : {std::pair{3, 3}, {5, 5}, {7, 3}, {13, 12}, {16, 15}, {22, 14}}) layers[1][x][y] = kDemoFlowers;
  // Clears the ground cells laid by the first loop, so this area has no tile on the lowest layer.
  for (int x = kDemoHoleFirstColumn; x <= kDemoHoleLastColumn; ++x) {
    for (int y = kDemoHoleFirstRow; y <= kDemoHoleLastRow; ++y) ground[x][y] = kEmptyCell;
  }
  // The pond, shaped once all its cells are in place.
  for (int x = 4; x <= 9; ++x) {
    for (int y = 13; y <= 16; ++y) ground[x][y] = kDemoPondAutotile * kAutotileUnit;
  }
  // Needs its own pass: while the cells were still being placed, the right and lower neighbours
  // would still be floor and each cell would get a shore inside the pond. Adding digits in place
  // is harmless because the comparison divides them away.
  for (int x = 4; x <= 9; ++x) {
    for (int y = 13; y <= 16; ++y) ground[x][y] += DemoAutotilePatterns(ground, x, y);
  }
  return layers;
}

// A page that takes over once the variable (a normal or self variable id) reaches 1.
StoredPage PageWhileSet(int32_t variable) {
  // Only the first condition slot is set. Placed after an event's working page, such a page is
  // what the event changes to when the working page sets the variable; left without commands of
  // its own, it keeps the work from being done twice.
  StoredPage page;
  page.condition_bytes[0] = 0x11;
  page.condition_variables[0] = variable;
  page.condition_values[0] = 1;
  return page;
}

// The first page's own command sets normal variable 0 to 1, the value its second page waits for,
// so a single use of the sign brings about the change.
StoredEvent SignEvent() {
  StoredEvent e;
  e.id = 0;
  e.name = "sign";
  e.x = 14;
  e.y = 9;
  StoredPage first;
  first.tile_graphic = 5;
  first.commands = {Command({121, 2000000, 1, 0, 0}), Command({0})};
  // Once normal variable 0 is 1 or more, the sign turns into a villager and wanders.
  StoredPage second = PageWhileSet(2000000);
  second.graphic_file = kDemoVillagerFile;
  second.route.settings[Game_MoveRoute::kSettingMoveType] = 2;
  second.commands = {Command({0})};
  e.pages = {first, second};
  return e;
}

// Figures are one tile wide and one and a half high: a tile size of 16 gives 16 by 24. PartySheet
// passes the same measures, so the sheets differ in their colours alone.
std::vector<uint8_t> VillagerSheet(int t) {
  const std::string png =
      test_support::CharacterSheetPng(6, t, t * 3 / 2, true, {0xFF40A040, 0xFFE0B890, 0xFF303030});
  return std::vector<uint8_t>(png.begin(), png.end());
}

// Route codes of the half-tile steps.
constexpr uint8_t kRouteStepLeft = 1;
constexpr uint8_t kRouteStepRight = 2;
constexpr uint8_t kRouteWait = 47;
constexpr uint8_t kRouteSoundEffect = 46;
// A value for the route flags: the guard sets it to walk without end, while the bell leaves the
// flags at 0 and goes through its list once.
constexpr uint8_t kRouteRepeats = 1;

// An event with a tile for its look that moves by itself.
StoredEvent MovingEvent(int32_t id, const char* name, int x, int y, int32_t tile, uint8_t move_type,
                        uint8_t frequency) {
  // Makes exactly one page, without conditions. PatrolEvent and BellEvent rely on this when they
  // fill in the route of pages[0] afterwards.
  StoredEvent e;
  e.id = id;
  e.name = name;
  e.x = x;
  e.y = y;
  StoredPage page;
  page.tile_graphic = tile;
  page.route.settings[Game_MoveRoute::kSettingMoveType] = move_type;
  page.route.settings[Game_MoveRoute::kSettingMoveFrequency] = frequency;
  e.pages = {page};
  return e;
}

// Takes kDemoPatrolSteps half-tile steps right and as many left, so the guard ends where it began;
// four steps would be two tiles each way. With unequal counts the repeated route would drift a
// little further each round.
StoredEvent PatrolEvent() {
  StoredEvent e = MovingEvent(kDemoPatrolEventId, "guard", kDemoPatrolX, kDemoPatrolY, 7, 1, 0);
  StoredMoveRoute& route = e.pages[0].route;
  route.settings[Game_MoveRoute::kSettingRouteFlags] = kRouteRepeats;
  for (uint8_t code : {kRouteStepRight, kRouteStepLeft}) {
    StoredMoveCommand step;
    step.code = code;
    // Inserts the same step kDemoPatrolSteps times, since a stored step has no count of its own
    // here.
    route.commands.insert(route.commands.end(), kDemoPatrolSteps, step);
  }
  return e;
}

// Waits first and rings second, so the sound comes kDemoBellWaitFrames after the route starts.
StoredEvent BellEvent() {
  StoredEvent e = MovingEvent(kDemoBellEventId, "bell", 16, 12, 9, 1, 0);
  StoredMoveRoute& route = e.pages[0].route;
  route.settings[Game_MoveRoute::kSettingRouteFlags] = 0;
  StoredMoveCommand wait;
  wait.code = kRouteWait;
  wait.args = {kDemoBellWaitFrames};
  StoredMoveCommand ring;
  ring.code = kRouteSoundEffect;
  // Sound effect entry 0, the chime.
  ring.args = {0};
  route.commands = {wait, ring};
  return e;
}

// Runs by itself once, copying the sheet names from the user database into the party's graphics,
// one command per member. The event's own self variable 0 is set last, so the page does not give
// way before each member is dressed.
StoredEvent DresserEvent() {
  constexpr int32_t kPartyInfo = 9180000;
  constexpr int32_t kUserDatabase = 1000000000;
  constexpr int32_t kThisEventSelf = 1100000;
  StoredEvent e;
  e.id = kDemoDresserEventId;
  e.name = "dresser";
  e.x = 1;
  e.y = 18;
  StoredPage dress;
  dress.start_type = 1;
  // Other events replace the whole command list; this one appends, so whatever a new page starts
  // with has to go first.
  dress.commands.clear();
  for (int i = 0; i < kDemoPartySheets; ++i) {
    // Members count from 1 in this number: i = 0 gives 9180019 and i = 1 gives 9180029.
    const int32_t member_graphic = kPartyInfo + (i + 1) * 10 + 9;
    // Type, entry and field are packed in decimal: the type counts in millions, the entry in
    // hundreds, and the last two digits stay 00 for field 0. Entry 2 thus adds 200.
    const int32_t sheet_name = kUserDatabase + kDemoPartyDatabaseType * 1000000 + i * 100;
    dress.commands.push_back(Command({121, member_graphic, sheet_name, 0, 0}));
  }
  dress.commands.push_back(Command({121, kThisEventSelf, 1, 0, 0}));
  dress.commands.push_back(Command({0}));
  StoredPage done = PageWhileSet(kThisEventSelf);
  e.pages = {dress, done};
  return e;
}

// The party's sheets: eight-direction figures in their own colours.
std::vector<uint8_t> PartySheet(int t, int member) {
  // Indexed by member without a check, so member must lie from 0 to kDemoPartySheets - 1. A
  // further party sheet needs a row here, or its colours would be zero.
  static constexpr test_support::CharacterSheetLook kLooks[kDemoPartySheets] = {
      {0xFFC03030, 0xFFF0C8A0, 0xFF202020},
      {0xFF30A0A0, 0xFFE8C090, 0xFFD0B040},
      {0xFF8040B0, 0xFFF0D0B0, 0xFF703010},
      {0xFFD08020, 0xFFD8B080, 0xFF404040},
  };
  const std::string png = test_support::CharacterSheetPng(6, t, t * 3 / 2, true, kLooks[member]);
  return std::vector<uint8_t>(png.begin(), png.end());
}

// Plays a shake, a wait, a stretch between commands 177 and 178, and then records what the tests
// can read. The done variable comes last, because setting it brings in the second page.
StoredEvent StageEvent() {
  StoredEvent e;
  e.id = kDemoStageEventId;
  e.name = "stage";
  e.x = kDemoStageX;
  e.y = kDemoStageY;
  StoredPage first;
  first.tile_graphic = kDemoFlowers;
  // The shake command carries its length less one, as the flash in DoorEvent does.
  first.commands = {
      Command({280, 0x023, kDemoStageShakeFrames - 1}),  // vertical, strength 8, speed 4
      Command({180, kDemoStageWaitFrames}),
      Command({177}),
      Command({180, kDemoStageFrozenFrames}),
      Command({178}),
      Command({121, 9900010, kDemoHeroNameCell, 0, 0}),
      Command({121, 2000000 + kDemoStageFrameVariable, 9000028, 0, 0}),
      Command({121, 2000000 + kDemoStageDoneVariable, 1, 0, 0}),
      Command({0}),
  };
  StoredPage done = PageWhileSet(2000000 + kDemoStageDoneVariable);
  // The same tile as on the first page, so the stage does not change its look when it is done.
  done.tile_graphic = kDemoFlowers;
  e.pages = {first, done};
  return e;
}

// Waits for a key in parallel, asks a question, and answers by the chosen line. The done variable
// is set after the branches have joined again, so either answer ends the asking.
StoredEvent OracleEvent() {
  StoredEvent e;
  e.id = kDemoOracleEventId;
  e.name = "oracle";
  e.x = 15;
  e.y = 13;
  StoredPage ask;
  ask.start_type = 2;  // parallel
  constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
  constexpr int32_t kTwoLinesNoCancel = 0x12;
  // The number after the parameters is the nesting depth: each 402 opens a branch at depth 0, its
  // message sits at depth 1, and 499 closes the choice. The first line of the choice is branch 2
  // and the second is branch 3.
  ask.commands = {
      Command({123, 2000011, kWaitForAskedKey, 100 + kDemoOracleKey}),
      Command({101}, 0, {kDemoOracleQuestion}),
      Command({102, kTwoLinesNoCancel}, 0, {kDemoOracleChoices[0], kDemoOracleChoices[1]}),
      Command({402, 2}, 0),
      Command({101}, 1, {kDemoOracleAnswers[0]}),
      Command({402, 3}, 0),
      Command({101}, 1, {kDemoOracleAnswers[1]}),
      Command({499}, 0),
      Command({121, kDemoOracleDoneVariable, 1, 0, 0}),
      Command({0}),
  };
  StoredPage rest = PageWhileSet(kDemoOracleDoneVariable);
  e.pages = {ask, rest};
  return e;
}

// Has no finished page, so each use reads the text file again and shows what it holds at that
// moment.
StoredEvent WellEvent() {
  StoredEvent e;
  e.id = kDemoWellEventId;
  e.name = "well";
  e.x = kDemoWellX;
  e.y = kDemoWellY;
  // Unseen, so that the screens of the other demo tests stay as they were.
  StoredPage read;
  constexpr int32_t kReadFileFromLiteral = 0x0500;
  // The file must be read before the message, which shows the string variable by its short number:
  // 3000005 would appear as \s[5].
  read.commands = {
      Command({122, kDemoWellStringVariable, kReadFileFromLiteral, 0}, 0,
              {std::string("Data/") + kDemoWellTextFile}),
      Command({101}, 0, {"\\s[" + std::to_string(kDemoWellStringVariable - 3000000) + "]"}),
      Command({0}),
  };
  e.pages = {read};
  return e;
}

std::vector<uint8_t> WellText() {
  // The first three bytes are the UTF-8 byte order mark, so the text proper begins at byte 3.
  const std::string text = std::string("\xEF\xBB\xBF") + kDemoWellText;
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Stepping on the plate turns a rectangle of ground into pond, once. Self variable 0 marks it as
// done, while 1 and 2 keep two of the hero's values, read before the map changes.
StoredEvent PondSwitchEvent() {
  constexpr int32_t kThisEventSelf = 1100000;
  constexpr int32_t kHeroValue = 0x1000;   // kind 1: a character's value
  constexpr int32_t kHero = -2;
  constexpr int32_t kGroundLayer = 1;
  // Counted like the positions in the tileset's tags and flags, where autotile n is n - 1, and not
  // like the map cells, which use n itself.
  constexpr int32_t kPondChip = kDemoPondAutotile - 1;
  StoredEvent e;
  e.id = kDemoPondSwitchEventId;
  e.name = "pond switch";
  e.x = kDemoPondSwitchX;
  e.y = kDemoPondSwitchY;
  StoredPage plate;
  plate.start_type = 3;  // the hero's contact
  plate.commands = {
      Command({124, kThisEventSelf + 1, kHeroValue, kHero, 0}),
      Command({124, kThisEventSelf + 2, kHeroValue, kHero, 1}),
      Command({242, kGroundLayer, kDemoNewPondX, kDemoNewPondY, kDemoNewPondWidth, kDemoNewPondHeight, kPondChip}),
      Command({101}, 0, {kDemoPondSwitchMessage}),
      Command({121, kThisEventSelf, 1, 0, 0}),
      Command({0}),
  };
  StoredPage rest = PageWhileSet(kThisEventSelf);
  e.pages = {plate, rest};
  return e;
}

// Writes its line a single time: setting self variable 0 moves on to the empty page, while a
// parallel page left in force would start over and write again.
StoredEvent DebugLineEvent() {
  constexpr int32_t kThisEventSelf = 1100000;
  StoredEvent e;
  e.id = kDemoDebugLineEventId;
  e.name = "debug line";
  e.x = kDemoDebugLineX;
  e.y = kDemoDebugLineY;
  StoredPage write;
  write.start_type = 2;  // parallel: the hero is never held up
  write.commands = {
      Command({106}, 0, {kDemoDebugLineText}),
      Command({121, kThisEventSelf, 1, 0, 0}),
      Command({0}),
  };
  StoredPage rest = PageWhileSet(kThisEventSelf);
  e.pages = {write, rest};
  return e;
}

StoredEvent SavePointEvent() {
  StoredEvent e;
  e.id = kDemoSavePointEventId;
  e.name = "save point";
  e.x = kDemoSavePointX;
  e.y = kDemoSavePointY;
  StoredPage save;
  // The field's saves keep its tiles (the pond a switch made), even when the game was
  // loaded from a save that left them out.
  save.commands = {
      DemoSaveWithoutTiles(false),
      Command({220, 0, kDemoSaveSlot}),
      Command({101}, 0, {kDemoSavedMessage}),
      Command({0}),
  };
  e.pages = {save};
  return e;
}

// Splits the work over two pages: the parallel one waits for the key without stopping the game and
// raises a variable, and that variable brings in the automatic page that does the loading.
StoredEvent LoaderEvent() {
  StoredEvent e;
  e.id = kDemoLoaderEventId;
  e.name = "loader";
  e.x = kDemoLoaderX;
  e.y = kDemoLoaderY;
  StoredPage wait;
  wait.start_type = 2;  // parallel
  constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
  wait.commands = {
      Command({123, kDemoLoadKeyVariable, kWaitForAskedKey, 100 + kDemoLoadKey}),
      Command({121, kDemoLoadAskedVariable, 1, 0, 0}),
      Command({0}),
  };
  StoredPage load = PageWhileSet(kDemoLoadAskedVariable);
  load.start_type = 1;  // automatic: runs on the main script, which may load
  // The request is taken back before the load. If no load takes place, the event returns to
  // waiting for the key instead of asking again without end.
  load.commands = {
      Command({121, kDemoLoadAskedVariable, 0, 0, 0}),
      Command({220, 1, kDemoSaveSlot}),
      Command({0}),
  };
  e.pages = {wait, load};
  return e;
}

// Reads the address from a file, downloads from it, and shows the result. Each step uses the
// string left by the one before, so the order is fixed, and the download has to be waited for or
// the message would come too early.
StoredEvent NewsEvent() {
  StoredEvent e;
  e.id = kDemoNewsEventId;
  e.name = "news";
  e.x = kDemoNewsX;
  e.y = kDemoNewsY;
  StoredPage read;
  // Reaches a half tile up and down, as the door does: the hero's steps by the wall
  // may end between two tiles.
  read.range_bytes = {0, 0, 1};
  constexpr int32_t kReadFileFromLiteral = 0x0500;
  constexpr int32_t kWaitForTheDownload = 2;
  constexpr int32_t kAddressAndResultAsUtf8 = 0x102;
  const std::string url_variable = "\\s[" + std::to_string(kDemoNewsUrlVariable - 3000000) + "]";
  read.commands = {
      Command({122, kDemoNewsUrlVariable, kReadFileFromLiteral, 0}, 0, {std::string("Data/") + kDemoNewsUrlFile}),
      Command({260, kWaitForTheDownload, kDemoNewsTextVariable, kAddressAndResultAsUtf8}, 0,
              {url_variable, kDemoNewsFile}),
      Command({101}, 0, {"\\s[" + std::to_string(kDemoNewsTextVariable - 3000000) + "]"}),
      Command({0}),
  };
  e.pages = {read};
  return e;
}

// After the key, fetches several files from one base address and shows the outcome as pictures.
// One of the names is meant to be missing, so that its status and result can be displayed.
StoredEvent UpdateEvent() {
  StoredEvent e;
  e.id = kDemoUpdateEventId;
  e.name = "update";
  e.x = kDemoUpdateX;
  e.y = kDemoUpdateY;
  StoredPage fetch;
  fetch.start_type = 2;  // parallel
  constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
  constexpr int32_t kReadFileFromLiteral = 0x0500;
  constexpr int32_t kWaitForTheDownload = 2;
  constexpr int32_t kAddressAndResultAsUtf8 = 0x102;
  constexpr int32_t kLastHttpStatus = 9000051;
  constexpr int32_t kDownloadResult = 9000048;
  constexpr int32_t kEqualLiteral = 0x12;
  constexpr int32_t kShowImage = 0x00;
  constexpr int32_t kShowText = 0x20;
  // This is a reference to the string variable and not the address itself; it is replaced by the
  // address when the game runs. Names are appended directly, so the slash between them has to be
  // part of one or the other.
  const std::string base = "\\s[" + std::to_string(kDemoUpdateUrlVariable - 3000000) + "]";
  // Passes 0 as the variable for files whose content is not wanted as a string; the text picture
  // needs one, so that download names its variable.
  auto download = [&](int32_t variable, const char* name, const char* destination) {
    return Command({260, kWaitForTheDownload, variable, kAddressAndResultAsUtf8}, 0, {base + name, destination});
  };
  // The numbers inside the brackets are short forms, the full variable number less 3000000 for
  // strings and 2000000 for normal variables.
  const std::string text = "\\s[" + std::to_string(kDemoUpdateTextVariable - 3000000) + "]\nMissing: \\v[" +
                           std::to_string(kDemoUpdateStatusVariable - 2000000) + "] \\v[" +
                           std::to_string(kDemoUpdateResultVariable - 2000000) + "]";
  // The system keeps a single download result, which the next download replaces. The picture's
  // result is therefore copied straight after its download, and the status and result copied at
  // the end belong to the missing file. The text picture comes after those copies because it
  // displays them. The substr(5) drops as many characters as "Data/" has, leaving a path inside
  // the data folder.
  fetch.commands = {
      Command({123, kDemoUpdateKeyVariable, kWaitForAskedKey, 100 + kDemoUpdateKey}),
      Command({122, kDemoUpdateUrlVariable, kReadFileFromLiteral, 0}, 0, {std::string("Data/") + kDemoUpdateUrlFile}),
      download(0, kDemoUpdatePictureName, kDemoUpdatePictureFile),
      Command({121, kDemoUpdatePictureResultVariable, kDownloadResult, 0, 0}),
      download(kDemoUpdateTextVariable, kDemoUpdateTextName, kDemoUpdateTextFile),
      download(0, kDemoUpdateWellName, kDemoUpdateWellFile),
      download(0, kDemoUpdateMissingName, kDemoUpdateMissingFile),
      Command({121, kDemoUpdateStatusVariable, kLastHttpStatus, 0, 0}),
      Command({121, kDemoUpdateResultVariable, kDownloadResult, 0, 0}),
      // Without a server (the sample game as shipped) there is no picture to show.
      Command({111, 1, kDemoUpdatePictureResultVariable, 1, kEqualLiteral}),
      Command({401, 1}),
      Command({150, kShowImage, kDemoUpdatePicture, 0, 1, 1, 1, 255, kDemoUpdatePictureX, kDemoUpdatePictureY, 100, 0},
              1, {std::string(kDemoUpdatePictureFile).substr(5)}),
      Command({499}),
      Command({150, kShowText, kDemoUpdateTextPicture, 0, 1, 1, 1, 255, kDemoUpdateTextX, kDemoUpdateTextY, 100, 0}, 0,
              {text}),
      Command({121, kDemoUpdateDoneVariable, 1, 0, 0}),
      Command({0}),
  };
  StoredPage rest = PageWhileSet(kDemoUpdateDoneVariable);
  e.pages = {fetch, rest};
  return e;
}

// Waits for its key in parallel, then shows an image and a text through the same command 150,
// whose first parameter tells them apart. The shown variable ends the waiting, so the key works
// once.
StoredEvent PicturesEvent() {
  StoredEvent e;
  e.id = kDemoPicturesEventId;
  e.name = "pictures";
  e.x = kDemoPicturesX;
  e.y = kDemoPicturesY;
  StoredPage show;
  show.start_type = 2;  // parallel
  constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
  constexpr int32_t kShowImage = 0x00;
  constexpr int32_t kShowText = 0x20;
  show.commands = {
      Command({123, kDemoPicturesKeyVariable, kWaitForAskedKey, 100 + kDemoPicturesKey}),
      Command({150, kShowImage, kDemoImagePicture, 0, 1, 1, 1, 255, kDemoImagePictureX, kDemoImagePictureY, 100, 0}, 0,
              {kDemoBannerFile}),
      Command({150, kShowText, kDemoStringPicture, 0, 1, 1, 1, 255, kDemoStringPictureX, kDemoStringPictureY, 100, 0},
              0, {kDemoStringPictureText}),
      Command({121, kDemoPicturesShownVariable, 1, 0, 0}),
      Command({0}),
  };
  StoredPage rest = PageWhileSet(kDemoPicturesShownVariable);
  e.pages = {show, rest};
  return e;
}

// Uses move type 2, like the villager the sign turns into, and so needs no list of steps, unlike
// the guard and the bell with type 1.
StoredEvent WanderEvent() { return MovingEvent(kDemoWanderEventId, "cat", kDemoWanderX, kDemoWanderY, 8, 2, 3); }

StoredEvent TallyEvent() {
  StoredEvent e;
  e.id = kDemoTallyEventId;
  e.name = "tally";
  e.x = kDemoTallyX;
  e.y = kDemoTallyY;
  StoredPage count;
  constexpr int32_t kAddLiteral = 0x10;
  constexpr int32_t kReadIntoVariable = 0x1000;
  // Adds 1 to the database field and then reads the same field back, so the variable holds the new
  // count when the message appears: 4 becomes 5 in both. There is no second page, so each use
  // counts.
  count.commands = {
      Command({250, kDemoTallyType, 0, 0, kAddLiteral, 1}),
      Command({250, kDemoTallyType, 0, 0, kReadIntoVariable, kDemoTallyVariable}),
      Command({101}, 0, {kDemoTallyMessage}),
      Command({0}),
  };
  e.pages = {count};
  return e;
}

// Takes the hero to the hall and goes on with the same script there: music, a banner sliding in, a
// shake, a flash and a scroll. Each timed effect is followed by a wait at least as long, or waits
// by itself, so the effects do not run into each other.
StoredEvent DoorEvent() {
  StoredEvent e;
  e.id = kDemoDoorEventId;
  e.name = "door";
  e.x = kDemoDoorX;
  e.y = kDemoDoorY;
  StoredPage page;
  // Reaches a half tile up and down: however the hero's last step up ends by the
  // wall, it stands on the door.
  page.range_bytes = {0, 0, 1};
  constexpr int32_t kFade = 0x10;
  // The shifts bind tighter than the ORs, so this is 0x1C8C8C8: 200 in each colour byte with one
  // bit above them.
  constexpr int32_t kFlashWhite = 0x1000000 | 200 << 16 | 200 << 8 | 200;
  // The speed sits in the second hexadecimal digit; a speed of 3 would give 0x130.
  constexpr int32_t kScrollAndWait = 0x100 | kDemoHallScrollSpeed << 4;
  page.commands = {
      Command({130, -1, kDemoHallArrivalX, kDemoHallArrivalY, kDemoHallMap, kFade}),
      Command({140, kDemoHallMusic << 8, 0}),
      Command({150, 0x00, kDemoBannerPicture, 0, 1, 1, 1, 255, kDemoBannerStartX, kDemoBannerY, 100, 0}, 0,
              {kDemoBannerFile}),
      Command({150, 0x01, kDemoBannerPicture, kDemoBannerSlideFrames, 0, 0, 1, 255, kDemoBannerX, kDemoBannerY, 100, 0}),
      Command({180, kDemoBannerSlideFrames}),
      Command({290, 0x30, 4, kDemoBannerPicture, kDemoBannerPicture, 8, 0, 6}),  // shake the banner
      Command({151, kFlashWhite, kDemoFlashFrames - 1}),
      Command({180, kDemoFlashFrames + 10}),
      Command({281, kScrollAndWait, kDemoHallScrollTiles, 0}),
      Command({180, kDemoHallScrollHoldFrames}),
      Command({281, kScrollAndWait | 1}),
      Command({0}),
  };
  e.pages = {page};
  return e;
}

// The hall: a stone-walled floor strewn with flowers, wider than the screen.
std::vector<uint8_t> HallMapBytes() {
  Layers layers(3, std::vector<std::vector<int32_t>>(kDemoHallWidth, std::vector<int32_t>(kDemoHallHeight, kEmptyCell)));
  for (int x = 0; x < kDemoHallWidth; ++x) {
    for (int y = 0; y < kDemoHallHeight; ++y) {
      const bool edge = x == 0 || y == 0 || x == kDemoHallWidth - 1 || y == kDemoHallHeight - 1;
      layers[0][x][y] = edge ? kDemoWall : kDemoFloor;
      // Leaves flowers in every fifth column, shifted from row to row: x = 3, 8, 13 in row 1 and x
      // = 1, 6, 11 in row 2. They go on the second layer, over the floor.
      if (!edge && (x + 2 * y) % 5 == 0) layers[1][x][y] = kDemoFlowers;
    }
  }
  StoredMap map;
  map.name = "Hall";
  map.width = kDemoHallWidth;
  map.height = kDemoHallHeight;
  map.tiles = TileBlock(layers);
  map.events = {DemoHallExitEvent(), DemoCrystalEvent()};
  // Takes the default file options, while the field sets its own seeds and is scrambled, so the
  // two maps need not be stored alike.
  return MapFile(map, DataFileOptions());
}

std::vector<uint8_t> BannerImage() {
  Canvas c(kDemoBannerWidth, kDemoBannerHeight);
  c.Fill(0, 0, kDemoBannerWidth, kDemoBannerHeight, kDemoBannerColour);
  // Leaves a frame 8 pixels wide in the banner's colour; a banner of 16 pixels or less in either
  // direction would have no inner field.
  c.Fill(8, 8, kDemoBannerWidth - 16, kDemoBannerHeight - 16, 0xFFFFF0F8);
  return c.Png();
}

std::vector<uint8_t> MapFileBytes() {
  StoredMap map;
  map.name = "Field";
  map.width = kDemoMapWidth;
  map.height = kDemoMapHeight;
  map.tiles = TileBlock(MapLayers());
  // Each event carries its own id, set where it is built, so a new one needs an id that no other
  // event on this map uses as well as a place in this list.
  map.events = {SignEvent(), PatrolEvent(), WanderEvent(), BellEvent(), DresserEvent(), StageEvent(), OracleEvent(),
                WellEvent(), PondSwitchEvent(), TallyEvent(), DoorEvent(), DemoTownRoadEvent(), DebugLineEvent(),
                SavePointEvent(), LoaderEvent(), PicturesEvent(), NewsEvent(), UpdateEvent()};
  DataFileOptions options;
  options.seeds = {5, 6, 7};
  options.scrambled = true;
  return MapFile(map, options);
}

}  // namespace

// Positions follow the tileset's numbering, and those not named here stay 0, among them the floor
// and the flowers. The length must match the tags in TilesetFileBytes.
std::vector<int32_t> DemoTilesetFlags() {
  std::vector<int32_t> flags(kBaseTilePosition + kDemoBaseTileCount, 0);
  flags[kDemoPondAutotile - 1] = kDemoPondFlags;
  flags[kBaseTilePosition + kDemoWall] = kDemoWallFlags;
  // The door tile has the wall's flags, so for the flags it is still wall; the door event in front
  // of it does the work.
  flags[kBaseTilePosition + kDemoDoorTile] = kDemoWallFlags;
  flags[kBaseTilePosition + kDemoCounter] = kDemoCounterFlags;
  flags[kBaseTilePosition + kDemoTreeTop] = kDemoTreeTopFlags;
  flags[kBaseTilePosition + kDemoLedge] = kDemoLedgeFlags;
  flags[kBaseTilePosition + kDemoBush] = kDemoBushFlags;
  flags[kBaseTilePosition + kDemoEaves] = kDemoEavesFlags;
  return flags;
}

// The tile size, which must be positive, shapes the base tiles, the pond and the character sheets.
// The maps, the tileset, the far view, the fog and the banner do not depend on it.
std::map<std::string, std::vector<uint8_t>> DemoMapFiles(int tile_size) {
  std::map<std::string, std::vector<uint8_t>> files = {
      {kDemoMapFile, MapFileBytes()},
      {kTileSetFilePath, TilesetFileBytes()},
      {kDemoBaseImage, BaseImage(tile_size)},
      {kDemoPondImage, PondImage(tile_size)},
      {kDemoVillagerFile, VillagerSheet(tile_size)},
      {kDemoPanoramaFile, FarViewImage()},
      {kDemoFogFile, CloudImage()},
      {kDemoWellTextFile, WellText()},
      {kDemoNewsUrlFile, std::vector<uint8_t>(kDemoNewsUrl, kDemoNewsUrl + std::strlen(kDemoNewsUrl))},
      {kDemoUpdateUrlFile, std::vector<uint8_t>(kDemoUpdateUrl, kDemoUpdateUrl + std::strlen(kDemoUpdateUrl))},
      {kDemoHallMapFile, HallMapBytes()},
      {kDemoBannerFile, BannerImage()},
  };
  // Here a path already in the table would be replaced, whereas the list above keeps the first of
  // two equal paths; the party's file names therefore have to differ from the rest.
  for (int i = 0; i < kDemoPartySheets; ++i) files[kDemoPartyFiles[i]] = PartySheet(tile_size, i);
  return files;
}

}  // namespace testsupport
