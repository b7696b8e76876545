#pragma once
// The demo game's first map, its tileset file and the tile images, all made here:
// the images are drawn shapes, nothing is copied from elsewhere.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kDemoMapFile = "Maps/field.map";
inline constexpr int kDemoMapWidth = 30;
inline constexpr int kDemoMapHeight = 20;
inline constexpr const char* kDemoBaseImage = "Tiles/field.png";
inline constexpr const char* kDemoPondImage = "Tiles/pond.png";

// Where a new game starts, tile (10, 7) of this map.
inline constexpr int kDemoStartX = 10;
inline constexpr int kDemoStartY = 7;

// Base image tiles (8 to a row) and the flag words their tile positions get.
enum DemoTile : int32_t {
  kDemoFloor = 0,
  kDemoWall = 1,      // blocks all four edges
  kDemoCounter = 2,   // a wall the decide key reaches across
  kDemoTreeTop = 3,   // drawn over characters
  kDemoLedge = 4,     // blocks stepping down off it
  kDemoBush = 7,      // tall grass that hides the lower body
  kDemoEaves = 8,     // drawn with its row: characters in front of the shop cover it
  kDemoFlowers = 9,   // a decoration on the second layer
  kDemoDoorTile = 10, // a wooden door set in the stone wall; blocks as the wall does
  kDemoBaseTileCount = 16,
};
inline constexpr int32_t kDemoWallFlags = 0xF;
inline constexpr int32_t kDemoCounterFlags = 0x80 | 0xF;
inline constexpr int32_t kDemoTreeTopFlags = 0x10;
inline constexpr int32_t kDemoLedgeFlags = 0x1;
inline constexpr int32_t kDemoBushFlags = 0x40;
// The sheet of the map's event once it wanders.
inline constexpr const char* kDemoVillagerFile = "CharaChip/villager.png";
// Drawn by row; passing is decided by the wall under it.
inline constexpr int32_t kDemoEavesFlags = 0x100 | 0x200;
// The pond is autotile 2: image slot 1, tile position 1.
inline constexpr int32_t kDemoPondAutotile = 2;
inline constexpr int32_t kDemoPondFlags = 0xF;
// The eaves run along the shop's top wall; flowers lie on the field.
inline constexpr int kDemoEavesRow = 3;
inline constexpr int kDemoEavesFirstColumn = 18;
inline constexpr int kDemoEavesLastColumn = 26;

// A guard that walks its route to and fro along one row, and a cat that wanders: their
// ids, start tiles and the guard's steps (half tiles to the right, then back).
inline constexpr int32_t kDemoPatrolEventId = 1;
inline constexpr int kDemoPatrolX = 3;
inline constexpr int kDemoPatrolY = 5;
inline constexpr int kDemoPatrolSteps = 4;
inline constexpr int32_t kDemoWanderEventId = 2;
inline constexpr int kDemoWanderX = 22;
inline constexpr int kDemoWanderY = 12;

// A bell whose route rings the game's first sound effect once, after a wait of this
// many frames.
inline constexpr int32_t kDemoBellEventId = 3;
inline constexpr int kDemoBellWaitFrames = 59;

// A one-time automatic event that dresses party members 1 to 4: a variable operation
// in string form copies each member's sheet name from the user database (type 0, data
// i, text field 0) into its character information 9, then the event's self variable 0
// turns to a page that does nothing.
inline constexpr int32_t kDemoDresserEventId = 4;
inline constexpr int kDemoPartySheets = 4;
inline constexpr const char* kDemoPartyFiles[kDemoPartySheets] = {
    "CharaChip/member1.png", "CharaChip/member2.png", "CharaChip/member3.png", "CharaChip/member4.png"};
inline constexpr int32_t kDemoPartyDatabaseType = 0;

