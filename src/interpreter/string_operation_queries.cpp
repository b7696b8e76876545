// The questions a script asks through the string command's file read: a sound's
// length, whether a file exists, map-event and common-event names and ids, picture
// and graphic names, and a text's display width.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_utilities.h"
#include "base/text_encoding.h"
#include "data/archive_file_system.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/command_paths.h"
#include "interpreter/common_events.h"
#include "interpreter/leading_integer.h"
#include "interpreter/string_operation.h"
#include "interpreter/string_operation_steps.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "platform/sound.h"
#include "text/message_text_expand.h"

namespace string_operation {

namespace {

// Tile graphics of map events are numbered from 32 on, after the tileset's images.
constexpr int32_t kTileGraphicOffset = 32;
// The stored form of a backslash, which the width query must count as one character.
constexpr const char* kLiteralBackslash = "\x01\x02\x01";

// Gives the length in milliseconds as text. A refused path and a sound that fails to load both
// answer "-1", so a script cannot tell them apart.
std::string SoundLength(const std::string& name) {
  if (!IsCommandPathAllowed(name)) return "-1";
  platform::SetSoundStorage(platform::SoundStorage::kCompressed);
  const int handle = platform::LoadSoundFromPath(CommandPathInGameFolder(name));
  if (handle < 0) return "-1";
  const int64_t length = platform::GetSoundTotalMs(handle);
  // Only the length was wanted: the sound is not kept.
  platform::DeleteSound(handle);
  return std::to_string(length);
}

// Asks through the archive layer, like the file reads, so the answer covers what a read could open
// from an archive. A refused path answers "0", the same as a missing file.
std::string FileExists(const std::string& name) {
  if (!IsCommandPathAllowed(name)) return "0";
  data::ArchiveFsFindData found;
  const int search = data::ArchiveFs_FindFirst(CommandPathInGameFolder(name), &found);
  if (search < 0) return "0";
  // The search was opened only to see whether it finds something; its handle must be closed again.
  data::ArchiveFs_FindClose(search);
  return "1";
}

// Looks the whole argument up as the name, so it must match exactly, blanks included; an unknown
// name gives "-1".
std::string MapEventIdFromName(const std::string& name) {
  const auto found = Map.EventNames.find(name);
  return found == Map.EventNames.end() ? "-1" : std::to_string(found->second);
}

// Compares the events' own ids rather than using the number as an index. The loop runs to the end,
// so if two events shared an id the later one's name would be returned.
std::string MapEventNameFromId(int32_t id) {
  const std::string* name = nullptr;
  for (const Game_MapEventData& event : Map.Data.Events) {
    if (event.Id == id) name = &event.Name;
  }
  return name ? *name : std::string(kNotFound);
}

std::string CommonEventIdFromName(const std::string& name) {
  const auto found = CommonEventNameMap.find(name);
  return found == CommonEventNameMap.end() ? "-1" : std::to_string(found->second);
}

// The number is a zero-based index into the map's image names. It is checked while still signed,
// so a negative value cannot turn into a huge index in the cast.
std::string TileFileName(int32_t n) {
  if (n < 0 || n >= static_cast<int32_t>(Map.ImageNames.size())) return kNotFound;
  return Map.ImageNames[static_cast<size_t>(n)];
}

// Here the number is a position in the event list, not an id to search for as in the name query.
std::string MapEventGraphic(int32_t n) {
  if (n < 0 || n >= static_cast<int32_t>(Map.Events.size())) return kNotFound;
  const Game_Event& event = Map.Events[static_cast<size_t>(n)];
  // A tile graphic takes precedence over the file names: tile 5 answers "<TILE>37". The sum is
  // made in 64 bits so that the offset cannot overflow a large tile number.
  if (event.TileGraphic >= 0) return "<TILE>" + std::to_string(int64_t{event.TileGraphic} + kTileGraphicOffset);
  std::string names = event.GraphicFile;
  // Overlays follow the main graphic one per line, so a script can take them apart with the
  // line-cutting operations.
  for (const std::string& overlay : event.OverlayGraphics) names += "\n" + overlay;
  return names;
}

std::string StringWidth(const std::string& text) {
  // Backslashes in either form become a plain "X" before the expansion, so each counts as one
  // ordinary character and cannot begin a control code.
  std::string prepared = ReplaceAll(ReplaceAll(text, "\\", "X"), kLiteralBackslash, "X");
  prepared = EscapedText_ToPlain(MessageText_Expand(std::move(prepared)));
  // Line breaks are dropped rather than measured, so "ab\ncd" has the width of "abcd": the result
  // is the sum over all lines, not the widest one.
  prepared = ReplaceAll(ReplaceAll(std::move(prepared), "\r\n", ""), "\n", "");
  return std::to_string(GetDisplayWidth(prepared));
}

}  // namespace

// Tests the text against each token and hands what follows it to the matching helper;
// "<<GET_TILE_FILENAME>>3" asks for image 3. An unknown token gives nullopt, and the caller then
// treats the text as a file name.
std::optional<std::string> AnswerQuery(const std::string& text) {
  if (!text.starts_with("<<")) return std::nullopt;
  auto argument = [&](std::string_view token) { return text.substr(token.size()); };
  auto number = [&](std::string_view token) { return LeadingInteger(argument(token)); };
  // Each token ends in its only ">>", so none can be the start of another and the order of the
  // tests below does not matter. A new token should keep that form.
  static constexpr std::string_view kSoundTime = "<<GET_SOUNDTIME>>";
  static constexpr std::string_view kFileExist = "<<GET_FILE_EXIST>>";
  static constexpr std::string_view kEventIdFromName = "<<GET_MAPEVENT_ID_FROM_NAME>>";
  static constexpr std::string_view kEventNameFromId = "<<GET_MAPEVENT_NAME_FROM_ID>>";
  static constexpr std::string_view kCommonIdFromName = "<<GET_COMMONEVENT_ID_FROM_NAME>>";
  static constexpr std::string_view kPictureName = "<<GET_FILENAME_FROM_PICTURE>>";
  static constexpr std::string_view kTileName = "<<GET_TILE_FILENAME>>";
  static constexpr std::string_view kEventGraphic = "<<GET_MAPEV_FILENAME>>";
  static constexpr std::string_view kStringWidth = "<<GET_STRING_WIDTH_COUNT>>";
  if (text.starts_with(kSoundTime)) return SoundLength(argument(kSoundTime));
  if (text.starts_with(kFileExist)) return FileExists(argument(kFileExist));
  if (text.starts_with(kEventIdFromName)) return MapEventIdFromName(argument(kEventIdFromName));
  if (text.starts_with(kEventNameFromId)) return MapEventNameFromId(number(kEventNameFromId));
  if (text.starts_with(kCommonIdFromName)) return CommonEventIdFromName(argument(kCommonIdFromName));
  if (text.starts_with(kPictureName)) return PictureList.SourceText(number(kPictureName));
  if (text.starts_with(kTileName)) return TileFileName(number(kTileName));
  if (text.starts_with(kEventGraphic)) return MapEventGraphic(number(kEventGraphic));
  if (text.starts_with(kStringWidth)) return StringWidth(argument(kStringWidth));
  return std::nullopt;
}

}  // namespace string_operation
