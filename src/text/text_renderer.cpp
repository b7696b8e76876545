// Game_TextContext::Render: one layout or draw pass over an escaped text, from its first
// byte. A layout pass moves the cursor and records the per-line metrics; a draw pass
// draws glyphs, ruby, icons and images up to the revealed amount and honours pauses and
// key waits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/escaped_text.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "text/game_font_cache.h"
#include "text/game_text_context.h"
#include "text/text_value_hooks.h"

namespace {

// The speed code's first three bytes; the first one in a text caps the reveal speed.
constexpr char kSpeedCodeStart[] = {0x01, 0x06, 0x0C};
constexpr int kFramesPerSpeedStep = 30;
constexpr int kPauseFrames = 16;
// Marks that no LineSpacing code has been met in this pass; LineFeed then takes the spacing from
// the game setting bytes.
constexpr int32_t kSpacingUnset = -1000000;
constexpr int kSpacingScaleTileSize = 32;
constexpr int kDefaultIconPercent = 100;
constexpr int kMaxIconNumber = 9999;
constexpr int kMaxOutlineSize = 9;
constexpr int kMaxFontSlot = 3;
constexpr int kRubyColourEntry = 13;
constexpr int kSpeedDefault0 = 0;
constexpr int kSpeedDefault65535 = 65535;
constexpr int kMaxReportBytes = 255;
constexpr int64_t kMaxPictureSide = 1 << 20;

// Data versions where the layout changed.
constexpr int kOldLineFeedVersion = 202;
constexpr int kSetYResetsHeightVersion = 220;
constexpr int kModernRubyVersion = 230;
constexpr int kAngleVersion = 230;

// Game setting bytes.
constexpr int kSettingByteLetterSpacing = 10;
constexpr int kSettingByteMessageLineSpacing = 11;
constexpr int kSettingByteChoiceLineSpacing = 12;

// System variables the renderer reads.
constexpr int kSysDefaultFontSize = 8;
constexpr int kSysDefaultSpeed = 11;
constexpr int kSysShadowOffset = 21;
constexpr int kSysRubySize = 23;
constexpr int kSysFontThickness = 125;

constexpr char kCacheFailureMessage[] =
    "次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d";
constexpr char kDrawFailureMessage[] = "Can't Draw Message.";

// Icon numbers are three digit bytes, which count as reveal units.
constexpr int kIconDigits = 3;

// Cursor sums are formed in 64 bits and cut back here, so a move past the 32-bit range stops at
// its edge: 2147483647 plus 10 stays 2147483647 instead of wrapping.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Truncation toward zero as the layout's int casts do, kept in double so that no
// position can overflow.
double Truncate(double v) { return std::trunc(v); }
int ScreenInt(double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); }

int SystemVariable(int n) { return TextValues.getSystemVariable(n); }

// A report shows a panel that sets its own draw state; the pass goes on drawing with
// the state it had.
template <class Call>
void KeepingDrawState(Call call) {
  const platform::DrawContextState state = platform::GetDrawContext();
  call();
  platform::SetDrawTarget(state.target);
  platform::SetBlendMode(state.blend_mode, state.blend_param);
  platform::SetDrawBrightness(state.bright_red, state.bright_green, state.bright_blue);
  platform::SetDrawMode(state.draw_mode);
}

