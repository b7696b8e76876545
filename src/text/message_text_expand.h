#pragma once
// MessageText_Expand: turns the text a game creator wrote into EscapedText. Value codes
// (\v[5], \s[2], \udb[1:2:3], ...) become the values they name in the running script's
// context; display codes (\c[3], \E, <C>, ...) become their escape sequences; carriage
// returns go. Every event command that takes a text runs it through here, so this is
// the one place that knows the written codes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a call expands in, and how. The ids are the running script's own.
struct MessageTextOptions {
  int32_t mapEventId = -1;     // whose self variables \self[ reads
  int32_t commonEventId = -1;  // whose self variables \cself[ reads
  int32_t mapNumber = -1;      // the map of those self variables; -1 the current map
  // Only the value codes are replaced; everything else stays as written (file names,
  // addresses, event names).
  bool valuesOnly = false;
  // The text is put between prefix and suffix before it is expanded.
  bool wrap = false;
  std::string prefix;
  std::string suffix;
  // A first line "@" followed by a number is taken off and the number stored into
  // system variable 0.
  bool firstLine = false;
};

std::string MessageText_Expand(std::string text, const MessageTextOptions& options = {});

// What a written code at some position is.
enum class MessageTextCodeKind : uint8_t {
  // Value codes.
  Variable,        // \v[
  SpareVariable,   // \v1[ .. \v9[
  String,          // \s[
  MapSelf,         // \self[
  CommonSelf,      // \cself[
  SystemVariable,  // \sys[
  SystemString,    // \sysS[
  UserDatabase,    // \udb[
  ChangeableDatabase,  // \cdb[
  SystemDatabase,  // \sdb[
  PictureText,     // \pic[
  // Display codes with a number.
  Colour,         // \c[
  FontSize,       // \f[
  LineHeight,     // \m[
  CharSpacing,    // \-[
  Speed,          // \sp[
  FontSlot,       // \font[
  LineSpacing,    // \space[
  Icon,           // \i[
  IconNearest,    // \iS[
  MoveX,          // \mx[
  MoveY,          // \my[
  SetX,           // \ax[
  SetY,           // \ay[
  LineStartX,     // \bx[
  FontSizeAdd,    // \f+[
  OutlineColour,  // \cE[
  ShadowColour,   // \cS[
  OutlineSize,    // \wE[
  IconSize,       // \isize[
  // Display codes whose argument the renderer reads as text.
  Ruby,           // \r[
  Image,          // \img[
  ImageNearest,   // \imgS[
  // Display codes without an argument.
  OutlineOn,      // \E
  OutlineOff,     // \N
  InstantOff,     // \<
  InstantOn,      // \>
  Pause,          // \.
  KeyWait,        // \!
  AutoClose,      // \^
  AntiAliasOn,    // \A+
  AntiAliasOff,   // \A-
  ShadowOn,       // \sh+
  ShadowOff,      // \sh-
  AlignLeft,      // <L>
  AlignCentre,    // <C>
  AlignRight,     // <R>
  Backslash,      // two backslashes
  LoneBackslash,  // a backslash before a character that begins no code
  CarriageReturn,
};

struct MessageTextCode {
  size_t pos = 0;
  // The code's own written characters: up to and including its "[" for the codes
  // with an argument, the whole code for the others.
  size_t size = 0;
  MessageTextCodeKind kind = MessageTextCodeKind::LoneBackslash;
};

// The written codes of a text in increasing position. Codes written inside another
// code's brackets are listed too, at their own positions. With `valuesOnly` only the
// value codes other than \pic[ are listed.
std::vector<MessageTextCode> MessageText_Scan(std::string_view text, bool valuesOnly);
