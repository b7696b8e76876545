// The sound command on the real interpreter and sound manager, without a device.
#include <algorithm>
#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::SoundListEntry;

// Sends command 140 through an interpreter and checks what the sound manager did with it. The
// second integer is packed: the operation in the low four bits, the sound kind from bit 4, the
// number in the sixteen bits from bit 8, and from bit 24 the source that names the sound. Later
// integers are optional, and several tests shorten the command to see what is assumed in their
// place.
constexpr int32_t kFileForm = 2 << 24;
constexpr int32_t kNumberFromInteger = 1 << 24;
constexpr int32_t kEffect = 2 << 4;

class SoundCommandTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("a.ogg", ToneWav(1000));
    File("b.ogg", ToneWav(1000));
    const std::vector<SoundListEntry> list = {{"a.ogg"}, {"b.ogg"}};
    Lists({list, list, list});
    // The store and the map are globals, so they are set afresh here and cleared again in TearDown
    // to keep values from leaking into other tests.
    VariableStore = Game_VariableStore();
    VariableStore.NumberSets[0].assign(10, 0);
    Map.CurrentMapNumber = 1;
  }
  void TearDown() override {
    VariableStore = Game_VariableStore();
    Map = Game_Map();
    SoundTest::TearDown();
  }
  // Builds a list of the given command and an end command and runs it on a new interpreter. Only
  // the global state carries over from one call to the next.
  static void Run(std::vector<int32_t> ints, std::vector<std::string> strings = {}) {
    Game_EventCommand c;
    c.Ints = std::move(ints);
    c.Strings = std::move(strings);
    Game_EventCommand end;
    end.Ints = {Game_EventCommand::kEndCode};
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = {c, end};
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
    interpreter.ExecuteCommands();
  }
};

TEST_F(SoundCommandTest, EachSourceNamesTheMusic) {
  struct Step {
    const char* name;
    std::vector<int32_t> ints;
    int32_t variable;
    int32_t bgm;
  };
  // As an integer of the command this refers to NumberSets[0][2], the element that each step sets
  // below.
  const int32_t var = 2000002;
  // The steps share one running state, so their order matters: the -2 step expects 0 because the
  // step before it started music 0.
  const Step steps[] = {
      {"number in the word", {140, 1 << 8, 0}, 0, 1},
      {"65535 stops", {140, 0xFFFF << 8, 0}, 0, -1},
      {"number from a variable", {140, kNumberFromInteger, 0, var}, 0, 0},
      {"-2 plays nothing", {140, kNumberFromInteger, 0, var}, -2, 0},
      {"another source stops", {140, 3 << 24, 0}, 0, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    VariableStore.NumberSets[0][2] = s.variable;
    Run(s.ints);
    EXPECT_EQ(SystemState.CurrentBgm, s.bgm);
  }
  // -2 preloads nothing either; a release of -1 from a variable does nothing.
  VariableStore.NumberSets[0][2] = -2;
  Run({140, kNumberFromInteger | kEffect | 1, 0, var});
  EXPECT_EQ(Handle(2, 0), 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(SoundCommandTest, FileFormRegistersOncePlaysAtFullVolumeAndInitializes) {
  // The list has entries 0 and 1, so the file gets slot 2 and is played from there at once. A
  // volume integer of 0 comes out as 100.
  Run({140, kFileForm, 0, 0, 0, 0, 0, 0}, {"b.ogg"});
  EXPECT_EQ(SystemState.CurrentBgm, 2);
  EXPECT_EQ(Screen.LastFileSoundVolume, 100);
  EXPECT_EQ(SystemDatabase.GetInt(1, 2, 1), 100);
  // The same file again changes it in place and plays nothing new.
  Run({140, kFileForm, 0, 0, 0, 80, 0, 0}, {"b.ogg"});
  // The counter still at 1 shows that no second slot was used.
  EXPECT_EQ(Screen.SoundFileSlotNext[0], 1);
  EXPECT_EQ(SystemState.CurrentBgm, 2);
  // A short command lacks volume and pitch: both read as 100.
  Run({140, kFileForm | 1 << 4, 0}, {"a.ogg"});
  EXPECT_EQ(Screen.LastFileSoundVolume, 100);
  EXPECT_EQ(SystemDatabase.GetInt(2, 2, 2), 100);
  // "INITIALIZE" stops the music whatever the operation.
  Run({140, kFileForm | 1, 0, 0, 0, 0, 0, 0}, {"INITIALIZE"});
  EXPECT_EQ(SystemState.CurrentBgm, -1);
  EXPECT_EQ(SystemState.CurrentBgs, -1);
}

TEST_F(SoundCommandTest, PreloadAndReleases) {
  // The shift binds tighter than the bars, so this is operation 1, a preload, for effect number 0.
  Run({140, kEffect | 1 | 0 << 8, 0});
  Run({140, kEffect | 1 | 1 << 8, 0});
  ASSERT_NE(Handle(2, 0), 0);
  ASSERT_NE(Handle(2, 1), 0);
  // Operation 2 releases just the number it names, so effect 0 has to survive.
  Run({140, kEffect | 2 | 1 << 8, 0});
  EXPECT_EQ(Handle(2, 1), 0);
  EXPECT_NE(Handle(2, 0), 0);
  // Operation 3 releases effects too, although the kind bits are 0 here.
  Run({140, 3, 0});
  EXPECT_EQ(Handle(2, 0), 0);
}

TEST_F(SoundCommandTest, StartPositionAndDuplicateFlagCountOnlyWithTheirIntegers) {
  // Matches the beginning of a log line, for checks that must hold whatever handle follows.
  const auto has_line = [](const std::vector<std::string>& log, const std::string& start) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  // Reading the log also empties it, so each check sees only the command run just before it.
  Log();
  Run({140, 1 << 8, 0, 0});
  EXPECT_FALSE(has_line(Log(), "position-ms"));
  // The fifth integer is the start position in milliseconds; the four-integer command above has
  // none.
  Run({140, 0, 0, 0, 500});
  EXPECT_TRUE(Has(Log(), "position-ms " + std::to_string(Sound.bgmHandle) + " 500"));
  Run({140, kEffect, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(has_line(Log(), "duplicate"));
  // The eighth integer asks for a duplicate. With 0 there, as above, the entry's own handle is
  // used.
  Run({140, kEffect, 0, 0, 0, 0, 0, 1});
  EXPECT_TRUE(has_line(Log(), "duplicate"));
}

}  // namespace
}  // namespace sound_test
