// Move routes in their stored form: the same bytes in data files and save files.
#include "map/game_move_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "support/event_command_writer.h"

namespace {

using testsupport::MoveRouteBytes;
using testsupport::StoredMoveCommand;
using testsupport::StoredMoveRoute;

// Writes move routes to bytes and reads them back through the global save stream and data file
// stream, which share one layout. Saved produces the bytes of a route, while MoveRouteBytes builds
// them from a plain description and can also make counts and lengths that do not fit the content.
// Load feeds either kind to the chosen stream and reports how far it read. The save stream points
// into data_ without owning it, so that vector must stay unchanged while the stream is in use;
// TearDown resets both streams.
class MoveRouteTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SaveStream = Game_SaveStream();
    DataFileStream.Release();
  }

  void StartSaveStream(std::vector<uint8_t> bytes) {
    // The bytes move into the fixture before the pointer is taken, since the parameter ends with
    // this call. A fresh stream also clears the position and the overrun mark of an earlier load.
    data_ = std::move(bytes);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = data_.data();
    SaveStream.size = static_cast<int32_t>(data_.size());
  }
  // Loads through the stream the flag names and tells how many bytes it consumed.
  bool Load(Game_MoveRoute& route, const std::vector<uint8_t>& bytes, bool save, int32_t* consumed) {
    if (save) {
      StartSaveStream(bytes);
      // The result is held back so that the position is reported after a failed load too; the
      // refusal test relies on it.
      const bool ok = route.Load(true);
      *consumed = SaveStream.position;
      return ok;
    }
    DataFileStream.LoadBytes(bytes);
    const bool ok = route.Load(false);
    *consumed = DataFileStream.Position();
    return ok;
  }

  static std::vector<uint8_t> Saved(const Game_MoveRoute& route) {
    std::vector<uint8_t> out;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(WriteSaveStreamTwoPass([&] { route.Save(); }, &out));
    return out;
  }

  std::vector<uint8_t> data_;
};

TEST_F(MoveRouteTest, DefaultRouteIsStoredAsTenBytes) {
  // Six setting bytes, then a four-byte command count of 0. The fourth byte is Settings[0], so the
  // 0 there is the first setting.
  const std::vector<uint8_t> expected{3, 3, 3, 0, 3, 2, 0, 0, 0, 0};
  EXPECT_EQ(Saved(Game_MoveRoute()), expected);
  EXPECT_EQ(MoveRouteBytes(StoredMoveRoute()), expected);
}

TEST_F(MoveRouteTest, SettingsAndCommandsReadBackFromBothStreams) {
  Game_MoveRoute route;
  route.Settings = {10, 11, 12, 13, 14, 15};
  route.Commands = {{7, {1, -2, 3}, ""}, {9, {}, std::string(254, 'x')}, {255, {}, "\xE3\x81\x82"}};
  const std::vector<uint8_t> bytes = Saved(route);
  // Stored order 1, 2, 3, 0, 4, 5.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<uint8_t>{11, 12, 13, 10, 14, 15}));
  // Three arguments and an empty text: code, 03, twelve bytes, 01, 00.
  const std::vector<uint8_t> first(bytes.begin() + 10, bytes.begin() + 10 + 16);
  // Arguments are four bytes each, lowest byte first, so -2 becomes FE FF FF FF. The closing 01,
  // 00 is a length of 1 that counts only the NUL.
  EXPECT_EQ(first, (std::vector<uint8_t>{7, 3, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 1, 0}));
  // A 254-byte text is stored with a length byte of 255.
  EXPECT_EQ(bytes[10 + 16 + 2], 255);
  EXPECT_EQ(bytes, MoveRouteBytes(testsupport::StoredRoute(route)));
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    Game_MoveRoute read;
    int32_t consumed = 0;
    ASSERT_TRUE(Load(read, bytes, save, &consumed));
    EXPECT_EQ(consumed, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(read.Settings, route.Settings);
    ASSERT_EQ(read.Commands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(read.Commands[i].Code, route.Commands[i].Code);
      EXPECT_EQ(read.Commands[i].Args, route.Commands[i].Args);
      EXPECT_EQ(read.Commands[i].String, route.Commands[i].String);
    }
  }
}

