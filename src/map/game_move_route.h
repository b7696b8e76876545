#pragma once
// Game_MoveRoute: a character's movement settings and its list of move commands.
// The stored form is the same in map files, the common-event file and save files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Game_MoveCommand {
  uint8_t Code = 0;
  std::vector<int32_t> Args;
  // Stored bytes as they are, never converted from the game's code page.
  std::string String;

  // Reads one command from the data-file stream (false) or the save stream (true).
  // False when the stream ran short; the save stream then has its overrun flag set.
  bool Load(bool from_save_stream);
};

class Game_MoveRoute {
 public:
  static constexpr int kSettingMoveType = 0;
  static constexpr int kSettingAnimationSpeed = 1;
  static constexpr int kSettingMoveSpeed = 2;
  static constexpr int kSettingMoveFrequency = 3;
  static constexpr int kSettingOptionBits = 4;
  static constexpr int kSettingRouteFlags = 5;
  static constexpr int kSettingCount = 6;
  // The most commands a stored route may hold.
  static constexpr int32_t kMaxCommands = 65536;
  // What one stored command can hold: the length byte counts the NUL.
  static constexpr size_t kMaxArgs = 255;
  static constexpr size_t kMaxStringBytes = 254;

  std::array<uint8_t, kSettingCount> Settings{0, 3, 3, 3, 3, 2};
  std::vector<Game_MoveCommand> Commands;

  // Reads a route from the data-file stream (false) or the save stream (true). A
  // command count above kMaxCommands or below 0 fails with the command list untouched;
  // a short read fails at once.
  bool Load(bool from_save_stream);
  // Appends the route to the save stream (only advancing it in its sizing pass).
  // Longer strings, argument lists and command lists are cut to what the stored form
  // holds, so that whatever is written reads back.
  bool Save() const;
};
