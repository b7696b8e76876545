/*
 * Runs a map event: picks the highest page whose conditions hold, copies its looks, route and
 * commands into the event, then moves, wraps, starts and erases it frame by frame. Refresh
 * switches pages only when the page index changes. StartType then decides between a StartRequest
 * and a parallel interpreter run here. That interpreter points into the event's own
 * RunningCommands, so copies and page changes must keep both together. Positions count half tiles,
 * drawn positions quarter pixels.
 */
#include "map/game_event.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/main_interpreter.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_system_state.h"

// While nonzero, a page change skips ApplyLooks, which holds back the movement type, speed and
// frequency as well as the graphic.
int32_t KeepEventLooks = 0;

namespace {

constexpr int kSettingByteHalfTileSteps = 8;
constexpr uint8_t kOptionAnimatesWhileStanding = 0x01;
constexpr uint8_t kOptionAnimatesWhileWalking = 0x02;
constexpr uint8_t kOptionDirectionFixed = 0x04;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionTopPass = 0x10;
constexpr uint8_t kOptionTwoRowsTall = 0x20;
constexpr uint8_t kOptionHalfTileUp = 0x40;
constexpr uint8_t kOptionHalfTileLeft = 0x80;
constexpr int32_t kMoveTypeRoute = 1;
constexpr int32_t kMoveTypeRandom = 2;
constexpr int32_t kMoveTypeTowardHero = 3;
// The move counter waits this many times the frequency squared between moves.
constexpr int64_t kMoveWaitFactor = 20;
// From this far away (half tiles, both axes together) a chasing event only wanders.
constexpr int64_t kChaseDistance = 20;
constexpr int kRandomMoveChoices = 6;

int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Brings `position` (half tiles) back into 0..2 x size - 1 on a looping axis, moving the
// drawn position by as many map lengths, when the owner's test says the step left the
// map. A position far outside is brought back in one division.
void WrapAxis(int32_t& position, int32_t& drawn, int32_t size, bool left_the_map) {
  if (size <= 0 || !left_the_map) return;
  const int64_t period = 2 * int64_t{size};
  int64_t laps = position / period;
  // Division truncates toward zero, so negative positions are lowered first to round down. With
  // size 20, position -1 gives (-1 - 39) / 40 = -1 lap and becomes 39; at TileSize 32 the drawn
  // position gains 20 * 32 * 4 = 2560.
  if (position < 0) laps = (int64_t{position} - (period - 1)) / period;
  if (laps == 0) return;
  position = static_cast<int32_t>(position - laps * period);
  drawn = Clamp32(drawn - laps * size * int64_t{TileSize} * 4);
}

}  // namespace

bool MainInterpreterRuns() { return MainInterpreter.CommandList.IsSet(); }

// ---- Construction, copies ----

Game_Event::Game_Event(int32_t map_number, Game_MapEventData definition) {
  MapNumber = map_number;
  Definition = std::move(definition);
  Id = Definition.Id;
  Erased = false;
  StartRequest = 0;
  PassThrough = true;
  MoveTo(Definition.X, Definition.Y, 0);
  // The page that would show decides the offsets; page 0 when none would.
  const int32_t offset_page = std::max(HighestHoldingPage(), 0);
  if (!Definition.Pages.empty()) {
    const uint8_t options =
        Definition.Pages[static_cast<size_t>(offset_page)].Route.Settings[Game_MoveRoute::kSettingOptionBits];
    const int64_t quarter_pixels_per_half_tile = int64_t{TileSize} * 2;
    if (options & kOptionHalfTileUp) {
      // Both positions are set, or the event would be seen walking to its offset. Row 5 gives 2 *
      // 5 - 1 = 9 half tiles, drawn at 9 * 64 = 576 for TileSize 32.
      Y = Clamp32(2 * int64_t{Definition.Y} - 1);
      DrawnY = Clamp32(Y * quarter_pixels_per_half_tile);
    }
    if (options & kOptionHalfTileLeft) {
      X = Clamp32(2 * int64_t{Definition.X} - 1);
      DrawnX = Clamp32(X * quarter_pixels_per_half_tile);
    }
  }
  Refresh();
}

