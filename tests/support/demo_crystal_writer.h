#pragma once
// The hall's save crystal (map 2): talked to with the decide key, it greets with the
// face and offers a rest. A rest counts itself, shows the crystal's glow and a line of
// text as pictures, plays a lullaby, writes a line to the game's log, saves into
// slot 1 and offers a way back to the title. Its images and its tune are made here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/event_command_writer.h"
#include "support/map_file_writer.h"

namespace testsupport {

// Below the hall's arrival tile: the hero walking down from the door stops right
// above it, facing it.
inline constexpr int32_t kDemoCrystalEventId = 1;
inline constexpr int kDemoCrystalX = 6;
inline constexpr int kDemoCrystalY = 11;
inline constexpr const char* kDemoCrystalSheetFile = "CharaChip/crystal.png";
inline constexpr const char* kDemoCrystalGreeting = "\\c[2]Crystal\\c[0]: Rest a while, traveller?";
inline constexpr const char* kDemoCrystalChoices[] = {"Rest and save", "Walk on"};
inline constexpr const char* kDemoCrystalSavedText = "Your journey is saved in \\s[240], slot 1.";
inline constexpr const char* kDemoCrystalReturnChoices[] = {"Back to the title", "Stay"};
inline constexpr const char* kDemoCrystalDimText = "The crystal dims.";
// The slot a rest saves into.
inline constexpr int32_t kDemoCrystalSlot = 1;
// Normal variable 240 counts the rests; string variable 240 names the place of the
// last one.
inline constexpr int32_t kDemoRestsVariable = 2000240;
inline constexpr int32_t kDemoRestPlaceString = 3000240;
inline constexpr const char* kDemoRestPlace = "the hall";
// The normal variables the game has, the crystal's among them.
inline constexpr int kDemoCrystalVariableCount = 260;
// The crystal's glow (an image a screen large: a pale frame round the screen and the
// crystal's emblem top left) and its line of text (a string picture) under the
// emblem, clear of the hall's banner.
inline constexpr int32_t kDemoGlowPicture = 42;
inline constexpr int32_t kDemoBlessingPicture = 43;
inline constexpr const char* kDemoGlowFile = "Pictures/crystal_glow.png";
inline constexpr int kDemoGlowBorder = 8;
inline constexpr int kDemoEmblemX = 16;
inline constexpr int kDemoEmblemY = 16;
inline constexpr int kDemoEmblemWidth = 32;
inline constexpr int kDemoEmblemHeight = 48;
inline constexpr int kDemoBlessingX = 16;
inline constexpr int kDemoBlessingY = 68;
inline constexpr const char* kDemoBlessingText = "Crystal's blessing";
// The colours of the glow's frame (pale blue, three quarters opaque), of the crystal's
// faces (lit and shaded, opaque, in its sheet and in the emblem) and of the blessing
// (text colour 2 of the game).
inline constexpr uint32_t kDemoGlowColour = 0xC0A0E0FF;
inline constexpr uint32_t kDemoCrystalLitColour = 0xFFB8F0FF;
inline constexpr uint32_t kDemoCrystalShadedColour = 0xFF60B8E8;
inline constexpr uint32_t kDemoBlessingColour = 0xFF70D0FF;
// The lullaby is entry 2 of the music list; at half the theme's loudness, it is told
// apart from the theme by its peaks.
inline constexpr int32_t kDemoCrystalMusic = 2;
inline constexpr const char* kDemoLullabyFile = "Sound/lullaby.ogg";
// The log's line for a rest (the log common event ends it with a line end).
inline constexpr const char* kDemoRestLogLine = "Rested at the crystal.";

StoredEvent DemoCrystalEvent();

// Whether the next save leaves the map's tiles to its map file. The choice is part of
// the game's state: a save keeps it and every load of that save brings it back. Only
// the crystal's saves leave the tiles out (the hall never changes); so the crystal
// chooses it for its own save alone, the hall's way out ends it for a game continued
// from that save, and the field's save point, whose saves must keep the pond a switch
// made, chooses the tiles whatever a loaded save brought.
StoredCommand DemoSaveWithoutTiles(bool without_tiles, uint8_t indent = 0);

// The crystal's files by path inside the data folder, for tiles of `tile_size` pixels:
// its sheet, its glow and the lullaby.
std::map<std::string, std::vector<uint8_t>> DemoCrystalFiles(int tile_size);

}  // namespace testsupport