TEST_F(MoveRouteTest, CommandCountsBeyondTheLimitAreRefusedWithTheListUntouched) {
  struct Case {
    int32_t count;
    bool accepted;
  };
  for (const Case& c : {Case{65536, true}, Case{65537, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.count);
    StoredMoveRoute stored;
    stored.commands.assign(c.accepted ? static_cast<size_t>(c.count) : 0, StoredMoveCommand{});
    // Set apart from the list, so a refused count comes with no commands behind it.
    stored.count = c.count;
    for (bool save : {false, true}) {
      Game_MoveRoute route;
      route.Commands = {{4, {5}, "kept"}};
      int32_t consumed = 0;
      EXPECT_EQ(Load(route, MoveRouteBytes(stored), save, &consumed), c.accepted);
      if (c.accepted) {
        // The command already in the route is replaced, not added to, or there would be 65537.
        EXPECT_EQ(route.Commands.size(), 65536u);
      } else {
        ASSERT_EQ(route.Commands.size(), 1u);
        EXPECT_EQ(route.Commands[0].String, "kept");
        // Six settings and the four-byte count: loading stops before the first command.
        EXPECT_EQ(consumed, 10);
      }
    }
  }
}

TEST_F(MoveRouteTest, OddStringLengthsStayInsideTheirBytes) {
  struct Case {
    const char* what;
    StoredMoveCommand command;
    std::string text;
    int32_t bytes;  // of the command
  };
  // The 3 in each sum is the code, the argument count and the length byte; the rest is the text as
  // stored. The first row has five characters and a NUL, 6 bytes, all consumed although the text
  // ends at the inner NUL.
  const Case cases[] = {
      {"inner NUL", {1, {}, std::string("ab\0cd", 5), std::nullopt, std::nullopt}, "ab", 3 + 6},
      {"length 0 reads nothing", {1, {}, "", std::nullopt, uint8_t{0}}, "", 3},
      {"no NUL keeps every byte", {1, {}, "abc", std::nullopt, uint8_t{3}}, "abc", 3 + 3},
      {"length 1", {1, {}, "", std::nullopt, std::nullopt}, "", 3 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredMoveRoute stored;
    // The second command is a marker: if the first consumed too much or too little, its code and
    // text would be read from the wrong place.
    stored.commands = {c.command, StoredMoveCommand{2, {}, "next", std::nullopt, std::nullopt}};
    Game_MoveRoute route;
    int32_t consumed = 0;
    ASSERT_TRUE(Load(route, MoveRouteBytes(stored), false, &consumed));
    ASSERT_EQ(route.Commands.size(), 2u);
    EXPECT_EQ(route.Commands[0].String, c.text);
    // The next command starts where the length said.
    EXPECT_EQ(route.Commands[1].Code, 2);
    EXPECT_EQ(route.Commands[1].String, "next");
    EXPECT_EQ(consumed, 10 + c.bytes + 3 + 5);
  }
}

TEST_F(MoveRouteTest, SaveStreamCutInTheLastCommandSetsOverrun) {
  StoredMoveRoute stored;
  stored.commands = {{1, {10}, "a", std::nullopt, std::nullopt}, {2, {20, 30}, "bc", std::nullopt, std::nullopt}};
  std::vector<uint8_t> bytes = MoveRouteBytes(stored);
  // This drops the NUL that closes "bc", so everything before the last text is still complete.
  bytes.pop_back();
  Game_MoveRoute route;
  int32_t consumed = 0;
  EXPECT_FALSE(Load(route, bytes, true, &consumed));
  EXPECT_EQ(SaveStream.overrun, 1);
  // Unlike a refused count, an overrun leaves the commands read so far in the route, so a false
  // result does not mean the route is unchanged.
  ASSERT_EQ(route.Commands.size(), 2u);
  EXPECT_EQ(route.Commands[0].Args, std::vector<int32_t>{10});
  EXPECT_EQ(route.Commands[0].String, "a");
  EXPECT_EQ(route.Commands[1].Args, (std::vector<int32_t>{20, 30}));
}

TEST_F(MoveRouteTest, OverlongCommandsAreCutSoThatTheyReadBack) {
  Game_MoveRoute route;
  Game_MoveCommand big;
  big.Code = 3;
  big.Args.assign(300, 7);
  big.String.assign(400, 'y');
  route.Commands = {big, {4, {}, "after"}};
  Game_MoveRoute read;
  int32_t consumed = 0;
  ASSERT_TRUE(Load(read, Saved(route), true, &consumed));
  ASSERT_EQ(read.Commands.size(), 2u);
  // The argument count is one byte, so 300 arguments are cut to 255. The length byte also counts
  // the NUL, which leaves 254 of the 400 characters.
  EXPECT_EQ(read.Commands[0].Args, std::vector<int32_t>(255, 7));
  EXPECT_EQ(read.Commands[0].String, std::string(254, 'y'));
  // This reads back only if the stored count and length are the cut ones; otherwise the load would
  // run into this command's bytes.
  EXPECT_EQ(read.Commands[1].String, "after");
}

}  // namespace