Game_Event::Game_Event(const Game_Event& other)
    : Game_Character(other), Game_EventRecord(other) {
  RepointInterpreters(other);
}

Game_Event::Game_Event(Game_Event&& other) noexcept
    : Game_Character(std::move(other)), Game_EventRecord(std::move(other)) {
  RepointInterpreters(other);
}

Game_Event& Game_Event::operator=(const Game_Event& other) {
  if (this == &other) return *this;
  Game_Character::operator=(other);
  Game_EventRecord::operator=(other);
  RepointInterpreters(other);
  return *this;
}

Game_Event& Game_Event::operator=(Game_Event&& other) noexcept {
  if (this == &other) return *this;
  Game_Character::operator=(std::move(other));
  Game_EventRecord::operator=(std::move(other));
  RepointInterpreters(other);
  return *this;
}

// A copied interpreter may still hold the address of the source event's commands. Only addresses
// are compared, so a moved-from source works too; lists held elsewhere stay untouched.
void Game_Event::RepointInterpreters(const Game_EventRecord& from) {
  for (Game_EventInterpreter& interpreter : Interpreters) {
    Game_CommandListRef& list = interpreter.CommandList;
    if (list.kind == Game_CommandListRef::Kind::kHeld && list.held == &from.RunningCommands) {
      list.held = &RunningCommands;
    }
  }
}

// ---- Pages ----

int32_t Game_Event::HighestHoldingPage() const {
  // Counts down so that the last page wins when several hold; an event without pages falls through
  // to -1.
  for (size_t i = Definition.Pages.size(); i-- > 0;) {
    if (Definition.Pages[i].ConditionsMet(Id)) return static_cast<int32_t>(i);
  }
  return -1;
}

void Game_Event::Refresh() {
  const int32_t index = Erased ? -1 : HighestHoldingPage();
  // Applying the same page again would reset its route position and restart its parallel commands.
  if (index == ActivePageIndex) return;
  if (index == -1) {
    ClearPage();
    return;
  }
  ApplyPage(index);
}

void Game_Event::ClearPage() {
  ActivePageIndex = -1;
  StartRequest = 0;
  TileGraphic = -1;
  SetGraphic("");
  SetExtraGraphic("", 1);
  PassThrough = true;
  MoveType = 0;
  StartType = 0;
  RunningCommands.clear();
  Interpreters.clear();
}

void Game_Event::ApplyPage(int32_t index) {
  ActivePage = Definition.Pages[static_cast<size_t>(index)];
  ActivePageIndex = index;
  StartRequest = 0;
  const Game_EventPage& page = ActivePage;
  TileGraphic = page.TileGraphic;
  if (!KeepEventLooks) ApplyLooks(page);
  // Compared with the page direction applied last, not the current one, so an event that has since
  // turned keeps its facing when the new page names the same direction.
  if (page.Direction != PageDirectionLastApplied) {
    Direction = PageDirectionLastApplied = page.Direction;
    DirectionBeforeStart = 0;
  }
  if (page.Pattern != RestPattern) Pattern = RestPattern = page.Pattern;
  ApplyRoute(page);
  EraseCountdown = EraseDuration = -1;
  const uint8_t options = page.Route.Settings[Game_MoveRoute::kSettingOptionBits];
  TwoRowsTall = (options & kOptionTwoRowsTall) != 0;
  DirectionFixed = (options & kOptionDirectionFixed) != 0;
  PassThrough = (options & kOptionPassThrough) != 0;
  TopPass = (options & kOptionTopPass) != 0;
  StartType = page.StartType;
  RunningCommands = page.Commands;
  RangeBytes = page.RangeBytes;
  StepWidth = Game_Settings::GetByte(kSettingByteHalfTileSteps) == 1 ? 2 : 1;
  // Rebuilt after the commands are replaced, so no interpreter goes on at an old line. The start
  // test comes last because it reads the start type, commands and erase state set above.
  BuildInterpreters();
  UpdateStartRequest();
}

