// Reads arbitrary bytes as the picture block of a save file. The first two bytes give
// the format version, the third whether texts are UTF-8 and whether the read is live
// (every file name then loads one small PNG). A block that reads whole is written
// again, must read back to the same bytes, and the live list runs one update, draws
// its pictures and answers every property.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "interpreter/main_interpreter.h"
#include "pictures/game_picture_list.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "state/game_system_state.h"
#include "support/image_files.h"
#include "support/memory_file_source.h"

namespace {

constexpr size_t kHeader = 3;
// Drawing a huge list teaches nothing new and only slows the run.
constexpr size_t kMostDrawnRecords = 64;
constexpr int32_t kLastProperty = 22;

void Point(std::vector<uint8_t>& bytes, int16_t version, int32_t utf8) {
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = version;
  SaveStream.text_is_utf8 = utf8;
}

std::vector<uint8_t> Written(const Game_PictureList& list) {
  std::vector<uint8_t> bytes;
  WriteSaveStreamTwoPass(
      [&] {
        SaveStream.WriteInt16(static_cast<int16_t>(list.records.size()));
        for (const Game_Picture& p : list.records) p.WriteSave();
      },
      &bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < kHeader) return 0;
  static MemoryFileSource source;
  if (source.contents.empty()) {
    const std::string png = test_support::PngFile(std::vector<uint32_t>(6 * 4, 0xFF336699u), 6, 4);
    source.contents.assign(png.begin(), png.end());
  }
  platform::InstallFileSource(&source);
  const int16_t version = static_cast<int16_t>(data[0] | (data[1] << 8));
  const int32_t utf8 = data[2] & 1;
  const bool live = (data[2] & 2) != 0;
  std::vector<uint8_t> block(data + kHeader, data + size);
  Point(block, version, utf8);
  Game_PictureList& list = PictureList;
  list.Clear(true);
  if (list.ReadSave(live)) {
    // Written again at the newest version, the block reads back to the same bytes.
    std::vector<uint8_t> again = Written(list);
    Point(again, Game_SaveStream::kWriteFormatVersion, 1);
    Game_PictureList copy;
    if (!copy.ReadSave(false) || Written(copy) != again) __builtin_trap();
    if (live && list.records.size() <= kMostDrawnRecords) {
      list.Update();
      platform::SetDrawTarget(platform::kBackScreen);
      list.DrawLayer(0);
      for (Game_Picture& p : list.records)
        for (int32_t kind = 0; kind <= kLastProperty; ++kind) p.GetProperty(kind);
    }
  }
  list.Clear(true);
  SaveStream = Game_SaveStream();
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  platform::InstallFileSource(nullptr);
  platform::DeleteAllImages();
  return 0;
}

// fontconfig keeps its configuration for the process; string pictures measure through it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
