#pragma once
// Test-side writers of the save-file blocks of characters, the game map and the hero
// with its party, for any format version: each lays out only the fields that version
// holds. Stored counts and lengths may differ from the data (for damaged blocks), and
// texts are written as the bytes given, so a test picks UTF-8 or code-page text.
// The defaults are those of a freshly built character and map.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace map_save_blocks {

struct StoredCommand {
  uint8_t code = 0;
  std::vector<int32_t> args;
  std::string text;
};

struct StoredRoute {
  // In stored order: animation speed, move speed, move frequency, move type, option
  // bits, route flags.
  std::array<uint8_t, 6> settings{3, 3, 3, 0, 3, 2};
  std::vector<StoredCommand> commands;
  std::optional<int32_t> stored_count;
};

struct StoredCharacter {
  int32_t id = -2, x = 0, y = 0, height = 0;
  uint8_t erased = 0;
  int32_t tile_graphic = -1;
  std::string graphic;
  std::optional<uint16_t> graphic_length;  // counts the 0 byte
  int16_t opacity = 255, blend_mode = 0, direction = 2, pattern = 1;
  uint8_t forced_route = 0, pass_through = 0;
  StoredRoute route, saved_route;
  int16_t move_type = 0, move_speed = 3, move_frequency = 6, animation_speed = 2;
  int16_t route_position = 0, saved_route_position = 0;
  uint8_t direction_fixed = 0, top_pass = 0, turned_toward_hero = 0;
  std::vector<int32_t> reserved;
  std::optional<int32_t> reserved_count;
  // 112
  uint8_t animates_walking = 1, animates_standing = 0;
  // 115
  int32_t blink_colour = 0, blink_period = 0, blink_phase = 0, blink_mode = 0;
  // 120
  int32_t step_width = 1;
  // 133
  int32_t opacity_target = 0, opacity_duration = 0, opacity_frames_left = 0;
  // 138
  std::vector<std::string> overlays;
  std::optional<int16_t> overlay_count;
  int32_t effect = 0;
  uint8_t drawing_filter = 0;
  int32_t shift_x = 0, shift_y = 0;
  // 139
  int32_t walk_in_place = 0;
};

struct StoredMap {
  int32_t map_number = -1, scroll_x = 0, scroll_y = 0;
  // 105: the size, then -1 (no_cells) or the cells as given, layer, column, row; an
  // empty list stands for 3 x W x H empty cells.
  int32_t width = 20, height = 15;
  bool no_cells = false;
  std::vector<int32_t> cells;
  // The base image and the autotiles; as many as the version holds, "" past the list.
  std::vector<std::string> image_names;
  // One byte each (their low byte) before 100.
  std::vector<int32_t> flags;
  std::optional<int32_t> flag_count;
  std::vector<StoredCharacter> events;
  std::optional<int32_t> event_count;
  // 114
  std::array<int32_t, 11> zoom{0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 100};
  std::vector<int32_t> reserved;
  std::optional<int32_t> reserved_count;
};

struct StoredHero {
  StoredHero();

  StoredCharacter hero;
  std::vector<StoredCharacter> members;  // five party members, ids -3 to -7
  std::optional<int32_t> member_count;
  uint8_t following_held = 0, trail_pushed = 0;
  std::vector<int32_t> trail;
  std::optional<int32_t> trail_count;
  // 138: (X, Y) pairs, front first.
  std::vector<std::pair<int32_t, int32_t>> pixel_trail;
  std::optional<int32_t> pixel_trail_count;
};

std::vector<uint8_t> Character(int version, const StoredCharacter& c);
std::vector<uint8_t> Map(int version, const StoredMap& m);
std::vector<uint8_t> Hero(int version, const StoredHero& h);

}  // namespace map_save_blocks
