// Glyphs of a font handle: rasterised with FreeType, the edge grown with its stroker,
// cached per character; and text laid out into coverage planes.

#include <ft2build.h>
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/internal/font_internal.h"

namespace platform::internal {
namespace {

// A cache that would grow beyond these starts afresh: a text of many large distinct
// characters must not hold all of them at once.
constexpr size_t kMaxCachedGlyphs = 4096;
constexpr size_t kMaxCachedBytes = 32u << 20;
// Thickness at which text starts to draw bolder, and the default below which it stays.
constexpr int kFirstBoldThickness = 7;
// Shear of the synthetic italic (x grows by this much per unit of height).
constexpr double kItalicShear = 0.2;

void CopyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphPlane* out) {
  out->left = left;
  out->top = top;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
  int pitch = std::abs(bitmap.pitch);
  for (int y = 0; y < out->height; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch;
    uint8_t* dst = &out->coverage[static_cast<size_t>(y) * out->width];
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < out->width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      int grays = std::max(2, static_cast<int>(bitmap.num_grays));
      for (int x = 0; x < out->width; ++x) dst[x] = static_cast<uint8_t>(row[x] * 255 / (grays - 1));
    }
  }
}

bool ToPlane(FT_Glyph glyph, bool antialiased, GlyphPlane* out) {
  FT_Render_Mode mode = antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  if (FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return false;
  }
  auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
  CopyBitmap(bitmap->bitmap, bitmap->left, bitmap->top, out);
  FT_Done_Glyph(glyph);
  return true;
}

// The line's ascent as a share of the size: the typographic metrics when the font has
// them (they put CJK ideographs inside the line), else the horizontal header's.
double AscentShare(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
    return static_cast<double>(os2->sTypoAscender) / (os2->sTypoAscender - os2->sTypoDescender);
  }
  if (face->ascender - face->descender > 0) {
    return static_cast<double>(face->ascender) / (face->ascender - face->descender);
  }
  return 0.88;
}

uint64_t NextFontId() {
  static uint64_t next = 0;
  return ++next;
}

}  // namespace

FontData::FontData(const FontSource& source, std::unique_ptr<Face> face, int size, int thickness, int type,
                   int edge_size, int char_set, bool italic, std::string requested_name)
    : source_(source),
      face_(std::move(face)),
      size_(size),
      thickness_(thickness),
      type_(type),
      edge_size_(edge_size),
      char_set_(char_set),
      italic_(italic),
      requested_name_(std::move(requested_name)),
      id_(NextFontId()) {
  Configure(face_->face);
  ascent_ = static_cast<int>(std::lround(size_ * AscentShare(face_->face)));
}

FontData::~FontData() = default;

void FontData::Configure(FT_Face face) { FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_)); }

void FontData::TrimCache() {
  if (glyphs_.size() >= kMaxCachedGlyphs || cached_bytes_ >= kMaxCachedBytes) {
    glyphs_.clear();
    cached_bytes_ = 0;
  }
}

bool FontData::RenderGlyph(FT_Face face, FT_UInt index, Glyph* out) {
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (antialiased() ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Pos extra = 0;
  if (thickness_ >= kFirstBoldThickness) {
    // Each step of thickness above the default widens the strokes by a share of the size.
    extra = static_cast<FT_Pos>(size_) * 64 * (thickness_ - kFirstBoldThickness + 1) / 40;
    FT_Outline_Embolden(&slot->outline, extra);
  }
  if (italic_) {
    FT_Matrix shear = {0x10000, static_cast<FT_Fixed>(kItalicShear * 0x10000), 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  out->advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
  if (slot->outline.n_points == 0) return true;  // a space

  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(slot, &glyph) != 0) return false;
  if (has_edge() && edge_size_ > 0) {
    FT_Glyph edge = nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Glyph_Copy(glyph, &edge) == 0 && FT_Stroker_New(FreeTypeLibrary(), &stroker) == 0) {
      FT_Stroker_Set(stroker, static_cast<FT_Fixed>(edge_size_) * 64, FT_STROKER_LINECAP_ROUND,
                     FT_STROKER_LINEJOIN_ROUND, 0);
      // The outer border of the stroke, filled: the body grown by the edge size.
      if (FT_Glyph_StrokeBorder(&edge, stroker, 0, 1) == 0)
        ToPlane(edge, antialiased(), &out->edge);
      else
        FT_Done_Glyph(edge);
      edge = nullptr;
    }
    if (edge) FT_Done_Glyph(edge);
    if (stroker) FT_Stroker_Done(stroker);
  }
  return ToPlane(glyph, antialiased(), &out->body);
}

const Glyph& FontData::GlyphFor(char32_t code) {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second;
  TrimCache();
  Glyph& glyph = glyphs_[code];
  if (code < 0x20 || code == 0x7F) return glyph;  // control characters take no room

  auto render_from = [&](char32_t c) {
    FT_UInt index = FT_Get_Char_Index(face_->face, c);
    if (index != 0) return RenderGlyph(face_->face, index, &glyph);
    if (!fallbacks_opened_) {
      fallbacks_opened_ = true;
      for (const FontSource& s : FallbackChain()) {
        if (s.path == source_.path && s.face_index == source_.face_index) continue;
        if (auto f = OpenFace(s)) {
          Configure(f->face);
          fallbacks_.push_back(std::move(f));
        }
      }
    }
    for (auto& f : fallbacks_) {
      index = FT_Get_Char_Index(f->face, c);
      if (index != 0) return RenderGlyph(f->face, index, &glyph);
    }
    return false;
  };
  if (!render_from(code) && !render_from(kReplacementCharacter)) render_from(U'?');
  cached_bytes_ += glyph.body.coverage.size() + glyph.edge.coverage.size() + sizeof(Glyph);
  return glyph;
}

namespace {

void Stamp(const GlyphPlane& plane, int x, int y, int width, int height, std::vector<uint8_t>* dst) {
  // The plane's rows and columns that land inside the image, worked out once.
  const int first_row = std::max(0, -y), end_row = std::min(plane.height, height - y);
  const int first_column = std::max(0, -x), end_column = std::min(plane.width, width - x);
  for (int r = first_row; r < end_row; ++r) {
    const uint8_t* src = plane.coverage.data() + static_cast<size_t>(r) * plane.width;
    uint8_t* row = dst->data() + static_cast<size_t>(y + r) * width;
    for (int c = first_column; c < end_column; ++c) row[x + c] = std::max(row[x + c], src[c]);
  }
}

}  // namespace

int TextAdvance(FontData& font, std::string_view text) {
  int64_t pen = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t code;
    pos += DecodeUtf8(text, pos, &code);
    pen += font.GlyphFor(code).advance;
  }
  return static_cast<int>(std::min<int64_t>(pen, INT32_MAX));
}

