// The small commands the dispatcher carries out itself: transitions, the return to the
// title and the end of the game, freezing the map picture, waits, reserving an event,
// autonomous movement during events, tile flags, the tileset switch and the shake.
#include <algorithm>
#include <functional>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "interpreter/game_end_hooks.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/screen_commands_testing.h"
#include "map/game_map.h"
#include "map/game_tileset.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int32_t kCommonEventBase = 500000;
// Numbers from here on are relative to the running common event, while 500,000 to 599,999 name a
// common event directly.
constexpr int32_t kRelativeCommonEventBase = 600000;
// A relative number of 600,100 names the running common event itself.
constexpr int32_t kRelativeCommonEventSelf = 600100;
// Compared with integer 1 as written, before any variable is read, so a variable that merely holds
// this value does not restore the flags.
constexpr int32_t kRestoreSavedFlags = -1000000;
constexpr int32_t kFlagIndexBase = 1000000;
// Indexes from 16 on skip the 16 entries that older layouts lacked.
constexpr int32_t kShiftedIndexFrom = 16;
constexpr int32_t kShiftedIndexDataVersion = 230;
constexpr int32_t kTitleCommandReturn = 2;
constexpr int32_t kTitleReturnVariable = 9000120;
constexpr int32_t kShakeVertical = 0;
constexpr int32_t kShakeHorizontal = 1;
constexpr int32_t kShakeStop = 2;


int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A static inside a function, handed out by reference: SetEndGameForTest and EndTheGame work on
// the same handler, which is built at first use.
std::function<void()>& EndGameHandler() {
  static std::function<void()> handler;
  return handler;
}

void EndTheGame() {
  // An empty handler tests false, so setting nullptr brings back the real exit.
  if (EndGameHandler()) {
    EndGameHandler()();
    return;
  }
  ExitGameHook();
}

bool TileModeShifts() { return SystemState.CustomTileImages == 1; }

// The flag-table index an index command names: from 16 on shifted past the entries
// that older layouts lacked, unless the game's data has the newer layout.
int64_t FlagIndexFromNumber(int64_t c) {
  // Both must hold: a high enough data version without the UTF-8 flag still counts as the older
  // layout.
  const bool newer = Game_Settings::GetValue(kSettingValueDataVersion) >= kShiftedIndexDataVersion &&
                     Game_Settings::Utf8Flag == 1;
  // In the older layout 15 stays 15 but 16 becomes 32; in the newer one both stay as they are.
  return (c >= kShiftedIndexFrom && !newer) ? c + 16 : c;
}

}  // namespace

void SetEndGameForTest(std::function<void()> handler) { EndGameHandler() = std::move(handler); }

int32_t Game_EventInterpreter::CmdRemovedSpeech() {
  ReportError(Localize("【合成音声】＜エラー＞ ZELT RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
              Localize("この処理は実行されません。"), FormatEventLocation());
  return 1;
}

int32_t Game_EventInterpreter::CmdTransitionSetting() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t number = c->IntOrZero(1);
  // The long form reads the frames through GetInt from integer 3; the short form packs them into
  // the low 16 bits of integer 2. Bit 16 is the flag in both: 0x1001E gives flag 1 and, in the
  // short form, 30 frames.
  const int32_t frames = c->Ints.size() >= 4 ? GetInt(c->IntOrZero(3)) : (c->IntOrZero(2) & 0xFFFF);
  const uint8_t flag = static_cast<uint8_t>((c->IntOrZero(2) >> 16) & 1);
  // Kept so that a loaded save sets the same transition up again.
  SystemState.TransitionNumber = number;
  SystemState.TransitionFrames = frames;
  SystemState.TransitionFlag = flag;
  Screen.LoadTransition(number, frames, flag);
  return 1;
}

// Unlike the other commands here, which return 1 in every case, this one returns 0 as long as
// HoldScreen gives false.
int32_t Game_EventInterpreter::CmdCaptureScreen() { return Screen.HoldScreen() ? 1 : 0; }

int32_t Game_EventInterpreter::CmdReturnToTitle() {
  Screen.SceneState = 0;
  VariableStore.SetInt(kTitleReturnVariable, kTitleCommandReturn);
  EndEvent();
  return 1;
}

int32_t Game_EventInterpreter::CmdEndGame() {
  Screen.SceneState = -1;
  EndEvent();
  // Comes last because the real exit ends the process; with a test handler that returns, the scene
  // state and the event's end are already set.
  EndTheGame();
  return 1;
}

int32_t Game_EventInterpreter::CmdFreezeMap() {
  SystemState.MapVisible = 0;
  // Takes the whole screen into StillScreen. CmdUnfreezeMap only turns the flag back and leaves
  // that picture alone.
  platform::CaptureToImage(0, 0, ScreenWidth, ScreenHeight, Screen.StillScreen);
  return 1;
}