// The far view behind the map and the fog over it, records 0 and 1 of the system
// database's image list; the map list's row names the far view. Both images are a
// screen large, so one copy covers the screen.
inline constexpr const char* kDemoPanoramaFile = "Pictures/far_view.png";
inline constexpr const char* kDemoFogFile = "Fogs/cloud.png";
inline constexpr int32_t kDemoPanoramaRecord = 0;
inline constexpr int32_t kDemoFogRecord = 1;
inline constexpr int kDemoFarImageWidth = 640;
inline constexpr int kDemoFarImageHeight = 480;
// A purple that no tile and not the fog uses, so the far view is told apart wherever
// it shows.
inline constexpr uint32_t kDemoPanoramaColour = 0xFFB030D0;
inline constexpr int32_t kDemoPanoramaSpeed = 8;
inline constexpr int32_t kDemoPanoramaDivisor = 2;
// The fog's colour; its alpha runs in soft bands from 64 to 160 down the image, the
// same along each row, and the fog drifts sideways.
inline constexpr uint32_t kDemoFogColour = 0xF5F5FA;
inline constexpr int32_t kDemoFogSpeed = 4;
inline constexpr int32_t kDemoFogOpacity = 128;
// Cells without any tile near the top of the first screen, where the far view shows.
inline constexpr int kDemoHoleFirstColumn = 13;
inline constexpr int kDemoHoleLastColumn = 16;
inline constexpr int kDemoHoleFirstRow = 1;
inline constexpr int kDemoHoleLastRow = 2;
// A stage by the start that the decide key sets off: it shakes the screen, waits,
// freezes the map picture and shows it again, dresses the hero as the villager (its
// name written with a doubled slash) and notes the frame counter in a variable. Then a
// variable turns it to a page that does nothing.
inline constexpr int32_t kDemoStageEventId = 5;
inline constexpr int kDemoStageX = 8;
inline constexpr int kDemoStageY = 7;
inline constexpr int kDemoStageShakeFrames = 40;
inline constexpr int kDemoStageWaitFrames = 30;
inline constexpr int kDemoStageFrozenFrames = 10;
// The system-database cell that holds the hero's new graphic name.
inline constexpr int kDemoNamesType = 20;
inline constexpr int32_t kDemoHeroNameCell = 1300000000 + kDemoNamesType * 1000000;
inline constexpr const char* kDemoHeroNameText = "CharaChip//villager.png";
// Normal variables: the frame counter the stage noted, and the stage's end.
inline constexpr int kDemoStageFrameVariable = 20;
inline constexpr int kDemoStageDoneVariable = 21;

// An unseen event that waits for the M key, then asks which way with a two-line choice
// and answers by the line chosen; once answered it rests.
inline constexpr int32_t kDemoOracleEventId = 6;
inline constexpr int kDemoOracleKey = 50;  // M
inline constexpr const char* kDemoOracleQuestion = "Which way?";
inline constexpr const char* kDemoOracleChoices[] = {"The town", "The forest"};
inline constexpr const char* kDemoOracleAnswers[] = {"Off to the town!", "Into the forest!"};
// Normal variable 10 is set once the question is answered.
inline constexpr int32_t kDemoOracleDoneVariable = 2000030;

// An unseen well two tiles north of the start that the decide key reads: it reads a text file shipped
// inside the data folder into a string variable with the string command and shows it
// in a message. The file starts with a UTF-8 byte-order mark, which the reading drops.
inline constexpr int32_t kDemoWellEventId = 7;
inline constexpr int kDemoWellX = 10;
inline constexpr int kDemoWellY = 5;
inline constexpr const char* kDemoWellTextFile = "Text/well.txt";
inline constexpr const char* kDemoWellText = "A note from the well:\nThe water runs deep.";
inline constexpr int32_t kDemoWellStringVariable = 3000040;

// An unseen tally stone north-west of the start that the decide key reads: each visit
// adds one to a changeable-database cell with the database command, reads the cell
// back into a normal variable and shows the count in a message.
inline constexpr int32_t kDemoTallyEventId = 9;
inline constexpr int kDemoTallyX = 6;
inline constexpr int kDemoTallyY = 4;
// Changeable-database type 0 ("Visits"), item 0, field 0 holds the count.
inline constexpr int kDemoTallyType = 0;
inline constexpr int32_t kDemoTallyVariable = 2000060;
inline constexpr const char* kDemoTallyMessage = "Visits: \\v[60]";