void Game_Event::ApplyLooks(const Game_EventPage& page) {
  const auto& settings = page.Route.Settings;
  SetGraphic(page.GraphicFile);
  AnimatesWhileWalking = (settings[Game_MoveRoute::kSettingOptionBits] & kOptionAnimatesWhileWalking) != 0;
  AnimatesWhileStanding = (settings[Game_MoveRoute::kSettingOptionBits] & kOptionAnimatesWhileStanding) != 0;
  Opacity = page.Opacity;
  BlendMode = page.BlendMode;
  MoveType = settings[Game_MoveRoute::kSettingMoveType];
  MoveSpeed = settings[Game_MoveRoute::kSettingMoveSpeed];
  MoveFrequency = settings[Game_MoveRoute::kSettingMoveFrequency];
  AnimationSpeed = settings[Game_MoveRoute::kSettingAnimationSpeed];
}

// A route the move-route command gave runs on; the page's route waits until it ends.
void Game_Event::ApplyRoute(const Game_EventPage& page) {
  if (ForcedRoute) {
    SavedRoute = page.Route;
    SavedRoutePosition = 0;
  } else {
    Route = page.Route;
    RoutePosition = 0;
  }
}

void Game_Event::BuildInterpreters() {
  Interpreters.clear();
  if (StartType != kStartParallel) return;
  Game_EventInterpreter& interpreter = Interpreters.emplace_back();
  interpreter.Parent = nullptr;
  interpreter.Depth = 0;
  interpreter.TopLevel = 0;
  interpreter.ClearRunState();
  interpreter.ParallelFlag = 1;
}

// ---- Starts ----

int32_t Game_Event::ReachX() const {
  // Horizontal reach in half tiles, from range byte 1 of the active page; no active page or too
  // few bytes give 0. ReachY does the same with byte 2.
  if (ActivePageIndex < 0 || static_cast<size_t>(ActivePageIndex) >= Definition.Pages.size()) return 0;
  const std::vector<uint8_t>& bytes = Definition.Pages[static_cast<size_t>(ActivePageIndex)].RangeBytes;
  return bytes.size() < kMinRangeBytes ? 0 : bytes[1];
}

int32_t Game_Event::ReachY() const {
  if (ActivePageIndex < 0 || static_cast<size_t>(ActivePageIndex) >= Definition.Pages.size()) return 0;
  const std::vector<uint8_t>& bytes = Definition.Pages[static_cast<size_t>(ActivePageIndex)].RangeBytes;
  return bytes.size() < kMinRangeBytes ? 0 : bytes[2];
}

bool Game_Event::ReadyToStart() const { return !RunningCommands.empty() && EraseDuration == -1; }

// True for an event that shows nothing or lets others through, on a passable tile. It splits the
// contact starts: UpdateStartRequest needs it true, CheckTouchHero needs it false. The width
// passed is 2 when the setting is 1, like StepWidth.
bool Game_Event::IsWalkOn() const {
  const bool no_look = TileGraphic == -1 && GraphicFile.empty();
  if (!no_look && !PassThrough) return false;
  return Map.IsPassable(X, Y, 0, Game_Settings::GetByte(kSettingByteHalfTileSteps) + 1);
}

void Game_Event::UpdateStartRequest() {
  if (!ReadyToStart()) return;
  if (StartType == kStartContactAndRange && !MainInterpreterRuns()) {
    const int64_t r1 = ReachX();
    const int64_t r2 = ReachY();
    const int64_t ht = Player.TwoRowsTall ? 1 : 0;
    const int64_t below = TwoRowsTall ? 0 : ht;
    // The extra column on each side allows for characters two half tiles wide: at X 10 with reach
    // 2, the hero starts the event from X 7 to 13. With reach 0 and a tall hero, a short event at
    // Y 10 accepts rows 9 to 11, a tall one 9 to 10.
    if (Within(int64_t{Y} - r2 - ht, Player.Y, int64_t{Y} + r2 + below) &&
        Within(int64_t{X} - r1 - 1, Player.X, int64_t{X} + r1 + 1) && JumpCounter <= 0 && IsWalkOn()) {
      StartRequest = 1;
    }
  } else if (StartType == kStartAutomatic) {
    StartRequest = 1;
  }
}

