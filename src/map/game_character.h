#pragma once
// Game_Character: a map character (the hero, a party member or a map event).
//
// Units: the position in half tiles (a character covers 2 x 2 half tiles and stands
// on the lower row), drawn positions in quarter pixels, pixel shifts in pixels.
// Directions are keypad numbers: 2 down, 4 left, 6 right, 8 up, odd numbers the
// diagonals. The record copies member by member (save snapshots copy it).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/game_move_route.h"
#include "map/game_sprite_reference.h"

inline constexpr int kMoveSpeedCount = 7;
inline constexpr int kAnimationSpeedCount = 7;
inline constexpr int kMaxOverlayGraphics = 5;
// Shake swings from this on never run out.
inline constexpr int32_t kEndlessShakeSwings = 100000;

// The speed tables: quarter pixels per frame step, before multiplying by the frame step,
// for move speed 0..6 (setting values 1, 3, ..., 13 for the hero and its party, 2, 4,
// ..., 14 for the others). A speed outside 0..6 is taken at the nearer end.
int32_t HeroSpeed(int32_t move_speed);
int32_t EventSpeed(int32_t move_speed);
// Animation time a pattern waits for, per animation speed 0..6; shared by every
// character and changed once per run for five-pattern games (the first UpdateMove).
extern std::array<int32_t, kAnimationSpeedCount> AnimationThresholds;
extern bool AnimationThresholdsAdjusted;
// The thresholds as a fresh run has them.
void ResetAnimationThresholds();

// Whether no map event that blocks and has a look covers half tile (x, y).
bool IsFreeOfEvents(int32_t x, int32_t y);

// An offset in half tiles between two positions.
struct MapOffset {
  int64_t dx = 0;
  int64_t dy = 0;
};
// The one of d, d - 2 x tiles and d + 2 x tiles nearest 0, the earlier on a tie: the
// shorter way round a looping axis `tiles` tiles long.
int64_t WrapMapOffset(int64_t d, int32_t tiles);
// The direction opposite a keypad direction; 0 for 5 and any other value.
int32_t OppositeDirection(int32_t direction);

// Calls the step of `direction` (keypad 1 to 9; others nothing) on `character`, whose
// own steps (a map event's) hide the plain ones.
template <class Character>
void StepByDirection(Character& character, int32_t direction, bool turn) {
  switch (direction) {
    case 2: character.MoveDown(turn); break;
    case 4: character.MoveLeft(turn); break;
    case 6: character.MoveRight(turn); break;
    case 8: character.MoveUp(turn); break;
    case 1: character.MoveDownLeft(turn); break;
    case 3: character.MoveDownRight(turn); break;
    case 7: character.MoveUpLeft(turn); break;
    case 9: character.MoveUpRight(turn); break;
    default: break;
  }
}

class Game_Character {
 public:
  Game_Character();
  virtual ~Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character& operator=(Game_Character&&) = default;

  virtual void Refresh() {}

  // Setting bytes 7 (patterns per direction), 8 (whole-tile steps) and 9 (two rows tall).
  void ApplySettings();
  // Whether the drawn position still differs from the position; kept in Moving.
  bool IsMoving();
  // Places the character at once: `unit` 0 means tiles, 1 half tiles.
  void MoveTo(int32_t x, int32_t y, int32_t unit);
  // Screen position in pixels: the horizontal centre, the bottom of the cell (with the
  // jump arc and the height), and that bottom without either.
  int32_t ScreenX(bool wrap) const;
  int32_t ScreenY(bool wrap) const;
  int32_t ScreenBaseY() const;
  // Sets the graphic file and the kind its name gives.
  void SetGraphic(const std::string& name);
  // Sets overlay `layer` (1..5).
  void SetExtraGraphic(const std::string& name, int32_t layer);

  // Whether a step from half tile (x, y) in direction d is possible for this character.
  bool CanMove(int32_t x, int32_t y, int32_t d) const;
  // One step each; `turn` faces the step's way even when it is blocked.
  void MoveDown(bool turn);
  void MoveLeft(bool turn);
  void MoveRight(bool turn);
  void MoveUp(bool turn);
  void MoveDownLeft(bool turn);
  void MoveDownRight(bool turn);
  void MoveUpLeft(bool turn);
  void MoveUpRight(bool turn);
  // Once per frame: jump, walk, animation, effects, route wait.
  void UpdateMove();
  // One frame of walking toward the position.
  void UpdateStep();
  // Moves by pixels, crossing half tiles where the way is open.
  void ShiftPixels(int32_t dx, int32_t dy);
  // Faces the way of the vector (a, b), screen axes; eight-direction characters only.
  void TurnTowardAngle(int32_t a, int32_t b);
  // Clears this frame's pixel-move fields; the owner's update calls it at the frame's end.
  void ClearPixelMoveFields();

  // Records a step of the hero for its followers: in the trail, or as the held
  // direction while following is held.
  void RecordTrailStep(int32_t direction);

