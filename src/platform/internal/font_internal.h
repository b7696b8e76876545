#pragma once
// What the font files share: font sources, faces, glyphs and laid-out text.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"

namespace platform::internal {

FT_Library FreeTypeLibrary();

// A font file: on disk (system fonts) or held in memory (private fonts, which must not
// depend on the file staying where it was).
struct FontSource {
  std::string path;
  int face_index = 0;
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // null for files on disk
  std::string family;                                 // the family it was found under
};

// The font that stands for a requested name: the font of that family when one is
// installed (private fonts first), otherwise a substitute for the name or for the
// fallback language. False only when no font at all can be found.
bool ResolveFont(std::string_view name, FontSource* out);
// Changes whenever a name may resolve to another face than before.
uint64_t FontLibraryGeneration();
// Fonts tried, in order, for characters the chosen font lacks.
const std::vector<FontSource>& FallbackChain();

// An opened FreeType face; closes itself.
struct Face {
  FT_Face face = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // keeps memory faces alive
  ~Face();
};
std::unique_ptr<Face> OpenFace(const FontSource& source);

// One rasterised glyph: coverage 0..255 of the body and, for edge fonts, of the body
// grown by the edge. Offsets are from the pen position on the baseline.
struct GlyphPlane {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
};
struct Glyph {
  int advance = 0;
  GlyphPlane body;
  GlyphPlane edge;
};

// The state behind a font handle.
class FontData {
 public:
  FontData(const FontSource& source, std::unique_ptr<Face> face, int size, int thickness, int type,
           int edge_size, int char_set, bool italic, std::string requested_name);
  ~FontData();

  // The glyph stays valid until the next lookup, which may empty the cache.
  const Glyph& GlyphFor(char32_t code);
  int size() const { return size_; }
  int thickness() const { return thickness_; }
  int type() const { return type_; }
  int edge_size() const { return edge_size_; }
  int char_set() const { return char_set_; }
  bool has_edge() const { return (type_ & kFontTypeEdge) != 0; }
  bool antialiased() const { return (type_ & kFontTypeAntialiasing) != 0; }
  // Distance from the top of the line to the baseline.
  int ascent() const { return ascent_; }
  const std::string& family() const { return source_.family; }
  const std::string& source_path() const { return source_.path; }
  const std::string& requested_name() const { return requested_name_; }
  // Names this font among all made in the process; never reused.
  uint64_t id() const { return id_; }

 private:
  bool RenderGlyph(FT_Face face, FT_UInt index, Glyph* out);
  void TrimCache();
  void Configure(FT_Face face);

  FontSource source_;
  std::unique_ptr<Face> face_;
  std::vector<std::unique_ptr<Face>> fallbacks_;  // opened when first needed
  bool fallbacks_opened_ = false;
  int size_, thickness_, type_, edge_size_, char_set_;
  bool italic_;
  std::string requested_name_;
  uint64_t id_;
  int ascent_ = 0;
  std::unordered_map<char32_t, Glyph> glyphs_;
  size_t cached_bytes_ = 0;
};

FontData* FindFont(int handle);
// The default font's data, built on first use after a change; null when none can be made.
FontData* DefaultFont();
std::unique_ptr<FontData> MakeFont(std::string_view name, int size, int thickness, int type, int char_set,
                                   int edge_size, bool italic);

// Decodes one character of UTF-8 at `pos`; returns the bytes it takes (>= 1 before the
// end). A cut or invalid sequence gives U+FFFD and takes its lead byte with the
// continuation bytes that follow it properly.
int DecodeUtf8(std::string_view text, size_t pos, char32_t* code);
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A text laid out as two coverage planes (edge, then body) with their origin: plane
// pixel (0, 0) lies at (origin_x, origin_y) from the line's top-left.
struct TextImage {
  int origin_x = 0, origin_y = 0, width = 0, height = 0;
  std::vector<uint8_t> body;
  std::vector<uint8_t> edge;  // empty when the font has no edge
};
// The part of the line that is wanted, in line coordinates; what lies outside is
// neither rasterised into the planes nor allocated.
struct LineClip {
  int64_t x0 = INT32_MIN, y0 = INT32_MIN, x1 = INT32_MAX, y1 = INT32_MAX;
};
void LayoutText(FontData& font, std::string_view text, const LineClip& clip, TextImage* out);
int TextAdvance(FontData& font, std::string_view text);

struct Surface;
class Image;
// One character composed in one colour pair, ready to blend: premultiplied ARGB whose
// pixel (0, 0) lies at (left, top) from the line's top-left. No image when the
// character draws nothing.
struct GlyphImage {
  int left = 0, top = 0;
  std::shared_ptr<Image> image;
};
// The composed character when `text` is exactly one character, from a cache shared by
// all fonts; null for longer or empty texts and for characters too large to keep. The
// pointer stays valid until the next call.
const GlyphImage* CachedGlyphImage(FontData& font, std::string_view text, uint32_t color,
                                   uint32_t edge_color);
// The text as premultiplied ARGB: the body over its edge.
std::shared_ptr<Surface> ComposeText(const TextImage& text, uint32_t color, uint32_t edge_color);

// Draws through the draw context with (x, y) the top-left of the line.
int DrawUnzoomedText(FontData& font, int x, int y, std::string_view text, uint32_t color,
                     uint32_t edge_color);

}  // namespace platform::internal
