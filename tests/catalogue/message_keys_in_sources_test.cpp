// Every message key written in the program's sources must stand in the table: a
// mistyped key would show "<ERROR STRING>" in both languages and never be noticed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/message_table.h"

namespace {

// The line is the one where the function name stands, even if the literal follows further down.
// The key has its escapes resolved, so it compares directly with the table's keys.
struct KeyUse {
  int line;
  std::string key;
};

// Bytes of 0x80 and above are not part of a word, so UTF-8 text outside literals separates words.
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Each branch adds one more byte of six payload bits. U+3000 takes the third branch: 3 goes into
// the lead byte, and the rest is zero, giving E3 80 80.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads C++ source just well enough to find the calls: comments, character and raw
// string literals are skipped, and a call whose argument is one literal (or adjacent
// literals) followed by ')' yields its key. Keys passed in variables are not seen.
class SourceScanner {
 public:
  explicit SourceScanner(std::string text) : text_(std::move(text)) {}

  // Works once per scanner, since the position stays at the end of the text afterwards.
  std::vector<KeyUse> KeyUses() {
    std::vector<KeyUse> uses;
    while (pos_ < text_.size()) {
      // This must come before the word test, or names inside comments and literals would count as
      // calls.
      if (SkipCommentOrLiteral()) continue;
      if (!IsIdentifierChar(text_[pos_])) {
        Advance();
        continue;
      }
      // Taking the whole word keeps NotLocalize from matching by its ending.
      std::string word = TakeIdentifier();
      if (word != "Localize" && word != "LocalizeW") continue;
      int line = line_;
      SkipBlanks();
      // Nothing is consumed here, so the next pass examines this character and can still recognise
      // a literal that starts with it.
      if (Peek() != '(') continue;
      Advance();
      std::string key;
      bool any = false;
      // Adjacent literals are joined as the compiler would: "前半" followed by "後半" gives one key.
      for (SkipBlanks(); Peek() == '"'; SkipBlanks()) {
        key += TakeStringLiteral();
        any = true;
      }
      // Anything else after the literal means the argument is a larger expression. The flag tells
      // an empty literal, which is a key, from no literal at all.
      if (any && Peek() == ')') uses.push_back({line, key});
    }
    return uses;
  }

 private:
  // Returns a zero character past the end, so callers can compare without a bounds check of their
  // own.
  char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  // Line breaks are counted only here. Code that changes the position directly must not pass over
  // one unless it jumps to the end of the text. The position must be inside the text on entry.
  void Advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  bool StartsWith(std::string_view s) const { return std::string_view(text_).substr(pos_, s.size()) == s; }

  void SkipBlanks() {
    // Loops because blanks and further comments may follow a comment.
    for (;;) {
      while (pos_ < text_.size() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) Advance();
      if (!StartsWith("//") && !StartsWith("/*")) return;
      SkipCommentOrLiteral();
    }
  }

  bool SkipCommentOrLiteral() {
    if (StartsWith("//")) {
      while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
      return true;
    }
    if (StartsWith("/*")) {
      pos_ += 2;
      while (pos_ < text_.size() && !StartsWith("*/")) Advance();
      // An unclosed comment ends with the text, and the position must not run past it.
      pos_ = std::min(pos_ + 2, text_.size());
      return true;
    }
    // In 1'000'000 each quote follows a digit. Taken as the start of a character literal, it would
    // swallow the code after the number.
    bool after_identifier = pos_ > 0 && IsIdentifierChar(text_[pos_ - 1]);
    if (text_[pos_] == '\'' && !after_identifier) {  // not a digit separator
      Advance();
      while (pos_ < text_.size() && text_[pos_] != '\'') {
        // Passes the backslash here and the escaped character below, so the quote in '\'' does not
        // end the literal early.
        if (text_[pos_] == '\\') Advance();
        if (pos_ < text_.size()) Advance();
      }
      if (pos_ < text_.size()) Advance();
      return true;
    }
    if (text_[pos_] == '"') {
      // The R was already consumed as a word, so it is looked up backwards. It must stand alone or
      // follow an encoding prefix, as in u8R; in BAR"x" the literal is an ordinary one.
      bool raw = pos_ > 0 && text_[pos_ - 1] == 'R' && (pos_ < 2 || !IsIdentifierChar(text_[pos_ - 2]) ||
                                                        text_[pos_ - 2] == '8' || text_[pos_ - 2] == 'u' ||
                                                        text_[pos_ - 2] == 'U' || text_[pos_ - 2] == 'L');
      raw ? SkipRawLiteral() : static_cast<void>(TakeStringLiteral());
      return true;
    }
    return false;
  }

  void SkipRawLiteral() {
    size_t open = text_.find('(', pos_);
    if (open == std::string::npos) {
      pos_ = text_.size();
      return;
    }
    // The closing mark repeats the delimiter between the quote and the parenthesis: R"raw( ends
    // only at )raw". Quotes and backslashes before that have no meaning.
    std::string close = ")" + text_.substr(pos_ + 1, open - pos_ - 1) + "\"";
    size_t end = text_.find(close, open);
    size_t stop = end == std::string::npos ? text_.size() : end + close.size();
    while (pos_ < stop) Advance();
  }

