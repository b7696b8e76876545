/*
 * Builds a complete save of the demo game in memory and returns its bytes. Small functions each
 * fill a plain record and pass it to the matching test-side writer, and DemoSaveFile joins the
 * results in a fixed order: map, system state, variables, hero, pictures, changeable database and
 * one closing byte. The format version from the options goes both to the writers that take one and
 * into the file's own options, so the block layouts and the stated version agree.
 */
#include "support/demo_save_writer.h"

#include <string>

#include "support/database_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_title_writer.h"
#include "support/map_save_blocks.h"
#include "support/picture_save_block.h"
#include "support/save_file_writer.h"
#include "support/system_state_block_writer.h"
#include "support/variable_store_block_writer.h"

namespace testsupport {
namespace {

constexpr int kDemoMapNumber = 1;
constexpr int kNormalVariables = 100;
constexpr int kNumberSets = 10;
// The id of normal variable 0.
constexpr int32_t kNormalVariableIds = 2000000;
constexpr int kFontSlots = 5;
constexpr int kPartySize = 5;

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A freshly started game's system state, playing the field's music over the far view.
std::vector<uint8_t> SystemBlock(int version, bool saves_without_tiles) {
  system_state_block::Fields f;
  // SaveWithoutTiles steers how the continued game saves later. It is separate from the map
  // block's no_cells, which says what this file itself holds.
  f.numbers = {
      {"CurrentBgm", kDemoFieldMusic}, {"CurrentBgs", -1}, {"MessageTextX", -1}, {"MessageTextY", -1},
      {"ChoiceWindowX", -1}, {"ChoiceWindowY", -1}, {"ChoiceDecideSe", -1}, {"ChoiceCursorSe", -1},
      {"ChoiceCancelSe", -1}, {"ToneFramesLeft", -1}, {"ToneFramesTotal", -1}, {"FlashFramesLeft", -1},
      {"FlashFramesTotal", -1}, {"SystemFontSize", 22}, {"PanoramaNumber", kDemoPanoramaRecord},
      {"FogNumber", -1}, {"FogOpacity", 255}, {"KeyRepeatDelay", 16}, {"KeyRepeatInterval", 5},
      {"MessageSpeed", 120}, {"PictureTextSpeed", 1000000}, {"MessageDelay", 1}, {"SystemValue14", 1},
      {"TransitionNumber", -1}, {"TransitionFrames", 20}, {"KeyDecide", 144}, {"KeyCancel", 145},
      {"KeySub", 146}, {"PadDecide", 16}, {"PadCancel", 32}, {"PadSub", 64}, {"SystemValue37", 2},
      {"BgmMasterVolume", 100}, {"BgsMasterVolume", 100}, {"SeMasterVolume", 100}, {"MouseCursorVisible", 1},
      {"PartyCommandFlag", 1}, {"SystemValue42", 1}, {"SystemValue23", 10}, {"FontThickness", 5},
      {"DiagonalSpeedX", 100}, {"DiagonalSpeedY", 100}, {"PadPovAsDirection", 1}, {"PadStickAsDirection", 1},
      {"ChoiceSpacingX", 14}, {"ChoiceSpacingY", 14}, {"SavedLanguage", -1},
      {"SaveWithoutTiles", saves_without_tiles ? 1 : 0},
  };
  f.int_lists["PartyOverrides"] = std::vector<int32_t>(kPartySize, -1);
  f.text_lists["FontSlotNames"] = std::vector<std::string>(kFontSlots);
  return system_state_block::WriteBlock(version, f);
}

// The common event that runs once after a title start has run (variables 0 and 1).
std::vector<uint8_t> VariableBlock(const DemoSaveOptions& options) {
  variable_store_block::Block b;
  b.sets.assign(kNumberSets, {});
  // Normal variables are set 0, and its length must exceed the highest index written below,
  // kDemoSaveVariable (40) among them.
  b.sets[0].assign(options.past_the_title ? kDemoTitleVariableCount : kNormalVariables, 0);
  // The title's constant is a full variable id, so the base 2000000 comes off to give an index;
  // kDemoSaveVariable is an index already.
  if (options.past_the_title) b.sets[0][kDemoTitleDoneVariable - kNormalVariableIds] = 1;
  b.sets[0][0] = 1;
  b.sets[0][1] = 3;
  b.sets[0][kDemoSaveVariable] = kDemoSaveValue;
  return variable_store_block::WriteBlock(b, options.version);
}

std::vector<uint8_t> HeroBlock(const DemoSaveOptions& options) {
  map_save_blocks::StoredHero h;
  h.hero.id = -1;
  // Stored positions count half tiles: the default tile (14, 9) is written as (28, 18).
  h.hero.x = 2 * options.hero_x;
  h.hero.y = 2 * options.hero_y;
  h.hero.graphic = kDemoHeroFile;
  // Party members start on the hero's own spot, already in half tiles, so they are not doubled
  // again.
  for (map_save_blocks::StoredCharacter& member : h.members) {
    member.x = h.hero.x;
    member.y = h.hero.y;
  }
  return map_save_blocks::Hero(options.version, h);
}

std::vector<uint8_t> ChangeableBlock() {
  database_writer::StoredType type;
  type.field_codes = {1000};
  // One data entry with one number and no texts, matching the single field code above.
  type.items = {{{kDemoChangeableValue}, {}}};
  return database_writer::ChangeableSaveBlock({type});
}

}  // namespace

// The map as the demo's field shows it; its tiles come from the map file again.
map_save_blocks::StoredMap DemoSaveMap() {
  map_save_blocks::StoredMap map;
  map.map_number = kDemoMapNumber;
  map.width = kDemoMapWidth;
  map.height = kDemoMapHeight;
  map.no_cells = true;
  // The order gives the image slots: the pond autotile draws from slot 1, so its image has to
  // stand second.
  map.image_names = {kDemoBaseImage, kDemoPondImage};
  map.flags = DemoTilesetFlags();
  return map;
}

// Takes the default options: version 139, hero on tile (14, 9), no title variables.
std::vector<uint8_t> DemoSaveFile() { return DemoSaveFile(DemoSaveMap()); }

std::vector<uint8_t> DemoSaveFile(const map_save_blocks::StoredMap& map, const DemoSaveOptions& options) {
  const int version = options.version;
  save_file_writer::Options o;
  o.seeds = {3, 5, 7};
  o.title = kDemoTitle;
  // The file's version field has 16 bits, so larger option values would be cut here but not in the
  // blocks.
  o.version = static_cast<uint16_t>(version);
  Append(o.blocks, map_save_blocks::Map(version, map));
  Append(o.blocks, SystemBlock(version, options.saves_without_tiles));
  Append(o.blocks, VariableBlock(options));
  Append(o.blocks, HeroBlock(options));
  Append(o.blocks, picture_save_block::WriteBlock(version, {}));
  Append(o.blocks, ChangeableBlock());
  o.blocks.push_back(0);  // no replay
  return save_file_writer::Build(o);
}

}  // namespace testsupport
