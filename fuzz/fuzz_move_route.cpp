// A move route in the save stream's form on hostile bytes. Reads stay inside the
// buffer, and a route that reads whole is written back into bytes that read back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "map/game_move_route.h"

namespace {

bool Load(std::vector<uint8_t>& bytes, Game_MoveRoute* route) {
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  const bool ok = route->Load(true);
  if (!ok && SaveStream.overrun == 0 && route->Commands.size() > 0) std::abort();
  return ok;
}

bool SameRoute(const Game_MoveRoute& a, const Game_MoveRoute& b) {
  if (a.Settings != b.Settings || a.Commands.size() != b.Commands.size()) return false;
  for (size_t i = 0; i < a.Commands.size(); ++i) {
    const Game_MoveCommand& x = a.Commands[i];
    const Game_MoveCommand& y = b.Commands[i];
    if (x.Code != y.Code || x.Args != y.Args || x.String != y.String) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  std::vector<uint8_t> bytes(data, data + size);
  Game_MoveRoute route;
  if (!Load(bytes, &route)) {
    SaveStream = Game_SaveStream();
    return 0;
  }
  // A stored length of 255 without a NUL keeps 255 bytes, which the writer cuts.
  for (const Game_MoveCommand& command : route.Commands) {
    if (command.String.size() > Game_MoveRoute::kMaxStringBytes) return 0;
  }
  std::vector<uint8_t> written;
  if (!WriteSaveStreamTwoPass([&] { route.Save(); }, &written)) std::abort();
  Game_MoveRoute again;
  if (!Load(written, &again) || !SameRoute(route, again)) std::abort();
  SaveStream = Game_SaveStream();
  return 0;
}
