#include "map/game_move_route.h"

#include <algorithm>
#include <cstring>

#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"

namespace {

// The order in which the settings are stored.
constexpr std::array<int, Game_MoveRoute::kSettingCount> kStoredSettingOrder{1, 2, 3, 0, 4, 5};

// One face over both streams. Both are bounds-checked with a sticky overrun flag, so
// a false result means the stream ran short and nothing further can be trusted.
class RouteReader {
 public:
  explicit RouteReader(bool from_save_stream) : save_(from_save_stream) {}

  bool Byte(uint8_t* value) {
    if (save_) return SaveStream.ReadByte(value);
    *value = DataFileStream.ReadByte();
    return !DataFileStream.Overrun();
  }
  bool Int32(int32_t* value) {
    if (save_) return SaveStream.ReadInt32(value);
    *value = DataFileStream.ReadInt32();
    return !DataFileStream.Overrun();
  }
  // `count` is at most 255, so reading byte by byte costs nothing worth a bulk path.
  bool Bytes(int count, std::string* out) {
    out->resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      uint8_t b = 0;
      if (!Byte(&b)) return false;
      (*out)[static_cast<size_t>(i)] = static_cast<char>(b);
    }
    return true;
  }

 private:
  bool save_;
};

}  // namespace

bool Game_MoveCommand::Load(bool from_save_stream) {
  RouteReader in(from_save_stream);
  uint8_t count = 0;
  if (!in.Byte(&Code) || !in.Byte(&count)) return false;
  Args.assign(count, 0);
  for (int32_t& arg : Args) {
    if (!in.Int32(&arg)) return false;
  }
  uint8_t length = 0;
  if (!in.Byte(&length)) return false;
  // A length of 0 stores nothing, not even the NUL: the text is empty.
  std::string bytes;
  if (!in.Bytes(length, &bytes)) return false;
  // A string without a NUL keeps all its bytes.
  String.assign(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
  return true;
}

bool Game_MoveRoute::Load(bool from_save_stream) {
  RouteReader in(from_save_stream);
  for (int index : kStoredSettingOrder) {
    if (!in.Byte(&Settings[static_cast<size_t>(index)])) return false;
  }
  int32_t count = 0;
  if (!in.Int32(&count)) return false;
  if (count < 0 || count > kMaxCommands) return false;
  // Grown as the commands arrive, so that a count the stream cannot fill costs
  // nothing before the read runs short.
  Commands.clear();
  for (int32_t i = 0; i < count; ++i) {
    if (!Commands.emplace_back().Load(from_save_stream)) return false;
  }
  return true;
}

bool Game_MoveRoute::Save() const {
  bool ok = true;
  for (int index : kStoredSettingOrder) ok = SaveStream.WriteByte(Settings[static_cast<size_t>(index)]) && ok;
  const size_t count = std::min(Commands.size(), static_cast<size_t>(kMaxCommands));
  ok = SaveStream.WriteInt32(static_cast<int32_t>(count)) && ok;
  for (size_t c = 0; c < count; ++c) {
    const Game_MoveCommand& command = Commands[c];
    const size_t args = std::min(command.Args.size(), kMaxArgs);
    ok = SaveStream.WriteByte(command.Code) && ok;
    ok = SaveStream.WriteByte(static_cast<uint8_t>(args)) && ok;
    for (size_t a = 0; a < args; ++a) ok = SaveStream.WriteInt32(command.Args[a]) && ok;
    const size_t length = std::min(command.String.size(), kMaxStringBytes);
    ok = SaveStream.WriteByte(static_cast<uint8_t>(length + 1)) && ok;
    ok = SaveStream.WriteBytes(command.String.data(), static_cast<int32_t>(length)) && ok;
    ok = SaveStream.WriteByte(0) && ok;
  }
  return ok;
}
