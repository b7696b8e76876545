/*
 * Serialises tilesets record by record between a version byte and an end byte, then has the data
 * file writer wrap that body. The format number decides how many image names a record has and how
 * wide its flags are.
 */
#include "support/tileset_file_writer.h"

namespace testsupport {

namespace {

constexpr uint8_t kFormat1VersionByte = 0xCF;

// Format 4 stores 32 names, format 3 stores 16, and formats 1 and 2 store 8.
size_t StoredImageNames(int format) { return format >= 4 ? 32 : format >= 3 ? 16 : 8; }

void WriteRecord(DataFileBody& body, const StoredTileset& t, int format) {
  body.String(t.name);
  for (size_t i = 0; i < StoredImageNames(format); ++i) {
    body.String(i < t.image_names.size() ? t.image_names[i] : std::string());
  }
  body.Byte(t.check);
  // An override changes only the stored count; the tags themselves are still all written.
  body.Int32(t.tag_count.value_or(static_cast<int32_t>(t.tags.size())));
  body.Bytes(t.tags);
  body.Byte(t.skipped);
  body.Int32(t.flag_count.value_or(static_cast<int32_t>(t.flags.size())));
  for (int32_t flag : t.flags) {
    if (format >= 2)
      body.Int32(flag);
    else
      body.Byte(static_cast<uint8_t>(flag));
  }
}

}  // namespace

std::vector<uint8_t> TilesetFileBody(const std::vector<StoredTileset>& tilesets, const TilesetFileOptions& options) {
  DataFileBody body;
  // Version bytes run on from format 1's: format 4 gives 0xCF + 3 = 0xD2.
  body.Byte(options.version.value_or(static_cast<uint8_t>(kFormat1VersionByte + options.format - 1)));
  body.Int32(options.count.value_or(static_cast<int32_t>(tilesets.size())));
  for (const StoredTileset& t : tilesets) WriteRecord(body, t, options.format);
  body.Byte(options.end);
  return body.bytes();
}

std::vector<uint8_t> TilesetFile(const std::vector<StoredTileset>& tilesets, const TilesetFileOptions& options) {
  return BuildDataFile(kTileSetFileHeader, TilesetFileBody(tilesets, options), options.file);
}

}  // namespace testsupport
