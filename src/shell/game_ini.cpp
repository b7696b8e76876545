#include "shell/game_ini.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/dialogs.h"
#include "platform/file_source.h"
#include "platform/files.h"

namespace {

constexpr std::string_view kSettingsTemplate =
    "Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ "
    "3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%"
    "d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
constexpr std::string_view kLookupMiss = "<ERROR STRING>";

// How much of the text after "Name=" an integer key reads.
constexpr size_t kToLineEnd = std::numeric_limits<size_t>::max();

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The C library's atoi, but with the value held to the 32-bit range instead of
// undefined behaviour on overflow.
int32_t AsciiToInt(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && IsCSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (field[i] - '0'), int64_t{1} << 32);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The text after the first "name=", or nothing when the key is absent.
bool FindValue(std::string_view text, std::string_view name, std::string_view* rest) {
  std::string pattern(name);
  pattern += '=';
  size_t at = text.find(pattern);
  if (at == std::string_view::npos) return false;
  *rest = text.substr(at + pattern.size());
  return true;
}

std::string_view UpToLineEnd(std::string_view rest) { return rest.substr(0, rest.find('\n')); }

void ReadInt(std::string_view text, std::string_view name, size_t width, int32_t* value) {
  std::string_view rest;
  if (!FindValue(text, name, &rest)) return;
  *value = AsciiToInt(width == kToLineEnd ? UpToLineEnd(rest) : rest.substr(0, width));
}

void ReadString(std::string_view text, std::string_view name, std::string* value) {
  std::string_view rest;
  if (!FindValue(text, name, &rest)) return;
  std::string_view line = UpToLineEnd(rest);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  value->assign(line);
}

std::string GameIniPath() { return GetExeFolderUtf8() + kGameIniFileName; }

// The text of the link at `resolved`, or nothing when no link stands there.
std::optional<std::string> LinkAt(const std::string& resolved) {
  std::error_code error;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(resolved, error))) return std::nullopt;
  const std::filesystem::path target = std::filesystem::read_symlink(resolved, error);
  return error ? std::string("another file") : target.string();
}

// Start-up empties the error log only after the first write of the file: a note made
// before then waits for it.
bool error_log_begun = false;
std::string held_note;

// A player may keep the file as a link to settings elsewhere; the write never goes
// through it (in a downloaded game it could point anywhere), so the first write of the
// run puts a file in its place. The player must hear why the linked file no longer
// changes.
void SayLinkReplaced(const std::string& target) {
  held_note = std::string(kGameIniFileName) + " was a link to " + target +
              "; a file of its own now stands in its place and holds the settings, and the linked file is no "
              "longer written";
  std::fprintf(stderr, "Game: %s\n", held_note.c_str());
  if (error_log_begun) LogHeldGameIniNote();
}

}  // namespace

GameIniValues ParseGameIni(std::string_view bytes) {
  std::string text(bytes.substr(0, bytes.find('\0')));
  std::erase(text, ' ');
  GameIniValues v;
  ReadInt(text, "Start", kToLineEnd, &v.Start);
  ReadInt(text, "SoftModeFlag", 1, &v.SoftModeFlag);
  ReadInt(text, "WindowModeFlag", 2, &v.WindowModeFlag);
  ReadInt(text, "SEandBGM", 1, &v.SEandBGM);
  ReadInt(text, "FrameSkip", 1, &v.FrameSkip);
  ReadString(text, "Proxy", &v.Proxy);
  ReadString(text, "ProxyPort", &v.ProxyPort);
  ReadInt(text, "ScreenShotFlag", 1, &v.ScreenShotFlag);
  ReadInt(text, "F12_Reset", 1, &v.F12_Reset);
  ReadInt(text, "Display_Number", 1, &v.Display_Number);
  ReadInt(text, "Old_DirectX_Use", 1, &v.Old_DirectX_Use);
  ReadInt(text, "ClipBoard_Use", 1, &v.ClipBoard_Use);
  ReadInt(text, "MainText_to_ClipBoard", 1, &v.MainText_to_ClipBoard);
  ReadInt(text, "SelectedText_to_ClipBoard_F2", 1, &v.SelectedText_to_ClipBoard_F2);
  return v;
}

bool ReadGameIni(int32_t* start, int32_t* soft_mode, int32_t* window_mode, int32_t* sound_mode,
                 int32_t* frame_mode) {
  // Read whole: a file the player padded past any fixed buffer still reads every key.
  std::vector<uint8_t> bytes;
  if (!platform::CurrentFileSource().ReadWhole(GameIniPath(), &bytes)) bytes.clear();
  GameIniValues v = ParseGameIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  *start = v.Start;
  *soft_mode = v.SoftModeFlag;
  *window_mode = v.WindowModeFlag;
  *sound_mode = v.SEandBGM;
  *frame_mode = v.FrameSkip;
  Proxy = v.Proxy;
  ProxyPort = v.ProxyPort;
  ScreenShotFlag = v.ScreenShotFlag;
  F12_Reset = v.F12_Reset;
  Display_Number = v.Display_Number;
  Old_DirectX_Use = v.Old_DirectX_Use;
  ClipBoard_Use = v.ClipBoard_Use;
  MainText_to_ClipBoard = v.MainText_to_ClipBoard;
  SelectedText_to_ClipBoard_F2 = v.SelectedText_to_ClipBoard_F2;
  GameIniWasRead = true;
  return true;
}

std::string FormatGameIni(int32_t start, int32_t frame_mode) {
  std::string_view format = Localize(kSettingsTemplate);
  // A language without the row must not leave the player a file of "<ERROR STRING>".
  if (format == kLookupMiss) format = kSettingsTemplate;
  return FormatText(format, start, SoftModeFlag, WindowModeFlag, SEandBGM, frame_mode, Proxy, ProxyPort,
                    ScreenShotFlag, F12_Reset, Display_Number, Old_DirectX_Use, ClipBoard_Use,
                    MainText_to_ClipBoard, SelectedText_to_ClipBoard_F2);
}

bool WriteGameIni(int32_t start, int32_t frame_mode) {
  const std::string resolved = platform::ResolvePath(GameIniPath());
  const std::optional<std::string> link = LinkAt(resolved);
  if (platform::WriteTextFile(GameIniPath(), FormatGameIni(start, frame_mode))) {
    if (link && !LinkAt(resolved)) SayLinkReplaced(*link);
    return true;
  }
  platform::ShowMessageBox(Localize("書き込みエラー"),
                           Localize("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"));
  return false;
}

void LogHeldGameIniNote() {
  error_log_begun = true;
  if (held_note.empty()) return;
  AppendErrorLogLines({held_note, "", "", kErrorLogSeparator});
  held_note.clear();
}