  // ---- Compound moves ----
  // Takes one step in `direction` (1 to 9, keypad; others nothing) by the moves of the
  // character or of a map event.
  using StepFunction = void (*)(Game_Character& character, int32_t direction, bool turn);
  static void PlainStep(Game_Character& character, int32_t direction, bool turn);
  void StepInDirection(int32_t direction, bool turn);
  // This position minus the target's, the shorter way round on a looping axis: a
  // positive dx means the target lies to the left, a positive dy that it lies above.
  MapOffset OffsetTo(int64_t target_x, int64_t target_y) const;
  MapOffset OffsetToPlayer() const;
  // One step toward the target at `offset`, eight-way or along the longer axis by
  // setting byte 2; nothing on the target's spot.
  void Approach(MapOffset offset, StepFunction step);
  // One step, without turning, in a random direction of the game's move directions.
  void RandomStep(StepFunction step);
  void MoveRandom();
  void MoveTowardPlayer();
  // By character: `a` is a character id (-2 the hero, -3 - i party member i) and `b`
  // is not read; otherwise (a, b) is a position in tiles. A missing target: nothing.
  void MoveTowardTarget(bool by_character, int32_t a, int32_t b);
  void MoveAwayFromPlayer();
  // One step opposite to the facing, keeping the facing.
  void MoveBackward();
  // A jump by (dx, dy) steps; a landing spot that is not free only turns.
  void Jump(int32_t dx, int32_t dy);
  // 45 degrees with diagonal rows, else 90; diagonals of four-way characters stay.
  void TurnClockwise();
  void TurnCounterClockwise();
  void TurnTowardPlayer();
  void TurnAwayFromPlayer();
  // The facing a diagonal gives: the diagonal itself with diagonal rows, else its
  // vertical part, or its horizontal part when the character faces against it.
  int16_t DiagonalFacing(int32_t diagonal) const;

  // ---- Move routes ----
  // The moves a route runner takes: the character's own or a map event's.
  struct RouteMoves {
    StepFunction step;
    void (*random)(Game_Character&);
    void (*toward_player)(Game_Character&);
    void (*forward)(Game_Character&);
    // Waits for a walk or jump even while the route no-wait flag is set.
    bool always_wait;
    // Self variables in a route of the hero or a party member are reported.
    bool hero_may_report;
  };
  // Runs the route being followed until a command moves or turns the character, a wait
  // holds it, or the route ends.
  void UpdateMoveRoute();
  void RunMoveRoute(const RouteMoves& moves);

  // A character has no look when it has neither a graphic file nor a tile graphic.
  bool HasLook() const { return !GraphicFile.empty() || TileGraphic != -1; }
  bool IsHeroOrPartyMember() const { return IsHero || PartyMember; }

