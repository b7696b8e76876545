#pragma once
// Game_Event: a map event. It shows the page of its definition whose conditions hold,
// takes its look, movement and script from that page, asks the main interpreter to
// run the script as the page's start type says, runs a parallel page in its own
// interpreter, fades out when erased and moves by itself as the page sets it to.

#include <cstdint>
#include <vector>

#include "interpreter/game_event_command.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"
#include "map/game_map_data.h"

// 1 while the scene reset's one map update runs: events pick their page but keep the
// looks and movement settings that a loaded save gave them.
extern int32_t KeepEventLooks;

// Whether the main interpreter runs a script (its command list is set).
bool MainInterpreterRuns();

// The event's own fields, after the character part; copies of the whole event go
// through Game_Event, which keeps its interpreter on its own command list.
struct Game_EventRecord {
  int32_t MapNumber = 0;
  // The interpreter of a parallel page: exactly one while the page has start type 2.
  std::vector<Game_EventInterpreter> Interpreters;
  // Index into the definition's pages; -1 no page.
  int32_t ActivePageIndex = -1;
  Game_EventPage ActivePage;
  // 0 decide key, 1 automatic, 2 parallel, 3 hero contact, 4 contact and range.
  int32_t StartType = 0;
  uint8_t StartRequest = 0;
  Game_MapEventData Definition;
  // The commands of the active page, which every interpreter runs for this event.
  std::vector<Game_EventCommand> RunningCommands;
  // Frames left of a fading erase.
  int32_t EraseCountdown = -1;
  // -1 while no erase is under way.
  int32_t EraseDuration = -1;
  int32_t EraseStartOpacity = 0;
};

class Game_Event : public Game_Character, public Game_EventRecord {
 public:
  static constexpr int32_t kStartDecideKey = 0;
  static constexpr int32_t kStartAutomatic = 1;
  static constexpr int32_t kStartParallel = 2;
  static constexpr int32_t kStartHeroContact = 3;
  static constexpr int32_t kStartContactAndRange = 4;

  Game_Event() = default;
  // Placed at the definition's tile, half a tile up or left when the page the event
  // starts with asks for it, then showing its page.
  Game_Event(int32_t map_number, Game_MapEventData definition);
  Game_Event(const Game_Event& other);
  Game_Event(Game_Event&& other) noexcept;
  Game_Event& operator=(const Game_Event& other);
  Game_Event& operator=(Game_Event&& other) noexcept;
  ~Game_Event() override = default;

  // Picks the highest page whose conditions hold and applies it when it is new.
  void Refresh() override;
  void Update();
  // The range check of a walk-on contact-and-range page and the automatic page's
  // request.
  void UpdateStartRequest();
  // A contact-and-range event about to step to (x, y) starts when the hero is there.
  void CheckTouchHero(int32_t x, int32_t y);
  // No look or pass-through, on a passable spot: the hero can stand on it.
  bool IsWalkOn() const;
  // Has commands and is not being erased: only such an event may request its start.
  bool ReadyToStart() const;

  // The event's own steps: a step that is blocked, or any step of an event with a
  // reach, first checks whether it runs into the hero.
  void MoveDown(bool turn);
  void MoveLeft(bool turn);
  void MoveRight(bool turn);
  void MoveUp(bool turn);
  void MoveDownLeft(bool turn);
  void MoveDownRight(bool turn);
  void MoveUpLeft(bool turn);
  void MoveUpRight(bool turn);

  void StepInDirection(int32_t direction, bool turn);
  // A random step and a step toward the hero (as the character's, with the event's own
  // steps), and a step the way it faces without turning (5 none).
  void MoveRandom();
  void MoveTowardPlayer();
  void MoveForward();
  // Runs the page route: as the character's runner, but it always waits for a step or
  // jump and takes the event's own moves.
  void UpdateMoveRoute();

  // The horizontal and vertical reach of the contact box, from the definition's page at
  // the active index; 0 without a page or with too few range bytes.
  int32_t ReachX() const;
  int32_t ReachY() const;

 private:
  // -1 when no page's conditions hold.
  int32_t HighestHoldingPage() const;
  void ClearPage();
  void ApplyPage(int32_t index);
  void ApplyLooks(const Game_EventPage& page);
  void ApplyRoute(const Game_EventPage& page);
  void BuildInterpreters();
  void UpdateErase();
  void UpdateAutonomousMove();
  void CheckDiagonalPixelMove();
  void WrapAroundLoops();
  void UpdateOwnInterpreter();
  using CharacterStep = void (Game_Character::*)(bool);
  void Step(int32_t d, int32_t dx, int32_t dy, CharacterStep step, bool turn);
  // Own interpreters that ran `from`'s list run this event's list.
  void RepointInterpreters(const Game_EventRecord& from);
};
