// Font handles and the default font.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle_table.h"
#include "platform/internal/font_internal.h"

namespace platform {
namespace internal {
namespace {

// Keeps the fonts that callers hold by number, and the one default font. Both kinds are built by
// MakeFont, which settles the numbers, resolves the name and opens the face. The handle functions
// look fonts up in a table. The default font's setters record a setting and set the current font
// aside; the next DefaultFont call finds or builds the matching one. The table and the default
// state are function statics, made on first use.
HandleTable<FontData>& Fonts() {
  static HandleTable<FontData> table;
  return table;
}

// What the default font is built from (the generation is set when it is built); a font
// built for one key serves while the key stays the same.
struct DefaultFontKey {
  std::string name;
  int char_set = kCharSetDefault;
  int size = kDefaultFontSize;
  int type = kFontTypeNormal;
  int thickness = kDefaultFontThickness;
  // Keeps a font set aside before a library change from matching, since the same name may now
  // resolve to another face.
  uint64_t library_generation = 0;
  bool operator==(const DefaultFontKey&) const = default;
};

// Fonts built for earlier settings are kept this long, so that settings that alternate
// (the error panel's and the game's) do not open the face and draw every glyph again.
constexpr size_t kKeptDefaultFonts = 4;

struct DefaultFontState {
  // Its library_generation stays 0; Key() fills in the current one on a copy.
  DefaultFontKey settings;
  std::unique_ptr<FontData> font;  // rebuilt when null
  DefaultFontKey font_key;         // what `font` was built from
  bool failed = false;             // nothing could be made since the last change
  std::vector<std::pair<DefaultFontKey, std::unique_ptr<FontData>>> kept;  // oldest first

  DefaultFontKey Key() const {
    DefaultFontKey key = settings;
    key.library_generation = FontLibraryGeneration();
    return key;
  }
};

DefaultFontState& Default() {
  static DefaultFontState state;
  return state;
}

// Must follow each change to the settings. The font is filed under the key it was built from, so
// that switching back finds it. Several changes with no build between them set aside only one
// font.
void DefaultChanged() {
  DefaultFontState& d = Default();
  if (d.font) {
    d.kept.emplace_back(std::move(d.font_key), std::move(d.font));
    // With four fonts kept, a fifth destroys the oldest, so a pointer from DefaultFont must not be
    // held across setting changes.
    if (d.kept.size() > kKeptDefaultFonts) d.kept.erase(d.kept.begin());
  }
  d.font.reset();
  d.failed = false;
}

// A kept font built for `key`, taken out of the list; null when there is none.
std::unique_ptr<FontData> TakeKeptFont(const DefaultFontKey& key) {
  auto& kept = Default().kept;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->first != key) continue;
    // Moved out first, because erase destroys the entry and invalidates the iterator.
    std::unique_ptr<FontData> font = std::move(it->second);
    kept.erase(it);
    return font;
  }
  return nullptr;
}

}  // namespace

// Returns null when the size is above kMaxFontSize, no font resolves or the face does not open.
// Other numbers are mended instead: size 0 becomes kDefaultFontSize, and a large thickness is
// capped.
std::unique_ptr<FontData> MakeFont(std::string_view name, int size, int thickness, int type, int char_set,
                                   int edge_size, bool italic) {
  if (size <= 0) size = kDefaultFontSize;
  if (size > kMaxFontSize) return nullptr;
  if (thickness < 0) thickness = kDefaultFontThickness;
  thickness = std::min(thickness, kMaxFontThickness);
  if (edge_size < 0) edge_size = 1;
  edge_size = std::min(edge_size, kMaxEdgeSize);
  FontSource source;
  if (!ResolveFont(name, &source)) return nullptr;
  std::unique_ptr<Face> face = OpenFace(source);
  if (!face) return nullptr;
  return std::make_unique<FontData>(source, std::move(face), size, thickness, type, edge_size, char_set,
                                    italic, std::string(name));
}

