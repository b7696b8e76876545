#pragma once
// The game's basic settings from "BasicData/Game.dat": setting bytes, setting strings
// and 16-bit setting values, addressed by index. Reading the file also picks the
// code-page row for later data text (`CodePageIndex`) and the message language
// (`LanguageIndex`).
//
// The lists only grow: a file with fewer entries than a list holds leaves the later
// entries as they were (their defaults, or what an earlier read gave them).

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kDefaultSettingByteCount = 35;
inline constexpr int kDefaultSettingStringCount = 13;
inline constexpr int kDefaultSettingValueCount = 22;

// Indexes the reader itself looks at.
inline constexpr int kSettingByteTileSize = 0;
inline constexpr int kSettingByteCodePage = 17;
inline constexpr int kSettingByteLanguage = 20;
inline constexpr int kSettingByteFreeScreenSize = 21;
inline constexpr int kSettingStringTitle = 0;
inline constexpr int kSettingStringTitlePlus = 8;  // shown after the title in the caption
inline constexpr int kSettingValueDataVersion = 15;
inline constexpr int kSettingValueScreenWidth = 16;
inline constexpr int kSettingValueScreenHeight = 17;
inline constexpr int kSettingValueEditorVersion = 18;

// The newest data version, and the one older code-page data is taken to be.
inline constexpr int kNewestDataVersion = 10000;
inline constexpr int kCodePageDataVersion = 229;
// The authoring tool version this program matches, in hundredths (3.13).
inline constexpr int kOwnEditorVersion = 313;

inline constexpr uint8_t kGameDatFormatByte = 0xC2;
inline constexpr uint8_t kGameDatFormatByteAlt = 0xC3;

class Game_Settings {
 public:
  // Sizes the lists and writes the defaults. Runs once before main.
  static void SetDefaults();
  // Reads Game.dat through the file layer: 1 when read and accepted, 0 on failure.
  // `show_errors` enables the message boxes (missing file, newer editor version).
  static int Load(std::string_view path, bool show_errors);

  // Out-of-range indexes read as 0 or empty text.
  static int8_t GetByte(int index);
  static const std::string& GetString(int index);
  static int16_t GetValue(int index);
  static int ByteCount();
  static int StringCount();
  static int ValueCount();
  // Writes grow the list as needed; negative indexes are ignored.
  static void SetByte(int index, int8_t value);
  static void SetString(int index, std::string value);
  static void SetValue(int index, int16_t value);

  // True when the last Load failed on the format byte: the file exists but is damaged
  // or from a newer tool, so no other Game.dat is looked for.
  static inline bool LastLoadFoundDamage = false;

  // 1 when the last read Game.dat stores UTF-8 strings, 0 for code-page strings, -1
  // before the first read.
  static inline int Utf8Flag = -1;
};
