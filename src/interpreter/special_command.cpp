// The special command: restart, folders, screenshots as JPEG files, file copies and the
// map setting lists. Every file name passes the command path guard first.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "interpreter/command_paths.h"
#include "interpreter/game_end_hooks.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/message_text_expand.h"

namespace {

constexpr int32_t kRestart = 14;
constexpr int32_t kCreateFolder = 16;
constexpr int32_t kSaveJpeg = 17;
constexpr int32_t kCopyFile = 18;
constexpr int32_t kMapSetting = 20;
// The last tile position a map setting entry can belong to: larger numbers would only
// grow the lists.
constexpr int32_t kLastTilePosition = 100'031;

constexpr const char* kOutsideGameFolder = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

// Reports a name the guard refuses; true when it may be used.
bool MayUse(const std::string& name) {
  if (IsCommandPathAllowed(name)) return true;
  ReportError(Localize(kOutsideGameFolder), name, FormatEventLocation());
  return false;
}

// Cuts `rest` at the first `mark`: the part before it is returned, `rest` keeps what
// follows. Without a mark the whole is returned, and `rest` stays whole or, with
// `empty_without`, becomes empty.
std::string TakeUntil(std::string& rest, char mark, bool empty_without) {
  const size_t at = rest.find(mark);
  std::string part = rest.substr(0, at);
  if (at != std::string::npos) {
    rest.erase(0, at + 1);
  } else if (empty_without) {
    rest.clear();
  }
  return part;
}

void CreateFolder(const std::string& name) {
  if (MayUse(name)) platform::CreateFolder(CommandPathInGameFolder(name));
}

// A screenshot or a copy never takes the place of the game's data.
bool MayWrite(const std::string& name) {
  if (!IsProtectedDataFile(name)) return MayUse(name);
  ReportError(Localize(kOutsideGameFolder), name, FormatEventLocation());
  return false;
}

void SaveJpeg(const std::string& name) {
  if (MayWrite(name)) platform::SaveScreenJpeg(0, 0, ScreenWidth, ScreenHeight, CommandPathInGameFolder(name));
}

void CopyFile(const std::string& text) {
  const size_t mark = text.find(">>");
  if (mark == std::string::npos) {
    ReportError("[Copy Error] Not found \">>\"", FormatEventLocation(), "");
    return;
  }
  const std::string source = text.substr(0, mark);
  const std::string destination = text.substr(mark + 2);
  if (!MayUse(source) || !MayWrite(destination)) return;
  // The copy replaces the destination only once it is whole: a missing source
  // leaves the destination as it was.
  platform::CopyFile(CommandPathInGameFolder(source), CommandPathInGameFolder(destination));
}

void ResizeMapSettingLists(Game_SystemState& s, size_t size) {
  s.TileImageNames.resize(size);
  s.TileImageListA.resize(size);
  s.TileImageListB.resize(size);
  s.TileImageListC.resize(size);
  s.TileImageListD.resize(size);
}

void SetMapSetting(const std::string& text) {
  Game_SystemState& s = SystemState;
  if (text == "RESET") {
    ResizeMapSettingLists(s, 0);
    return;
  }
  const size_t mark = text.find("=>");
  if (mark == std::string::npos) {
    ReportError("[MapSetting Error] Not found \"=>\"", FormatEventLocation(), "");
    return;
  }
  const std::string name = text.substr(0, mark);
  std::string rest = text.substr(mark + 2);
  const int32_t number = std::atoi(TakeUntil(rest, ',', false).c_str());
  const int32_t offset_x = std::atoi(TakeUntil(rest, ',', false).c_str());
  const int32_t offset_y = std::atoi(TakeUntil(rest, '/', true).c_str());
  const int32_t frames = std::atoi(TakeUntil(rest, ',', true).c_str());
  const int32_t period = std::atoi(TakeUntil(rest, ',', false).c_str());
  if (number > kLastTilePosition) {
    ReportError("[MapSetting Error] Number out of range", FormatEventLocation(), "");
    return;
  }
  const int32_t n = number + 1;
  if (n <= 1) return;
  const size_t entry = static_cast<size_t>(n);
  if (entry >= s.TileImageNames.size()) ResizeMapSettingLists(s, entry + 1);
  s.TileImageNames[entry] = name;
  s.TileImageListA[entry] = offset_x;
  s.TileImageListB[entry] = offset_y;
  s.TileImageListC[entry] = std::max(frames, 1);
  s.TileImageListD[entry] = std::max(period, 1);
  Screen.TilemapRefresh = 1;
}

}  // namespace

int32_t Game_EventInterpreter::CmdSpecial() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const std::string written = c->Strings.empty() ? std::string() : c->Strings[0];
  const auto expanded = [&] {
    MessageTextOptions options = TextOptions();
    options.valuesOnly = true;
    return MessageText_Expand(written, options);
  };
  switch (c->IntOrZero(1)) {
    case kRestart:
      RestartGameHook();
      break;
    case kCreateFolder:
      CreateFolder(written);
      break;
    case kSaveJpeg:
      SaveJpeg(expanded());
      break;
    case kCopyFile:
      CopyFile(expanded());
      break;
    case kMapSetting:
      SetMapSetting(expanded());
      break;
    default:
      break;
  }
  return 1;
}
