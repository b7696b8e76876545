#pragma once
// What the fuzz targets of event scripts share: the reader of their input bytes, a
// report kit on which the player acknowledges every error at once, and a clean game
// state for each run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/database_files.h"
#include "interpreter/screen_commands_testing.h"
#include "map/game_map.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "shell/error_report.h"
#include "shell/game_input.h"
#include "shell/game_screen.h"

namespace event_script_fuzz {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Mostly small values near the list, sometimes any value.
  int32_t Small() {
    const uint8_t b = Byte();
    return b == 0xFF ? Int() : static_cast<int32_t>(b % 40) - 4;
  }
  // A variable id of the kinds that commands name, or a small literal, or any value.
  int32_t Id() {
    static constexpr int32_t kBases[] = {0,          2'000'000,     2'100'000,     3'000'000,
                                         1'600'000,  15'000'000,    8'000'000,     9'000'000,
                                         1'000'000,  1'000'000'000, 1'100'000'000, 1'300'000'000};
    const uint8_t pick = Byte();
    if (pick == 0xFF) return Int();
    const int32_t base = kBases[pick % (sizeof(kBases) / sizeof(kBases[0]))];
    // Wraps instead of overflowing: any id is a fair input.
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(Small()));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class AcknowledgingKit : public ErrorReportKit {
 public:
  void FlushPendingSaves() override {}
  bool WindowAskedToClose() override { return false; }
  void Flip() override {}
  int ProcessMessages() override { return 0; }
  void UpdateInput() override { Input.ButtonsPressed[kButtonDecide] = 1; }
  void HandleFunctionKeys() override {}
  void WaitMs(int) override {}
};

// Runs in a folder of its own, so that reports write their log there and file
// commands read and write there.
inline void Initialize(const char* folder_template, AcknowledgingKit& kit) {
  std::string folder = folder_template;
  if (mkdtemp(folder.data()) != nullptr) {
    platform::SetCurrentFolder(folder + "/");
    // File commands work in the game folder: it must be this one too.
    platform::testing::SetExecutableFolder(folder + "/");
  }
  platform::SetScreenMode(640, 480);
  SetErrorReportKitForTest(&kit);
  // Scripts may end the game or load a save whose database files are missing here:
  // either would end the fuzzing process.
  SetEndGameForTest([] {});
  SetDatabaseExitHandler([](int) {});
}

// A map scene that runs on map 1.
inline void ResetGameState() {
  Screen = Game_Screen();
  Screen.SceneState = 1;
  Map = Game_Map();
  Map.CurrentMapNumber = 1;
}

}  // namespace event_script_fuzz
