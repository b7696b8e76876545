#include "support/demo_game_writer.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/game_folder_writer.h"
#include "support/image_files.h"

namespace testsupport {

namespace {

constexpr int kSettingStringTitle = 0;
// System database types: the three sound lists (1 to 3) and the start position (7).
constexpr int kSystemTypes = 8;
constexpr int kStartPositionType = 7;

// The system database with a start position, so a new game knows where it begins.
bool WriteSystemDatabase(const std::string& data_folder) {
  database_writer::StoredType sound_list;
  sound_list.field_codes = {2000, 1000};
  sound_list.items = {{{100}, {"sound.ogg"}}};
  std::vector<database_writer::StoredType> types(kSystemTypes, sound_list);
  database_writer::StoredType start;
  start.field_codes = {1000, 1001, 1002};
  start.items = {{{1, 10, 7}, {}}};  // map 1, tile (10, 7)
  types[kStartPositionType] = start;
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(kSystemTypes)));
}

// The message icons, drawn here: a gold coin and a green gem, 24 pixels square.
constexpr int kIconSize = 24;

std::vector<uint8_t> IconPng(bool (*inside)(int dx, int dy), uint32_t fill, uint32_t rim) {
  std::vector<uint32_t> pixels(kIconSize * kIconSize, 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // Twice the distance from the centre, so the shapes stay symmetric.
      const int dx = 2 * x + 1 - kIconSize, dy = 2 * y + 1 - kIconSize;
      if (!inside(dx, dy)) continue;
      const bool on_rim = !inside(dx + 4, dy) || !inside(dx - 4, dy) || !inside(dx, dy + 4) || !inside(dx, dy - 4);
      pixels[y * kIconSize + x] = on_rim ? rim : fill;
    }
  }
  const std::string png = test_support::PngFile(pixels, kIconSize, kIconSize);
  return std::vector<uint8_t>(png.begin(), png.end());
}

bool InCoin(int dx, int dy) { return dx * dx + dy * dy <= 22 * 22; }
bool InGem(int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 22; }

}  // namespace

bool WriteDemoGame(const std::string& game_folder) {
  GameFolderContents game;
  game.game_dat.strings[kSettingStringTitle] = "Demo game";
  game.extra_files["BasicData/CommonEvent.dat"] = EmptyCommonEventFile();
  game.extra_files["BasicData/icon001.png"] = IconPng(InCoin, 0xFFF0C030, 0xFF906010);
  game.extra_files["BasicData/icon002.png"] = IconPng(InGem, 0xFF40D080, 0xFF107040);
  return WriteGameFolder(game_folder, game) && WriteSystemDatabase(game_folder + game.data_folder_name + "/");
}

}  // namespace testsupport
