// The commands that act on map characters: moving a character or transferring the
// hero (with a transition), erasing a map event for its stay on the map, handing a
// character a move route, and editing the party.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "interpreter/command_arguments.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using command_arguments::Read;
using command_arguments::Saturate;

namespace {

// ---- Transfer ----

// Targets as stored in integer 1.
constexpr int32_t kStoredHero = -1;
constexpr int32_t kStoredRunningEvent = -2;
constexpr int32_t kStoredPlace = -10001;
// Values of a target read from a variable.
constexpr int32_t kNoTargetAtOrBelow = -1000;
// The same number means the running event when it is stored in integer 1, so the stored markers
// are tested before the value is read as a variable.
constexpr int32_t kHeroOnThisMap = -2;
// Stored -2 is translated to this value, so it takes the same path as a variable that holds -1.
constexpr int32_t kRunningEventValue = -1;
constexpr int32_t kCurrentMap = -1;
// Only commands of this many integers carry the option word (integer 5).
constexpr size_t kWithOptions = 6;
constexpr int32_t kPreciseBit = 0x1;
constexpr int32_t kPlaceListType = 7;

int32_t OptionWord(const Game_EventCommand& c) { return c.Ints.size() >= kWithOptions ? c.Ints[5] : 0; }
// Bits 4 to 7 of the option word: 0x31 is transition 3 with the precise bit set.
int32_t TransitionKind(const Game_EventCommand& c) { return (OptionWord(c) >> 4) & 15; }
// Tiles to half tiles, the unit map changes are requested in: tile 7 becomes 14. The product is
// formed in 64 bits so that a huge coordinate reaches Saturate without overflowing first.
int32_t Doubled(int32_t v) { return Saturate(int64_t{v} * 2); }

bool MapChangeBusy() { return Screen.MapChangeRequested || Screen.TransitionRunning; }

// The hero to the map and tile (or half tile) the command names; 0 while busy.
int32_t TransferHero(Game_EventInterpreter& in, const Game_EventCommand& c, bool on_this_map) {
  if (MapChangeBusy()) return 0;
  int32_t x = Read(in, c, 2);
  int32_t y = Read(in, c, 3);
  int32_t map = Map.CurrentMapNumber;
  if (!on_this_map) {
    const int32_t named = Read(in, c, 4);
    if (named != kCurrentMap) map = named;
  }
  if ((OptionWord(c) & kPreciseBit) == 0) {
    x = Doubled(x);
    y = Doubled(y);
  }
  Screen.RequestMapChange(map, x, y, TransitionKind(c));
  // The script goes on once the frame has changed the map.
  in.WaitFrames = 1;
  return 1;
}

// The hero to entry p of the place list: its map, x and y are read as variables.
int32_t TransferToPlace(Game_EventInterpreter& in, const Game_EventCommand& c) {
  if (MapChangeBusy()) return 0;
  const int32_t p = Read(in, c, 2);
  // Two steps: the database cell gives a number, and GetInt reads that number as a variable
  // reference. The places are in whole tiles, so x and y are doubled without looking at the
  // precise bit.
  const int32_t map = in.GetInt(SystemDatabase.GetInt(kPlaceListType, p, 0));
  const int32_t x = Doubled(in.GetInt(SystemDatabase.GetInt(kPlaceListType, p, 1)));
  const int32_t y = Doubled(in.GetInt(SystemDatabase.GetInt(kPlaceListType, p, 2)));
  Screen.RequestMapChange(map, x, y, TransitionKind(c));
  in.WaitFrames = 1;
  return 1;
}

// Moves a character within the map at once, without the busy check or the one-frame wait of a hero
// transfer. The coordinates are not doubled here; MoveTo is told by the precise bit which unit
// they are in. A value that names no character does nothing.
int32_t MoveCharacter(Game_EventInterpreter& in, const Game_EventCommand& c, int32_t value) {
  Game_Character* character = in.CharacterOfValue(value);
  if (character == nullptr) return 1;
  const int32_t x = Read(in, c, 2);
  const int32_t y = Read(in, c, 3);
  character->MoveTo(x, y, OptionWord(c) & kPreciseBit);
  Screen.StartMoveTransition(TransitionKind(c));
  return 1;
}

// ---- Erase ----

void StartErase(Game_Event& event, int32_t frames) {
  // The opacity is recorded before the last line can set it to 0. With 0 frames there is no fade
  // to count down, so the event turns invisible right here.
  event.EraseStartOpacity = event.Opacity;
  event.EraseCountdown = frames;
  event.EraseDuration = frames;
  if (frames == 0) event.Opacity = 0;
}

// Negative durations count as 0, which erases at once.
int32_t EraseFrames(Game_EventInterpreter& in, const Game_EventCommand& c) { return std::max(Read(in, c, 2), 0); }

// ---- Move route ----

constexpr int32_t kRouteWaitBit = 0x4;
// From this data version route arguments are read when the route is handed over; older data,
// including code-page data taken as 229, keeps them as stored.
constexpr int32_t kResolvedArgumentsVersion = 230;
// The two move codes that write a variable: their argument 0 names it, and the route
// runner reads their other arguments itself when the move runs, so they are read once.
constexpr uint8_t kRouteSetVariable = 28;
constexpr uint8_t kRouteAddVariable = 55;

// Puts back the interpreter's map event id however the resolution ends.
class MapEventIdScope {
 public:
  // The old id is saved in the initialiser list, before the body replaces it. Copying is deleted
  // because a second object would write the id back once more, at the wrong time.
  MapEventIdScope(Game_EventInterpreter& in, int32_t id) : in_(in), saved_(in.MapEventId) { in.MapEventId = id; }
  ~MapEventIdScope() { in_.MapEventId = saved_; }
  MapEventIdScope(const MapEventIdScope&) = delete;
  MapEventIdScope& operator=(const MapEventIdScope&) = delete;

