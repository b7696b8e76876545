#pragma once
// The demo game: a small game written with the test-side writers. The demo tool
// writes it at build time for scripts/play; the end-to-end test writes its own copy.
// It grows with every stored format the program learns to read.

#include <cstdint>
#include <string>
#include <vector>

#include "support/common_event_writer.h"

namespace testsupport {

inline constexpr const char* kDemoTitle = "Demo game";

// The demo's sounds inside its data folder: music entries 0 and 1 and sound effect 0
// (music entry 2, the crystal's lullaby, is in demo_crystal_writer.h; background sound
// 0, the town's fountain, in demo_town_writer.h).
inline constexpr const char* kDemoThemeFile = "Sound/theme.ogg";
inline constexpr const char* kDemoMarchFile = "Sound/march.mid";
inline constexpr const char* kDemoChimeFile = "Sound/chime.wav";
// The music entry the first map plays.
inline constexpr int kDemoFieldMusic = 0;
// The window images of system database type 10 and the face that messages show.
inline constexpr const char* kDemoMessageCursorFile = "System/message_cursor.png";
inline constexpr const char* kDemoSkinFile = "System/choice_skin.png";
inline constexpr const char* kDemoChoiceCursorFile = "System/choice_cursor.png";
inline constexpr const char* kDemoFaceFile = "Picture/face.png";
inline constexpr int kDemoFaceSize = 64;
inline constexpr int kDemoCursorFrames = 2;
// The hero's eight-direction sheet (Game.dat string 7) and shadow 0 of system
// database type 9.
inline constexpr const char* kDemoHeroFile = "CharaChip/hero.png";
inline constexpr const char* kDemoShadowFile = "CharaChip/shadow.png";

// The demo's common events in their order, its parallel event adding `parallel_step` a
// frame to normal variable 10 (1 in the demo itself), and its
// "BasicData/CommonEvent.dat" holding them.
std::vector<StoredCommonEvent> DemoCommonEventRecords(int32_t parallel_step);
std::vector<uint8_t> DemoCommonEvents(int32_t parallel_step);

struct DemoGameOptions {
  // The game starts with its title (common events 20 on) and without a save; the
  // demo tool writes it so, the tests of single behaviours start on the field.
  bool title = false;
};

// Writes the demo game into `game_folder` (with its trailing "/"); false on failure.
bool WriteDemoGame(const std::string& game_folder, const DemoGameOptions& options = {});

}  // namespace testsupport
