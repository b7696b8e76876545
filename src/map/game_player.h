#pragma once
// Game_Player: the hero and the five party members, one global. The hero walks by the
// direction keys, starts map events by the decide key, by contact and by standing on
// them, drags the screen along and leaves a trail of its steps that the party repeats.
// Copies (save snapshots) copy the party deeply.

#include <array>
#include <cstdint>
#include <vector>

#include "map/game_character.h"

// One byte per start type 0..4; an event is looked at only when its type's byte is set.
using Game_StartMask = std::array<uint8_t, 5>;

class Game_Player : public Game_Character {
 public:
  static constexpr int kPartyMembers = 5;
  // The start masks of the three kinds of check.
  enum StartMaskKind { kDecideMask = 0, kAfterStepMask = 1, kStandingStillMask = 2 };
  static constexpr std::array<Game_StartMask, 3> kStartMasks{{
      {1, 0, 0, 0, 0},  // decide key
      {0, 0, 0, 1, 1},  // after a step or a pixel move
      {0, 0, 0, 0, 1},  // standing still
  }};
  // The trail's working length after the party gathers.
  static constexpr int kTrailLength = 100;

  Game_Player();
  Game_Player(const Game_Player&) = default;
  Game_Player(Game_Player&&) = default;
  Game_Player& operator=(const Game_Player&) = default;
  Game_Player& operator=(Game_Player&&) = default;
  ~Game_Player() override = default;

  // Opacity back to full.
  void Refresh() override;

  // The input part (direction keys, decide) and the movement part (the step under way,
  // followers, scrolling, wrapping, the hero's route, the start checks after a move);
  // each 1 or 0.
  void Update(int32_t input_part, int32_t movement_part);
  // Every party member takes its step from the trail and moves one frame.
  void UpdateFollowers();
  // Puts every party member on the hero and empties the trails.
  void GatherParty();
  // Scrolls the map after the hero's drawn position moved from (old_drawn_x,
  // old_drawn_y), keeping the hero still on the screen past its middle.
  void FollowScroll(int32_t old_drawn_x, int32_t old_drawn_y);

  // The start checks against map events: each requests the start of the events it
  // finds and tells whether it found one. Nothing is found while a script runs.
  bool CheckStandingOn(const Game_StartMask& mask);
  bool CheckFacing(const Game_StartMask& mask);
  bool CheckContactAt(int32_t x, int32_t y, int32_t direction);

  // Not moving, no script, no forced route, no window and no transition that scripts
  // wait for.
  bool MayTakeInput();

  // Set when the position changed between the start of an update and its movement part.
  bool MovedByInput = false;
  // While set, each step's direction is kept here instead of the trail and every
  // member repeats it at once.
  bool FollowingHeld = false;
  int32_t HeldDirection = 0;
  std::vector<Game_Character> Party;

 private:
  void UpdateInput();
  // The step the held direction asks for, as far as the hero-control enables allow.
  void StepByInput(int32_t direction);
  void UpdateMovement(bool was_moving, int32_t start_x, int32_t start_y);
  void RecordPixelTrail();
  void WrapOnLoopingMap();
  void UpdateOwnRoute();
  void CheckPixelMoveContact();
  void CheckAfterMove(bool was_moving);
  void UpdateDecideKey();
  // One member's frame: speed, shadow, its step or pixel move from the trail, walking
  // and wrapping.
  void UpdateFollower(Game_Character& member, size_t index);
};

extern Game_Player Player;