// Starts a contact event that is not walk-on, tested at the place given, which the event may be
// unable to enter. The reaches come from the event the map finds under this Id; without one
// nothing starts.
void Game_Event::CheckTouchHero(int32_t x, int32_t y) {
  if (MainInterpreterRuns()) return;
  const Game_Event* first = Map.EventById(Id);
  if (first == nullptr) return;
  const int64_t r1 = first->ReachX();
  const int64_t r2 = first->ReachY();
  if (StartType != kStartContactAndRange || !ReadyToStart()) return;
  const int64_t ht = Player.TwoRowsTall ? 1 : 0;
  if (Within(int64_t{y} - r2 - ht, Player.Y, int64_t{y} + r2 + ht) &&
      Within(int64_t{x} - r1 - 1, Player.X, int64_t{x} + r1 + 1) && JumpCounter <= 0 && !IsWalkOn()) {
    StartRequest = 1;
  }
}

// ---- Steps ----

void Game_Event::Step(int32_t d, int32_t dx, int32_t dy, CharacterStep step, bool turn) {
  // The test must precede the step, which changes X and Y. A free step without reach skips it. The
  // step runs even when blocked, since it may still turn the event or slide along a wall.
  if (!CanMove(X, Y, d) || ReachX() != 0 || ReachY() != 0) {
    CheckTouchHero(Clamp32(X + int64_t{dx} * StepWidth), Clamp32(Y + int64_t{dy} * StepWidth));
  }
  (this->*step)(turn);
}

void Game_Event::MoveDown(bool turn) { Step(2, 0, 1, &Game_Character::MoveDown, turn); }
void Game_Event::MoveLeft(bool turn) { Step(4, -1, 0, &Game_Character::MoveLeft, turn); }
void Game_Event::MoveRight(bool turn) { Step(6, 1, 0, &Game_Character::MoveRight, turn); }
void Game_Event::MoveUp(bool turn) { Step(8, 0, -1, &Game_Character::MoveUp, turn); }
void Game_Event::MoveDownLeft(bool turn) { Step(1, -1, 1, &Game_Character::MoveDownLeft, turn); }
void Game_Event::MoveDownRight(bool turn) { Step(3, 1, 1, &Game_Character::MoveDownRight, turn); }
void Game_Event::MoveUpLeft(bool turn) { Step(7, -1, -1, &Game_Character::MoveUpLeft, turn); }
void Game_Event::MoveUpRight(bool turn) { Step(9, 1, -1, &Game_Character::MoveUpRight, turn); }

// ---- Per frame ----

void Game_Event::Update() {
  // The erase goes first, so an event that vanishes no longer acts on its old page. Wrapping
  // precedes the start test, which compares plain positions with the hero's. The pixel-move fields
  // are cleared last because the calls before read them.
  UpdateErase();
  UpdateMove();
  UpdateAutonomousMove();
  CheckDiagonalPixelMove();
  WrapAroundLoops();
  UpdateStartRequest();
  UpdateOwnInterpreter();
  ClearPixelMoveFields();
}

void Game_Event::UpdateErase() {
  if (EraseDuration == -1 || Erased) return;
  if (EraseCountdown <= 0) {
    Erased = true;
    Refresh();
  }
  EraseCountdown -= FrameFactor;
  // A duration of 0 counts as 1 to avoid dividing by zero. Opacity follows the time left: from 255
  // with duration 30, a countdown of 20 gives 255 * 20 / 30 = 170.
  const int64_t duration = EraseDuration == 0 ? 1 : EraseDuration;
  Opacity = static_cast<int16_t>(int64_t{EraseStartOpacity} * EraseCountdown / duration);
}

