/*
 * Lays out a stored map as bytes by walking it from the map's header through its tiles and events
 * down to each page, with every step appending to the same body. The order of the calls is the
 * file format, since nothing in the bytes names a field. MapFile then wraps that body in the
 * common file header.
 */
#include "support/map_file_writer.h"

namespace testsupport {

namespace {

template <class T>
int32_t CountOf(const std::optional<int32_t>& stored, const std::vector<T>& list) {
  // A stored count replaces only the number: the callers still write the whole list, so three
  // pages may be announced as 1000.
  return stored.value_or(static_cast<int32_t>(list.size()));
}

void WritePage(DataFileBody& body, const StoredPage& p, bool utf8) {
  body.Byte(p.leading).Int32(p.tile_graphic).String(p.graphic_file);
  body.Byte(p.direction).Byte(p.pattern).Byte(p.opacity).Byte(p.blend_mode).Byte(p.start_type);
  for (uint8_t b : p.condition_bytes) body.Byte(b);
  for (int32_t v : p.condition_variables) body.Int32(v);
  for (int32_t v : p.condition_values) body.Int32(v);
  WriteMoveRoute(body, p.route);
  WriteEventCommandList(body, p.commands, utf8, p.command_count);
  body.Int32(CountOf(p.range_count, p.range_bytes)).Bytes(p.range_bytes);
  body.Byte(p.end);
}

void WriteEvent(DataFileBody& body, const StoredEvent& e, bool utf8) {
  body.Byte(e.leading).Int32(e.reserved).Int32(e.id).String(e.name).Int32(e.x).Int32(e.y);
  body.Int32(CountOf(e.page_count, e.pages));
  body.Int32(CountOf(e.extra_count, e.extra_bytes)).Bytes(e.extra_bytes);
  // The pages come after the extra bytes, although their count stands before them.
  for (const StoredPage& p : e.pages) WritePage(body, p, utf8);
  body.Byte(e.end);
}

}  // namespace

std::vector<int32_t> TileBlock(const std::vector<std::vector<std::vector<int32_t>>>& layers) {
  std::vector<int32_t> cells;
  for (const auto& layer : layers) {
    // A layer with the columns {1, 2} and {3, 4} gives 1, 2, 3, 4.
    for (const auto& column : layer) cells.insert(cells.end(), column.begin(), column.end());
  }
  return cells;
}

std::vector<uint8_t> MapFileBody(const StoredMap& map, bool utf8) {
  DataFileBody body;
  body.Int32(map.reserved).Byte(map.format_letter).String(map.name);
  body.Int32(map.tileset).Int32(map.width).Int32(map.height).Int32(CountOf(map.event_count, map.events));
  if (map.tiles) {
    for (int32_t cell : *map.tiles) body.Int32(cell);
  } else {
    body.Int32(-1);
  }
  for (const StoredEvent& e : map.events) WriteEvent(body, e, utf8);
  body.Byte(map.end);
  return body.bytes();
}

std::vector<uint8_t> MapFile(const StoredMap& map, const DataFileOptions& options) {
  return BuildDataFile(kMapFileHeader, MapFileBody(map, options.utf8), options);
}

}  // namespace testsupport
