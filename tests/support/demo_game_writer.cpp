#include "support/demo_game_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "platform/files.h"
#include "support/character_images.h"
#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/demo_title_writer.h"
#include "support/demo_story_events.h"
#include "support/demo_town_writer.h"
#include "support/game_folder_writer.h"
#include "support/image_files.h"
#include "support/map_list_writer.h"
#include "support/sound_files.h"
#include "support/sound_list_writer.h"
#include "support/window_images.h"

namespace testsupport {

namespace {

constexpr int kSettingStringTitle = 0;
constexpr int kSettingStringHeroGraphic = 7;
// System database types: the map list (0), the three sound lists (1 to 3), the start
// position (7), the shadows (9), the window images (10), the text colours (12) and the sizes of the ten
// variable sets (14 to 23; each item one variable).
constexpr int kSystemTypes = 24;
constexpr int kMapListType = 0;
constexpr int kStartPositionType = 7;
constexpr int kShadowType = 9;
constexpr int kWindowImagesType = 10;
constexpr int kTextColoursType = 12;
constexpr int kImageListType = 13;
// System variables 61, 64 and 65 by their variable ids.
constexpr int32_t kSystemVariableFogImage = 9000061;
constexpr int32_t kSystemVariableFogBlend = 9000064;
constexpr int32_t kSystemVariableFogOpacity = 9000065;
constexpr int kNormalVariablesType = 14;
constexpr int kNormalVariables = 200;

constexpr int kSoundRate = 44100;
constexpr int kFileNameSlots = 10;

// A short tune of four notes, 1.5 s, that loops from its second note: the loop tags
// name the sample where the second note starts and the length of the three notes.
std::vector<uint8_t> ThemeMusic() {
  const double notes[] = {523.25, 659.25, 783.99, 659.25};
  const int note_frames = kSoundRate * 3 / 8;
  std::vector<float> samples;
  for (double hz : notes) {
    const std::vector<float> tone = test_support::SineWave(kSoundRate, 1, note_frames, hz, 0.3f);
    samples.insert(samples.end(), tone.begin(), tone.end());
  }
  return test_support::MakeOggVorbis(
      kSoundRate, 1, samples,
      {"LOOPSTART=" + std::to_string(note_frames), "LOOPLENGTH=" + std::to_string(3 * note_frames)});
}

// A bell-like chime of 0.2 s that dies away.
std::vector<uint8_t> ChimeEffect() {
  const int frames = kSoundRate / 5;
  std::vector<int16_t> samples(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    samples[static_cast<size_t>(i)] =
        static_cast<int16_t>(12000 * std::exp(-t * 20) * std::sin(2 * M_PI * 1318.5 * t));
  }
  return test_support::MakeWav(kSoundRate, 1, 16, samples);
}

// A march of eight notes for the MIDI player, 2 s at 120 bpm.
std::vector<uint8_t> MarchSong() {
  test_support::MidiTrack notes;
  notes.Tempo(0, 500000).Program(0, 0, 56);  // trumpet
  for (int key : {60, 64, 67, 72, 67, 64, 60, 55}) notes.NoteOn(0, 0, key, 100).NoteOff(240, 0, key);
  notes.End(0);
  return test_support::MakeMidiFile(480, {notes});
}

// A sound list with its ten file-name slots after the entries.
database_writer::StoredType SoundList(std::vector<test_support::SoundListEntry> entries) {
  entries.resize(entries.size() + kFileNameSlots);
  return test_support::SoundListType(entries);
}

// Type 10: the message cursor (two frames), the choice skin and the choice cursor (two
// frames); each item its file name and frame count.
database_writer::StoredType WindowImages() {
  database_writer::StoredType type;
  type.field_codes = {2000, 1000};
  type.items = {{{kDemoCursorFrames}, {kDemoMessageCursorFile}},
                {{1}, {kDemoSkinFile}},
                {{kDemoCursorFrames}, {kDemoChoiceCursorFile}}};
  return type;
}

// Type 12: the text colours by \c[n]; entry 13 is the ruby colour.
database_writer::StoredType TextColours() {
  const int colours[][3] = {{255, 255, 255}, {255, 96, 96},   {112, 208, 255}, {128, 255, 128}, {255, 224, 64},
                            {208, 144, 255}, {160, 160, 160}, {255, 160, 64},  {64, 64, 64},    {0, 128, 255},
                            {255, 0, 128},   {0, 192, 160},   {192, 192, 0},   {255, 255, 255}};
  database_writer::StoredType type;
  type.field_codes = {1000, 1001, 1002};
  for (const auto& c : colours) type.items.push_back({{c[0], c[1], c[2]}, {}});
  return type;
}

// The system database with the map list, the sound lists and a start position, so a
// new game knows where it begins, and the normal variables for its scripts.
bool WriteSystemDatabase(const std::string& data_folder, int normal_variables) {
  std::vector<database_writer::StoredType> types(kSystemTypes, SoundList({}));
  types[1] = SoundList({{kDemoThemeFile}, {kDemoMarchFile}, {kDemoLullabyFile}});
  types[2] = SoundList({{kDemoFountainFile}});
  types[3] = SoundList({{kDemoChimeFile}});
  database_writer::StoredType start;
  start.field_codes = {1000, 1001, 1002};
  start.items = {{{1, kDemoStartX, kDemoStartY}, {}}};  // map 1
  types[kStartPositionType] = start;
  for (int t = kStartPositionType + 1; t < kSystemTypes; ++t) types[t] = database_writer::StoredType();
  database_writer::StoredType variables;
  variables.field_codes = {1000};
  variables.items.assign(normal_variables, {{0}, {}});
  types[kNormalVariablesType] = variables;
  database_writer::StoredType shadows;
  shadows.field_codes = {2000};
  shadows.items = {{{}, {kDemoShadowFile}}};
  types[kShadowType] = shadows;
  types[kWindowImagesType] = WindowImages();
  types[kTextColoursType] = TextColours();
  // The image list of far views and fogs: file, speeds X and Y, divisor.
  database_writer::StoredType images;
  images.field_codes = {2000, 1000, 1001, 1002};
  images.items = {{{kDemoPanoramaSpeed, 0, kDemoPanoramaDivisor}, {kDemoPanoramaFile}},
                  {{kDemoFogSpeed, 0, 0}, {kDemoFogFile}}};
  types[kImageListType] = images;
  database_writer::StoredType names;
  names.field_codes = {2000};
  names.items = {{{}, {kDemoHeroNameText}}};
  types[kDemoNamesType] = names;
  // Row n names map n's file; the game starts on map 1, to the theme, without a
  // background sound, with the far view behind it.
  test_support::MapListRow field;
  field.file = kDemoMapFile;
  field.music = kDemoFieldMusic;
  field.background = -1;
  field.panorama = kDemoPanoramaRecord;
  // Map 2, the hall behind the field's door, stops the music on arrival.
  test_support::MapListRow hall;
  hall.file = kDemoHallMapFile;
  hall.music = -1;
  hall.background = -1;
  hall.panorama = -1;
  // Map 3, the town, plays the march with the fountain's sound.
  test_support::MapListRow town;
  town.file = kDemoTownMapFile;
  town.music = kDemoTownMusic;
  town.background = kDemoTownBackgroundSound;
  town.panorama = -1;
  types[kMapListType] = test_support::MapListType({{}, field, hall, town});
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(kSystemTypes)));
}

