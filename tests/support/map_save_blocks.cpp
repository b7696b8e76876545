/*
 * Serialises a character, a map or a hero into little-endian bytes, with all writes going through
 * one small appender over a local vector. The character layout is shared by map events, the hero
 * and the members, so a change to it alters all three kinds of block. The version tests are
 * thresholds that add up: version 120 also gets the fields of 112 and 115.
 */
#include "support/map_save_blocks.h"

namespace map_save_blocks {

namespace {

// Holds a reference to the vector, which must therefore outlive it.
class Out {
 public:
  explicit Out(std::vector<uint8_t>& bytes) : b_(bytes) {}
  void U8(uint32_t v) { Put(v, 1); }
  void I16(int32_t v) { Put(static_cast<uint32_t>(v), 2); }
  void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void Bytes(const std::string& text) { b_.insert(b_.end(), text.begin(), text.end()); }
  // A length of `length_bytes` counting the 0 byte, the text and the 0 byte.
  void Text(const std::string& text, int length_bytes, std::optional<uint32_t> stored = std::nullopt) {
    // The stored length changes only the announced number; the text and its 0 byte are still
    // written in full. Without it, "ab" announces 3.
    Put(stored.value_or(static_cast<uint32_t>(text.size() + 1)), length_bytes);
    Bytes(text);
    U8(0);
  }
  void Count(size_t size, std::optional<int32_t> stored) { I32(stored.value_or(static_cast<int32_t>(size))); }

 private:
  void Put(uint32_t v, int width) {
    // Low byte first: 0x1234 with width 2 becomes 34 12, and bits above the width are dropped.
    for (int i = 0; i < width; ++i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>& b_;
};

void PutRoute(Out& o, const StoredRoute& r) {
  for (uint8_t setting : r.settings) o.U8(setting);
  o.Count(r.commands.size(), r.stored_count);
  for (const StoredCommand& c : r.commands) {
    o.U8(c.code);
    // The argument count and the text length have one byte each, so they can state up to 255
    // arguments and 254 text bytes plus the 0 byte.
    o.U8(static_cast<uint32_t>(c.args.size()));
    for (int32_t a : c.args) o.I32(a);
    o.U8(static_cast<uint32_t>(c.text.size() + 1));
    o.Bytes(c.text);
    o.U8(0);
  }
}

void PutCharacter(Out& o, int v, const StoredCharacter& c) {
  for (int32_t x : {c.id, c.x, c.y, c.height}) o.I32(x);
  o.U8(c.erased);
  o.I32(c.tile_graphic);
  o.Text(c.graphic, 2, c.graphic_length);
  for (int16_t x : {c.opacity, c.blend_mode, c.direction, c.pattern}) o.I16(x);
  o.U8(c.forced_route);
  o.U8(c.pass_through);
  PutRoute(o, c.route);
  PutRoute(o, c.saved_route);
  for (int16_t x : {c.move_type, c.move_speed, c.move_frequency, c.animation_speed, c.route_position,
                    c.saved_route_position})
    o.I16(x);
  for (uint8_t x : {c.direction_fixed, c.top_pass, c.turned_toward_hero}) o.U8(x);
  o.Count(c.reserved.size(), c.reserved_count);
  for (int32_t x : c.reserved) o.I32(x);
  if (v >= 112) {
    o.U8(c.animates_walking);
    o.U8(c.animates_standing);
  }
  if (v >= 115)
    for (int32_t x : {c.blink_colour, c.blink_period, c.blink_phase, c.blink_mode}) o.I32(x);
  if (v >= 120) o.I32(c.step_width);
  if (v >= 133)
    for (int32_t x : {c.opacity_target, c.opacity_duration, c.opacity_frames_left}) o.I32(x);
  if (v >= 138) {
    o.I16(c.overlay_count.value_or(static_cast<int16_t>(c.overlays.size())));
    for (const std::string& name : c.overlays) o.Text(name, 2);
    o.I32(c.effect);
    o.U8(c.drawing_filter);
    o.I32(c.shift_x);
    o.I32(c.shift_y);
  }
  if (v >= 139) o.I32(c.walk_in_place);
}

}  // namespace

StoredHero::StoredHero() : members(5) {
  for (int i = 0; i < 5; ++i) {
    members[static_cast<size_t>(i)].id = -3 - i;
    members[static_cast<size_t>(i)].pass_through = 1;
  }
}

std::vector<uint8_t> Character(int version, const StoredCharacter& c) {
  std::vector<uint8_t> bytes;
  Out o(bytes);
  PutCharacter(o, version, c);
  return bytes;
}

std::vector<uint8_t> Map(int version, const StoredMap& m) {
  std::vector<uint8_t> bytes;
  Out o(bytes);
  for (int32_t x : {m.map_number, m.scroll_x, m.scroll_y}) o.I32(x);
  if (version >= 105) {
    o.I32(m.width);
    o.I32(m.height);
    if (m.no_cells) {
      o.I32(-1);
    } else if (m.cells.empty()) {
      // The product is taken in 64 bits so that large sizes do not overflow an int; the default 20
      // x 15 gives 900 cells.
      for (int64_t i = 0; i < int64_t{3} * m.width * m.height; ++i) o.I32(100000);
    }
    // This also runs after the -1, so cells given together with no_cells follow it.
    for (int32_t cell : m.cells) o.I32(cell);
  }
  // Names past this number are left out and missing ones are written as empty texts, because the
  // block stores no count for them and the version alone fixes it.
  const size_t names = version >= 138 ? 32 : version >= 115 ? 16 : 8;
  for (size_t i = 0; i < names; ++i) o.Text(i < m.image_names.size() ? m.image_names[i] : "", 4);
  o.Count(m.flags.size(), m.flag_count);
  for (int32_t flag : m.flags) {
    if (version < 100)
      o.U8(static_cast<uint32_t>(flag) & 0xFF);
    else
      o.I32(flag);
  }
  o.Count(m.events.size(), m.event_count);
  for (const StoredCharacter& event : m.events) PutCharacter(o, version, event);
  if (version >= 114)
    for (int32_t x : m.zoom) o.I32(x);
  o.Count(m.reserved.size(), m.reserved_count);
  for (int32_t x : m.reserved) o.I32(x);
  return bytes;
}

std::vector<uint8_t> Hero(int version, const StoredHero& h) {
  std::vector<uint8_t> bytes;
  Out o(bytes);
  PutCharacter(o, version, h.hero);
  o.Count(h.members.size(), h.member_count);
  for (const StoredCharacter& member : h.members) PutCharacter(o, version, member);
  o.U8(h.following_held);
  o.U8(h.trail_pushed);
  o.Count(h.trail.size(), h.trail_count);
  for (int32_t d : h.trail) o.I32(d);
  if (version >= 138) {
    // Each pair counts once, so a trail of 3 is followed by 6 integers.
    o.Count(h.pixel_trail.size(), h.pixel_trail_count);
    for (auto [x, y] : h.pixel_trail) {
      o.I32(x);
      o.I32(y);
    }
  }
  return bytes;
}

}  // namespace map_save_blocks
