#pragma once
// Game_Picture: one numbered picture (an image file, a screen capture, a movie, a shape
// or a string), with its motion, its effects, its queued commands and the handles of
// the image it shows.
//
// The image handles belong to the shared image cache, or to the picture's private copy
// while filters are applied, so copying or destroying a record never deletes a graphic.
// Values that a motion changes are pairs: the Target at the end of the motion and the
// Start at its beginning, shown as target + (start - target) x remaining / duration.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/game_text_context.h"

struct Game_Picture {
  // Tone of 100 % on every channel (R x 65536 + G x 256 + B).
  static constexpr int32_t kNeutralTone = 100 * 65536 + 100 * 256 + 100;
  static constexpr double kUndrawnEdge = -100.0;

  int32_t imageHandle = 0;
  Game_TextContext textContext;
  std::vector<int32_t> divisionHandles;
  std::string loadedName;
  std::string sourceName;
  double xTarget = 0, xStart = 0;
  double yTarget = 0, yStart = 0;
  int32_t pattern = 1;
  int32_t opacityTarget = 0, opacityStart = 0;
  int32_t blendMode = 0;
  int32_t remainingFrames = 0;
  int32_t durationFrames = 0;
  int32_t angleTarget = 0, angleStart = 0;
  int32_t cellWidth = 0, cellWidthStart = 0;
  int32_t cellHeight = 0, cellHeightStart = 0;
  double zoomXTarget = 100, zoomXStart = 100;
  double zoomYTarget = 100, zoomYStart = 100;
  std::array<int32_t, 3> colourTarget{};
  std::array<int32_t, 3> colourStart{};
  int32_t mapWrapX = 0, mapWrapY = 0;
  std::array<double, 4> cornerXTarget{}, cornerXStart{};
  std::array<double, 4> cornerYTarget{}, cornerYStart{};
  uint8_t fourCorner = 0;
  std::vector<std::vector<std::string>> delayedTexts;
  std::vector<std::vector<int32_t>> delayedArgs;
  uint8_t isString = 0;
  uint8_t isShape = 0;
  uint8_t followsMap = 0;
  uint8_t tileEdges = 0;
  uint16_t anchor = 0;
  uint16_t anchorStart = 0;
  int32_t number = -1;
  int32_t divisionsX = 1, divisionsY = 1;
  uint8_t erasing = 0;
  uint8_t erased = 0;
  uint8_t hidden = 1;
  // x1, x2, y1, y2 of the rectangle drawn last.
  std::array<double, 4> drawnBox{kUndrawnEdge, kUndrawnEdge, kUndrawnEdge, kUndrawnEdge};
  std::array<double, 4> drawnCornerX{}, drawnCornerY{};
  int32_t flashColour = 0, flashDuration = 0, flashRemaining = 0;
  int32_t swellColour = 0, swellDuration = 0, swellCounter = 0;
  int32_t toneTarget = kNeutralTone, toneStart = kNeutralTone;
  int32_t toneDuration = 0, toneRemaining = 0;
  int32_t offsetXTarget = 0, offsetXStart = 0, offsetYTarget = 0, offsetYStart = 0;
  int32_t offsetDuration = 0, offsetRemaining = 0;
  int32_t shakeX = 0, shakeY = 0;
  int32_t shakeSwings = 0, shakeHalfFrames = 0, shakeCounter = 0;
  int32_t pointZoomXTarget = 0, pointZoomXStart = 0, pointZoomYTarget = 0, pointZoomYStart = 0;
  int32_t pointZoomTarget = 100, pointZoomStart = 100;
  int32_t pointZoomDuration = 0, pointZoomRemaining = 0;
  int32_t blinkColour = 0, blinkPeriod = 0, blinkPhase = 0, blinkWave = 0;
  int32_t bounceZoomX = 0, bounceZoomY = 0, bounceCounter = 0, bounceDuration = 0, bouncePause = 0;
  int32_t animFirst = 0, animLast = 0, animStepFrames = 0, animCounter = 0, animMode = 0, animPattern = 0;
  int32_t pivotXTarget = 0, pivotXStart = 0, pivotYTarget = 0, pivotYStart = 0;
  int32_t pivotDuration = 0, pivotRemaining = 0;
  int32_t zoomFactorXTarget = 100, zoomFactorXStart = 100, zoomFactorYTarget = 100, zoomFactorYStart = 100;
  int32_t zoomFactorDuration = 0, zoomFactorRemaining = 0;
  int32_t angleOffsetTarget = 0, angleOffsetStart = 0, angleOffsetDuration = 0, angleOffsetRemaining = 0;
  int32_t opacityOffsetTarget = 0, opacityOffsetStart = 0, opacityOffsetDuration = 0, opacityOffsetRemaining = 0;
  // Map, map event, common event and command line of the last show and move.
  std::array<int32_t, 4> lastShowLocation{-1, -1, -1, -1};
  std::array<int32_t, 4> lastMoveLocation{-1, -1, -1, -1};
  // -1 none, 0 square, 1 line, 2 circle, 3 triangle, 4 and 5 gradients.
  int32_t shapeKind = -1;
  int32_t shapeParam = -1;
  int32_t shapeFill = 1;
  int32_t nearestFilter = 0;
  int32_t moviePosition = -1;
  int32_t moviePlaying = -1;
  int32_t movieLoop = 0;
  int32_t movieVolume = 100;
  int32_t movieSpeed = 100;
  int32_t movieRestart = 0;
  uint8_t zoomFactorActive = 0, angleOpacityActive = 0, pivotActive = 0;
  // Each entry: filter number, three parameters, the fifth value.
  std::vector<std::vector<int32_t>> filters;
  int32_t privateScreen = -1;
  int32_t savedImageHandle = -1;
  std::vector<int32_t> savedDivisionHandles;
  int32_t maskMode = 0;
  int32_t screenshotKind = 0;
  int32_t cutOut = 0;
  int32_t cutX = 0, cutWidth = 0, cutY = 0, cutHeight = 0;
  // The whole image's size: the private copy is made at it.
  int32_t imageWidth = 0, imageHeight = 0;
  int32_t isMovie = 0;
  int32_t drawnOpacity = -1;