// The door to the hall: a door tile in the field's top wall, straight above the start,
// and below it the event that the decide key opens while the hero stands there. It
// takes the hero with a fade to the hall (map 2, whose arrival stops the music), plays
// the field's tune again by its number, slides a banner picture in from the left and
// shakes it, flashes the screen white, and scrolls the view right and back to the hero.
inline constexpr int32_t kDemoDoorEventId = 10;
inline constexpr int kDemoDoorX = kDemoStartX;
inline constexpr int kDemoDoorY = 1;
inline constexpr int kDemoDoorTileY = kDemoDoorY - 1;
inline constexpr int32_t kDemoHallMap = 2;
inline constexpr const char* kDemoHallMapFile = "Maps/hall.map";
inline constexpr int kDemoHallWidth = 40;
inline constexpr int kDemoHallHeight = 20;
inline constexpr int kDemoHallArrivalX = 6;
inline constexpr int kDemoHallArrivalY = 8;
inline constexpr int32_t kDemoHallMusic = 0;
inline constexpr const char* kDemoBannerFile = "Pictures/banner.png";
inline constexpr int kDemoBannerWidth = 160;
inline constexpr int kDemoBannerHeight = 48;
inline constexpr uint32_t kDemoBannerColour = 0xFFE04080;
inline constexpr int32_t kDemoBannerPicture = 1;
inline constexpr int kDemoBannerStartX = -200;
inline constexpr int kDemoBannerX = 240;
inline constexpr int kDemoBannerY = 40;
inline constexpr int kDemoBannerSlideFrames = 30;
// Both longer than the 30 frames between two screenshots, so one shows each.
inline constexpr int kDemoFlashFrames = 40;
inline constexpr int kDemoHallScrollHoldFrames = 40;
inline constexpr int kDemoHallScrollTiles = 4;
// Speed 3 moves 16 quarter pixels a frame: four tiles of 32 pixels take 32 frames.
inline constexpr int kDemoHallScrollSpeed = 3;

// An unseen parallel event that writes one line to the debug window with the
// debug-text command (seen only while the window is open), then rests.
inline constexpr int32_t kDemoDebugLineEventId = 12;
inline constexpr int kDemoDebugLineX = 2;
inline constexpr int kDemoDebugLineY = 18;
inline constexpr const char* kDemoDebugLineText = "The demo has started.";

// An unseen save point two tiles east of the start (four half-tile steps): the decide
// key saves the game into slot 2 (slot 1 holds the demo's own save) and says so.
inline constexpr int32_t kDemoSavePointEventId = 13;
inline constexpr int kDemoSavePointX = kDemoStartX + 2;
inline constexpr int kDemoSavePointY = kDemoStartY;
inline constexpr int32_t kDemoSaveSlot = 2;
inline constexpr const char* kDemoSavedMessage = "The journey is saved.";
// An unseen parallel event that waits for the L key, then has the game loaded from
// the save point's slot by an automatic page (a parallel script may not load).
inline constexpr int32_t kDemoLoaderEventId = 14;
inline constexpr int kDemoLoaderX = 4;
inline constexpr int kDemoLoaderY = 18;
inline constexpr int kDemoLoadKey = 38;  // L
// Normal variable 70 asks for the load; 71 takes the key.
inline constexpr int32_t kDemoLoadAskedVariable = 2000070;
inline constexpr int32_t kDemoLoadKeyVariable = 2000071;

// An unseen parallel event that waits for the P key, then shows two pictures for the
// test-play picture list: the banner image as picture 2 and a string picture as
// picture 3 (the hall's banner is picture 1); then it rests.
inline constexpr int32_t kDemoPicturesEventId = 15;
inline constexpr int kDemoPicturesX = 27;
inline constexpr int kDemoPicturesY = 18;
inline constexpr int kDemoPicturesKey = 25;  // P
inline constexpr int32_t kDemoImagePicture = 2;
inline constexpr int32_t kDemoStringPicture = 3;
inline constexpr int kDemoImagePictureX = 40;
inline constexpr int kDemoImagePictureY = 300;
inline constexpr int kDemoStringPictureX = 40;
inline constexpr int kDemoStringPictureY = 380;
inline constexpr const char* kDemoStringPictureText = "Pictures and variables";
// Normal variables 80 and 81: the shown pictures, and the key waited for.
inline constexpr int32_t kDemoPicturesShownVariable = 2000080;
inline constexpr int32_t kDemoPicturesKeyVariable = 2000081;

// An unseen notice board by the top wall, read with the decide key while the hero
// stands on it: it reads an address from a text file in the data folder, downloads
// the text there into a string variable and a file (the script waits), and shows it.
inline constexpr int32_t kDemoNewsEventId = 16;
inline constexpr int kDemoNewsX = 7;
inline constexpr int kDemoNewsY = 1;
inline constexpr const char* kDemoNewsUrlFile = "Text/news_url.txt";
// Replaced by whoever serves the news (a test writes its own server's address).
inline constexpr const char* kDemoNewsUrl = "http://localhost:8080/news.txt";
inline constexpr const char* kDemoNewsFile = "Text/news.txt";
inline constexpr int32_t kDemoNewsUrlVariable = 3000090;
inline constexpr int32_t kDemoNewsTextVariable = 3000091;