void LayoutText(FontData& font, std::string_view text, const LineClip& clip, TextImage* out) {
  // First the places and the extent, keeping no glyph: a glyph reference lives only
  // until the next lookup, which may empty the cache.
  struct Placed {
    char32_t code;
    int64_t pen;
  };
  // Kept from layout to layout, so that text drawn every frame allocates nothing here.
  thread_local std::vector<Placed> placed;
  placed.clear();
  int64_t pen = 0;
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  auto grow = [&](const GlyphPlane& p, int64_t at) {
    if (p.width <= 0 || p.height <= 0) return false;
    int64_t l = at + p.left, t = font.ascent() - p.top, r = l + p.width, b = t + p.height;
    if (r <= clip.x0 || l >= clip.x1 || b <= clip.y0 || t >= clip.y1) return false;
    l = std::max(l, clip.x0), t = std::max(t, clip.y0), r = std::min(r, clip.x1), b = std::min(b, clip.y1);
    if (!any) x0 = l, y0 = t, x1 = r, y1 = b, any = true;
    x0 = std::min(x0, l), y0 = std::min(y0, t), x1 = std::max(x1, r), y1 = std::max(y1, b);
    return true;
  };
  for (size_t pos = 0; pos < text.size();) {
    char32_t code;
    pos += DecodeUtf8(text, pos, &code);
    // Glyphs left of the clip only move the pen; past its right end nothing more shows.
    if (pen >= clip.x1 + kMaxFontSize) break;
    const Glyph& g = font.GlyphFor(code);
    bool shows = grow(g.body, pen);
    shows = grow(g.edge, pen) || shows;
    if (shows) placed.push_back({code, pen});
    pen += g.advance;
  }
  // The planes keep their storage, so a caller that reuses its image allocates once.
  out->origin_x = out->origin_y = out->width = out->height = 0;
  out->body.clear();
  out->edge.clear();
  if (!any) return;
  out->origin_x = static_cast<int>(x0);
  out->origin_y = static_cast<int>(y0);
  out->width = static_cast<int>(x1 - x0);
  out->height = static_cast<int>(y1 - y0);
  size_t area = static_cast<size_t>(out->width) * out->height;
  out->body.assign(area, 0);
  bool edge = font.has_edge() && font.edge_size() > 0;
  if (edge) out->edge.assign(area, 0);
  for (const Placed& p : placed) {
    const Glyph& g = font.GlyphFor(p.code);
    int bx = static_cast<int>(p.pen + g.body.left - x0),
        by = static_cast<int>(font.ascent() - g.body.top - y0);
    if (g.body.width > 0) Stamp(g.body, bx, by, out->width, out->height, &out->body);
    if (edge && g.edge.width > 0) {
      int ex = static_cast<int>(p.pen + g.edge.left - x0),
          ey = static_cast<int>(font.ascent() - g.edge.top - y0);
      Stamp(g.edge, ex, ey, out->width, out->height, &out->edge);
    }
  }
}

}  // namespace platform::internal
