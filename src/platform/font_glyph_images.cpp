// Characters composed in a colour pair, kept so that text drawn again frame after frame
// (a message revealed one character at a time redraws every character before) costs a
// blend per character instead of a layout, a composition and their allocations.

#include <unordered_map>

#include "platform/internal/font_internal.h"
#include "platform/internal/graphics_internal.h"

namespace platform::internal {
namespace {

// The cache starts afresh beyond these, like the glyph cache: it holds what the frames
// in view draw, not every character ever drawn.
constexpr size_t kMaxGlyphImages = 2048;
constexpr size_t kMaxGlyphImageBytes = 16u << 20;
// Larger characters are composed at every draw, clipped to the target: kept whole, a
// few of them would fill the cache.
constexpr size_t kMaxKeptGlyphImageBytes = 1u << 20;

struct GlyphImageKey {
  uint64_t font_id;
  char32_t code;
  uint32_t color;
  uint32_t edge_color;
  bool operator==(const GlyphImageKey&) const = default;
};

struct GlyphImageKeyHash {
  size_t operator()(const GlyphImageKey& k) const {
    uint64_t h = k.font_id * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t{k.code} << 32 | k.color) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    h ^= uint64_t{k.edge_color} + 0x9E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

struct CachedImage {
  GlyphImage image;
  bool oversized = false;  // remembered so that its size is not found out again
};

struct GlyphImageCache {
  std::unordered_map<GlyphImageKey, CachedImage, GlyphImageKeyHash> images;
  size_t bytes = 0;
};

// Never destroyed: text may be drawn while other static objects are torn down.
GlyphImageCache& Cache() {
  static GlyphImageCache* cache = new GlyphImageCache;
  return *cache;
}

// The key of the one character that `text` holds; false for any other text.
bool KeyOf(const FontData& font, std::string_view text, uint32_t color, uint32_t edge_color,
           GlyphImageKey* key) {
  char32_t code;
  if (text.empty() || static_cast<size_t>(DecodeUtf8(text, 0, &code)) != text.size()) return false;
  // Only the colour channels are drawn, and the edge colour only by fonts with an edge.
  const bool edge = font.has_edge() && font.edge_size() > 0;
  *key = {font.id(), code, color & 0xFFFFFFu, edge ? edge_color & 0xFFFFFFu : 0};
  return true;
}

}  // namespace

const GlyphImage* CachedGlyphImage(FontData& font, std::string_view text, uint32_t color,
                                   uint32_t edge_color) {
  GlyphImageKey key;
  if (!KeyOf(font, text, color, edge_color, &key)) return nullptr;
  GlyphImageCache& cache = Cache();
  auto it = cache.images.find(key);
  if (it != cache.images.end()) return it->second.oversized ? nullptr : &it->second.image;

  TextImage layout;
  LayoutText(font, text, LineClip{}, &layout);
  const size_t bytes = static_cast<size_t>(layout.width) * layout.height * sizeof(uint32_t);
  const bool oversized = bytes > kMaxKeptGlyphImageBytes;
  if (cache.images.size() >= kMaxGlyphImages || cache.bytes + (oversized ? 0 : bytes) > kMaxGlyphImageBytes) {
    cache.images.clear();
    cache.bytes = 0;
  }
  CachedImage& entry = cache.images[key];
  entry.oversized = oversized;
  if (oversized) return nullptr;
  if (layout.width > 0) {
    entry.image.left = layout.origin_x;
    entry.image.top = layout.origin_y;
    entry.image.image = std::make_shared<Image>(ComposeText(layout, color, edge_color), false,
                                                Rect{0, 0, layout.width, layout.height});
    cache.bytes += bytes;
  }
  return &entry.image;
}

}  // namespace platform::internal
