#pragma once
// The demo game's town (map 3): a map larger than the screen with autotiles on two
// layers, its townsfolk and the roads that join it to the field and the hall. All its
// images and sounds are made here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/event_command_writer.h"
#include "support/map_file_writer.h"

namespace testsupport {

inline constexpr int32_t kDemoTownMap = 3;
inline constexpr const char* kDemoTownMapFile = "Maps/town.map";
inline constexpr int kDemoTownWidth = 40;
inline constexpr int kDemoTownHeight = 30;
// The town's music (entry 1 of the music list, the MIDI march) and its background
// sound (entry 0 of the background-sound list, the fountain).
inline constexpr int32_t kDemoTownMusic = 1;
inline constexpr int32_t kDemoTownBackgroundSound = 0;
inline constexpr const char* kDemoFountainFile = "Sound/fountain.ogg";

// The field's road to the town: an unseen plate east of the start that the hero steps
// on; it leads to the town's west gate.
inline constexpr int32_t kDemoTownRoadEventId = 11;
inline constexpr int kDemoTownRoadX = 28;
inline constexpr int kDemoTownRoadY = 8;
inline constexpr int kDemoTownArrivalX = 2;
inline constexpr int kDemoTownArrivalY = 15;
// The gate back: an opening in the town's west wall; the hero comes out next to the
// road on the field.
inline constexpr int32_t kDemoTownGateEventId = 0;
inline constexpr int kDemoTownGateX = 0;
inline constexpr int kDemoTownGateY = 15;
inline constexpr int kDemoFieldReturnX = 27;
inline constexpr int kDemoFieldReturnY = 8;
// The house whose door leads into the hall, and the hall's way back out.
inline constexpr int32_t kDemoTownHallDoorEventId = 1;
inline constexpr int kDemoTownHallDoorX = 6;
inline constexpr int kDemoTownHallDoorY = 4;
inline constexpr int32_t kDemoHallExitEventId = 0;
inline constexpr int kDemoHallExitX = 6;
inline constexpr int kDemoHallExitY = 18;

// The elder by the gate, talked to with the decide key. Page 1 greets with the face,
// asks a choice with a cancel branch; page 2 (its self variable 0 set) greets again;
// page 3 (the notice read: normal variable 113 set) speaks of the fair.
inline constexpr int32_t kDemoElderEventId = 2;
inline constexpr int kDemoElderX = 6;
inline constexpr int kDemoElderY = 15;
inline constexpr const char* kDemoElderChoices[] = {"Buy apples", "Hear a tune"};
inline constexpr const char* kDemoElderCancelText = "Come back any time.";
inline constexpr const char* kDemoElderAgainText = "Good to see you again.";
inline constexpr const char* kDemoElderFairText = "The fair opens at noon.";
// A lamplighter that walks a square round the plaza again and again.
inline constexpr int32_t kDemoLamplighterEventId = 3;
inline constexpr int kDemoLamplighterX = 24;
inline constexpr int kDemoLamplighterY = 8;
inline constexpr int kDemoLamplighterSide = 8;  // half tiles
// A dog that follows the hero about.
inline constexpr int32_t kDemoDogEventId = 4;
inline constexpr int kDemoDogX = 10;
inline constexpr int kDemoDogY = 24;
// An unseen event that starts by itself on each arrival (while normal variable 100 is
// 0, as the ways into the town leave it): counts the visit, logs it, tells the story of the first visit and starts the clock.
inline constexpr int32_t kDemoArrivalEventId = 5;
// A notice board read with the decide key; reading it sets normal variable 113.
inline constexpr int32_t kDemoNoticeEventId = 6;
inline constexpr int kDemoNoticeX = 10;
inline constexpr int kDemoNoticeY = 12;
inline constexpr const char* kDemoNoticeText = "Town notice:\nThe fair opens at noon.";
// While the notice is read, the fair's poster plays above it: a looping MP4 movie
// picture (H.264 where this machine can encode it, MPEG-4 Part 2 otherwise).
inline constexpr const char* kDemoPosterFile = "Pictures/fair_poster_loop.mp4";
inline constexpr int32_t kDemoPosterPicture = 22;
// A circle of flowers that, stepped on, shows the picture show: a star shown, turned,
// zoomed and moved, a ring drawn, the star shaken, both faded, the screen tinted and
// the pictures taken away under a cross-fade.
inline constexpr int32_t kDemoCircleEventId = 7;
inline constexpr int kDemoCircleX = 26;
inline constexpr int kDemoCircleY = 20;
inline constexpr const char* kDemoStarFile = "Pictures/star.png";
inline constexpr int kDemoStarSize = 64;
inline constexpr int32_t kDemoStarPicture = 20;
inline constexpr int32_t kDemoRingPicture = 21;
// An unseen bell tower that rings every few seconds while the town is shown, counting
// the chimes in normal variable 104.
inline constexpr int32_t kDemoBellTowerEventId = 8;
inline constexpr int kDemoBellTowerFrames = 240;

// Normal variables of the town (ids as variable numbers).
inline constexpr int kDemoClockOnVariable = 100;
inline constexpr int kDemoVisitsVariable = 101;
inline constexpr int kDemoChimesVariable = 104;
inline constexpr int kDemoClockFramesVariable = 105;
inline constexpr int kDemoClockMinutesVariable = 106;
inline constexpr int kDemoClockHoursVariable = 107;
inline constexpr int kDemoBoughtVariable = 110;
inline constexpr int kDemoPaidVariable = 111;
inline constexpr int kDemoKeyVariable = 112;
inline constexpr int kDemoNoticeReadVariable = 113;
inline constexpr int kDemoApplePriceVariable = 120;
inline constexpr int kDemoAppleStockVariable = 121;
// The clock's first hour on the first visit, and the string picture that shows it.
inline constexpr int kDemoClockStartHour = 8;
inline constexpr int32_t kDemoClockPicture = 10;
inline constexpr int kDemoClockX = 520;
inline constexpr int kDemoClockY = 8;

// The field's road (demo event 11) and the hall's way out.
StoredEvent DemoTownRoadEvent();
StoredEvent DemoHallExitEvent();

// The town's files by path inside the data folder, for a game whose tiles are
// `tile_size` pixels: the map, the star picture, the fountain's sound and the goods
// list the town reads.
std::map<std::string, std::vector<uint8_t>> DemoTownFiles(int tile_size);

}  // namespace testsupport