// An unseen parallel event that waits for the U key, then fetches an update from the
// address base in a text file of the data folder (the script waits for each download):
// a picture into the data folder, shown at once as picture 30 when it arrived; a text
// into a string variable and a file; a new well text into "_NetDownloadData", which
// replaces the well's file at the next start; and a file the server lacks. String
// picture 31 shows the text with that last request's HTTP status and result. Then it
// rests.
inline constexpr int32_t kDemoUpdateEventId = 17;
inline constexpr int kDemoUpdateX = 28;
inline constexpr int kDemoUpdateY = 17;
inline constexpr int kDemoUpdateKey = 22;  // U
inline constexpr const char* kDemoUpdateUrlFile = "Text/update_url.txt";
// Replaced by whoever serves the update (a test writes its own server's address).
inline constexpr const char* kDemoUpdateUrl = "http://localhost:8080/update/";
// The names on the server, after the address base, and where each download goes
// (relative to the game folder).
inline constexpr const char* kDemoUpdatePictureName = "sign.png";
inline constexpr const char* kDemoUpdatePictureFile = "Data/Pictures/update_sign.png";
inline constexpr const char* kDemoUpdateTextName = "notes.txt";
inline constexpr const char* kDemoUpdateTextFile = "Data/Text/update_notes.txt";
inline constexpr const char* kDemoUpdateWellName = "well.txt";
inline constexpr const char* kDemoUpdateWellFile = "Data/_NetDownloadData/Text/well.txt";
inline constexpr const char* kDemoUpdateMissingName = "missing.txt";
inline constexpr const char* kDemoUpdateMissingFile = "Data/Text/update_missing.txt";
inline constexpr int32_t kDemoUpdatePicture = 30;
inline constexpr int32_t kDemoUpdateTextPicture = 31;
inline constexpr int kDemoUpdatePictureX = 440;
inline constexpr int kDemoUpdatePictureY = 150;
inline constexpr int kDemoUpdateTextX = 40;
inline constexpr int kDemoUpdateTextY = 40;
// String variables 220 and 221: the address base and the downloaded text; normal
// variables 220 to 224: the update's end, the key waited for, the missing file's HTTP
// status and download result as the system variables gave them, and the picture's
// download result.
inline constexpr int32_t kDemoUpdateUrlVariable = 3000220;
inline constexpr int32_t kDemoUpdateTextVariable = 3000221;
inline constexpr int32_t kDemoUpdateDoneVariable = 2000220;
inline constexpr int32_t kDemoUpdateKeyVariable = 2000221;
inline constexpr int32_t kDemoUpdateStatusVariable = 2000222;
inline constexpr int32_t kDemoUpdateResultVariable = 2000223;
inline constexpr int32_t kDemoUpdatePictureResultVariable = 2000224;

// The files by path inside the data folder: the map, "BasicData/TileSetData.dat", the
// two tile images, the villager's and the party's sheets, the far view and the fog, for a game
// whose tiles are `tile_size`
// pixels.
std::map<std::string, std::vector<uint8_t>> DemoMapFiles(int tile_size);

// The flag words of the demo tileset's tile positions (autotiles first).
std::vector<int32_t> DemoTilesetFlags();

// The four quarter patterns (as the cell's last four digits) of the autotile cell at
// (x, y) of a layer addressed [x][y], from which of its eight neighbours hold the same
// autotile; cells beyond the layer's edge count as the same.
int32_t DemoAutotilePatterns(const std::vector<std::vector<int32_t>>& layer, int x, int y);

}  // namespace testsupport

namespace testsupport {

// An unseen switch plate off the first screen: when the hero steps on it, it reads the
// hero's tile position into its self variables 1 and 2, fills a pond of the pond
// autotile into the ground east of the shop, whose edges join up with the grass, and
// says where the hero stands. Its self variable 0 then turns it to a page that rests.
inline constexpr int32_t kDemoPondSwitchEventId = 8;
inline constexpr int kDemoPondSwitchX = 20;
inline constexpr int kDemoPondSwitchY = 18;
inline constexpr int kDemoNewPondX = 24;
inline constexpr int kDemoNewPondY = 10;
inline constexpr int kDemoNewPondWidth = 5;
inline constexpr int kDemoNewPondHeight = 4;
// The message shows the two self variables in place of the codes.
inline constexpr const char* kDemoPondSwitchMessage = "You stand at X \\self[1] Y \\self[2].";

}  // namespace testsupport