 private:
  Game_EventInterpreter& in_;
  int32_t saved_;
};

// Every argument read as the target would read it: this-event ids name the target.
void ResolveRouteArguments(Game_EventInterpreter& in, Game_MoveRoute& route, int32_t target_id) {
  const MapEventIdScope scope(in, target_id);
  for (Game_MoveCommand& command : route.Commands) {
    if (command.Code == kRouteSetVariable || command.Code == kRouteAddVariable) continue;
    for (int32_t& a : command.Args) a = in.GetInt(a);
  }
}

// ---- Party ----

constexpr int32_t kPartySlots = 6;
constexpr int32_t kNameFromVariablesBit = 0x100;
constexpr const char* kNoString = "<<ERROR>>";
constexpr const char* kEscapedBackslash = "\x01\x02\x01";

enum PartyMode : int32_t { kLeave = 0, kInsert = 1, kReplace = 2, kRemoveByName = 3, kPartyWide = 4 };
enum PartyOperation : int32_t {
  kCloseGaps = 0,
  kEmptyAll = 1,
  kGather = 2,
  kHoldFollowing = 3,
  kReleaseFollowing = 4,
  kHideAll = 5,
  kShowAll = 6,
  kSaveGraphics = 7,
  kRestoreGraphics = 8,
  kFollowersWalk = 9,
  kFollowersStand = 10,
};

// Slot 1 is the hero, slots 2 to 6 the party members; none past the party.
Game_Character* Slot(int32_t s) {
  if (s == 1) return &Player;
  // For s below 2 the cast wraps to a huge index, but the s >= 2 test rejects it before the vector
  // is touched.
  const size_t member = static_cast<size_t>(s - 2);
  return s >= 2 && member < Player.Party.size() ? &Player.Party[member] : nullptr;
}

std::string GraphicOf(int32_t s) {
  const Game_Character* c = Slot(s);
  return c != nullptr ? c->GraphicFile : std::string();
}

// A slot past the party is ignored here and reads as empty text in GraphicOf, so the loops below
// can run over all six slots whatever the party's size.
void SetSlot(int32_t s, const std::string& name) {
  if (Game_Character* c = Slot(s)) c->SetGraphic(name);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so four backslashes fold to two, not to one.
  // `from` must not be empty: it would match at every position and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string PartyGraphicName(Game_EventInterpreter& in, const Game_EventCommand& c) {
  std::string name;
  if ((c.IntOrZero(1) & kNameFromVariablesBit) == 0) {
    name = c.Strings.empty() ? std::string() : c.Strings[0];
  } else {
    name = in.GetString(c.IntOrZero(3));
    // A number variable may hold the id of the string variable.
    if (name == kNoString) name = in.GetString(in.GetInt(c.IntOrZero(3)));
  }
  // This comes before the folding of doubled backslashes, so a pair that contains a backslash made
  // here is folded too.
  ReplaceAll(name, kEscapedBackslash, "\\");
  ReplaceAll(name, "\\\\", "\\");
  return name;
}

// The sprites load the members' shadows again.
void ResetMemberShadows() {
  for (Game_Character& member : Player.Party) {
    // Byte 0 must exist before it is written. It is the byte that the shadow code of the character
    // values returns, and the cast keeps the low 8 bits, so 300 would become 44.
    if (member.RangeBytes.empty()) member.RangeBytes.resize(1);
    member.RangeBytes[0] = static_cast<uint8_t>(SystemState.SystemValue36);
    member.ShadowLastLoaded = -1;
  }
}

// Accepts 1 to 6 even when the party is smaller; a slot without a member then simply takes no
// graphic.
bool SlotInRange(int32_t n) {
  if (n <= 0) {
    ReportError(Localize("キャラ操作エラー：「0」人目以下の値が指定されました"),
                Localize("この指定は「1」人目以上でなければなりません"), FormatEventLocation());
    return false;
  }
  if (n >= kPartySlots + 1) {
    ReportError(Localize("キャラ操作エラー：「7」人目以上の値が指定されました"),
                Localize("この指定は「6」人目以下でなければなりません"), FormatEventLocation());
    return false;
  }
  return true;
}

// Collects the graphics in slot order, then writes them back from slot 1 and empties the rest: A,
// none, B, none, none, C becomes A, B, C and three empty slots. All names are copied before the
// first write, so nothing is overwritten unread.
void CloseGaps() {
  std::vector<std::string> shown;
  for (int32_t s = 1; s <= kPartySlots; ++s) {
    if (!GraphicOf(s).empty()) shown.push_back(GraphicOf(s));
  }
  if (shown.empty()) return;
  for (int32_t s = 1; s <= kPartySlots; ++s) {
    const size_t i = static_cast<size_t>(s - 1);
    SetSlot(s, i < shown.size() ? shown[i] : std::string());
  }
}

void SetPartyOpacity(int16_t opacity) {
  for (int32_t s = 1; s <= kPartySlots; ++s) {
    if (Game_Character* c = Slot(s)) c->Opacity = opacity;
  }
}

void RunPartyOperation(int32_t operation) {
  std::vector<std::string>& saved = SystemState.PartyGraphics;
  switch (operation) {
    case kCloseGaps: CloseGaps(); break;
    case kEmptyAll:
      for (int32_t s = 1; s <= kPartySlots; ++s) SetSlot(s, "");
      break;
    case kGather: Player.GatherParty(); break;
    case kHoldFollowing:
    case kReleaseFollowing:
      Player.FollowingHeld = operation == kHoldFollowing;
      Player.HeldDirection = 0;
      break;
    case kHideAll: SetPartyOpacity(0); break;
    // Showing sets full opacity for everyone; whatever opacity a character had before hiding is
    // not kept.
    case kShowAll: SetPartyOpacity(255); break;
    case kSaveGraphics:
      // Resets the list to six empty names first, so nothing of an earlier save remains.
      saved.assign(kPartySlots, std::string());
      for (int32_t s = 1; s <= kPartySlots; ++s) saved[static_cast<size_t>(s - 1)] = GraphicOf(s);
      break;
    case kRestoreGraphics:
      for (int32_t s = 1; s <= kPartySlots; ++s) {
        const size_t i = static_cast<size_t>(s - 1);
        // Without an earlier save the list is empty, and restoring clears every slot.
        SetSlot(s, i < saved.size() ? saved[i] : std::string());
      }
      break;
    case kFollowersWalk: SystemState.PartyCommandFlag = 1; break;
    case kFollowersStand: SystemState.PartyCommandFlag = 0; break;
    default: break;
  }
}

}  // namespace