int32_t Game_EventInterpreter::CmdUnfreezeMap() {
  SystemState.MapVisible = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdWait() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  // Read once: a random or changing value must not give two different answers.
  WaitFrames = std::max(GetInt(c->IntOrZero(1)), 0);
  return 1;
}

int32_t Game_EventInterpreter::CmdWaitAllRoutes() {
  RouteWaitAll = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdReserveEvent() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  int64_t v = GetInt(c->IntOrZero(1));
  if (v >= kCommonEventBase) {
    if (v >= kRelativeCommonEventBase) {
      const int64_t last = std::max<int64_t>(static_cast<int64_t>(CommonEventTable.size()) - 1, 0);
      // With common event 7 running, 600,102 gives 7 + 2 = 9, and so 500,009. The result is held
      // inside the table, at 0 when the table is empty; 64 bits keep the sum from overflowing.
      const int64_t n = std::clamp<int64_t>(int64_t{CommonEventId} + v - kRelativeCommonEventSelf, 0, last);
      v = n + kCommonEventBase;
    }
    // Leaves the plain common event number: 500,012 reserves 12.
    Screen.ReservedCommonEvent = static_cast<int32_t>(v % kCommonEventBase);
    return 1;
  }
  Game_Event* event = Map.EventById(static_cast<int32_t>(v));
  if (event == nullptr) return 1;
  const int64_t page = GetInt(c->IntOrZero(2));
  const bool page_exists = page < static_cast<int64_t>(event->Definition.Pages.size());
  // The page number only decides whether the request is made; it is not passed on. An event
  // without running commands, or with an EraseDuration other than -1, is skipped without a report.
  if (page_exists && !event->RunningCommands.empty() && event->EraseDuration == -1) event->StartRequest = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdMovesDuringEventsOn() {
  SystemState.MovesDuringEvents = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdMovesDuringEventsOff() {
  SystemState.MovesDuringEvents = 0;
  return 1;
}

int32_t Game_EventInterpreter::CmdSetTileFlag() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  if (c->IntOrZero(1) == kRestoreSavedFlags) {
    Map.Flags = Map.SavedFlags;
    Screen.TilemapRefresh = 1;
    return 1;
  }
  const int64_t value = GetInt(c->IntOrZero(1));
  // The written integer, not the value read, picks the form: below 1,000,000 the value is a chip
  // number to convert, from there on it is an index into the flag table. In the older layout a
  // value of 20 read that way becomes 36, and 37 with custom tile images.
  int64_t index = c->IntOrZero(1) < kFlagIndexBase ? ConvertChipNumber(static_cast<int32_t>(value)) : FlagIndexFromNumber(value);
  if (TileModeShifts()) index += 1;
  // An index outside the table changes nothing and reports nothing.
  if (index >= 0 && index < static_cast<int64_t>(Map.Flags.size())) Map.Flags[static_cast<size_t>(index)] = c->IntOrZero(2);
  Screen.TilemapRefresh = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdSwitchTileset() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t t = GetInt(c->IntOrZero(1));
  // A number outside the list keeps the current tileset, without a report.
  if (t < 0 || static_cast<size_t>(t) >= Map.TileSets.size()) return 1;
  const Game_Tileset& tileset = Map.TileSets[static_cast<size_t>(t)];
  Map.Tileset = tileset;
  Map.ImageNames = tileset.ImageNames;
  Map.Flags = tileset.Flags;
  // The saved flags follow the new tileset too, so a later restore by CmdSetTileFlag undoes single
  // flag changes without bringing back the previous tileset's flags.
  Map.SavedFlags = tileset.Flags;
  Map.Tags = tileset.Tags;
  Screen.TilemapRefresh = 1;
  Screen.SpritesRefresh = 1;
  if (TileModeShifts()) Screen.TilemapRedraw = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdShakeScreen() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t setting = c->IntOrZero(1);
  // Integer 1 holds three four-bit parts: power, speed and mode, from the lowest up. 0x123 is a
  // horizontal shake (mode 1) of speed 1 << 2 = 4 and power 1 << 3 = 8.
  const int32_t mode = (setting >> 8) & 15;
  if (mode == kShakeStop) {
    // Stopping clears both axes, since either may be shaking; power and speed keep their values.
    Map.ShakeX.Duration = 0;
    Map.ShakeY.Duration = 0;
    return 1;
  }
  if (mode != kShakeVertical && mode != kShakeHorizontal) return 1;
  Game_MapShake& shake = mode == kShakeVertical ? Map.ShakeY : Map.ShakeX;
  shake.Power = 1 << (setting & 15);
  shake.Speed = 1 << ((setting >> 4) & 15);
  shake.Direction = 1;
  // One more than the value given, so 0 still sets a duration of 1. The sum is made in 64 bits and
  // saturated, as the largest value plus one would overflow.
  shake.Duration = Saturate(int64_t{GetInt(c->IntOrZero(2))} + 1);
  return 1;
}
