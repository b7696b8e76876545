// The walk that finds the written codes of a message text. It only records where the
// codes stand; the expansion replaces them from the last to the first, so that an inner
// code is replaced before the code around it reads its number.
#include <algorithm>
#include <array>

#include "data/escaped_text.h"
#include "platform/fonts.h"
#include "text/message_text_expand.h"

namespace {

using Kind = MessageTextCodeKind;

constexpr int kUtf8CodePage = 65001;

// A written code: the characters after its backslash.
struct WrittenCode {
  std::string_view letters;
  Kind kind;
};

// No entry is a prefix of another, so the first match is the code.
constexpr std::array<WrittenCode, 52> kWrittenCodes{{
    {"v[", Kind::Variable},
    {"v1[", Kind::SpareVariable},
    {"v2[", Kind::SpareVariable},
    {"v3[", Kind::SpareVariable},
    {"v4[", Kind::SpareVariable},
    {"v5[", Kind::SpareVariable},
    {"v6[", Kind::SpareVariable},
    {"v7[", Kind::SpareVariable},
    {"v8[", Kind::SpareVariable},
    {"v9[", Kind::SpareVariable},
    {"s[", Kind::String},
    {"self[", Kind::MapSelf},
    {"cself[", Kind::CommonSelf},
    {"sys[", Kind::SystemVariable},
    {"sysS[", Kind::SystemString},
    {"udb[", Kind::UserDatabase},
    {"cdb[", Kind::ChangeableDatabase},
    {"sdb[", Kind::SystemDatabase},
    {"pic[", Kind::PictureText},
    {"c[", Kind::Colour},
    {"f[", Kind::FontSize},
    {"m[", Kind::LineHeight},
    {"-[", Kind::CharSpacing},
    {"sp[", Kind::Speed},
    {"font[", Kind::FontSlot},
    {"space[", Kind::LineSpacing},
    {"i[", Kind::Icon},
    {"iS[", Kind::IconNearest},
    {"mx[", Kind::MoveX},
    {"my[", Kind::MoveY},
    {"ax[", Kind::SetX},
    {"ay[", Kind::SetY},
    {"bx[", Kind::LineStartX},
    {"f+[", Kind::FontSizeAdd},
    {"cE[", Kind::OutlineColour},
    {"cS[", Kind::ShadowColour},
    {"wE[", Kind::OutlineSize},
    {"isize[", Kind::IconSize},
    {"r[", Kind::Ruby},
    {"img[", Kind::Image},
    {"imgS[", Kind::ImageNearest},
    {"E", Kind::OutlineOn},
    {"N", Kind::OutlineOff},
    {"<", Kind::InstantOff},
    {">", Kind::InstantOn},
    {".", Kind::Pause},
    {"!", Kind::KeyWait},
    {"^", Kind::AutoClose},
    {"A+", Kind::AntiAliasOn},
    {"A-", Kind::AntiAliasOff},
    {"sh+", Kind::ShadowOn},
    {"sh-", Kind::ShadowOff},
}};

constexpr std::array<WrittenCode, 3> kAlignments{{
    {"<L>", Kind::AlignLeft},
    {"<C>", Kind::AlignCentre},
    {"<R>", Kind::AlignRight},
}};

// Characters after a backslash that begin some code; a backslash before any other
// character (or at the end) stands for itself.
constexpr std::string_view kCodeInitials = "!-.<>AEN\\^abcfimprsuvw";

// Recorded in values-only mode: the value codes, except the picture text.
bool RecordedInValuesOnly(Kind kind) { return kind <= Kind::SystemDatabase; }

const WrittenCode* MatchAfterBackslash(std::string_view text, size_t pos) {
  const std::string_view rest = text.substr(pos + 1);
  for (const WrittenCode& code : kWrittenCodes) {
    if (rest.substr(0, code.letters.size()) != code.letters) continue;
    // These two read the character after their "[" without looking.
    const bool needs_more = code.kind == Kind::Variable || code.kind == Kind::PictureText;
    if (needs_more && rest.size() == code.letters.size()) return nullptr;
    return &code;
  }
  return nullptr;
}

const WrittenCode* AlignmentAt(std::string_view text, size_t pos) {
  for (const WrittenCode& code : kAlignments) {
    if (text.substr(pos, code.letters.size()) == code.letters) return &code;
  }
  return nullptr;
}

// A sequence is skipped by its length byte as it stands, bounded by the text.
size_t SequenceSize(std::string_view text, size_t pos) {
  const size_t length = pos + 1 < text.size() ? static_cast<uint8_t>(text[pos + 1]) : 0;
  return std::min(length + 1, text.size() - pos);
}

// Records the code a backslash starts and gives how far the walk moves on.
size_t ScanBackslash(std::string_view text, size_t pos, bool values_only, std::vector<MessageTextCode>& codes) {
  if (pos + 1 < text.size() && text[pos + 1] == '\\') {
    if (!values_only) codes.push_back({pos, 2, Kind::Backslash});
    return 2;
  }
  if (const WrittenCode* code = MatchAfterBackslash(text, pos)) {
    if (!values_only || RecordedInValuesOnly(code->kind)) codes.push_back({pos, 1 + code->letters.size(), code->kind});
  } else if (pos + 1 >= text.size() || kCodeInitials.find(text[pos + 1]) == std::string_view::npos) {
    if (!values_only) codes.push_back({pos, 1, Kind::LoneBackslash});
  }
  return 1;
}

}  // namespace

std::vector<MessageTextCode> MessageText_Scan(std::string_view text, bool valuesOnly) {
  std::vector<MessageTextCode> codes;
  size_t pos = 0;
  while (pos < text.size()) {
    const char byte = text[pos];
    if (static_cast<uint8_t>(byte) == kEscapeByte) {
      pos += SequenceSize(text, pos);
    } else if (byte == '\r') {
      if (!valuesOnly) codes.push_back({pos, 1, Kind::CarriageReturn});
      ++pos;
    } else if (const WrittenCode* alignment = byte == '<' ? AlignmentAt(text, pos) : nullptr) {
      if (!valuesOnly) codes.push_back({pos, alignment->letters.size(), alignment->kind});
      pos += alignment->letters.size();
    } else if (byte == '\\') {
      pos += ScanBackslash(text, pos, valuesOnly, codes);
    } else {
      pos += static_cast<size_t>(std::max(1, platform::GetCharBytes(kUtf8CodePage, text, pos)));
    }
  }
  return codes;
}