  // Set only through SetGraphic.
  std::string GraphicFile;
  // A map event's definition id; the hero -2, party members -3 to -7.
  int32_t Id = -2;
  int32_t X = 0;
  int32_t Y = 0;
  // Moves toward X x T x 2 + 4 x pixel shift X (and Y) while the character walks.
  int32_t DrawnX = 0;
  int32_t DrawnY = 0;
  // A tile of the map's tileset drawn in place of a graphic file; -1 none.
  int32_t TileGraphic = -1;
  int16_t Opacity = 255;
  int16_t BlendMode = 0;
  int16_t Direction = 2;
  int16_t Pattern = 1;
  // Shown while standing still.
  int16_t RestPattern = 1;
  int16_t PageDirectionLastApplied = 2;
  // 0 plain, 1 "T.png", 2 "TX.png", -1 "$.png".
  int16_t GraphicKind = 0;
  // A route given by a command is being followed (the interpreter waits on it).
  bool ForcedRoute = false;
  // Neither blocks nor is blocked by others.
  bool PassThrough = false;
  bool IsHero = false;
  // The image has eight direction rows, so diagonal steps face diagonally.
  bool EightDirections = false;
  // 0 none, 1 custom route, 2 random, 3 toward the hero.
  int16_t MoveType = 0;
  // Stored as given; clamped to 0..6 where it indexes the speed tables.
  int16_t MoveSpeed = 3;
  // Stored as given; clamped to 0..6 where it indexes the thresholds.
  int16_t AnimationSpeed = 2;
  int16_t MoveFrequency = 6;
  int16_t AnimationStep = 0;
  // The pattern around which the walking cycle runs.
  int16_t PatternBase = 1;
  // Frame steps since the last step began or ended.
  int32_t MoveCounter = 0;
  // Frames left of a jump, and half its length (the height of the arc).
  int32_t JumpCounter = 0;
  int32_t JumpPeak = 0;
  // Frames left of a route wait.
  int32_t WaitCounter = 0;
  // Kept by the interpreter while a started event faces the hero.
  int32_t DirectionBeforeStart = 0;
  Game_MoveRoute Route;
  // The page's route while a forced route is followed.
  Game_MoveRoute SavedRoute;
  int16_t RoutePosition = 0;
  int16_t SavedRoutePosition = 0;
  bool AnimatesWhileWalking = true;
  bool AnimatesWhileStanding = false;
  bool DirectionFixed = false;
  // Drawn in the last pass.
  bool TopPass = false;
  // Set while an event started by the hero faces the hero; the interpreter turns it
  // back to DirectionBeforeStart when the event ends.
  bool TurnedTowardHero = false;
  // Half tiles per step: 1, or 2 for whole-tile steps.
  int32_t StepWidth = 1;
  // Collision covers the row above as well.
  bool TwoRowsTall = false;
  bool SlidesOnBlockedDiagonals = false;
  // Set by approaching and fleeing moves so their diagonal steps slide.
  bool SlidesForThisApproach = false;
  // -1 makes the sprite load the shadow again.
  int16_t ShadowLastLoaded = -1;
  bool Erased = false;
  bool PartyMember = false;
  bool TrailPushed = false;
  bool Moving = false;
  bool MovingLastFrame = false;
  // Pixels the character is drawn above its position.
  int32_t Height = 0;
  // Kept and saved; nothing reads it.
  std::vector<int32_t> ReservedList;
  // One chip cell in pixels, written by the sprite.
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t FlashColour = 0;
  int32_t FlashLength = 1;
  int32_t FlashFramesLeft = 0;
  int32_t ShakeAmplitudeX = 0;
  int32_t ShakeAmplitudeY = 0;
  int32_t ShakeSwingsLeft = 0;
  int32_t ShakeHalfSwingFrames = 1;
  int32_t ShakeTimer = 0;
  // Pixels, added to the screen position.
  int32_t ShakeOffsetX = 0;
  int32_t ShakeOffsetY = 0;
  int32_t BlinkColour = 0;
  int32_t BlinkPeriod = 0;
  int32_t BlinkPhase = 0;
  // 0 or 1.
  int32_t BlinkMode = 0;
  // The direction of the last successful step or slide.
  int32_t LastStepDirection = 0;
  bool MovingTwoFramesAgo = false;
  // Byte 0 the shadow number, bytes 1 and 2 the contact reach.
  std::vector<uint8_t> RangeBytes{0};
  // Hero only: step directions, newest first.
  std::vector<int32_t> Trail;
  int32_t OpacityChangeTarget = 0;
  int32_t OpacityChangeStart = 0;
  int32_t OpacityChangeFramesLeft = 0;
  int32_t OpacityChangeDuration = 0;
  // Layers 1 to 5; the list ends with its last non-empty name.
  std::vector<std::string> OverlayGraphics;
  // A fixed cell the sprite draws when 1 or more.
  int32_t EffectNumber = 0;
  // 1: the walking animation runs while standing too.
  int32_t WalkInPlace = 0;
  // 1 makes the sprite load the character's images again; the sprite clears it.
  int32_t GraphicChanged = 0;
  uint8_t DrawingFilter = 0;
  // The sprite that draws the character; none while no sprite is bound to it.
  Game_SpriteReference Sprite;
  // Offset in pixels from the half-tile position, right and down.
  int32_t PixelShiftX = 0;
  int32_t PixelShiftY = 0;
  // Set by ShiftPixels during the frame; the owner's update clears these and the moves.
  int32_t PixelMoving = 0;
  int32_t CrossedHalfTile = 0;
  // The pixel moves asked for this frame and those actually made.
  int32_t RequestedPixelMoveX = 0;
  int32_t RequestedPixelMoveY = 0;
  int32_t PixelMoveX = 0;
  int32_t PixelMoveY = 0;
  int32_t LastFramePixelMoveX = 0;
  int32_t LastFramePixelMoveY = 0;
  int32_t EarlierFramePixelMoveX = 0;
  int32_t EarlierFramePixelMoveY = 0;
  // Hero only: its pixel moves per frame, newest first.
  std::vector<int32_t> PixelTrailX;
  std::vector<int32_t> PixelTrailY;
  bool PixelTrailPushed = false;
  // Frame steps gathered toward the next pattern change.
  double AnimationTime = 0.0;

 private:
  // Along the longer of |dx| and |dy| (a tie broken by one draw), then along the other
  // axis when the first step did not happen.
  void AlongLongerAxis(int64_t dx, int64_t dy, int32_t horizontal, int32_t vertical, StepFunction step);
  void Turn(int step);
  void FaceDiagonal(int32_t diagonal);
  // The offset to the hero for turning: the hero counts one half tile on when shifted by
  // a quarter tile; `both_zero` is tested before the wrap when asked.
  MapOffset FacingOffsetToPlayer(bool zero_test_before_wrap, bool& both_zero) const;
  static const Game_Character* FindTarget(int32_t id);
  void MapRouteArguments(Game_MoveCommand& command, bool hero_may_report) const;
  void EndRoute();
  void RunMovement(const Game_MoveCommand& command, const RouteMoves& moves);
  void RunFacing(uint8_t code);
  void FaceRandomly();
  void RunSetting(const Game_MoveCommand& command);
  void SetRestPattern(int16_t pattern);
};
