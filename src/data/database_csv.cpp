/*
 * Turns the items of one database type into CSV text and reads such text back into items. Export
 * appends the header and rows to one string, then writes it out in a single step. Import loads the
 * file into the shared DataFileStream and hands a view of its buffer to a byte-driven parser,
 * which passes finished fields to SetInt or SetString. The buffer must therefore stay loaded until
 * parsing ends. Columns are matched to fields by position alone.
 */
#include "data/database_csv.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/game_data_file_stream.h"
#include "platform/files.h"

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEscape = '\x01';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum FieldKind { kOtherField = 0, kIntField = 1, kStringField = 2 };

// The thousands of a field code select its kind: 1003 is an integer field, 2000 a string field and
// 3000 neither.
FieldKind KindOfCode(int32_t code) {
  if (code >= 1000 && code <= 1999) return kIntField;
  if (code >= 2000 && code <= 2999) return kStringField;
  return kOtherField;
}

// Bytes of the escape sequence at `at`: 0x01, its length byte L and L - 1 more, cut
// at the end of the text; a damaged length byte never reaches past it.
size_t EscapeLength(std::string_view text, size_t at) {
  size_t left = text.size() - at;
  size_t length = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0;
  // The result is at least 1, so callers always advance. With L = 5 the sequence takes 6 bytes; a
  // zero or absent L counts as 1, and a lone 0x01 at the end takes 1 byte.
  return std::min(left, 1 + std::max<size_t>(length, 1));
}

// Quotes inside a quoted value are doubled, as the importer reads them; escape
// sequences are copied whole, since their argument bytes are not text.
void AppendQuoted(std::string* out, std::string_view value) {
  out->push_back(kQuote);
  for (size_t i = 0; i < value.size();) {
    if (value[i] == kEscape) {
      size_t n = EscapeLength(value, i);
      out->append(value.substr(i, n));
      i += n;
      continue;
    }
    if (value[i] == kQuote) out->push_back(kQuote);
    out->push_back(value[i++]);
  }
  out->push_back(kQuote);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading blanks (line ends too: a quoted number may span one), an optional sign,
// then digits up to the first other character.
int32_t ParseCsvInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // A plus sign is consumed as well but leaves the value positive. Text without digits gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2^32 keeps any number of digits from overflowing, yet stays beyond both int32
    // limits, so the clamp below still sees the excess: 99999999999 becomes 2147483647.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The import's state machine. The counting pass runs the very same states as the
// storing pass, so both agree on where rows end.
class CsvParser {
 public:
  CsvParser(Game_Database& db, int32_t t, int32_t d0, int32_t m, bool store, bool utf8)
      : db_(db), t_(t), d0_(d0), d_(d0), m_(m), store_(store), utf8_(utf8) {
    int32_t count = db.GetFieldCount(t);
    for (int32_t f = 0; f < count; ++f) kinds_.push_back(KindOfCode(db.types[t].field_codes[f]));
  }

  int Run(std::string_view body) {
    for (size_t i = 0; i < body.size();) {
      char c = body[i];
      // Escapes are taken out before any other test, because their argument bytes may equal a
      // quote, comma or line feed and would otherwise end the field.
      if (c == kEscape) {
        i += Escape(body, i);
        continue;
      }
      // Only a pair inside quotes stands for one quote character; a single one goes on to Byte and
      // closes the value. So "a""b" is read as a"b.
      if (c == kQuote && state_ == kInQuotes && i + 1 < body.size() && body[i + 1] == kQuote) {
        field_.push_back(kQuote);
        i += 2;
        continue;
      }
      if (Byte(c)) return rows_;
      ++i;
    }
    return Finish();
  }

 private:
  // In kAfterQuote the value is already stored, and whatever follows up to the next comma or line
  // feed is dropped. A quote met in kUnquoted is skipped without changing the state.
  enum State { kFieldStart = 0, kInQuotes = 1, kUnquoted = 2, kAfterQuote = 3 };

  size_t Escape(std::string_view body, size_t at) {
    size_t n = EscapeLength(body, at);
    if (state_ == kAfterQuote) return n;
    field_.append(body.substr(at, n));
    // An escape can be the first thing in a field, so it has to start an unquoted value just as an
    // ordinary character does.
    if (state_ == kFieldStart) state_ = kUnquoted;
    return n;
  }

  // One byte of the table; true when the row limit has been reached.
  bool Byte(char c) {
    switch (c) {
      case kCarriageReturn:
        return false;
      case kQuote:
        if (state_ == kFieldStart)
          state_ = kInQuotes;
        else if (state_ == kInQuotes)
          StoreField(), state_ = kAfterQuote;
        return false;
      case kComma:
        if (state_ == kInQuotes)
          field_.push_back(c);
        else
          NextField();
        return false;
      case kLineFeed:
        if (state_ == kInQuotes) {
          // Carriage returns are skipped in every state, so the pair is rebuilt here; a quoted
          // line break becomes CR LF whether the file used LF or CR LF.
          field_ += "\r\n";
          return false;
        }
        // A field still at its start is not stored here: exported rows end with a comma, and the
        // nothing after it is no field. A quoted value was stored at its closing quote.
        if (state_ == kUnquoted) StoreField();
        return EndRow();
      default:
        if (state_ == kAfterQuote) return false;
        field_.push_back(c);
        if (state_ == kFieldStart) state_ = kUnquoted;
        return false;
    }
  }

  void NextField() {
    // An empty field before a comma is stored, overwriting the item with 0 or an empty string.
    if (state_ == kFieldStart || state_ == kUnquoted) StoreField();
    state_ = kFieldStart;
    ++f_;
  }

  bool EndRow() {
    ++d_;
    ++rows_;
    // rows_ is at least 1 here, so an m_ of 0 or less never matches and means no limit.
    if (rows_ == m_) return true;
    f_ = 0;
    state_ = kFieldStart;
    field_.clear();
    return false;
  }

  // The text ended before m rows: an unfinished row counts, and its last unquoted
  // field is stored like any other.
  int Finish() {
    // Text ending right after a line feed adds no row. For "1,2", a line feed and "3", the 3 is
    // stored and the result is 2.
    if (state_ == kFieldStart && f_ == 0) return d_ - d0_;
    if (state_ == kUnquoted) StoreField();
    return d_ - d0_ + 1;
  }

  void StoreField() {
    // Columns beyond the type's fields are ignored. The text is cleared even when nothing is
    // stored, which keeps the counting pass in step.
    if (store_ && f_ >= 0 && static_cast<size_t>(f_) < kinds_.size()) {
      if (kinds_[f_] == kIntField) {
        db_.SetInt(t_, d_, f_, ParseCsvInteger(field_));
      } else if (kinds_[f_] == kStringField) {
        db_.SetString(t_, d_, f_,
                      utf8_ ? field_ : std::string(ConvertCodePageToUtf8(field_, GameCodePageLocale())));
      }
    }
    field_.clear();
  }

  Game_Database& db_;
  int32_t t_, d0_, d_, m_;
  bool store_, utf8_;
  std::vector<FieldKind> kinds_;
  State state_ = kFieldStart;
  int32_t f_ = 0;
  int rows_ = 0;
  std::string field_;
};

}  // namespace