FontData* FindFont(int handle) { return Fonts().Get(handle); }

// The state keeps ownership of the result. A failed build is remembered, so that later calls
// return null without searching for a font again until a setting changes.
FontData* DefaultFont() {
  DefaultFontState& d = Default();
  if (!d.font && !d.failed) {
    d.font_key = d.Key();
    d.font = TakeKeptFont(d.font_key);
    if (!d.font)
      d.font = MakeFont(d.font_key.name, d.font_key.size, d.font_key.thickness, d.font_key.type,
                        d.font_key.char_set, 1, false);
    d.failed = !d.font;
  }
  return d.font.get();
}

}  // namespace internal

int CreateFontHandle(std::string_view name, int size, int thickness, int type, int char_set, int edge_size,
                     bool italic) {
  auto font = internal::MakeFont(name, size, thickness, type, char_set, edge_size, italic);
  if (!font) return -1;
  return internal::Fonts().Add(std::move(font));
}

int DeleteFontHandle(int handle) { return internal::Fonts().Remove(handle) ? 0 : -1; }

void DeleteAllFontHandles() { internal::Fonts().Clear(); }

bool IsFontHandleValid(int handle) { return internal::FindFont(handle) != nullptr; }

bool CanCacheFontGlyphs(int handle) { return IsFontHandleValid(handle); }

int FontHandleCount() { return static_cast<int>(internal::Fonts().Count()); }

// Leaves `info` untouched when the handle has no font.
bool GetFontInfo(int handle, FontInfo* info) {
  internal::FontData* font = internal::FindFont(handle);
  if (!font) return false;
  info->requested_name = font->requested_name();
  info->family = font->family();
  info->size = font->size();
  info->thickness = font->thickness();
  info->type = font->type();
  info->edge_size = font->edge_size();
  info->char_set = font->char_set();
  info->line_height = font->size();
  return true;
}

int GetFontStringWidth(std::string_view text, int handle) {
  internal::FontData* font = internal::FindFont(handle);
  return font ? internal::TextAdvance(*font, text) : -1;
}

// Counts bytes, not characters; a count past the end measures the whole text.
int GetFontStringWidthN(std::string_view text, size_t bytes, int handle) {
  return GetFontStringWidth(text.substr(0, std::min(bytes, text.size())), handle);
}

// Equal values are not skipped here: the font is set aside, and the next DefaultFont takes it back
// if the library has not changed.
void SetDefaultFont(std::string_view name, int char_set) {
  internal::Default().settings.name = std::string(name);
  internal::Default().settings.char_set = char_set;
  internal::DefaultChanged();
}

void SetDefaultFontSize(int size) {
  // Replaced before the comparison, so that passing 0 while the default size is set changes
  // nothing.
  if (size <= 0) size = kDefaultFontSize;
  if (internal::Default().settings.size == size) return;
  internal::Default().settings.size = size;
  internal::DefaultChanged();
}

void SetDefaultFontType(int type) {
  if (internal::Default().settings.type == type) return;
  internal::Default().settings.type = type;
  internal::DefaultChanged();
}

void SetDefaultFontThickness(int thickness) {
  if (thickness < 0) thickness = kDefaultFontThickness;
  if (internal::Default().settings.thickness == thickness) return;
  internal::Default().settings.thickness = thickness;
  internal::DefaultChanged();
}

// The getters report the settings, even when no font could be built from them.
std::string GetDefaultFontName() { return internal::Default().settings.name; }
int GetDefaultFontSize() { return internal::Default().settings.size; }
int GetDefaultFontType() { return internal::Default().settings.type; }
int GetDefaultFontThickness() { return internal::Default().settings.thickness; }

int GetDefaultStringWidth(std::string_view text) {
  internal::FontData* font = internal::DefaultFont();
  return font ? internal::TextAdvance(*font, text) : -1;
}

}  // namespace platform
