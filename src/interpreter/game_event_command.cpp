/*
 * Reads stored event commands from the shared data-file stream and moves them without leaving
 * contents behind. ReadEventCommandList checks the stored count, lets Read fill one command at a
 * time, and hands over the new list once all of them succeeded; EndEventCommandList then stamps
 * the end code on its last command. The stream position is shared state, so the order of the reads
 * is the stored format and must not change.
 */
#include "interpreter/game_event_command.h"

#include <utility>

#include "data/game_data_file_stream.h"

namespace {

// The smallest stored command: count, code, indent, string count, route flag.
constexpr int64_t kMinStoredCommandBytes = 8;

template <class T>
std::vector<T> TakeList(std::vector<T>& list) {
  // After the clear, IntOrZero on the moved-from command gives 0 and JumpTarget gives
  // kMissingJump.
  std::vector<T> taken = std::move(list);
  list.clear();
  return taken;
}

}  // namespace

Game_EventCommand::Game_EventCommand(Game_EventCommand&& other) noexcept
    : Ints(TakeList(other.Ints)),
      Indent(other.Indent),
      Strings(TakeList(other.Strings)),
      MoveRoutes(TakeList(other.MoveRoutes)),
      JumpTargets(TakeList(other.JumpTargets)),
      Operands(TakeList(other.Operands)) {}

Game_EventCommand& Game_EventCommand::operator=(Game_EventCommand&& other) noexcept {
  if (this == &other) return *this;
  Ints = TakeList(other.Ints);
  Indent = other.Indent;
  Strings = TakeList(other.Strings);
  MoveRoutes = TakeList(other.MoveRoutes);
  JumpTargets = TakeList(other.JumpTargets);
  Operands = TakeList(other.Operands);
  return *this;
}

bool Game_EventCommand::Read() {
  Game_DataFileStream& in = DataFileStream;
  // The byte is signed: 0x80 to 0xFF become -128 to -1 and are refused like 0, so a command holds
  // 1 to 127 integers.
  const int8_t int_count = static_cast<int8_t>(in.ReadByte());
  // Every command has at least its code.
  if (int_count <= 0) return false;
  Ints.assign(static_cast<size_t>(int_count), 0);
  for (int32_t& value : Ints) value = in.ReadInt32();
  Indent = static_cast<int8_t>(in.ReadByte());
  const int8_t string_count = static_cast<int8_t>(in.ReadByte());
  if (string_count < 0) return false;
  Strings.assign(static_cast<size_t>(string_count), std::string());
  for (std::string& text : Strings) text = in.ReadString();
  const int8_t route_flag = static_cast<int8_t>(in.ReadByte());
  MoveRoutes.clear();
  if (route_flag >= 1) {
    MoveRoutes.emplace_back();
    // A refused route leaves the stream inside the route's commands.
    if (!MoveRoutes.front().Load(false)) return false;
  }
  return !in.Overrun();
}

void EndEventCommandList(std::vector<Game_EventCommand>& list) {
  if (list.empty()) list.emplace_back();
  std::vector<int32_t>& ints = list.back().Ints;
  if (ints.empty()) ints.push_back(0);
  ints[0] = Game_EventCommand::kEndCode;
}

bool ReadEventCommandList(std::vector<Game_EventCommand>& list) {
  Game_DataFileStream& in = DataFileStream;
  const int32_t count = in.ReadInt32();
  // At 8 bytes or more per command, a count of 1,000 needs at least 8,000 bytes left.
  bool ok = !in.Overrun() && count >= 0 && in.CanHold(count, kMinStoredCommandBytes);
  std::vector<Game_EventCommand> read;
  // The list grows as commands arrive: a damaged count must not build them all first.
  for (int32_t i = 0; ok && i < count; ++i) {
    Game_EventCommand command;
    ok = command.Read();
    if (ok) read.push_back(std::move(command));
  }
  if (!ok) {
    list.clear();
    EndEventCommandList(list);
    return false;
  }
  list = std::move(read);
  if (!list.empty()) EndEventCommandList(list);
  return true;
}