  Game_Picture();
  ~Game_Picture() = default;
  Game_Picture(const Game_Picture&) = default;
  Game_Picture& operator=(const Game_Picture&) = default;
  // Takes the lists and strings over; the text context is copied.
  Game_Picture(Game_Picture&&) = default;
  Game_Picture& operator=(Game_Picture&&) = default;

  // Every plain field back to its default and no queued command.
  void Reset();

  // Gives the picture the image of `name` from the shared cache, loading it there
  // first. False after a report (or silently for an empty name or "<<ERROR>>"); the
  // picture is then unchanged.
  bool LoadSource(int32_t divisions_x, int32_t divisions_y, const std::string& name);
  // Loads the file again into graphics of this picture alone; no cache, no movie start.
  bool LoadSourceUncached(int32_t divisions_x, int32_t divisions_y, const std::string& name);

  // The picture command's values that leave a property as it is.
  static constexpr int32_t kKeep = -1000000;
  static constexpr int32_t kKeepBlend = 15;
  static constexpr int32_t kKeepColour = 0x1000000;
  // Kinds of queued commands (the second integer of a queue entry).
  static constexpr int32_t kQueuedShow = 0;
  static constexpr int32_t kQueuedShowText = 1;
  static constexpr int32_t kQueuedMove = 2;
  static constexpr int32_t kQueuedErase = 3;
  static constexpr int32_t kQueuedShowShape = 4;
  static constexpr int32_t kQueuedShowFourCorner = 5;
  static constexpr int32_t kQueuedMoveFourCorner = 6;
  // Operations named by the watch line.
  static constexpr int32_t kWatchShow = 0;
  static constexpr int32_t kWatchMove = 1;
  static constexpr int32_t kWatchErase = 2;

  // Gives the picture a new source and new targets, reached over `duration` frames
  // from the state shown now; with a delay the command only waits in the queue.
  // `kind` 4 takes shape keywords and window images, any other kind image sources.
  void Show(int32_t divisions_x, int32_t divisions_y, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
            int32_t flags, int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor,
            int32_t colour, int32_t delay, bool relative, int32_t kind, const std::string& source);
  // The same for a picture drawn by its four corners (top-left, top-right, bottom-left,
  // bottom-right as x, y pairs in `corners`).
  void ShowFourCorner(int32_t divisions_x, int32_t divisions_y, const std::array<int32_t, 8>& corners,
                      int32_t pattern, int32_t opacity, int32_t flags, int32_t duration, int32_t zoom_x,
                      int32_t zoom_y, int32_t angle, int32_t anchor, int32_t colour, int32_t delay, bool relative,
                      int32_t kind, const std::string& source);
  // Shows `text` (escaped text) as a string picture.
  void ShowText(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t flags, int32_t duration,
                int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
                bool relative, const std::string& text);
  // New targets for a shown picture; `blend` is the plain blend mode.
  void Move(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t duration,
            int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t colour, int32_t delay, bool relative);
  // New corner targets; the picture takes the four-corner form.
  void MoveFourCorner(const std::array<int32_t, 8>& corners, int32_t pattern, int32_t opacity, int32_t blend,
                      int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t colour,
                      int32_t delay, bool relative);
  // Ends the picture at once (duration below 1) or by fading out; a running erase goes on.
  void Erase(int32_t duration, int32_t delay, int32_t colour);
  // The last step of every erase: the source name is given up for release.
  void FinishErase();
  // Starts an effect of `kind` (durations in frames at 60 per second); kinds without
  // an effect do nothing.
  void SetEffect(int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t duration);
  // One frame of the picture: due queued commands, text reveal, effects, movie, motion
  // and erase countdown.
  void Update();
  // One frame of every running effect.
  void AdvanceEffects();
  // The test-play line naming the script line that queues an operation on this picture;
  // empty unless the debug window is open and the number is watched.
  std::string MakePictureWatchLine(int32_t operation) const;

  // Computes the picture's current geometry and stores drawnBox and the drawn corners;
  // with `draw` set a visible picture is drawn as well.
  void Draw(bool draw);

  // The picture's record in a save file, at the version this program writes (sizing
  // only in the stream's dry run). Always true.
  bool WriteSave() const;
  // Reads one record of the stream's format version; with `live` the image, text size
  // or shape is made again and the filters applied, else nothing outside the record
  // changes. False, with the stream's overrun set, when the record is damaged.
  bool ReadSave(bool live);
  // A script's view of the picture: position, size, pattern, opacity, angle, zoom, the
  // hit test against the mouse (8), shown state, reveal state, corners and movie time.
  int32_t GetProperty(int32_t kind);
  // The hit test of kind 8 at a given point in game pixels instead of the mouse.
  bool LiesUnder(int32_t x, int32_t y);

  // Takes the image of its source from the cache again (loading it there when the
  // entry went), cut-out and filters included; a private copy is made anew.
  void ReloadSource();

  // The private copy of the image that filters change; nothing when one exists.
  void MakePrivateScreen();
  // Applies one filter entry to the private copy, making it when needed.
  void ApplyFilter(const std::vector<int32_t>& entry);
  // Back to the shared image; the filter list is emptied.
  void DropPrivateScreen();
};

// The kit volume (0..10,000) that a movie starts with at this master volume percent.
int32_t MovieStartVolume(int32_t master_percent);
