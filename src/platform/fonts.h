#pragma once
// Fonts: private font files, installed-font checks, font handles, text drawing and
// text widths, and the default font used by the plain text calls.
//
// Text is UTF-8. Nothing here reads past the end of a text: a cut or invalid UTF-8
// sequence measures and draws as one replacement glyph. Font handles are >= 1; -1 is
// failure. Colours are 0xRRGGBB values (the alpha byte is ignored), so 0 is black.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Font types. Bit 0 adds an edge, bit 1 smooths; the higher bits name the smoothing
// quality that games ask for (4x4, 8x8 samples) and all give the same smoothing here.
inline constexpr int kFontTypeNormal = 0x00;
inline constexpr int kFontTypeEdge = 0x01;
inline constexpr int kFontTypeAntialiasing = 0x02;
inline constexpr int kFontTypeAntialiasingEdge = 0x03;
inline constexpr int kFontTypeAntialiasing4x4 = 0x12;
inline constexpr int kFontTypeAntialiasing8x8 = 0x22;
inline constexpr int kFontTypeAntialiasingEdge4x4 = 0x13;
inline constexpr int kFontTypeAntialiasingEdge8x8 = 0x23;

// Character sets games pass. Text is always UTF-8 here, so they are only kept.
inline constexpr int kCharSetAny = -1;
inline constexpr int kCharSetDefault = 0;
inline constexpr int kCharSetUtf8 = 7;

inline constexpr int kMaxFontThickness = 9;
inline constexpr int kMaxEdgeSize = 9;
// Larger sizes are refused: a glyph of that size would take more memory than any
// screen can show.
inline constexpr int kMaxFontSize = 1024;
inline constexpr int kDefaultFontSize = 16;
inline constexpr int kDefaultFontThickness = 6;

// The language whose installed fonts stand in for a font that is not installed.
enum class FontLanguage { kJapanese, kKorean, kTraditionalChinese, kSimplifiedChinese, kWestern };
void SetFontFallbackLanguage(FontLanguage language);
FontLanguage GetFontFallbackLanguage();

// ---- Private fonts ----------------------------------------------------------------

// Registers a ".ttf" or ".ttc" file (a loose file; relative paths against the current
// folder) for this process, so that its family names, localised names included, become
// usable. Returns the number of faces added, 0 on failure. Registering the same file
// again counts it once more. Only regular files up to kMaxPrivateFontBytes are read;
// others are skipped with a note on standard error.
inline constexpr size_t kMaxPrivateFontBytes = size_t{64} << 20;
int AddPrivateFont(std::string_view path);
// Undoes one registration of the file; false when it was not registered.
bool RemovePrivateFont(std::string_view path);

// True only for a font that really exists, system or private, matched by family name
// without regard to ASCII case. Names of fonts that are only substituted are not
// installed.
bool IsFontInstalled(std::string_view name, int char_set = kCharSetAny);

// ---- Font handles -----------------------------------------------------------------

// A font by family name. Size in pixels (<= 0 takes kDefaultFontSize), thickness 0..9
// (< 0 takes the default; 7 and above draw bolder), type as above, edge size 0..9
// (< 0 takes 1). An unknown name falls back to a font for the fallback language; only
// a size above kMaxFontSize or no usable font at all fails (-1).
int CreateFontHandle(std::string_view name, int size, int thickness, int type, int char_set = kCharSetUtf8,
                     int edge_size = -1, bool italic = false);
int DeleteFontHandle(int handle);
// Deletes every font handle (the default font stays).
void DeleteAllFontHandles();
bool IsFontHandleValid(int handle);
// True when the handle's glyphs can be cached and drawn.
bool CanCacheFontGlyphs(int handle);
int FontHandleCount();

struct FontInfo {
  std::string requested_name;
  std::string family;  // the family actually used
  int size = 0;
  int thickness = 0;
  int type = 0;
  int edge_size = 0;
  int char_set = 0;
  int line_height = 0;
};
bool GetFontInfo(int handle, FontInfo* info);

// ---- Text ------------------------------------------------------------------------

// Width in pixels of the whole text.
int GetFontStringWidth(std::string_view text, int handle);
// Width of the first `bytes` bytes (clamped to the text).
int GetFontStringWidthN(std::string_view text, size_t bytes, int handle);
// Byte length of the character at `pos` for a code page (65001 UTF-8, 932, 936, 949,
// 950 double-byte, anything else one byte); 0 at or past the end, and never more than
// the bytes that remain.
int GetCharBytes(int code_page, std::string_view text, size_t pos = 0);

// Drawing through the draw context (target, blend, brightness, mask). (x, y) is the
// top-left of the text's line; the edge lies around it. 0 or -1.
int DrawFontString(int x, int y, std::string_view text, uint32_t color, int handle, uint32_t edge_color = 0);
// Top-left at (x, y), scaled by zoom_x and zoom_y.
int DrawFontStringZoomed(float x, float y, double zoom_x, double zoom_y, std::string_view text,
                         uint32_t color, int handle, uint32_t edge_color = 0);
// The text point (cx, cy) lands on (x, y); the text is scaled, then turned by `angle`
// radians (clockwise on screen).
int DrawFontStringRotated(float x, float y, double zoom_x, double zoom_y, float cx, float cy, double angle,
                          std::string_view text, uint32_t color, int handle, uint32_t edge_color = 0);

// ---- The default font -------------------------------------------------------------
// Face, size, type and thickness of the plain text calls; rebuilt on the next use after
// a change.

void SetDefaultFont(std::string_view name, int char_set = kCharSetDefault);
void SetDefaultFontSize(int size);
void SetDefaultFontType(int type);
void SetDefaultFontThickness(int thickness);
std::string GetDefaultFontName();
int GetDefaultFontSize();
int GetDefaultFontType();
int GetDefaultFontThickness();
int DrawDefaultString(int x, int y, std::string_view text, uint32_t color, uint32_t edge_color = 0);
int GetDefaultStringWidth(std::string_view text);

// Draws a text-entry field (a handle of input.h) at (x, y) in the default font with the
// field colours: its text, the input method's composition at the cursor and, while the
// field is the active one, the cursor. The candidate list is the input method's own
// window. 0, or -1 for an unknown field.
int DrawKeyInputString(int x, int y, int key_input_handle);

}  // namespace platform
