/*
 * Appends event commands and move routes to a DataFileBody field by field, in stored order. A
 * command list writes its count and then each command, and a command with a route hands it to
 * WriteMoveRoute, which MoveRouteBytes also uses for a route on its own. An override replaces only
 * the stored count, length or flag; the elements themselves are still written, so the two can
 * disagree on purpose.
 */
#include "support/event_command_writer.h"

#include <algorithm>

namespace testsupport {

namespace {

// The order in which the settings are stored.
constexpr std::array<size_t, 6> kStoredSettingOrder{1, 2, 3, 0, 4, 5};
constexpr size_t kMaxArgs = 255;
// One less than a byte can hold, since the stored length also counts the closing NUL.
constexpr size_t kMaxTextBytes = 254;

void WriteMoveCommand(DataFileBody& body, const StoredMoveCommand& command) {
  body.Byte(command.code);
  // Limits the values and their count together. With 300 arguments, 255 is stored and 255 values
  // follow; a bare cast would store 44.
  const size_t args = std::min(command.args.size(), kMaxArgs);
  body.Byte(command.arg_count.value_or(static_cast<uint8_t>(args)));
  for (size_t a = 0; a < args; ++a) body.Int32(command.args[a]);
  // A given length skips both the cut and the NUL, so the text's real size may be larger or
  // smaller than the byte says.
  if (command.length) {
    body.Byte(*command.length);
    body.Bytes(std::vector<uint8_t>(command.text.begin(), command.text.end()));
    return;
  }
  const std::string text = command.text.substr(0, kMaxTextBytes);
  // An empty text is therefore stored as length 1 and a single 0.
  body.Byte(static_cast<uint8_t>(text.size() + 1));
  body.Bytes(std::vector<uint8_t>(text.begin(), text.end()));
  body.Byte(0);
}

}  // namespace

// Keeps the settings in setting order, as WriteMoveRoute does the reordering, and leaves the
// overrides unset so that true counts are written.
StoredMoveRoute StoredRoute(const Game_MoveRoute& route) {
  StoredMoveRoute stored;
  stored.settings = route.Settings;
  for (const Game_MoveCommand& command : route.Commands) {
    stored.commands.push_back({command.Code, command.Args, command.String, std::nullopt, std::nullopt});
  }
  return stored;
}

void WriteMoveRoute(DataFileBody& body, const StoredMoveRoute& route) {
  // The default settings 0, 3, 3, 3, 3, 2 go out as 3, 3, 3, 0, 3, 2: the move type comes fourth.
  for (size_t index : kStoredSettingOrder) body.Byte(route.settings[index]);
  body.Int32(route.count.value_or(static_cast<int32_t>(route.commands.size())));
  for (const StoredMoveCommand& command : route.commands) WriteMoveCommand(body, command);
}

std::vector<uint8_t> MoveRouteBytes(const StoredMoveRoute& route) {
  DataFileBody body;
  WriteMoveRoute(body, route);
  return body.bytes();
}

StoredCommand Command(std::vector<int32_t> ints, uint8_t indent, std::vector<std::string> strings) {
  StoredCommand command;
  command.ints = std::move(ints);
  command.indent = indent;
  command.strings = std::move(strings);
  return command;
}

void WriteEventCommand(DataFileBody& body, const StoredCommand& command, bool utf8) {
  // This count and the string count are single bytes without a limit applied, so callers keep both
  // lists within 255 elements.
  body.Byte(command.int_count.value_or(static_cast<uint8_t>(command.ints.size())));
  for (int32_t value : command.ints) body.Int32(value);
  body.Byte(command.indent);
  body.Byte(command.string_count.value_or(static_cast<uint8_t>(command.strings.size())));
  for (size_t i = 0; i < command.strings.size(); ++i) {
    // Conversion comes before the string is written, so its length is that of the converted bytes,
    // not of the UTF-8 text.
    const std::string bytes = utf8 ? command.strings[i] : CodePageBytes(command.strings[i]);
    // Without strings this override has no effect.
    if (i + 1 == command.strings.size() && command.last_string_length) {
      body.RawString(*command.last_string_length, bytes);
    } else {
      body.String(bytes);
    }
  }
  // Flag and route are independent: a flag of 1 without a route announces data that does not
  // follow, and 0 with a route leaves its bytes unannounced.
  body.Byte(command.route_flag.value_or(command.route ? 1 : 0));
  if (command.route) WriteMoveRoute(body, *command.route);
}

void WriteEventCommandList(DataFileBody& body, const std::vector<StoredCommand>& commands, bool utf8,
                           std::optional<int32_t> count) {
  body.Int32(count.value_or(static_cast<int32_t>(commands.size())));
  for (const StoredCommand& command : commands) WriteEventCommand(body, command, utf8);
}

}  // namespace testsupport
