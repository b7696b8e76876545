// Following a move route: commands run one after another until one moves or turns the
// character, waits, or the route ends. The character's runner and the map event's
// runner share this flow and differ only in the moves handed to it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/wrapping_arithmetic.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "sound/game_sound.h"
#include "state/game_system_state.h"

namespace {
// Bits of the kSettingRouteFlags byte. Its default in Game_MoveRoute is 2: blocked moves are
// skipped and the route does not repeat.
constexpr uint8_t kRouteRepeat = 0x1;
constexpr uint8_t kRouteSkipBlocked = 0x2;

// Variable ids a route names relative to the character that follows it.
constexpr int32_t kRunningSelfFirst = 1100000;
constexpr int32_t kRunningSelfLast = 1199999;
constexpr int32_t kRunningInfoFirst = 9190000;
constexpr int32_t kRunningInfoLast = 9199999;
constexpr int32_t kRunningCommonSelfFirst = 1600000;
constexpr int32_t kRunningCommonSelfLast = 1699999;
constexpr int64_t kMapSelfBase = 1000000;
constexpr int64_t kCharacterInfoBase = 9100000;

// The system database type whose string field 0 names the graphics of command 44.
constexpr int32_t kGraphicListType = 8;
// From this data version a rest-pattern command also shows that pattern at once.
constexpr int16_t kRestPatternShownVersion = 305;

enum class CommandClass { kMovement, kFacing, kSetting };

// The class decides how RunMoveRoute goes on: a movement may be retried, a facing ends the call, a
// setting lets the next command run at once. Movement is tested first, because its codes 16 to 21
// also lie below 27. Unknown codes above 27 count as settings and do nothing.
CommandClass ClassOf(uint8_t code) {
  if (code <= 7 || (code >= 16 && code <= 21) || code == 53 || code == 54) return CommandClass::kMovement;
  if (code <= 27) return CommandClass::kFacing;
  return CommandClass::kSetting;
}

// An id outside the 32-bit space names nothing; 0 stands in for it.
int32_t IdOrZero(int64_t id) {
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(id);
}

const Game_Character::RouteMoves kCharacterRouteMoves{
    Game_Character::PlainStep,
    [](Game_Character& c) { c.MoveRandom(); },
    [](Game_Character& c) { c.MoveTowardPlayer(); },
    [](Game_Character& c) { c.StepInDirection(c.Direction, false); },
    false,
    true,
};

void ReportRouteError(const char* text) { ReportError(Localize(text), FormatEventLocation(), ""); }

// A missing argument reads as 0, so a command stored with too few arguments still runs. Arg gives
// the number as written, Value what the variable store returns for it.
int32_t Arg(const Game_MoveCommand& command, size_t k) { return k < command.Args.size() ? command.Args[k] : 0; }
int32_t Value(const Game_MoveCommand& command, size_t k) { return VariableStore.GetInt(Arg(command, k)); }
}  // namespace