// The user database: type 0 holds the party's sheet names in text field 0, one data
// entry per member, which the map's dresser event reads.
bool WriteUserDatabase(const std::string& data_folder) {
  database_writer::StoredType party;
  party.field_codes = {2000};
  for (const char* file : kDemoPartyFiles) party.items.push_back({{}, {file}});
  std::vector<database_writer::StoredType> types(kDemoPartyDatabaseType + 1);
  types[kDemoPartyDatabaseType] = party;
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/DataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size())));
}

// The changeable database: type 0 ("Visits") with one item, whose integer field the
// map's tally event counts up, and type 1, the town's goods.
bool WriteChangeableDatabase(const std::string& data_folder) {
  database_writer::StoredType visits;
  visits.field_codes = {1000};
  visits.items = {{{0}, {}}};
  database_writer::StoredDefinition names;
  names.type_name = "Visits";
  names.field_names = {"count"};
  names.data_names = {"tally"};
  return database_writer::WriteDatabaseFiles(data_folder, "BasicData/CDataBase",
                                             database_writer::DatFile({visits, DemoGoodsType()}),
                                             database_writer::ProjectFile({names, DemoGoodsDefinition()}));
}

// Common event 0: a variable command looped three times, then another one that ends
// its own start condition. It starts by itself while normal variable 0 == 0, so it runs
// once after the title start: normal variable 1 becomes 3, normal variable 0 becomes 1.
// It also lays the fog over the map through the system variables of its image, blend
// mode and opacity.
StoredCommonEvent DemoCounter() {
  StoredCommonEvent counter;
  counter.name = "DemoCounter";
  counter.start_byte = 0x21;
  counter.commands = {Command({179, 3}),
                      Command({121, 2000001, 1, 0, 0x100}, 1),
                      Command({498}),
                      Command({121, 2000000, 1, 0, 0}),
                      Command({121, kSystemVariableFogImage, kDemoFogRecord, 0, 0}),
                      Command({121, kSystemVariableFogBlend, 0, 0, 0}),
                      Command({121, kSystemVariableFogOpacity, kDemoFogOpacity, 0, 0}),
                      Command({0})};
  return counter;
}

