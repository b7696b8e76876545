// A map event's own moves and its page route: the same as a character's, taken with the
// event's own steps.
#include "map/game_event.h"

namespace {
void EventStep(Game_Character& character, int32_t direction, bool turn) {
  static_cast<Game_Event&>(character).StepInDirection(direction, turn);
}

const Game_Character::RouteMoves kEventRouteMoves{
    EventStep,
    [](Game_Character& c) { static_cast<Game_Event&>(c).MoveRandom(); },
    [](Game_Character& c) { static_cast<Game_Event&>(c).MoveTowardPlayer(); },
    [](Game_Character& c) { static_cast<Game_Event&>(c).MoveForward(); },
    // An event's route waits for its step whatever the no-wait flag says.
    true,
    // An event is never the hero or a party member.
    false,
};
}  // namespace

void Game_Event::StepInDirection(int32_t direction, bool turn) { StepByDirection(*this, direction, turn); }

void Game_Event::MoveRandom() { RandomStep(EventStep); }
void Game_Event::MoveTowardPlayer() { Approach(OffsetToPlayer(), EventStep); }
void Game_Event::MoveForward() { StepInDirection(Direction, false); }
void Game_Event::UpdateMoveRoute() { RunMoveRoute(kEventRouteMoves); }
