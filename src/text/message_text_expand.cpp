/*
 * Turns the backslash codes written in a message into finished text: value codes become the values
 * they name, and display codes become the escape sequences that the text is laid out and drawn by.
 * MessageText_Expand first takes off an "@" line and adds the prefix and suffix if asked to, then
 * runs an ExpansionPass. A pass scans once and edits the same string from its last code to its
 * first. When a database code has inserted text, one further pass expands the codes inside it.
 * Mistakes in the text are reported and the expansion goes on.
 */
#include "text/message_text_expand.h"

#include <algorithm>
#include <limits>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/escaped_text.h"
#include "platform/fonts.h"
#include "text/text_value_hooks.h"
#include "text/variable_ids.h"

using namespace variable_id;

namespace {

using Kind = MessageTextCodeKind;

constexpr int kUtf8CodePage = 65001;
// What the store answers when an id holds no string. HandleDatabase compares with this exact text
// to find out that a field has to be read as a number.
constexpr const char* kErrorText = "<<ERROR>>";
// A database code's inserted text may hold codes of its own: they get one more pass.
constexpr int kMaxPasses = 2;
// Nine digits reach 999999999 at most, so a number that passes this check fits an int32 without
// being cut.
constexpr int kMaxFirstLineCharacters = 9;
constexpr int32_t kMessageNumberVariable = kSystemVariables + 0;
// An id past int32 names no variable; the store reads this one, which names nothing,
// as 0 and "<<ERROR>>", rather than a wrapped id that names some other variable.
constexpr int32_t kIdNamingNothing = kSystemDatabaseEnd;

constexpr int32_t kMaxColour = 9999;
constexpr int32_t kMaxSpeed = 60000;
// Lies above kMaxSpeed, so no speed written in a text can be mistaken for the default marker.
constexpr int32_t kDefaultSpeed = 65535;
constexpr int32_t kLastFontSlot = 3;
// With the 14 every digit byte carries, 241 is the largest slot a byte holds.
constexpr int32_t kLargestStoredFontSlot = 255 - kDigitOffset;
constexpr int32_t kCharSpacingLimit = 100;
constexpr int32_t kPositionLimit = 5000;
constexpr int32_t kLineSpacingLimit = 1000;

// The range is tested before the cast because the cast alone would wrap: an id of 4294967301 would
// turn into 5.
int32_t StoreId(int64_t id) {
  return id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max()
             ? static_cast<int32_t>(id)
             : kIdNamingNothing;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as written from `at` on: blanks skipped, an optional sign, digits
// up to the first other character, 0 without digits. Too many digits saturate.
int32_t ReadNumber(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // One more than the largest int32, so that -2147483648 can still be reached through the sign.
  // Capping at every digit also keeps the multiplication by 10 far inside 64 bits, however long
  // the number is; the clamp at the end brings the positive side down to 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < text.size() && IsDigit(text[at]); ++at) value = std::min(kLimit, value * 10 + (text[at] - '0'));
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

size_t CountCharacters(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    // At least one byte is stepped over each time, so the loop ends even when the platform gives
    // no length for a broken character.
    pos += static_cast<size_t>(std::max(1, platform::GetCharBytes(kUtf8CodePage, text, pos)));
  }
  return count;
}

void ReportMissingBracket(const char* message) { ReportError(message, FormatEventLocation(), ""); }

// The report for a code without its "]"; the keys stand here as written so that the
// catalogue check sees them.
const char* MissingBracketMessage(Kind kind) {
  switch (kind) {
    case Kind::Variable: return Localize("エラー：\\v[の「]」が見つかりません");
    case Kind::SpareVariable: return Localize("エラー：\\v?の「]」が見つかりません");
    case Kind::String: return Localize("エラー：\\sの「]」が見つかりません");
    case Kind::MapSelf: return Localize("エラー：\\selfの「]」が見つかりません");
    case Kind::CommonSelf: return Localize("エラー：\\cselfの「]」が見つかりません");
    case Kind::SystemVariable: return Localize("エラー：\\sysの「]」が見つかりません");
    case Kind::SystemString: return Localize("エラー：\\sysSの「]」が見つかりません");
    case Kind::UserDatabase:
    case Kind::ChangeableDatabase:
    case Kind::SystemDatabase: return Localize("エラー：\\?dbの「]」が見つかりません");
    case Kind::PictureText: return Localize("エラー：\\pic[の「]」が見つかりません");
    case Kind::Colour: return Localize("エラー：\\cの「]」が見つかりません");
    case Kind::FontSize: return Localize("エラー：\\fの「]」が見つかりません");
    case Kind::LineHeight: return Localize("エラー：\\mの「]」が見つかりません");
    case Kind::CharSpacing: return Localize("エラー：\\-の「]」が見つかりません");
    case Kind::Speed: return Localize("エラー：\\spの「]」が見つかりません");
    case Kind::FontSlot: return Localize("エラー：\\fontの「]」が見つかりません");
    case Kind::LineSpacing: return Localize("エラー：\\spaceの「]」が見つかりません");
    case Kind::Icon:
    case Kind::IconNearest: return Localize("エラー：\\iの「]」が見つかりません");
    case Kind::MoveX: return Localize("エラー：\\mxの「]」が見つかりません");
    case Kind::MoveY: return Localize("エラー：\\myの「]」が見つかりません");
    case Kind::SetX: return Localize("エラー：\\axの「]」が見つかりません");
    case Kind::SetY: return Localize("エラー：\\ayの「]」が見つかりません");
    case Kind::LineStartX: return Localize("エラー：\\bx[の「]」が見つかりません");
    case Kind::FontSizeAdd: return Localize("エラー：\\f+[の「]」が見つかりません");
    case Kind::OutlineColour: return Localize("エラー：\\cE[の「]」が見つかりません");
    case Kind::ShadowColour: return Localize("エラー：\\cS[の「]」が見つかりません");
    case Kind::OutlineSize: return Localize("エラー：\\wE[の「]」が見つかりません");
    case Kind::IconSize: return Localize("エラー：\\isize[の「]」が見つかりません");
    default: return "";
  }
}

// ---- Value codes ------------------------------------------------------------------

std::string IntText(int64_t id) { return std::to_string(TextValues.getInt(StoreId(id))); }
std::string StringOf(int64_t id) { return TextValues.getString(StoreId(id)); }

std::string ValueOf(const MessageTextCode& code, std::string_view text, int32_t n,
                    const MessageTextOptions& options) {
  // Ids are added up in 64 bits, since the number comes from the text and may be as large as an
  // int32 holds. StoreId then sorts out those that do not fit.
  switch (code.kind) {
    case Kind::Variable: return IntText(int64_t{kNumberSets} + n);
    case Kind::SpareVariable: {
      // The set's digit stands two bytes after the backslash: "\v3[12]" reads number 12 of set 3,
      // which is kNumberSets + 3 * kSetStride + 12.
      const int32_t set = text[code.pos + 2] - '0';
      return IntText(int64_t{kNumberSets} + int64_t{set} * kSetStride + n);
    }
    case Kind::String: return StringOf(int64_t{kStrings} + n);
    case Kind::MapSelf:
      // The id holds only the event and the number, so the map has to be set before the value is
      // read. Event 12 with number 3 gives kMapSelf + 123.
      TextValues.setMapContext(options.mapNumber);
      return IntText(int64_t{kMapSelf} + int64_t{options.mapEventId} * 10 + n);
    case Kind::CommonSelf: {
      // Each common event has a block of 100 ids: event 7 with number 5 is kCommonSelf + 705. A
      // range of numbers inside the block holds strings and is read as such.
      const int64_t id = int64_t{kCommonSelf} + int64_t{options.commonEventId} * 100 + n;
      return n >= kFirstSelfString && n <= kLastSelfString ? StringOf(id) : IntText(id);
    }
    case Kind::SystemVariable: return IntText(int64_t{kSystemVariables} + n);
    case Kind::SystemString: return StringOf(int64_t{kSystemStrings} + n);
    case Kind::PictureText: return TextValues.pictureText(n);
    default: return "";
  }
}

// The base is added to the type number to form the leading part of a field's id; the pointer
// serves the codes that ask for a type or data name.
struct DatabaseCode {
  int32_t base;
  const Game_Database* database;
};

DatabaseCode DatabaseOf(Kind kind) {
  switch (kind) {
    case Kind::UserDatabase: return {1000, &UserDatabase};
    case Kind::ChangeableDatabase: return {1100, &ChangeableDatabase};
    default: return {1300, &SystemDatabase};
  }
}

// ---- Display codes ----------------------------------------------------------------

std::string NumberedSequence(Kind kind, int32_t n) {
  // Numbers out of range are clamped, not refused, so a sequence is written even after a report.
  switch (kind) {
    case Kind::Colour:
      // Only numbers that are too large are reported; a negative one becomes colour 0 without a
      // word.
      if (n > kMaxColour) {
        ReportError(Localize("エラー：\\cの[]内は9999以下までしか受け付けません"),
                    FormatText(Localize("指定色 > %d"), n), FormatEventLocation());
      }
      return EncodeEscape(EscapeCode::Colour, std::clamp(n, 0, kMaxColour));
    case Kind::FontSize: return EncodeEscape(EscapeCode::FontSize, std::clamp(n, 2, 999));
    // The inner max keeps the upper bound from falling below 1, because std::clamp is undefined
    // when its bounds are reversed.
    case Kind::LineHeight: return EncodeEscape(EscapeCode::LineHeight, std::clamp(n, 1, std::max(1, ScreenWidth)));
    case Kind::CharSpacing:
      if ((n < -kCharSpacingLimit || n > kCharSpacingLimit) && TestPlayMode) {
        ReportError(Localize("エラー：\\-の数値が-100～100の範囲を超えています"), std::to_string(n),
                    FormatEventLocation());
      }
      return EncodeEscape(EscapeCode::CharSpacing, std::clamp(n, -kCharSpacingLimit, kCharSpacingLimit));
    // A speed of 0 or less asks for the default: 0 gives 65535, while 70000 is cut to 60000.
    case Kind::Speed: return EncodeEscape(EscapeCode::Speed, n <= 0 ? kDefaultSpeed : std::min(n, kMaxSpeed));
    case Kind::FontSlot:
      // The report does not change the number: slot 5 is reported and still written as slot 5.
      if (n < 0 || n > kLastFontSlot) ReportError(Localize("エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "", "");
      // Clamped so that no slot becomes a NUL, LF or CR byte or wraps onto another.
      return EncodeEscape(EscapeCode::FontSlot, std::clamp(n, 0, kLargestStoredFontSlot));
    case Kind::LineSpacing:
      return EncodeEscape(EscapeCode::LineSpacing, std::clamp(n, -kLineSpacingLimit, kLineSpacingLimit));
    case Kind::Icon: return EncodeEscape(EscapeCode::Icon, std::clamp(n, 0, 9999));
    case Kind::IconNearest: return EncodeEscape(EscapeCode::IconNearest, std::clamp(n, 0, 9999));
    case Kind::MoveX: return EncodeEscape(EscapeCode::MoveX, std::clamp(n, -kPositionLimit, kPositionLimit));
    case Kind::MoveY: return EncodeEscape(EscapeCode::MoveY, std::clamp(n, -kPositionLimit, kPositionLimit));
    case Kind::SetX: return EncodeEscape(EscapeCode::SetX, std::clamp(n, -kPositionLimit, kPositionLimit));
    case Kind::SetY: return EncodeEscape(EscapeCode::SetY, std::clamp(n, -kPositionLimit, kPositionLimit));
    case Kind::LineStartX:
      return EncodeEscape(EscapeCode::LineStartX, std::clamp(n, -kPositionLimit, kPositionLimit));
    case Kind::FontSizeAdd:
      return EncodeEscape(EscapeCode::FontSizeAdd, std::clamp(n, -kPositionLimit, kPositionLimit));
    // The lower bound is -1 here, not 0 as for the text colour, because -1 is the text context's
    // kNoColour and has to get through.
    case Kind::OutlineColour: return EncodeEscape(EscapeCode::OutlineColour, std::clamp(n, -1, kMaxColour));
    case Kind::ShadowColour: return EncodeEscape(EscapeCode::ShadowColour, std::clamp(n, -1, kMaxColour));
    case Kind::OutlineSize: return EncodeEscape(EscapeCode::OutlineSize, std::clamp(n, 1, 5));
    case Kind::IconSize: return EncodeEscape(EscapeCode::IconSize, std::clamp(n, 0, 999));
    default: return "";
  }
}

// The sequence of a code that is its own characters alone.
std::string PlainSequence(Kind kind) {
  switch (kind) {
    case Kind::Ruby: return EncodeEscape(EscapeCode::Ruby);
    case Kind::Image: return EncodeEscape(EscapeCode::Image);
    case Kind::ImageNearest: return EncodeEscape(EscapeCode::ImageNearest);
    case Kind::OutlineOn: return EncodeEscape(EscapeCode::OutlineOn);
    case Kind::OutlineOff: return EncodeEscape(EscapeCode::OutlineOff);
    case Kind::InstantOff: return EncodeEscape(EscapeCode::InstantOff);
    case Kind::InstantOn: return EncodeEscape(EscapeCode::InstantOn);
    case Kind::Pause: return EncodeEscape(EscapeCode::Pause);
    case Kind::KeyWait: return EncodeEscape(EscapeCode::KeyWait);
    case Kind::AutoClose: return EncodeEscape(EscapeCode::AutoClose);
    case Kind::AntiAliasOn: return EncodeEscape(EscapeCode::AntiAliasOn);
    case Kind::AntiAliasOff: return EncodeEscape(EscapeCode::AntiAliasOff);
    case Kind::ShadowOn: return EncodeEscape(EscapeCode::ShadowOn);
    case Kind::ShadowOff: return EncodeEscape(EscapeCode::ShadowOff);
    case Kind::AlignLeft: return EncodeEscape(EscapeCode::AlignLeft);
    case Kind::AlignCentre: return EncodeEscape(EscapeCode::AlignCentre);
    case Kind::AlignRight: return EncodeEscape(EscapeCode::AlignRight);
    case Kind::Backslash:
    case Kind::LoneBackslash: return EncodeEscape(EscapeCode::Backslash);
    default: return "";
  }
}

// These tests depend on the order of the enumerators: value codes up to PictureText, then the
// numbered display codes up to IconSize, then the rest. A new kind has to be put in the right
// group.
bool TakesNumber(Kind kind) { return kind <= Kind::IconSize; }
bool IsDatabaseCode(Kind kind) {
  return kind == Kind::UserDatabase || kind == Kind::ChangeableDatabase || kind == Kind::SystemDatabase;
}
bool IsValueCode(Kind kind) { return kind <= Kind::PictureText; }

// One pass over a text: every code found is replaced, from the last to the first.
class ExpansionPass {
 public:
  ExpansionPass(std::string& text, const MessageTextOptions& options) : text_(text), options_(options) {}

  // Whether a database code inserted a text that may hold codes of its own.
  bool Run() {
    // Positions come from one scan of the unchanged text, and working backwards keeps the earlier
    // ones valid while the length changes. It also resolves nested codes from the inside: in
    // "\v[\v[3]]" the inner code is replaced first, and if variable 3 is 7 the outer one then
    // reads "\v[7]".
    const std::vector<MessageTextCode> codes = MessageText_Scan(text_, options_.valuesOnly);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) Handle(*code);
    return inserted_database_text_;
  }

 private:
  void Handle(const MessageTextCode& code) {
    // Database codes are picked out first, as they may hold up to three numbers and HandleNumbered
    // reads just one.
    if (IsDatabaseCode(code.kind)) {
      HandleDatabase(code);
    } else if (TakesNumber(code.kind)) {
      HandleNumbered(code);
    } else if (code.kind == Kind::CarriageReturn) {
      text_.erase(code.pos, 1);
    } else {
      text_.replace(code.pos, OwnCharacters(code), PlainSequence(code.kind));
    }
  }

  // A code's characters, unless a code written inside them has been replaced first
  // ("\<C>" is both "\<" and "<C>"): then only the backslash, so that the sequence
  // already there stays whole.
  size_t OwnCharacters(const MessageTextCode& code) const {
    const std::string_view own = std::string_view(text_).substr(code.pos, code.size);
    return own.find(static_cast<char>(kEscapeByte)) == std::string_view::npos ? code.size : 1;
  }

  // A code with one number and a "]". Without the "]" it is converted as if the "]"
  // followed its backslash: only the backslash and the first letter are replaced.
  void HandleNumbered(const MessageTextCode& code) {
    const size_t close = text_.find(']', code.pos);
    const int32_t n = ReadNumber(text_, code.pos + code.size);
    if (close == std::string::npos) ReportMissingBracket(MissingBracketMessage(code.kind));
    // Text inserted here does not ask for another pass. Codes inside a string variable are
    // expanded only when a database code in the same text brings the second pass about.
    std::string value = IsValueCode(code.kind) ? ValueOf(code, text_, n, options_) : NumberedSequence(code.kind, n);
    // For "\v[12]" at position 0 the bracket is at 5, so 6 bytes go. In "\v[12" only 2 go, and a
    // value of 7 leaves "7[12".
    const size_t replaced = close == std::string::npos ? 2 : close + 1 - code.pos;
    text_.replace(code.pos, replaced, value);
  }

  // \udb[t], \udb[t:d] or \udb[t:d:f] (and the same for \cdb[ and \sdb[). Only the
  // colons inside the code's brackets count: a ":" later in the text is plain text.
  void HandleDatabase(const MessageTextCode& code) {
    const size_t close = text_.find(']', code.pos);
    if (close == std::string::npos) {
      ReportMissingBracket(MissingBracketMessage(code.kind));
      // Unlike a numbered code, a database code without its bracket stays in the text as written.
      return;
    }
    const size_t first_colon = text_.find(':', code.pos);
    const size_t second_colon = first_colon < close ? text_.find(':', first_colon + 1) : std::string::npos;
    const DatabaseCode database = DatabaseOf(code.kind);
    const int32_t t = ReadNumber(text_, code.pos + code.size);
    std::string value;
    // A colon that was not found is npos, the largest position there is, so this one test covers
    // both no colon and a colon behind the bracket.
    if (first_colon >= close) {
      value = database.database->GetTypeName(t);
    } else if (second_colon >= close) {
      value = database.database->GetDataName(t, ReadNumber(text_, first_colon + 1));
      inserted_database_text_ = true;
    } else {
      const int32_t d = ReadNumber(text_, first_colon + 1);
      const int32_t f = ReadNumber(text_, second_colon + 1);
      const int64_t id = ((int64_t{database.base} + t) * 10000 + d) * 100 + f;
      value = StringOf(id);
      // A number cannot hold codes, so only a field read as a string asks for the second pass.
      if (value == kErrorText) {
        value = IntText(id);
      } else {
        inserted_database_text_ = true;
      }
    }
    text_.replace(code.pos, close + 1 - code.pos, value);
  }

  std::string& text_;
  const MessageTextOptions& options_;
  bool inserted_database_text_ = false;
};

// "@" and a number on the first line: the number goes to system variable 0 and the
// line goes. Without a line feed nothing of the text is left.
void TakeFirstLine(std::string& text) {
  if (text.empty() || text[0] != '@') return;
  const size_t line_feed = text.find('\n');
  if (line_feed == std::string::npos) {
    // The number is not stored in this case: system variable 0 keeps its old value.
    text.clear();
    return;
  }
  // A view into the text itself, so it has to be read before the erase below. From "@12", a line
  // feed and "Hello", the 12 is stored and "Hello" stays.
  const std::string_view line = std::string_view(text).substr(1, line_feed - 1);
  int32_t number = 0;
  if (CountCharacters(line) <= kMaxFirstLineCharacters) {
    number = ReadNumber(line, 0);
  } else {
    // The number is still 0 here, and that 0 is stored below.
    ReportError(Localize("＠後に数字だけでなく、文字が入っている可能性があります"), "", "");
  }
  TextValues.setInt(kMessageNumberVariable, number);
  text.erase(0, line_feed + 1);
}

}  // namespace

std::string MessageText_Expand(std::string text, const MessageTextOptions& options) {
  // Comes before the wrapping, since a prefix would move the "@" away from the first byte. It also
  // comes before the passes, so a "\sys[0]" in the same message already shows the new number.
  if (options.firstLine) TakeFirstLine(text);
  if (options.wrap) text = options.prefix + text + options.suffix;
  int passes = 1;
  for (int pass = 0; pass < passes; ++pass) {
    // The limit is set to a fixed 2 and not raised by one each time, so a data name that contains
    // its own code cannot keep the loop running.
    if (ExpansionPass(text, options).Run()) passes = kMaxPasses;
  }
  return text;
}