// Cuts a text to at most `bytes` bytes without splitting a character.
std::string CutText(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is readable because the text is longer than bytes. The loop steps back while that
  // byte is a UTF-8 continuation byte, so the cut lands on a lead byte: two three-byte characters
  // cut at 4 leave end at 3 and keep the first whole.
  size_t end = bytes;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Lives for one Render call. The fields here start fresh with each pass, while cursor, reveal and
// line metrics are kept in the context. text_ refers to the context's workText, so that string
// must not change while a pass runs.
class TextPass {
 public:
  TextPass(Game_TextContext& context, bool draw, double angle, double zoom_x, double zoom_y);
  void Run();

 private:
  enum class Next { kGoOn, kEnd };

  Next Sequence(size_t start);
  void ApplyCode(const EscapedTextStep& step);
  void LineFeed();
  void Glyph(std::string_view glyph);
  void Ruby();
  void Icon(int number, bool nearest);
  void Image(bool nearest);
  void Picture(int handle, int width, int height, bool nearest);
  void DrawPicture(int handle, int width, int height);

  int FontHandle() const;
  int ScaledSide(int pixels) const;
  int AlignShift() const;
  bool OffScreen(double top_units, double left_units, int height, int width, int shift) const;
  // Draws with the shadow first when one is on; false when a draw call failed.
  bool DrawText(std::string_view text, double gx, double gy, int shift, int handle, uint32_t colour,
                uint32_t edge);
  int DrawForm(std::string_view text, double gx, double gy, int shift, int handle, uint32_t colour,
               uint32_t edge, int offset);
  int Advance(std::string_view glyph, int handle) const;
  void RecordIfLayout();
  bool RevealStops(bool inclusive);
  void EnsureLineEntry(std::vector<int32_t>& list) const;
  void ReportOnce(bool& flag, const std::string& first, const std::string& second, const std::string& third);

  Game_TextContext& c_;
  const std::string& text_;
  const bool draw_;
  const int version_;
  const int text_scale_;
  // Height of the current line in font-size units; LineFeed multiplies it by layoutScale / 2 when
  // it moves the cursor.
  int line_height_ = 0;
  // How many halves of the free width a line moves: 0 left, 1 centre, 2 right.
  int align_ = 0;
  // Taken off the advance of glyphs, ruby base characters and pictures, so a positive value pulls
  // them together.
  int letter_reduce_ = 0;
  int spacing_override_ = kSpacingUnset;
  // Where LineFeed puts the cursor; setting it leaves the current line's cursor where it is.
  int line_start_x_ = 0;
  int icon_percent_ = kDefaultIconPercent;
  int shadow_offset_ = 0;
  bool instant_ = false;
  int anti_alias_ = 0;
  // Read once: nothing in a pass changes it, and every glyph asks for its font.
  int font_thickness_ = 0;
  // Matters just as zero or not zero: LineFeed asks whether older data has had any content yet.
  // Pictures, ruby and speed codes count as well as glyphs.
  int glyph_count_ = 0;
  // Set by Ruby when the reveal cuts its base, and turned into Next::kEnd by Sequence, since
  // ApplyCode returns nothing.
  bool ended_ = false;
  // Vertical scale in halves: 2 leaves a distance as it is, 4 doubles it.
  int y_factor_ = 2;
  int spacing_byte_ = kSpacingScaleTileSize;
  int letter_byte_ = 0;
  double kx_ = 1.0, ky_ = 1.0;
  double angle_ = 0.0;
  double cos_ = 1.0, sin_ = 0.0;
};

TextPass::TextPass(Game_TextContext& context, bool draw, double angle, double zoom_x, double zoom_y)
    : c_(context),
      text_(context.workText),
      draw_(draw),
      version_(Game_Settings::GetValue(kSettingValueDataVersion)),
      text_scale_(FontCache.TextScale == kLargeTextScale ? kLargeTextScale : 100) {
  if (c_.rebuildColours) c_.RebuildColourTable();
  // The pass walks from the first byte again, so the state built up by codes is reset. The reveal
  // amount, pausePos, waitPos and keyWait are left alone: they carry the progress from one draw
  // pass to the next.
  c_.readPos = 0;
  c_.colourIndex = 0;
  c_.fontSlot = 0;
  c_.outlineSize = 0;
  c_.cursorX = 0;
  c_.cursorY = 0;
  c_.lineIndex = 0;
  c_.skippedBytes = 0;
  c_.fontSize = NormaliseFontSize(SystemVariable(kSysDefaultFontSize));
  c_.outlineColourIndex = Game_TextContext::kNoColour;
  c_.shadowColourIndex = Game_TextContext::kNoColour;
  c_.layoutScale = TextLayoutScale();

  shadow_offset_ = SystemVariable(kSysShadowOffset);
  anti_alias_ = FontCache.QualityIndex;
  font_thickness_ = SystemVariable(kSysFontThickness);
  y_factor_ = Screen.OldTextLayout ? 2 : 2 * ScreenScale;
  // The large text scale is already in kx_ and ky_, so the factor is halved here: with ScreenScale
  // 2 and the newer layout, 4 becomes 2. The lower bound keeps it usable as a divisor in
  // DrawPicture.
  if (text_scale_ == kLargeTextScale) y_factor_ = std::max(1, y_factor_ / 2);
  // Line spacing shrinks with tiles below 32 pixels but does not grow above that: tile size 16
  // halves the spacing, 48 counts as 32.
  spacing_byte_ = std::min<int>(TileSize, kSpacingScaleTileSize);
  letter_byte_ = Game_Settings::GetByte(kSettingByteLetterSpacing);
  kx_ = zoom_x * text_scale_ / 100.0;
  ky_ = zoom_y * text_scale_ / 100.0;
  // Older data ignores the angle. An angle of exactly 0.0 selects the unrotated drawing paths and
  // the off-screen tests further down.
  angle_ = version_ < kAngleVersion ? 0.0 : angle;
  cos_ = std::cos(angle_);
  sin_ = std::sin(angle_);
}

void TextPass::Run() {
  const size_t length = text_.size();
  while (static_cast<size_t>(c_.readPos) < length) {
    // pausePos is one past the end of the pause code, so the pass stops at the first byte after
    // it. A code ending at 20 stores 21, and 21 - 1 <= 20 ends the pass while the text before it
    // has been drawn again.
    if (c_.pauseFrames > 0 && c_.pausePos - 1 <= c_.readPos) return;
    const size_t start = static_cast<size_t>(c_.readPos);
    const int bytes = std::max(1, platform::GetCharBytes(Game_FontCache::kTextCodePage, text_, start));
    c_.readPos += bytes;
    // A character costs at most two reveal units however many bytes it has: a three-byte one moves
    // readPos by 3 and skippedBytes by 1, so their difference grows by 2.
    c_.skippedBytes += std::max(bytes - 2, 0);
    if (draw_ && RevealStops(false)) return;
    // readPos already includes the character just read, so everything up to waitPos is drawn and
    // the first character behind the key wait is held back.
    if (c_.keyWait && c_.waitPos < c_.readPos) return;
    const uint8_t byte = static_cast<uint8_t>(text_[start]);
    if (byte == kEscapeByte) {
      if (Sequence(start) == Next::kEnd) return;
    } else if (byte == '\n') {
      LineFeed();
    } else if (byte != '\r') {
      Glyph(std::string_view(text_).substr(start, bytes));
    }
  }
}

// With instant on the reveal follows the read position; otherwise a character shows
// once the reveal covers it.
bool TextPass::RevealStops(bool inclusive) {
  // Instant text pulls the reveal up to what has been read but never lowers it, so text after an
  // InstantOff code goes on from here at the normal pace.
  if (instant_) {
    c_.revealed = std::max(c_.revealed, static_cast<double>(c_.readPos - c_.skippedBytes));
    return false;
  }
  // The limit is brought to byte positions so that it compares with readPos: revealed 10.7 with 4
  // skipped bytes gives 14. A character ending at 14 passes the plain test and stops under the
  // inclusive one.
  const int64_t limit = static_cast<int64_t>(std::floor(c_.revealed)) + c_.skippedBytes;
  return inclusive ? c_.readPos >= limit : c_.readPos > limit;
}

// Carries out one escape sequence: escape byte, length byte, code, then arguments. The length
// counts every byte except the escape byte, so a length of 6 means four argument bytes.
TextPass::Next TextPass::Sequence(size_t start) {
  // Only whole sequences count; a cut one ends the text here.
  const EscapedTextStep step = StepEscapedText(text_, start);
  if (!step.IsSequence()) return Next::kEnd;
  const int arg_count = step.length - 2;
  // Set from start, not added to, because Run has already moved readPos past the escape byte.
  c_.readPos = static_cast<int32_t>(start + 3);
  // Skipping the sequence's own bytes makes it cost no reveal units. Run's test on the escape byte
  // still needs one unit more than the text before it, so a code takes effect together with what
  // follows.
  c_.skippedBytes += 3;
  const bool icon = step.code == static_cast<int>(EscapeCode::Icon) ||
                    step.code == static_cast<int>(EscapeCode::IconNearest);
  c_.skippedBytes += icon ? std::max(arg_count - kIconDigits, 0) : arg_count;
  // Done before the code is applied: Ruby and Image read their text from readPos, and Pause and
  // KeyWait store it. It also steps over a sequence that is too short to be applied.
  c_.readPos += arg_count;
  // A known code shorter than its arguments has no effect; unknown codes none either.
  if (step.length < EscapeCodeLength(step.code)) return Next::kGoOn;
  ApplyCode(step);
  // A ruby base cut by the reveal ends the pass: nothing after it is shown yet.
  return ended_ ? Next::kEnd : Next::kGoOn;
}

void TextPass::ApplyCode(const EscapedTextStep& step) {
  const int value = step.Value(text_);
  switch (static_cast<EscapeCode>(step.code)) {
    case EscapeCode::Backslash:
      Glyph("\\");
      break;
    case EscapeCode::Colour:
      // A number past the end of the table takes its last entry: with 20 colours, 25 becomes 19.
      c_.colourIndex = std::min(value, static_cast<int>(c_.colours.size()) - 1);
      break;
    case EscapeCode::FontSize:
      c_.fontSize = NormaliseFontSize(value);
      // The line only grows here, so a smaller font later in the line does not pull up the text
      // beside it.
      line_height_ = std::max(line_height_, c_.fontSize);
      break;
    case EscapeCode::LineHeight:
      // Replaces the height, so it can also lower it; the next glyph raises it again to at least
      // the font size.
      line_height_ = value;
      break;
    case EscapeCode::OutlineOn:
      c_.outlineSize = 1;
      break;
    case EscapeCode::OutlineOff:
      c_.outlineSize = 0;
      break;
    case EscapeCode::CharSpacing:
      letter_reduce_ = value;
      break;
    case EscapeCode::Ruby:
      Ruby();
      break;
    case EscapeCode::InstantOff:
      instant_ = false;
      break;
    case EscapeCode::InstantOn:
      instant_ = true;
      break;
    case EscapeCode::Speed: {
      // Counted in both passes, so that both agree on the old line-feed rule.
      const int speed =
          value == kSpeedDefault0 || value == kSpeedDefault65535 ? SystemVariable(kSysDefaultSpeed) : value;
      // Stays out of the layout pass, which must not alter how the text is revealed. The lower
      // bound holds even when the system variable is 0 or negative.
      if (draw_) c_.revealSpeed = std::max(speed, 1);
      ++glyph_count_;
      break;
    }
    case EscapeCode::Pause:
      // Every draw pass meets the code again, so a pause already taken must not restart: for a
      // code ending at 20 the first pass stores 21, and 20 > 21 fails from then on.
      if (draw_ && c_.readPos > c_.pausePos) {
        c_.pausePos = c_.readPos + 1;
        c_.pauseFrames = kPauseFrames;
      }
      break;
    case EscapeCode::KeyWait:
      // The stored position stops the same wait from being set again once keyWait has been
      // cleared. Choice texts take no key waits.
      if (draw_ && !c_.choiceLayout && c_.readPos > c_.waitPos) {
        c_.waitPos = c_.readPos;
        c_.keyWait = 1;
      }
      break;
    case EscapeCode::AutoClose:
      if (draw_) c_.autoClose = 1;
      break;
    case EscapeCode::FontSlot:
      c_.fontSlot = std::clamp(value, 0, kMaxFontSlot);
      break;
    case EscapeCode::LineSpacing:
      spacing_override_ = value;
      break;
    case EscapeCode::AlignLeft:
    case EscapeCode::AlignCentre:
    case EscapeCode::AlignRight:
      // Needs the left, centre and right codes to have consecutive values in that order, since
      // AlignShift multiplies by the result.
      align_ = step.code - static_cast<int>(EscapeCode::AlignLeft);
      break;
    case EscapeCode::Icon:
    case EscapeCode::IconNearest:
      Icon(value, step.Is(EscapeCode::IconNearest));
      break;
    case EscapeCode::Image:
    case EscapeCode::ImageNearest:
      Image(step.Is(EscapeCode::ImageNearest));
      break;
    case EscapeCode::MoveX:
    case EscapeCode::MoveY:
    case EscapeCode::SetX:
    case EscapeCode::SetY: {
      // Cursor units are multiplied by the text scale through kx_ and ky_ when drawn, so the
      // written distance is divided by it here and comes out at the written size.
      const int32_t units = value * 100 / text_scale_;
      const bool x = step.Is(EscapeCode::MoveX) || step.Is(EscapeCode::SetX);
      int32_t& cursor = x ? c_.cursorX : c_.cursorY;
      // The Move codes add to the cursor, the Set codes replace it.
      cursor = step.Is(EscapeCode::MoveX) || step.Is(EscapeCode::MoveY) ? Saturate(int64_t{cursor} + units) : units;
      // From this version on an absolute vertical move starts measuring the line afresh; otherwise
      // a tall line above would push down the text placed here.
      if (step.Is(EscapeCode::SetY) && version_ >= kSetYResetsHeightVersion) line_height_ = 0;
      // For older data a move counts as content, so the next line feed goes down even if no glyph
      // has come before it.
      if (version_ <= kOldLineFeedVersion) ++glyph_count_;
      RecordIfLayout();
      break;
    }
    case EscapeCode::AntiAliasOn:
      anti_alias_ = 1;
      break;
    case EscapeCode::AntiAliasOff:
      anti_alias_ = 0;
      break;
    case EscapeCode::OutlineColour:
      c_.outlineColourIndex = value;
      break;
    case EscapeCode::OutlineSize:
      c_.outlineSize = std::clamp(value, 0, kMaxOutlineSize);
      break;
    case EscapeCode::ShadowColour:
      c_.shadowColourIndex = value;
      break;
    case EscapeCode::IconSize:
      icon_percent_ = value;
      break;
    case EscapeCode::LineStartX:
      line_start_x_ = value * 100 / text_scale_;
      break;
    case EscapeCode::FontSizeAdd:
      // Relative to the size in force now, so repeated codes add up.
      c_.fontSize = NormaliseFontSize(c_.fontSize + value);
      line_height_ = std::max(line_height_, c_.fontSize);
      break;
    case EscapeCode::ShadowOn:
      // Turning the shadow on must show one even where the system variable holds 0 or less.
      shadow_offset_ = std::max(SystemVariable(kSysShadowOffset), 1);
      break;
    case EscapeCode::ShadowOff:
      shadow_offset_ = 0;
      break;
    default:
      // Codes this program never writes are stepped over.
      break;
  }
}

void TextPass::LineFeed() {
  c_.cursorX = line_start_x_;
  // In older data line feeds before any content return the cursor to the line start without moving
  // it down.
  if (version_ > kOldLineFeedVersion || glyph_count_ > 0) {
    // The height can be 0 after a SetY or LineHeight code; the font size stands in so that the
    // next line does not land on this one.
    if (line_height_ == 0 && version_ > kOldLineFeedVersion && !c_.choiceLayout) line_height_ = c_.fontSize;
    // layoutScale counts in halves: a height of 20 moves the cursor by 20 at scale 2 and by 40 at
    // scale 4.
    c_.cursorY = Saturate(int64_t{c_.cursorY} + int64_t{c_.layoutScale} * line_height_ / 2);
  }
  const size_t line = static_cast<size_t>(c_.lineIndex);
  if (c_.choiceLayout) EnsureLineEntry(c_.lineHeights);
  // Extra spacing goes just below lines with a recorded height, so a line whose entry is still 0
  // adds none.
  if (line < c_.lineHeights.size() && c_.lineHeights[line] != 0) {
    int64_t spacing;
    if (spacing_override_ == kSpacingUnset) {
      const int setting = Game_Settings::GetByte(c_.choiceLayout ? kSettingByteChoiceLineSpacing
                                                                 : kSettingByteMessageLineSpacing);
      spacing = int64_t{setting} * spacing_byte_ / kSpacingScaleTileSize * c_.layoutScale / 2;
    } else {
      // The integer divisions come in another order than for the setting byte, and the rounding
      // differs: spacing 3, spacing_byte_ 16 and layoutScale 4 give 3 here, but 2 in the branch
      // above.
      spacing = int64_t{c_.layoutScale} * spacing_override_ / 2 * spacing_byte_ / kSpacingScaleTileSize;
    }
    c_.cursorY = Saturate(c_.cursorY + spacing);
  }
  ++c_.lineIndex;
  if (c_.choiceLayout) {
    // Each choice is measured from its own content, so no height is carried over.
    line_height_ = 0;
    return;
  }
  line_height_ = c_.fontSize;
  EnsureLineEntry(c_.lineHeights);
  // The new line starts at the current font's height. A draw pass makes sure the entry exists but
  // leaves the value that the layout pass recorded.
  if (!draw_) c_.lineHeights[static_cast<size_t>(c_.lineIndex)] = c_.fontSize * c_.layoutScale / 2;
}

// Places one character, drawn or just measured. The font handle is fetched in both passes because
// the advance comes from the font's own width.
void TextPass::Glyph(std::string_view glyph) {
  line_height_ = std::max(line_height_, c_.fontSize);
  const int handle = FontHandle();
  ++glyph_count_;
  bool advances = true;
  if (draw_) {
    const int shift = AlignShift();
    const double gx = c_.cursorX;
    // Glyphs sit on the bottom of the line: a height of 40 with font size 24 and y_factor_ 2 puts
    // this one 16 lower. That is why line_height_ is raised before this point.
    const double gy = c_.cursorY + static_cast<double>(((line_height_ - c_.fontSize) * y_factor_) / 2);
    // The test works on upright boxes, so rotated text skips it. A glyph left out still advances,
    // which keeps the rest of the line in place.
    const bool skipped = angle_ == 0.0 && OffScreen(static_cast<double>(line_height_) - c_.fontSize + c_.cursorY,
                                                    c_.cursorX, c_.fontSize, c_.fontSize, shift);
    if (!skipped) {
      // In software mode the cache test is not made at all. When it fails, the glyph is neither
      // drawn nor given any width.
      if (!SoftModeFlag && !(platform::CanCacheFontGlyphs(handle) && platform::IsFontHandleValid(handle))) {
        ReportOnce(c_.reported.glyphCache,
                   CutText(FormatText(Localize(kCacheFailureMessage), std::string(glyph), c_.fontSize),
                           kMaxReportBytes),
                   "", "");
        advances = false;
      } else if (!DrawText(glyph, gx, gy, shift, handle, c_.ColourByIndex(c_.colourIndex),
                           c_.ColourByIndex(c_.outlineColourIndex))) {
        ReportOnce(c_.reported.drawFailure, kDrawFailureMessage, c_.sourceText, std::string(glyph));
      }
    }
  }
  if (advances) c_.cursorX = Saturate(int64_t{c_.cursorX} + Advance(glyph, handle));
  RecordIfLayout();
  // Keeps one entry per choice, with zeros for choices not reached yet; a negative count is taken
  // as none.
  if (c_.choiceLayout) c_.lineHeights.resize(static_cast<size_t>(std::max(Screen.ChoiceCount, 0)), 0);
}

int TextPass::Advance(std::string_view glyph, int handle) const {
  const int bytes = static_cast<int>(glyph.size());
  // An outlined space is made two pixels wider; other characters keep the width the font gives.
  const int extra = c_.outlineSize != 0 && glyph == " " ? 2 : 0;
  const int width = platform::GetFontStringWidthN(glyph, glyph.size(), handle);
  // Single-byte characters lose half as much to the letter spacing setting as longer ones. With
  // width 24, layoutScale 2, letter_reduce_ 3 and letter_byte_ 2, a three-byte glyph advances 24 -
  // 3 - 2 = 19 and a one-byte glyph 20.
  return width - (c_.layoutScale * letter_reduce_) / 2 - (std::min(bytes, 2) * c_.layoutScale * letter_byte_) / 4 +
         extra;
}

// Reads on from readPos: a base up to a comma, then a reading up to a closing bracket. The base
// moves the cursor, the reading is fitted over the width it covered, and font size and colour are
// put back at the end.
void TextPass::Ruby() {
  line_height_ = std::max(line_height_, c_.fontSize);
  RecordIfLayout();
  int handle = FontHandle();
  const int saved_size = c_.fontSize;
  const int saved_colour = c_.colourIndex;
  const bool modern = version_ >= kModernRubyVersion;
  // Offsets the first three-byte base character, so it shows as soon as the code itself is
  // reached. Base characters are charged by their full byte count, so a second three-byte one
  // needs three units more.
  if (modern) c_.skippedBytes += 3;
  const int base_start_x = c_.cursorX;
  const int base_start = c_.readPos;
  const int shift = draw_ ? AlignShift() : 0;

  // The base, up to its comma.
  bool comma = false;
  while (static_cast<size_t>(c_.readPos) < text_.size()) {
    const size_t at = static_cast<size_t>(c_.readPos);
    const int bytes = std::max(1, platform::GetCharBytes(Game_FontCache::kTextCodePage, text_, at));
    c_.readPos += bytes;
    // Tested before the comma is looked at, so the reading waits until the comma is covered too.
    // Older data has no such test and shows base and reading at once.
    if (draw_ && modern && RevealStops(true)) {
      ended_ = true;
      return;
    }
    if (text_[at] == ',') {
      comma = true;
      break;
    }
    // A zero byte in the base stands for a backslash.
    const std::string_view glyph = text_[at] == '\0' ? std::string_view("\\") : std::string_view(text_).substr(at, bytes);
    if (draw_)
      DrawText(glyph, c_.cursorX, static_cast<double>(c_.cursorY) + line_height_ - c_.fontSize, shift, handle,
               c_.ColourByIndex(c_.colourIndex), c_.ColourByIndex(c_.outlineColourIndex));
    const int width = platform::GetFontStringWidthN(glyph, glyph.size(), handle);
    const int step = width - c_.layoutScale * letter_reduce_ / 2 -
                     (std::min(bytes, 2) * c_.layoutScale * letter_byte_) / 4;
    // Tight spacing can bring a base character's step to 0 but not below, so the base width
    // measured for the reading never shrinks.
    c_.cursorX = Saturate(int64_t{c_.cursorX} + std::max(step, 0));
  }
  const int base_bytes = c_.readPos - base_start;

  // The reading, small above the base.
  std::string reading;
  std::vector<std::string_view> characters;
  int reading_bytes = 0;
  if (comma) {
    const int ruby_size = SystemVariable(kSysRubySize);
    // FontHandle reads the size from the context, so the reading's size is put there for a while;
    // the base's size is still in saved_size.
    c_.fontSize = ruby_size;
    handle = FontHandle();
    while (static_cast<size_t>(c_.readPos) < text_.size()) {
      const size_t at = static_cast<size_t>(c_.readPos);
      const int bytes = std::max(1, platform::GetCharBytes(Game_FontCache::kTextCodePage, text_, at));
      c_.readPos += bytes;
      if (text_[at] == ']') break;
      reading_bytes += bytes;
      if (text_[at] == '\0')
        reading += '\\';
      else
        reading.append(text_, at, bytes);
    }
    for (size_t i = 0; i < reading.size();) {
      const int bytes = std::max(1, platform::GetCharBytes(Game_FontCache::kTextCodePage, reading, i));
      // These views point into reading, which must not be changed after this.
      characters.push_back(std::string_view(reading).substr(i, bytes));
      i += bytes;
    }
    if (draw_ && !reading.empty()) {
      const uint32_t colour = c_.ColourByIndex(kRubyColourEntry);
      const uint32_t edge = c_.ColourByIndex(c_.outlineColourIndex);
      // The reading's foot meets the base's top. With cursorY 100, line height and base size 24,
      // reading size 8 and layoutScale 2, it starts at 92 and the base at 100.
      const double top = static_cast<double>(c_.cursorY) + line_height_ -
                         static_cast<double>(int64_t{ruby_size} * c_.layoutScale / 2) - saved_size;
      const int width = platform::GetFontStringWidthN(reading, reading.size(), handle);
      const int base_width = Saturate(int64_t{c_.cursorX} - base_start_x);
      // A reading wider than its base is drawn in one piece over the middle and hangs over on both
      // sides: a base from 100 to 148 and a width of 60 start it at 124 - 30 = 94.
      if (width > base_width) {
        DrawText(reading, static_cast<double>((int64_t{c_.cursorX} + base_start_x) / 2 - width / 2), top, shift,
                 handle, colour, edge);
      } else {
        const int n = static_cast<int>(characters.size());
        for (int i = 0; i < n; ++i) {
          const int cw = platform::GetFontStringWidthN(characters[i], characters[i].size(), handle);
          // Each character is centred in an equal share of the base: width 48, three characters 8
          // wide give shares of 16 and starts at 4, 20 and 36. The reading is not empty here, so n
          // is at least 1.
          const int x = base_start_x + static_cast<int>(static_cast<double>(i) / n * base_width) +
                        (base_width / n - cw) / 2;
          DrawText(characters[i], x, top, shift, handle, colour, edge);
        }
      }
    }
  }

  if (modern) {
    // The reading and its closing bracket cost no reveal units; the base has been charged already.
    c_.skippedBytes += reading_bytes + 1;
  } else {
    if (draw_) c_.revealed = std::max(c_.revealed, static_cast<double>(c_.readPos - base_bytes));
    c_.skippedBytes -= base_bytes;
  }
  c_.fontSize = saved_size;
  c_.colourIndex = saved_colour;
  ++glyph_count_;
  RecordIfLayout();
}

void TextPass::Icon(int number, bool nearest) {
  // Comes before the early returns, so the line has an entry even when the icon cannot be shown.
  // Such an icon takes no width either.
  EnsureLineEntry(c_.lineEndX);
  const Game_FontCache& cache = FontCache;
  if (number < 0 || number > kMaxIconNumber || static_cast<size_t>(number) >= cache.IconHandles.size()) return;
  const int handle = cache.IconHandles[number];
  if (handle <= 0) return;
  const size_t n = static_cast<size_t>(number);
  const int width = n < cache.IconWidths.size() ? cache.IconWidths[n] : 0;
  const int height = n < cache.IconHeights.size() ? cache.IconHeights[n] : 0;
  Picture(handle, ScaledSide(width), ScaledSide(height), nearest);
}

void TextPass::Image(bool nearest) {
  EnsureLineEntry(c_.lineEndX);
  // Every byte of the name and its bracket counts one reveal unit.
  std::string name;
  while (static_cast<size_t>(c_.readPos) < text_.size()) {
    const char byte = text_[static_cast<size_t>(c_.readPos)];
    // The reveal is not tested inside the name, so the image appears at once and the text behind
    // it waits: a name of 8 bytes and its bracket hold it back by 9 units.
    ++c_.readPos;
    if (byte == ']') break;
    name += byte == '\0' ? '\\' : byte;
  }
  if (name.empty()) return;
  const std::string source = EscapedText_ToSource(name);
  std::vector<std::string>& missing = c_.reported.missingImages;
  // The graphic cache reports a missing file on every load; a text asks once.
  if (std::find(missing.begin(), missing.end(), source) != missing.end()) return;
  bool loaded = false;
  KeepingDrawState([&] { loaded = LoadGraphic(1, 1, 0, source); });
  if (!loaded) {
    // Remembered until Render sees a new text, which clears the list and lets the file be tried
    // again.
    missing.push_back(source);
    return;
  }
  const auto found = GraphicCache.IndexByName.find(source);
  if (found == GraphicCache.IndexByName.end()) return;
  const size_t index = static_cast<size_t>(found->second);
  if (index >= GraphicCache.HandleLists.size() || GraphicCache.HandleLists[index].empty()) return;
  const int handle = GraphicCache.HandleLists[index][0];
  if (handle <= 0) return;
  int width = 0, height = 0;
  platform::GetImageSize(handle, &width, &height);
  Picture(handle, ScaledSide(width), ScaledSide(height), nearest);
}

void TextPass::Picture(int handle, int width, int height, bool nearest) {
  if (draw_ && nearest) platform::SetDrawMode(platform::kDrawNearest);
  // Raised before drawing, since the picture stands on the bottom of the line and a taller one
  // must make room first.
  line_height_ = std::max(line_height_, height);
  if (draw_) DrawPicture(handle, width, height);
  if (draw_ && nearest) platform::SetDrawMode(c_.filterMode == 1 ? platform::kDrawNearest : SmoothScaling);
  int advance_width = width;
  if (text_scale_ == kLargeTextScale) advance_width *= 2 / std::max(ScreenScale, 1);
  // Pictures move the cursor by their width less the CharSpacing reduction; the letter spacing
  // setting applies to characters alone.
  c_.cursorX = Saturate(int64_t{c_.cursorX} + int64_t{c_.layoutScale} * advance_width / 2 -
                        int64_t{c_.layoutScale} * letter_reduce_ / 2);
  ++glyph_count_;
  RecordIfLayout();
}

void TextPass::DrawPicture(int handle, int width, int height) {
  const int shift = AlignShift();
  const int64_t x = c_.cursorX, y = c_.cursorY, line = line_height_;
  int64_t top, bottom, right;
  if (text_scale_ == kLargeTextScale) {
    top = y + ((line - 2 * int64_t{height} / y_factor_) * y_factor_) / 2;
    bottom = y + (line * y_factor_) / 2;
    right = x + int64_t{width} * y_factor_ / std::max(ScreenScale, 1);
  } else {
    // At layoutScale 2 a picture 24 high on a line of 40 spans y + 16 to y + 40. At scale 4 the
    // top stays and the bottom goes to y + 64, so it grows downwards to double height.
    top = y + line - height;
    bottom = y + line + int64_t{c_.layoutScale - 2} * height / 2;
    right = x + int64_t{c_.layoutScale} * width / 2;
  }
  if (angle_ == 0.0) {
    if (OffScreen(static_cast<double>(line - height + y), static_cast<double>(x), height, width, 0)) return;
    platform::DrawImageStretched(ScreenInt(c_.originX + shift + Truncate(x * kx_)),
                                 ScreenInt(c_.originY + Truncate(top * ky_)),
                                 ScreenInt(c_.originX + shift + Truncate(right * kx_)),
                                 ScreenInt(c_.originY + Truncate(bottom * ky_)), handle, true);
    return;
  }
  // The alignment shift is added before the rotation, so it moves the picture along the slanted
  // line.
  const double rx = shift + x * kx_;
  const double ry = Truncate(top * ky_);
  // The rotated call takes factors instead of corners, so the icon size enters here directly: 50
  // percent at ScreenScale 2 gives 1.0.
  const double rate = ScreenScale * icon_percent_ / 100.0;
  platform::DrawImageRotatedAbout(static_cast<float>(c_.originX + rx * cos_ - ry * sin_),
                                  static_cast<float>(c_.originY + rx * sin_ + ry * cos_), 0.0f, 0.0f, rate * kx_,
                                  rate * ky_, angle_, handle, true);
}

int TextPass::FontHandle() const {
  return FontCache.GetHandle(c_.fontSlot, Saturate(int64_t{c_.fontSize} * c_.layoutScale / 2),
                             font_thickness_, c_.outlineSize, anti_alias_);
}

// Icon and image sides at the icon size; bounded so that a damaged size code cannot
// overflow the layout arithmetic.
int TextPass::ScaledSide(int pixels) const {
  // The product is formed in 64 bits and then bounded: a side of 40 at 150 percent gives 60.
  return static_cast<int>(std::clamp<int64_t>(int64_t{pixels} * icon_percent_ / 100, -kMaxPictureSide,
                                              kMaxPictureSide));
}

// Centred and right-aligned lines move by the difference of the recorded line ends.
int TextPass::AlignShift() const {
  const size_t line = static_cast<size_t>(c_.lineIndex);
  // With a longest line end of 300, this line's end at 200 and kx_ 1.0, the shift is 50 when
  // centred and 100 when right-aligned. The ends come from a layout pass, so one has to run before
  // aligned text is drawn.
  const int end = line < c_.lineEndX.size() ? c_.lineEndX[line] : 0;
  // A picture's zoom may be any size: the shift is held where positions are.
  return ScreenInt((static_cast<double>(c_.maxLineEndX) - end) * align_ * kx_ * 0.5);
}

bool TextPass::OffScreen(double top_units, double left_units, int height, int width, int shift) const {
  const double top = c_.originY + Truncate(top_units * ky_);
  const double left = c_.originX + shift + Truncate(left_units * kx_);
  // The box plus two tiles must be past the top edge before it counts as outside: height 24, tile
  // size 32 and unit scales give -88. Anything nearer is still drawn.
  const double margin_y = -(ScreenScale * (Truncate(height * ky_) + 2.0 * TileSize));
  const double margin_x = -(ScreenScale * (Truncate(width * kx_) + 2.0 * TileSize));
  return top >= ScreenHeight || top <= margin_y || left <= margin_x || left >= ScreenWidth;
}

bool TextPass::DrawText(std::string_view text, double gx, double gy, int shift, int handle, uint32_t colour,
                        uint32_t edge) {
  bool ok = true;
  if (shadow_offset_ != 0) {
    const uint32_t shadow = c_.ColourByIndex(c_.shadowColourIndex);
    // The shadow's edge takes the shadow colour as well, so an outlined glyph casts its whole
    // shape.
    ok = DrawForm(text, gx, gy, shift, handle, shadow, shadow, shadow_offset_) != -1;
  }
  // The call stands to the left of ok so that the text is drawn even after its shadow failed; the
  // other order would skip it.
  return DrawForm(text, gx, gy, shift, handle, colour, edge, 0) != -1 && ok;
}

// Picks the rotated, plain or zoomed call. The offset is added after zoom and rotation, so a
// shadow keeps its distance and direction on the screen however the text is turned or scaled.
int TextPass::DrawForm(std::string_view text, double gx, double gy, int shift, int handle, uint32_t colour,
                       uint32_t edge, int offset) {
  if (angle_ != 0.0) {
    const double x = shift + gx * kx_;
    const double y = gy * ky_;
    return platform::DrawFontStringRotated(static_cast<float>(c_.originX + x * cos_ - y * sin_ + offset),
                                           static_cast<float>(c_.originY + x * sin_ + y * cos_ + offset), kx_, ky_,
                                           0.0f, 0.0f, angle_, text, colour, handle, edge);
  }
  if (kx_ == 1.0 && ky_ == 1.0)
    return platform::DrawFontString(ScreenInt(c_.originX + shift + gx) + offset, ScreenInt(c_.originY + gy) + offset,
                                    text, colour, handle, edge);
  return platform::DrawFontStringZoomed(static_cast<float>(c_.originX + shift + gx * kx_ + offset),
                                        static_cast<float>(c_.originY + gy * ky_ + offset), kx_, ky_, text, colour,
                                        handle, edge);
}

void TextPass::RecordIfLayout() {
  // Draw passes can stop partway through the text, so they must not overwrite the metrics of the
  // full layout.
  if (!draw_) c_.RecordLineMetrics(line_height_);
}

void TextPass::EnsureLineEntry(std::vector<int32_t>& list) const {
  const size_t line = static_cast<size_t>(c_.lineIndex);
  if (list.size() <= line) list.resize(line + 1, 0);
}

void TextPass::ReportOnce(bool& flag, const std::string& first, const std::string& second, const std::string& third) {
  if (flag) return;
  // Set before the report opens, so that nothing happening during it can raise the same one.
  // Without the flag, every further draw pass would report again.
  flag = true;
  KeepingDrawState([&] { ReportError(first, second, third); });
}

}  // namespace