// Picks the target in two stages. The stored markers come first; anything else is read as a
// variable, where -1000 or less does nothing, -2 is the hero on the current map, and other values,
// -1 for the running event included, go to MoveCharacter. Only the hero's transfers can return 0,
// while a map change is under way.
int32_t Game_EventInterpreter::CmdTransfer() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t stored = c->IntOrZero(1);
  if (stored == kStoredHero) return TransferHero(*this, *c, false);
  if (stored == kStoredPlace) return TransferToPlace(*this, *c);
  if (stored == kStoredRunningEvent) return MoveCharacter(*this, *c, kRunningEventValue);
  const int32_t v = GetInt(stored);
  if (v <= kNoTargetAtOrBelow) return 1;
  if (v == kHeroOnThisMap) return TransferHero(*this, *c, true);
  return MoveCharacter(*this, *c, v);
}

// Integer 1 names an event when it is 0 or more, and means the running event when negative. Naming
// an event lets the script go on, while erasing the running event also ends it. Each path sets the
// line or ends the event itself and returns 0, except when there is no current command.
int32_t Game_EventInterpreter::CmdEraseEvent() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  if (c->IntOrZero(1) >= 0) {
    Game_Event* event = Map.EventById(GetInt(c->IntOrZero(1)));
    if (event != nullptr) StartErase(*event, EraseFrames(*this, *c));
    CurrentLine = Saturate(int64_t{CurrentLine} + 1);
    return 0;
  }
  if (MapEventId == -1) {
    ReportError(Localize("【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。"),
                FormatEventLocation(), "");
    CurrentLine = Saturate(int64_t{CurrentLine} + 1);
    return 0;
  }
  // The event to erase stayed behind on another map.
  if (MapNumber != Map.CurrentMapNumber) {
    EndEvent();
    return 0;
  }
  // The duration comes from the current command and the id from the running event, so the fade is
  // started before EndEvent. An id that finds no event still ends the script.
  if (Game_Event* event = Map.EventById(MapEventId)) StartErase(*event, EraseFrames(*this, *c));
  EndEvent();
  // Only the top-level interpreter at depth 0 goes on to another event; a nested one must leave
  // that to its caller.
  if (TopLevel && Depth == 0) PickNextEvent();
  return 0;
}