void BuildDatabaseCsvText(std::string* output, const Game_Database& db, int32_t t, int32_t d0, int32_t n) {
  output->append(kByteOrderMark);
  int32_t field_count = db.GetFieldCount(t);
  for (int32_t f = 0; f < field_count; ++f) {
    AppendQuoted(output, db.GetFieldName(t, f));
    output->push_back(kComma);
  }
  output->append("\r\n");
  // The sum is taken in 64 bits so that a large d0 + n cannot wrap around. A zero or negative n
  // writes the header only.
  int64_t end = std::min<int64_t>(static_cast<int64_t>(d0) + n, std::numeric_limits<int32_t>::max());
  for (int64_t d = d0; d < end; ++d) {
    for (int32_t f = 0; f < field_count; ++f) {
      FieldKind kind = KindOfCode(db.types[t].field_codes[f]);
      if (kind == kIntField) {
        output->append(std::to_string(db.GetInt(t, static_cast<int32_t>(d), f)));
        output->push_back(kComma);
      } else if (kind == kStringField) {
        AppendQuoted(output, db.GetString(t, static_cast<int32_t>(d), f));
        output->push_back(kComma);
      }
    }
    output->append("\r\n");
  }
}

int ParseDatabaseCsv(std::string_view text, Game_Database& db, int32_t t, int32_t d0, int32_t m, bool store) {
  // The table ends at the first NUL byte; without one, find returns npos and min keeps the full
  // size.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  bool utf8 = true;
  if (text.substr(0, 3) == kByteOrderMark) {
    text.remove_prefix(3);
  } else {
    // Without a byte-order mark the whole text decides, header included. If it is not valid UTF-8,
    // string fields are converted from the game's code page as they are stored.
    utf8 = IsValidUtf8(text);
  }
  DataFileStream.SetUtf8Flag(utf8 ? 1 : 0);
  size_t header_end = text.find(kLineFeed);
  // A text with no line feed holds at most a header, so there are no rows to read.
  if (header_end == std::string_view::npos) return 0;
  CsvParser parser(db, t, d0, m, store, utf8);
  return parser.Run(text.substr(header_end + 1));
}

bool Game_Database::ExportCsv(const std::string& path, int32_t t, int32_t d0, int32_t n) const {
  std::string text;
  BuildDatabaseCsvText(&text, *this, t, d0, n);
  // A failed write keeps the file that was there.
  return platform::WriteWholeFileSafely(path, text.data(), text.size()) == platform::FileWriteResult::kWritten;
}

int Game_Database::ImportCsv(const std::string& path, int32_t t, int32_t d0, int32_t m, bool store,
                             const std::string& shown_name) {
  if (!DataFileStream.LoadFile(path)) {
    ReportError(Localize("読み込みエラー"),
                FormatText(Localize("データファイル %s がありません"), shown_name.empty() ? path : shown_name),
                FormatEventLocation());
    return 0;
  }
  std::span<uint8_t> bytes = DataFileStream.Buffer();
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int rows = ParseDatabaseCsv(text, *this, t, d0, m, store);
  // Releasing comes last because text points into the stream's buffer.
  DataFileStream.Release();
  return rows;
}