void Game_TextContext::Render(bool draw, double angle, double zoomX, double zoomY) {
  if (sourceText.empty()) return;
  // A new text starts over: the line metrics, reveal, pauses and waits of the old one are dropped.
  // With the same text these survive, which lets successive draw passes continue one reveal.
  if (sourceText != lastText || workText.empty()) {
    lastText = sourceText;
    lineWidths.clear();
    lineTops.clear();
    lineHeights.clear();
    maxLineWidth = 0;
    maxLineEndX = 0;
    revealed = revealAllOnReset ? kRevealAll : 0.0;
    // Has to come before the search for the speed code and before TextPass is built, as both read
    // workText.
    workText = sourceText;
    pausePos = 0;
    pauseFrames = 0;
    waitPos = 0;
    skippedBytes = 0;
    keyWait = 0;
    autoClose = 0;
    reported = ReportedOnce{};
    const size_t p = workText.find(std::string_view(kSpeedCodeStart, sizeof kSpeedCodeStart));
    if (p != std::string::npos) {
      // The cap grows with the code's byte position, so a speed code near the start slows the
      // little text before it: position 4 and FrameFactor 2 give 5 * 30 / 2 = 75, and a speed of
      // 100 drops to 75. The result is at least 1.
      const int64_t cap = (static_cast<int64_t>(p) + 1) * kFramesPerSpeedStep / std::max(FrameFactor, 1);
      revealSpeed = std::max(1.0, std::min(revealSpeed, static_cast<double>(cap)));
    }
  }
  TextPass(*this, draw, angle, zoomX, zoomY).Run();
}