int32_t Game_EventInterpreter::CmdSetMoveRoute() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  Game_Character* target = ResolveCharacter(c->IntOrZero(1));
  if (target == nullptr || c->MoveRoutes.empty()) return 1;
  // This must be a copy. Resolving overwrites the arguments in place, and doing so in the command
  // itself would freeze the variables at their first values for later runs.
  Game_MoveRoute route = c->MoveRoutes.front();
  // The target is kept as stored, not as the character found for it.
  if (route.Settings[Game_MoveRoute::kSettingRouteFlags] & kRouteWaitBit) RouteWaitTarget = c->IntOrZero(1);
  if (Game_Settings::GetValue(kSettingValueDataVersion) >= kResolvedArgumentsVersion) {
    ResolveRouteArguments(*this, route, target->Id);
  }
  // A route given while another given route runs keeps the route saved first.
  if (target->SavedRoute.Commands.empty()) {
    // An empty SavedRoute is the sign that nothing is saved. The position is saved with the route,
    // and both before the new route replaces them.
    target->SavedRoute = target->Route;
    target->SavedRoutePosition = target->RoutePosition;
  }
  target->Route = std::move(route);
  target->ForcedRoute = true;
  target->RoutePosition = 0;
  target->MoveCounter = 0;
  target->WaitCounter = 0;
  // The new route takes its first step at once, so the position and both counters have to be reset
  // before this call.
  target->UpdateMoveRoute();
  if (SystemState.SystemValue50 != 0) target->UpdateMoveRoute();
  return 1;
}

int32_t Game_EventInterpreter::CmdPartyMember() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  // Runs for every mode, even when the slot number is rejected below.
  ResetMemberShadows();
  const int32_t word = c->IntOrZero(1);
  // The low four bits are the mode and the next four the party operation: 0x84 is mode 4 with
  // operation 8, restoring the graphics.
  const int32_t mode = word & 15;
  int32_t n = 0;
  if (mode == kLeave || mode == kInsert || mode == kReplace) {
    n = Read(*this, *c, 2);
    if (!SlotInRange(n)) return 1;
  }
  switch (mode) {
    case kLeave: SetSlot(n, ""); break;
    case kInsert: {
      const std::string name = PartyGraphicName(*this, *c);
      // Shifts from the back so that each graphic is read before its slot is overwritten.
      // Inserting at 2 moves 5 to 6, 4 to 5, 3 to 4 and 2 to 3; the graphic of slot 6 is lost. In
      // a smaller party the last member's graphic is lost instead, because the slot behind it does
      // not exist.
      for (int32_t s = kPartySlots - 1; s >= n; --s) SetSlot(s + 1, GraphicOf(s));
      SetSlot(n, name);
      break;
    }
    case kReplace: SetSlot(n, PartyGraphicName(*this, *c)); break;
    case kRemoveByName: {
      const std::string name = PartyGraphicName(*this, *c);
      for (int32_t s = 1; s <= kPartySlots; ++s) {
        // Clears every slot with exactly this name, not just the first.
        if (GraphicOf(s) == name) SetSlot(s, "");
      }
      break;
    }
    case kPartyWide: RunPartyOperation((word >> 4) & 15); break;
    default: break;
  }
  return 1;
}