void Game_Character::MapRouteArguments(Game_MoveCommand& command, bool hero_may_report) const {
  const bool hero_side = IsHero || PartyMember;
  for (int32_t& a : command.Args) {
    if (a >= kRunningSelfFirst && a <= kRunningSelfLast) {
      if (hero_may_report && hero_side) {
        ReportRouteError("[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
        a = 0;
      } else {
        // The last digit picks the slot and Id the owner: 1100003 on character 7 becomes 1000000 +
        // 70 + 3 = 1000073. The sum is made in 64 bits because a large Id would overflow 32.
        a = IdOrZero(kMapSelfBase + int64_t{Id} * 10 + a % 10);
      }
    } else if (a >= kRunningInfoFirst && a <= kRunningInfoLast) {
      a = IdOrZero(kCharacterInfoBase + int64_t{Id} * 10 + a % 10);
    } else if (a >= kRunningCommonSelfFirst && a <= kRunningCommonSelfLast) {
      ReportRouteError("[動作指定]ではコモンセルフ変数を利用できません。");
      a = 0;
    }
  }
}

void Game_Character::UpdateMoveRoute() { RunMoveRoute(kCharacterRouteMoves); }

void Game_Character::RunMoveRoute(const RouteMoves& moves) {
  const bool waits = moves.always_wait || SystemState.SystemValue50 == 0;
  // The position stays where it is during a step or jump, so the next command waits for the move
  // to finish.
  if (waits && (JumpCounter > 0 || IsMoving())) return;
  for (;;) {
    // Tested on every pass, not just on entry: command 47 sets the counter inside this loop and
    // must stop it before the following command.
    if (WaitCounter > 0) return;
    const int64_t count = static_cast<int64_t>(Route.Commands.size());
    // A position from a damaged save counts as the end, so that a forced route ends
    // and a script waiting for it goes on.
    if (RoutePosition < 0 || RoutePosition >= count) {
      // The call ends even when the route starts over. Otherwise a repeating route that is empty
      // or holds only settings could loop here forever.
      EndRoute();
      return;
    }
    // A copy, because MapRouteArguments overwrites the arguments. The route keeps its relative
    // ids, which are resolved anew each time the command runs.
    Game_MoveCommand command = Route.Commands[static_cast<size_t>(RoutePosition)];
    MapRouteArguments(command, moves.hero_may_report);
    switch (ClassOf(command.Code)) {
      case CommandClass::kMovement:
        RunMovement(command, moves);
        // A move that did not happen is tried again at the next call.
        if ((Route.Settings[Game_MoveRoute::kSettingRouteFlags] & kRouteSkipBlocked) == 0 && !IsMoving() &&
            JumpCounter <= 0)
          return;
        ++RoutePosition;
        return;
      case CommandClass::kFacing:
        RunFacing(command.Code);
        // The turn uses up this call even if a fixed direction kept it from changing anything.
        ++RoutePosition;
        return;
      case CommandClass::kSetting:
        RunSetting(command);
        ++RoutePosition;
        // Leaves only the switch, so settings take effect together with the command that follows
        // them.
        break;
    }
  }
}

void Game_Character::EndRoute() {
  RoutePosition = static_cast<int16_t>(std::min<size_t>(Route.Commands.size(), INT16_MAX));
  // Repeat is tested before the forced flag, so a forced route that repeats starts over and stays
  // forced; the saved route is not brought back.
  if (Route.Settings[Game_MoveRoute::kSettingRouteFlags] & kRouteRepeat) {
    RoutePosition = 0;
  } else if (ForcedRoute) {
    ForcedRoute = 0;
    // The saved route must be copied back before its commands are cleared. Its position returns
    // with it, so the character resumes where it was interrupted.
    Route = SavedRoute;
    RoutePosition = SavedRoutePosition;
    SavedRoute.Commands.clear();
  }
  // Game_Player::UpdateOwnRoute compares this counter with 20 times the frequency squared, so
  // clearing it restarts the pause: at frequency 3 it must pass 180 again.
  MoveCounter = 0;
}

void Game_Character::RunMovement(const Game_MoveCommand& command, const RouteMoves& moves) {
  static constexpr int32_t kStepDirections[] = {2, 4, 6, 8, 1, 3, 7, 9};
  const uint8_t code = command.Code;
  if (code <= 7) {
    // Codes 0 to 7 index the table of keypad directions, the four straight ones first: code 3
    // steps in direction 8, code 4 in direction 1.
    moves.step(*this, kStepDirections[code], true);
    return;
  }
  switch (code) {
    case 16: moves.random(*this); break;
    case 17: moves.toward_player(*this); break;
    case 18: MoveAwayFromPlayer(); break;
    case 19: moves.forward(*this); break;
    case 20: MoveBackward(); break;
    case 21: Jump(Value(command, 0), Value(command, 1)); break;
    case 53: MoveTowardTarget(true, Value(command, 0), 0); break;
    case 54: MoveTowardTarget(false, Value(command, 0), Value(command, 1)); break;
    default: break;
  }
}

void Game_Character::RunFacing(uint8_t code) {
  static constexpr int32_t kFacings[] = {2, 4, 6, 8, 1, 3, 7, 9};
  if (code >= 8 && code <= 15) {
    // Returns before MoveCounter is cleared, so a refused turn does not restart the pause between
    // moves.
    if (DirectionFixed) return;
    const int32_t d = kFacings[code - 8];
    if (code <= 11) {
      Direction = static_cast<int16_t>(d);
    } else {
      FaceDiagonal(d);
    }
    MoveCounter = 0;
    return;
  }
  switch (code) {
    case 22: TurnClockwise(); break;
    case 23: TurnCounterClockwise(); break;
    case 24:
      if (Random(kRandomDraw) % 2 == 0) {
        TurnClockwise();
      } else {
        TurnCounterClockwise();
      }
      break;
    case 25: FaceRandomly(); break;
    case 26: TurnTowardPlayer(); break;
    case 27: TurnAwayFromPlayer(); break;
    default: break;
  }
}

void Game_Character::FaceRandomly() {
  // The straight directions come first so that the four-way case can use the same table. A draw of
  // 13 gives index 5, direction 3, in eight ways, and index 1, direction 6, in four.
  static constexpr int32_t kFacings[] = {8, 6, 4, 2, 1, 3, 7, 9};
  if (DirectionFixed) return;
  const uint32_t r = Random(kRandomDraw);
  switch (Game_Settings::GetByte(2)) {
    case 8: {
      const int32_t d = kFacings[r % 8];
      if (d % 2 == 0) {
        Direction = static_cast<int16_t>(d);
      } else {
        FaceDiagonal(d);
      }
      break;
    }
    case 4:
      Direction = static_cast<int16_t>(kFacings[r % 4]);
      break;
    // With other setting values the facing and MoveCounter stay as they are, though a random
    // number has been drawn.
    default:
      return;
  }
  MoveCounter = 0;
}

void Game_Character::RunSetting(const Game_MoveCommand& command) {
  switch (command.Code) {
    case 28:
      // The target is the raw id and only the second argument is looked up; looking up both would
      // write to whatever variable the first one's value names.
      VariableStore.SetInt(Arg(command, 0), Value(command, 1));
      Map.RefreshFlag = 1;
      break;
    // Speeds and frequency are taken as written; where they index a table they are
    // clamped.
    case 29: MoveSpeed = static_cast<int16_t>(Arg(command, 0)); break;
    case 30: MoveFrequency = static_cast<int16_t>(Arg(command, 0)); break;
    case 31: AnimationSpeed = static_cast<int16_t>(Arg(command, 0)); break;
    case 32: AnimatesWhileStanding = true; break;
    case 33: AnimatesWhileStanding = false; break;
    case 34: AnimatesWhileWalking = true; break;
    case 35: AnimatesWhileWalking = false; break;
    case 36: DirectionFixed = true; break;
    case 37: DirectionFixed = false; break;
    case 38: PassThrough = true; break;
    case 39: PassThrough = false; break;
    case 40: TopPass = true; break;
    case 41: TopPass = false; break;
    case 44: SetGraphic(SystemDatabase.GetString(kGraphicListType, Value(command, 0), 0)); break;
    // Clamped before the cast, while the value still has 32 bits: 300 becomes 255, and a large
    // value cannot wrap in 16 bits.
    case 45: Opacity = static_cast<int16_t>(std::clamp(Value(command, 0), 0, 255)); break;
    case 46: Sound.Play(kSoundKindEffect, Value(command, 0), 1, 0, -1); break;
    case 47: WaitCounter = Value(command, 0); break;
    case 48: StepWidth = 1; break;
    case 49: StepWidth = 2; break;
    case 50: SetRestPattern(0); break;
    case 51: SetRestPattern(1); break;
    case 52: SetRestPattern(2); break;
    case 56: SetRestPattern(3); break;
    case 57: SetRestPattern(4); break;
    case 55: {
      const int32_t id = Arg(command, 0);
      // Reads and writes the same raw id, so this adds to the variable where command 28 replaces
      // it.
      VariableStore.SetInt(id, WrapAdd(VariableStore.GetInt(id), Value(command, 1)));
      Map.RefreshFlag = 1;
      break;
    }
    case 58: Height = Value(command, 0); break;
    default: break;
  }
}

void Game_Character::SetRestPattern(int16_t pattern) {
  RestPattern = pattern;
  // Pattern changes only for data versions above 305; otherwise just RestPattern is stored and the
  // pattern on show stays.
  if (Game_Settings::GetValue(kSettingValueDataVersion) > kRestPatternShownVersion) Pattern = pattern;
}