// At frequency 3 the wait is 20 * 3 * 3 = 180, so the event acts once MoveCounter reaches 181.
void Game_Event::UpdateAutonomousMove() {
  if (!SystemState.MovesDuringEvents && MainInterpreterRuns()) return;
  // In 64 bits: a frequency that routes and saves leave unclamped squares past 32 bits.
  if (int64_t{MoveCounter} <= kMoveWaitFactor * MoveFrequency * MoveFrequency) return;
  switch (MoveType) {
    case kMoveTypeRoute:
      UpdateMoveRoute();
      break;
    case kMoveTypeRandom: {
      // Four of the six draws call MoveRandom and one goes forward; the last only resets the
      // counter, so the full wait begins again.
      const uint32_t r = Random(kRandomDraw) % kRandomMoveChoices;
      if (r <= 3) {
        MoveRandom();
      } else if (r == 4) {
        MoveForward();
      } else {
        MoveCounter = 0;
      }
      break;
    }
    case kMoveTypeTowardHero: {
      const MapOffset offset = OffsetToPlayer();
      if (std::abs(offset.dx) + std::abs(offset.dy) >= kChaseDistance) {
        MoveRandom();
        break;
      }
      const uint32_t r = Random(kRandomDraw) % kRandomMoveChoices;
      if (r <= 3) {
        MoveTowardPlayer();
      } else if (r == 4) {
        MoveRandom();
      } else {
        MoveForward();
      }
      break;
    }
    default:
      break;
  }
}

// A pixel move that went both ways may have run into the hero at the corner.
void Game_Event::CheckDiagonalPixelMove() {
  if (PixelMoveX == 0 || PixelMoveY == 0) return;
  // With a pixel shift left, the event stands partly in the next column or row, so going left or
  // up it still tests X or Y itself. From X 10, right tests 11 and left tests 9, or 10 while
  // shifted.
  const int64_t h = PixelShiftX >= 1 ? 1 : 0;
  const int64_t v = PixelShiftY >= 1 ? 1 : 0;
  const int64_t x = PixelMoveX > 0 ? int64_t{X} + 1 : int64_t{X} - 1 + h;
  const int64_t y = PixelMoveY > 0 ? int64_t{Y} + 1 : int64_t{Y} - 1 + v;
  CheckTouchHero(Clamp32(x), Clamp32(y));
}

// A horizontal wrap happens as soon as the step leaves the map, a vertical one once the
// drawn position has reached the new row.
void Game_Event::WrapAroundLoops() {
  const int64_t half_tile = int64_t{TileSize} * 2;
  if (Map.LoopHorizontal) {
    const int64_t target = X * half_tile;
    // A step from X 0 to -1 leaves DrawnX at 0, above the target of -64 at TileSize 32, so this
    // holds at once. The vertical test compares the other way round and holds only when DrawnY
    // gets to -64.
    const bool left = (X < 0 && DrawnX >= target) || (int64_t{X} >= 2 * int64_t{Map.Width()} && DrawnX <= target);
    WrapAxis(X, DrawnX, Map.Width(), left);
  }
  if (Map.LoopVertical) {
    const int64_t target = Y * half_tile;
    const bool left = (Y < 0 && DrawnY <= target) || (int64_t{Y} >= 2 * int64_t{Map.Height()} && DrawnY >= target);
    WrapAxis(Y, DrawnY, Map.Height(), left);
  }
}

void Game_Event::UpdateOwnInterpreter() {
  if (Interpreters.empty() || EraseDuration != -1) return;
  Game_EventInterpreter& interpreter = Interpreters.front();
  if (!interpreter.CommandList.IsSet()) {
    interpreter.ClearRunState();
    interpreter.MapNumber = Map.CurrentMapNumber;
    interpreter.CommandList = Game_CommandListRef::Held(&RunningCommands);
    interpreter.MapEventId = Definition.Id;
    interpreter.CommonEventId = -1;
    interpreter.CurrentLine = 0;
    std::fill_n(interpreter.BranchState.begin(), Game_EventInterpreter::kClearedBranchStates, 0);
  }
  interpreter.Update();
}