// Common event 1 runs every frame: normal variable 10 counts the frames (or adds
// `step` a frame).
StoredCommonEvent DemoParallel(int32_t step) {
  StoredCommonEvent parallel;
  parallel.name = "DemoParallel";
  parallel.start_byte = 0x23;
  parallel.commands = {Command({121, 2000010, step, 0, 0x100}), Command({0})};
  return parallel;
}

// Common event 2 hands back the sum of its two number arguments.
StoredCommonEvent DemoAdd() {
  StoredCommonEvent add;
  add.name = "DemoAdd";
  add.return_slot = 2;
  add.commands = {Command({121, 1600002, 1600000, 1600001, 0}), Command({0})};
  return add;
}

// Common event 3 starts by itself while normal variable 12 == 0: it adds 5 and 7 into
// normal variable 11, calls the counter once more by name and ends its own condition.
StoredCommonEvent DemoStart() {
  StoredCommonEvent start;
  start.name = "DemoStart";
  start.start_byte = 0x21;
  start.condition_variable = 2000012;
  start.commands = {Command({210, 500002, 0x01000002, 5, 7, 2000011}), Command({300, 0, 0}, 0, {"DemoCounter"}),
                    Command({121, 2000012, 1, 0, 0}), Command({0})};
  return start;
}

}  // namespace

std::vector<StoredCommonEvent> DemoCommonEventRecords(int32_t parallel_step) {
  std::vector<StoredCommonEvent> events = {DemoCounter(), DemoParallel(parallel_step), DemoAdd(), DemoStart()};
  // The story's events keep their numbers from 10 on.
  PadCommonEvents(events, kDemoFirstStoryEvent);
  for (const StoredCommonEvent& e : DemoStoryCommonEvents()) events.push_back(e);
  return events;
}

std::vector<uint8_t> DemoCommonEvents(int32_t parallel_step) {
  return CommonEventFile(DemoCommonEventRecords(parallel_step));
}

