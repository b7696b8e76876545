// Reads arbitrary bytes as the variable store's block of a save file. The first two
// bytes give the format version and the third whether texts are UTF-8, so both text
// forms and both encodings are reached. A block that loads must save and load again
// into an equal store.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "interpreter/game_variable_store.h"

namespace {

bool LoadFrom(std::vector<uint8_t>& bytes, int16_t version, int32_t utf8, Game_VariableStore& store) {
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = version;
  SaveStream.text_is_utf8 = utf8;
  return store.Load(false);
}

bool Equal(const Game_VariableStore& a, const Game_VariableStore& b) {
  return a.MapEventSelf == b.MapEventSelf && a.NumberSets == b.NumberSets && a.Strings == b.Strings &&
         a.CommonSelfNumbers == b.CommonSelfNumbers && a.CommonSelfStrings == b.CommonSelfStrings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 3) return 0;
  std::vector<uint8_t> block(data + 3, data + size);
  const int16_t version = static_cast<int16_t>(data[0] | (data[1] << 8));
  const int32_t utf8 = data[2] & 1;
  Game_VariableStore store;
  if (LoadFrom(block, version, utf8, store)) {
    std::vector<uint8_t> saved;
    if (!WriteSaveStreamTwoPass([&] { store.Save(); }, &saved)) std::abort();
    // The block is written in the current form with UTF-8 texts.
    Game_VariableStore again;
    if (!LoadFrom(saved, Game_SaveStream::kWriteFormatVersion, 1, again) || !Equal(store, again)) std::abort();
  }
  SaveStream = Game_SaveStream();
  return 0;
}
