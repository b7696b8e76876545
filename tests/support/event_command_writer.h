#pragma once
// Writes event commands, command lists and move routes in their stored form, as map
// files and the common-event file hold them; routes also as save files hold them
// (the same bytes). Every count and length can be overridden to write damaged data.
// Plain C++, shared with the fuzzers and the demo game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/game_move_route.h"
#include "support/data_file_writer.h"

namespace testsupport {

struct StoredMoveCommand {
  uint8_t code = 0;
  std::vector<int32_t> args;
  // Written as given, never converted; cut to 254 bytes.
  std::string text;
  // Damage: the argument count byte, and the length byte (then `text` is written as it
  // stands, with no NUL added).
  std::optional<uint8_t> arg_count;
  std::optional<uint8_t> length;
};

struct StoredMoveRoute {
  // In setting order 0 to 5 (move type, animation speed, move speed, frequency,
  // options, route flags); the writer stores them in the file's order.
  std::array<uint8_t, 6> settings{0, 3, 3, 3, 3, 2};
  std::vector<StoredMoveCommand> commands;
  std::optional<int32_t> count;
};

StoredMoveRoute StoredRoute(const Game_MoveRoute& route);

void WriteMoveRoute(DataFileBody& body, const StoredMoveRoute& route);
// The bytes of one route, for the save stream.
std::vector<uint8_t> MoveRouteBytes(const StoredMoveRoute& route);

struct StoredCommand {
  std::vector<int32_t> ints{0};
  uint8_t indent = 0;
  // UTF-8; written in the game's code page when the list is written for a code-page
  // file.
  std::vector<std::string> strings;
  std::optional<StoredMoveRoute> route;
  // Damage: the integer count, string count and route flag bytes; a stored length for
  // the last string (written without its NUL).
  std::optional<uint8_t> int_count;
  std::optional<uint8_t> string_count;
  std::optional<uint8_t> route_flag;
  std::optional<int32_t> last_string_length;
};

// A command from its code, arguments and strings.
StoredCommand Command(std::vector<int32_t> ints, uint8_t indent = 0, std::vector<std::string> strings = {});

void WriteEventCommand(DataFileBody& body, const StoredCommand& command, bool utf8 = true);
// The count (or `count` when given), then the commands.
void WriteEventCommandList(DataFileBody& body, const std::vector<StoredCommand>& commands, bool utf8 = true,
                           std::optional<int32_t> count = std::nullopt);

}  // namespace testsupport
