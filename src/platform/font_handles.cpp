// Font handles and the default font.

#include <algorithm>

#include "platform/handle_table.h"
#include "platform/internal/font_internal.h"

namespace platform {
namespace internal {
namespace {

HandleTable<FontData>& Fonts() {
  static HandleTable<FontData> table;
  return table;
}

struct DefaultFontState {
  std::string name;
  int char_set = kCharSetDefault;
  int size = kDefaultFontSize;
  int type = kFontTypeNormal;
  int thickness = kDefaultFontThickness;
  std::unique_ptr<FontData> font;  // rebuilt when null
  bool failed = false;             // nothing could be made since the last change
};

DefaultFontState& Default() {
  static DefaultFontState state;
  return state;
}

void DefaultChanged() {
  Default().font.reset();
  Default().failed = false;
}

}  // namespace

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

FontData* DefaultFont() {
  DefaultFontState& d = Default();
  if (!d.font && !d.failed) {
    d.font = MakeFont(d.name, d.size, d.thickness, d.type, d.char_set, 1, false);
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

int GetFontStringWidthN(std::string_view text, size_t bytes, int handle) {
  return GetFontStringWidth(text.substr(0, std::min(bytes, text.size())), handle);
}

void SetDefaultFont(std::string_view name, int char_set) {
  internal::Default().name = std::string(name);
  internal::Default().char_set = char_set;
  internal::DefaultChanged();
}

void SetDefaultFontSize(int size) {
  if (size <= 0) size = kDefaultFontSize;
  if (internal::Default().size == size) return;
  internal::Default().size = size;
  internal::DefaultChanged();
}

void SetDefaultFontType(int type) {
  if (internal::Default().type == type) return;
  internal::Default().type = type;
  internal::DefaultChanged();
}

void SetDefaultFontThickness(int thickness) {
  if (thickness < 0) thickness = kDefaultFontThickness;
  if (internal::Default().thickness == thickness) return;
  internal::Default().thickness = thickness;
  internal::DefaultChanged();
}

std::string GetDefaultFontName() { return internal::Default().name; }
int GetDefaultFontSize() { return internal::Default().size; }
int GetDefaultFontType() { return internal::Default().type; }
int GetDefaultFontThickness() { return internal::Default().thickness; }

int GetDefaultStringWidth(std::string_view text) {
  internal::FontData* font = internal::DefaultFont();
  return font ? internal::TextAdvance(*font, text) : -1;
}

}  // namespace platform
