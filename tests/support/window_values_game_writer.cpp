#include "support/window_values_game_writer.h"

#include <fstream>
#include <iterator>

#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"

namespace testsupport {
namespace {

constexpr int32_t kSystemVariable = 9'000'000;
constexpr int32_t kValuesText = 3'000'000 + 90;  // a string variable the demo leaves alone
constexpr int32_t kKeyVariable = 2'000'000 + 90;
constexpr int32_t kDirectionVariable = 91;  // a normal variable, as text expands it
constexpr int32_t kFramesVariable = 92;
constexpr int32_t kNormalVariables = 2'000'000;
constexpr uint8_t kParallelEveryFrame = 0x23;
constexpr int32_t kFramesBetweenWrites = 5;

// Command 122: a literal, expanded, into the string variable; its file write.
constexpr int32_t kStringSetLiteral = 0x000;
constexpr int32_t kStringWriteFileNamedByLiteral = 0x600;
// Command 123: wait until the asked keyboard key goes down; the four-way direction held.
constexpr int32_t kWaitForAskedKey = 0x1000 | 0x100 | 0x80;
constexpr int32_t kReadDirectionHeld = 0x1;
constexpr int32_t kReadAskedKey = 0x1000 | 0x100;
// Command 126: the directions reach scripts only, so the hero stays where it stands.
constexpr int32_t kDirectionsForScriptsOnly = 0x100 | 0x10 | 0x20 | 0x40 | 0x80;
// Command 121: target (assignment) left (calculation) right.
constexpr int32_t kRightLiteral = 0x8, kLeftLiteral = 0x4;
constexpr int32_t kAssign = 0 << 8, kAddTo = 1 << 8;
constexpr int32_t kPlus = 0 << 12, kMinus = 1 << 12, kTimes = 2 << 12, kDividedBy = 3 << 12;

// The keys whose presses the game counts, and the four normal variables each uses from
// `first`: held now, held at the frame before, both, and the presses so far. Those after
// Right and Z are written with whether they are held.
struct CountedKey {
  int32_t key_code;
  int32_t first;
};
constexpr CountedKey kCountedKeys[] = {{205, 93}, {44, 97}, {57, 101}, {42, 105}, {29, 109}, {77, 113}};
constexpr size_t kKeysWithPressesOnly = 2;

StoredCommand Calculate(int32_t target, int32_t left, int32_t right, int32_t flags) {
  return Command({121, kNormalVariables + target, left, right, flags});
}

StoredCommonEvent Parallel(int32_t number, const std::string& name, std::vector<StoredCommand> commands) {
  StoredCommonEvent event;
  event.number = number;
  event.name = name;
  event.start_byte = kParallelEveryFrame;
  commands.push_back(Command({0}));
  event.commands = std::move(commands);
  return event;
}

}  // namespace

const std::vector<WindowValueKey>& WindowValueKeys() {
  static const std::vector<WindowValueKey> keys = {{2, 138, 0}, {3, 138, 1}, {4, 138, 2}, {5, 137, 200}};
  return keys;
}

bool WriteWindowValuesGame(const std::string& game_folder) {
  if (!WriteDemoGame(game_folder)) return false;
  std::vector<StoredCommonEvent> events = DemoCommonEventRecords(1);
  std::string values = "\\sys[111] \\sys[137] \\sys[138] \\sys[71] \\sys[72] \\v[" +
                       std::to_string(kDirectionVariable) + "]";
  for (size_t i = 0; i < kKeysWithPressesOnly; ++i)
    values += " \\v[" + std::to_string(kCountedKeys[i].first + 3) + "]";
  values += " \\v[" + std::to_string(kFramesVariable) + "]";
  for (size_t i = kKeysWithPressesOnly; i < std::size(kCountedKeys); ++i) {
    values += " \\v[" + std::to_string(kCountedKeys[i].first) + "] \\v[" +
              std::to_string(kCountedKeys[i].first + 3) + "]";
  }
  values += "\n";
  events.push_back(
      Parallel(static_cast<int32_t>(events.size()), "WindowValues",
               {Command({126, kDirectionsForScriptsOnly}),
                Command({123, 2'000'000 + kDirectionVariable, kReadDirectionHeld}),
                Command({122, kValuesText, kStringSetLiteral, 0}, 0, {values}),
                Command({122, kValuesText, kStringWriteFileNamedByLiteral, 0}, 0, {kWindowValuesFile}),
                Command({180, kFramesBetweenWrites})}));
  // A press is a frame that reads the key held after one that read it up.
  for (const CountedKey& key : kCountedKeys) {
    const int32_t held = key.first, before = key.first + 1, both = key.first + 2, presses = key.first + 3;
    const int32_t asked = 100 + key.key_code;
    events.push_back(Parallel(
        static_cast<int32_t>(events.size()), "Presses" + std::to_string(key.key_code),
        {Command({123, kNormalVariables + held, kReadAskedKey, asked}),
         Calculate(held, kNormalVariables + held, asked, kRightLiteral | kAssign | kDividedBy),
         Calculate(both, kNormalVariables + held, kNormalVariables + before, kAssign | kTimes),
         Calculate(presses, kNormalVariables + held, kNormalVariables + both, kAddTo | kMinus),
         Calculate(before, kNormalVariables + held, 0, kRightLiteral | kAssign | kPlus)}));
  }
  events.push_back(Parallel(static_cast<int32_t>(events.size()), "Frames",
                            {Calculate(kFramesVariable, 1, 0, kLeftLiteral | kRightLiteral | kAddTo | kPlus)}));
  for (const WindowValueKey& key : WindowValueKeys()) {
    events.push_back(Parallel(static_cast<int32_t>(events.size()), "WindowKey" + std::to_string(key.key_code),
                              {Command({123, kKeyVariable, kWaitForAskedKey, 100 + key.key_code}),
                               Command({121, kSystemVariable + key.variable, key.value, 0, 0})}));
  }
  const std::vector<uint8_t> file = CommonEventFile(events);
  std::ofstream out(game_folder + "Data/BasicData/CommonEvent.dat", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace testsupport