namespace {

// The message icons, drawn here: a gold coin and a green gem, 24 pixels square.
constexpr int kIconSize = 24;

std::vector<uint8_t> IconPng(bool (*inside)(int dx, int dy), uint32_t fill, uint32_t rim) {
  std::vector<uint32_t> pixels(kIconSize * kIconSize, 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      // Twice the distance from the centre, so the shapes stay symmetric.
      const int dx = 2 * x + 1 - kIconSize, dy = 2 * y + 1 - kIconSize;
      if (!inside(dx, dy)) continue;
      const bool on_rim =
          !inside(dx + 4, dy) || !inside(dx - 4, dy) || !inside(dx, dy + 4) || !inside(dx, dy - 4);
      pixels[y * kIconSize + x] = on_rim ? rim : fill;
    }
  }
  const std::string png = test_support::PngFile(pixels, kIconSize, kIconSize);
  return std::vector<uint8_t>(png.begin(), png.end());
}

std::vector<uint8_t> Bytes(const std::string& file) { return std::vector<uint8_t>(file.begin(), file.end()); }

bool InCoin(int dx, int dy) { return dx * dx + dy * dy <= 22 * 22; }
bool InGem(int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 22; }

bool WriteDemoSave(const std::string& game_folder) {
  const std::vector<uint8_t> file = DemoSaveFile();
  return platform::CreateFolder(game_folder + "Save") &&
         platform::WriteBinaryFile(game_folder + kDemoSaveFile, file.data(), file.size());
}

}  // namespace

bool WriteDemoGame(const std::string& game_folder, const DemoGameOptions& options) {
  GameFolderContents game;
  game.game_dat.strings[kSettingStringTitle] = kDemoTitle;
  std::vector<StoredCommonEvent> common_events = DemoCommonEventRecords(1);
  if (options.title) {
    AppendDemoTitle(common_events);
    game.extra_files[kDemoTitleImage] = DemoTitleImage();
  }
  game.extra_files["BasicData/CommonEvent.dat"] = CommonEventFile(common_events);
  game.extra_files["BasicData/icon001.png"] = IconPng(InCoin, 0xFFF0C030, 0xFF906010);
  game.extra_files["BasicData/icon002.png"] = IconPng(InGem, 0xFF40D080, 0xFF107040);
  game.extra_files[kDemoThemeFile] = ThemeMusic();
  game.extra_files[kDemoChimeFile] = ChimeEffect();
  game.extra_files[kDemoMarchFile] = MarchSong();
  game.extra_files[kDemoMessageCursorFile] = Bytes(test_support::CursorStripPng(16, 12, kDemoCursorFrames));
  game.extra_files[kDemoSkinFile] = Bytes(test_support::SkinPng(8, 8));
  game.extra_files[kDemoChoiceCursorFile] = Bytes(test_support::ChoiceCursorPng(4, 4, kDemoCursorFrames));
  game.extra_files[kDemoFaceFile] = Bytes(test_support::FacePng(kDemoFaceSize));
  const int tile = game.game_dat.bytes[kSettingByteTileSize];
  // Eight-direction sheets of three steps (setting bytes 1 and 7), a cell a tile wide
  // and one and a half tall.
  game.game_dat.strings[kSettingStringHeroGraphic] = kDemoHeroFile;
  game.extra_files[kDemoHeroFile] = Bytes(test_support::CharacterSheetPng(6, tile, tile * 3 / 2, true));
  game.extra_files[kDemoShadowFile] = Bytes(test_support::ShadowSheetPng(6, tile, tile / 2));
  game.extra_files.merge(DemoMapFiles(tile));
  game.extra_files.merge(DemoTownFiles(tile));
  game.extra_files.merge(DemoCrystalFiles(tile));
  const std::string data_folder = game_folder + game.data_folder_name + "/";
  // The title's variables and the crystal's are the highest the game uses.
  const int normal_variables =
      options.title ? std::max(kDemoTitleVariableCount, kDemoCrystalVariableCount) : kNormalVariables;
  return WriteGameFolder(game_folder, game) && WriteSystemDatabase(data_folder, normal_variables) &&
         WriteUserDatabase(data_folder) && WriteChangeableDatabase(data_folder) &&
         (options.title || WriteDemoSave(game_folder));
}

}  // namespace testsupport