  // Also takes words that begin with a digit, so numbers are passed over in the same way.
  std::string TakeIdentifier() {
    size_t start = pos_;
    while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The literal's value, escapes resolved; the scanner stands after its closing quote.
  std::string TakeStringLiteral() {
    std::string value;
    Advance();  // opening quote
    // Stopping at a line break limits the damage of a stray quote to its own line.
    while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
      if (text_[pos_] != '\\') {
        value += text_[pos_];
        Advance();
        continue;
      }
      Advance();
      value += TakeEscape();
    }
    if (pos_ < text_.size()) Advance();  // closing quote
    return value;
  }

  std::string TakeEscape() {
    char c = Peek();
    if (c == '\0') return {};
    Advance();
    switch (c) {
      case 'n': return "\n";
      case 'r': return "\r";
      case 't': return "\t";
      case 'a': return "\a";
      case 'b': return "\b";
      case 'f': return "\f";
      case 'v': return "\v";
      // The value is cut to one byte, so \x41 yields "A".
      case 'x': return std::string(1, static_cast<char>(TakeDigits(16, 8)));
      case 'u': return Utf8Of(TakeDigits(16, 4));
      case 'U': return Utf8Of(TakeDigits(16, 8));
      default:
        if (c >= '0' && c <= '7') {
          // The first digit belongs to the number, so it is put back for TakeDigits: \101 gives
          // 1*64 + 0*8 + 1 = 65, again "A".
          --pos_;
          return std::string(1, static_cast<char>(TakeDigits(8, 3)));
        }
        return std::string(1, c);  // \\ \" \' \?
    }
  }

  uint32_t TakeDigits(int base, int most) {
    uint32_t value = 0;
    for (int i = 0; i < most; ++i) {
      char c = Peek();
      // The value 99 lies above either base used here, so any other character, including the zero
      // at the end of the text, stops the loop.
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
      if (digit >= base) break;
      value = value * base + digit;
      Advance();
    }
    return value;
  }

  static std::string Utf8Of(uint32_t cp) {
    std::string out;
    AppendUtf8(out, cp);
    return out;
  }

  std::string text_;
  size_t pos_ = 0;
  int line_ = 1;
};

std::vector<std::string> Keys(const std::string& source) {
  std::vector<std::string> keys;
  for (const KeyUse& use : SourceScanner(source).KeyUses()) keys.push_back(use.key);
  return keys;
}

TEST(MessageKeysInSources, ScannerFindsLiteralKeysOnly) {
  // The sample is a raw literal, so its escapes reach the scanner as written. Its own delimiter
  // keeps the raw literal inside it from ending it early.
  const std::string source = R"cpp(
    const char* Localize(std::string_view key);         // a declaration: no key
    // Localize("in a line comment")
    /* Localize("in a block comment") */
    auto a = Localize("エラー");
    auto b = LocalizeW( "格納先 %d" );
    auto c = ::Localize("改行\r\nと\"引用\"\\と\x41\u3000");
    auto d = Localize("前半"
                      "後半");
    auto e = Localize(name);                             // a variable: exempt
    auto f = Localize(flag ? "a" : "b");
    auto g = std::string(R"raw(Localize("in a raw literal"))raw");
    auto h = NotLocalize("other function");
    int i = 1'000'000; auto j = Localize("after a digit separator");
    char k = '"'; auto l = Localize /* note */ ("after a comment");
  )cpp";
  std::vector<std::string> expected = {"エラー",         "格納先 %d", "改行\r\nと\"引用\"\\とA　", "前半後半",
                                       "after a digit separator", "after a comment"};
  EXPECT_EQ(Keys(source), expected);
}

TEST(MessageKeysInSources, EveryLiteralKeyStandsInTheTable) {
  const char* source_dir = std::getenv("GAME_SOURCE_DIR");
  // Must stop the test here, because a path cannot be built from a null pointer.
  ASSERT_NE(source_dir, nullptr) << "GAME_SOURCE_DIR is not set";
  std::filesystem::path src = std::filesystem::path(source_dir) / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;

  // The set holds views and copies no text, so the table's keys must outlive it.
  std::set<std::string_view> table;
  for (const MessageRow& row : MessageRows()) table.insert(row.key);

  int files = 0;
  std::ostringstream missing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    for (const KeyUse& use : SourceScanner(text).KeyUses()) {
      // Every missing key is collected with its file and line, so one run reports them all.
      if (!table.contains(use.key)) {
        missing << std::filesystem::relative(entry.path(), source_dir).string() << ":" << use.line << ": \""
                << use.key << "\"\n";
      }
    }
  }
  // Guards against a pass that means nothing because no source file was read.
  EXPECT_GT(files, 0);
  EXPECT_EQ(missing.str(), "") << "keys not in the message table";
}

}  // namespace
