// Event commands and command lists in their stored form.
#include "interpreter/game_event_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data_file_stream.h"
#include "support/event_command_writer.h"

namespace {

using testsupport::Command;
using testsupport::DataFileBody;
using testsupport::StoredCommand;
using testsupport::StoredMoveRoute;

// Each test writes commands into a byte buffer, hands it to the global data stream through Start
// and reads it back with the real reader. The stream and its text flag are shared state, so they
// are released and reset after every test.
class EventCommandTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DataFileStream.Release();
    DataFileStream.SetUtf8Flag(0);
  }

  // The flag must match the encoding the body was written in, because the bytes are loaded as they
  // are.
  static void Start(const DataFileBody& body, int utf8 = 1) {
    DataFileStream.LoadBytes(body.bytes());
    DataFileStream.SetUtf8Flag(utf8);
  }
};

// Works on copies, so a table row can attach a route without changing the command or the route it
// was given.
StoredCommand WithRoute(StoredCommand command, StoredMoveRoute route) {
  command.route = std::move(route);
  return command;
}

TEST_F(EventCommandTest, StoredCommandsReadAsTheyAreStored) {
  StoredMoveRoute route;
  route.settings = {1, 2, 3, 4, 5, 6};
  route.commands = {{12, {1}, "go", std::nullopt, std::nullopt}};
  StoredMoveRoute refused;
  // This count alone makes the route refused, which in turn must fail the command that holds it.
  refused.count = 65537;

  struct Case {
    const char* what;
    StoredCommand command;
    bool ok;
    std::vector<int32_t> ints;
    int8_t indent;
    std::vector<std::string> strings;
    size_t routes;
  };
  // The explicit length keeps the bytes after the NUL, which a plain literal would lose. The text
  // reads as "ab", and "z" is found only if the reader skips all the stored bytes.
  StoredCommand inner_nul = Command({150, 1}, 2, {std::string("ab\0cd", 5), "z"});
  StoredCommand empty_text = Command({101}, 0, {""});
  StoredCommand flag_negative = Command({201, 4});
  // Taken as a signed byte, 0x80 is -128. For the route flag that means no route; as a count of
  // integers or strings it fails the command.
  flag_negative.route_flag = 0x80;
  StoredCommand no_ints = Command({});
  StoredCommand count_negative = Command({100, 1});
  count_negative.int_count = 0x80;
  StoredCommand strings_negative = Command({100}, 0, {"x"});
  strings_negative.string_count = 0x80;
  const Case cases[] = {
      {"inner NUL advances by the stored length", inner_nul, true, {150, 1}, 2, {"ab", "z"}, 0},
      {"length 1 is empty text", empty_text, true, {101}, 0, {""}, 0},
      {"indent byte is signed", Command({0}, 0xFF), true, {0}, -1, {}, 0},
      {"route flag 0", Command({201, 4}), true, {201, 4}, 0, {}, 0},
      {"route flag 0x80 is none", flag_negative, true, {201, 4}, 0, {}, 0},
      {"route flag 1", WithRoute(Command({201, -1}), route), true, {201, -1}, 0, {}, 1},
      {"count byte 0", no_ints, false, {}, 0, {}, 0},
      {"count byte 0x80", count_negative, false, {}, 0, {}, 0},
      {"string count 0x80", strings_negative, false, {}, 0, {}, 0},
      {"refused route", WithRoute(Command({201}), refused), false, {}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFileBody body;
    testsupport::WriteEventCommand(body, c.command);
    // The size is taken before the extra byte is added, so the position check further down shows
    // that Read stops exactly at the end of the command.
    const size_t stored = body.size();
    body.Byte(0xEE);  // whatever follows
    Start(body);
    Game_EventCommand command;
    ASSERT_EQ(command.Read(), c.ok);
    // After a failed read nothing is promised about the fields or the stream position, so neither
    // is checked.
    if (!c.ok) continue;
    EXPECT_EQ(command.Ints, c.ints);
    EXPECT_EQ(command.Indent, c.indent);
    EXPECT_EQ(command.Strings, c.strings);
    ASSERT_EQ(command.MoveRoutes.size(), c.routes);
    EXPECT_EQ(DataFileStream.Position(), static_cast<int32_t>(stored));
    if (c.routes == 1) {
      EXPECT_EQ(command.MoveRoutes[0].Settings, route.settings);
      ASSERT_EQ(command.MoveRoutes[0].Commands.size(), 1u);
      EXPECT_EQ(command.MoveRoutes[0].Commands[0].String, "go");
    }
  }
}

// The expected string is UTF-8 in both rounds: code-page text is converted while it is read, and
// scripts never see which encoding the file had.
TEST_F(EventCommandTest, CodePageAndUtf8FilesGiveTheSameText) {
  const std::string text = "こんにちは\\v[3]";
  for (int utf8 : {0, 1}) {
    SCOPED_TRACE(utf8);
    DataFileBody body;
    testsupport::WriteEventCommand(body, Command({101}, 0, {text}), utf8 == 1);
    Start(body, utf8);
    Game_EventCommand command;
    ASSERT_TRUE(command.Read());
    EXPECT_EQ(command.Strings, std::vector<std::string>{text});
  }
}

TEST_F(EventCommandTest, ListsEndWithTheEndCode) {
  DataFileBody body;
  // Neither command is an end command, so the end code in the result can only come from the
  // reader. It takes over the last entry rather than adding one, and the size stays 2.
  testsupport::WriteEventCommandList(body, {Command({101}, 0, {"a"}), Command({121, 1, 2}, 1)});
  Start(body);
  std::vector<Game_EventCommand> list;
  ASSERT_TRUE(ReadEventCommandList(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Ints[0], 101);
  // The stored code of the last command is replaced, its arguments kept.
  EXPECT_EQ(list[1].Ints, (std::vector<int32_t>{Game_EventCommand::kEndCode, 1, 2}));
  EXPECT_EQ(list[1].Indent, 1);
}

// A failure part way through also drops the commands already read: in the last case the valid
// first one is gone and only the end command is left.
TEST_F(EventCommandTest, DamagedListsFailAndHoldOneEndCommand) {
  StoredCommand broken = Command({101});
  broken.int_count = 0;
  struct Case {
    const char* what;
    std::vector<StoredCommand> commands;
    int32_t count;
  };
  const Case cases[] = {
      {"negative count", {Command({0})}, -1},
      {"more commands than bytes", {Command({0})}, 2},
      {"a failed command", {Command({101}), broken, Command({0})}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFileBody body;
    testsupport::WriteEventCommandList(body, c.commands, true, c.count);
    Start(body);
    // The list starts with three entries, so a result of one shows that the old content was
    // replaced, not added to.
    std::vector<Game_EventCommand> list(3);
    EXPECT_FALSE(ReadEventCommandList(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Ints[0], Game_EventCommand::kEndCode);
  }

  DataFileBody empty;
  testsupport::WriteEventCommandList(empty, {});
  Start(empty);
  std::vector<Game_EventCommand> list(3);
  EXPECT_TRUE(ReadEventCommandList(list));
  // A stored count of 0 is no damage: the read succeeds and the list has no end command, so code
  // that walks a list cannot rely on finding one.
  EXPECT_TRUE(list.empty());
}

TEST_F(EventCommandTest, MovedCommandsLeaveEmptyListsAndKeepTheIndent) {
  Game_EventCommand command;
  // A new command already has one integer, so its code Ints[0] can be read before anything was
  // loaded.
  EXPECT_EQ(command.Ints, std::vector<int32_t>{0});
  command.Ints = {101, 5};
  command.Indent = 3;
  command.Strings = {"a"};
  command.MoveRoutes.resize(1);
  command.JumpTargets = {4};
  // The copy has to be made before the move, which empties the source.
  Game_EventCommand copy = command;
  Game_EventCommand moved = std::move(command);
  for (const Game_EventCommand* c : {&copy, &moved}) {
    EXPECT_EQ(c->Ints, (std::vector<int32_t>{101, 5}));
    EXPECT_EQ(c->Indent, 3);
    EXPECT_EQ(c->Strings, std::vector<std::string>{"a"});
    EXPECT_EQ(c->MoveRoutes.size(), 1u);
    EXPECT_EQ(c->JumpTargets, std::vector<int32_t>{4});
  }
  // After the move there is not even a code left, so Ints[0] of the source must not be read until
  // it is filled again.
  EXPECT_TRUE(command.Ints.empty());
  EXPECT_TRUE(command.Strings.empty());
  EXPECT_TRUE(command.MoveRoutes.empty());
  EXPECT_TRUE(command.JumpTargets.empty());
  // The indent is a plain number, so the move copies it and leaves the source as it was.
  EXPECT_EQ(command.Indent, 3);
}

}  // namespace
