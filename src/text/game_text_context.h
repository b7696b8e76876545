#pragma once
// Game_TextContext: the state of laying out and drawing one escaped text. The message
// window, the choice window and every text picture own one. The owner sets
// `sourceText` and the origin, then asks for a layout pass (measures and records the
// per-line metrics) or a draw pass (draws up to the revealed amount). Every pass starts
// from the first byte; only the reveal state and the last layout's metrics carry over.
//
// Units: the cursor moves in pixels of the current layout scale (twice the screen
// scale, or the screen scale alone at text scale 200); line metrics are stored back in
// game units (pixels x 2 / layout scale).

#include <cstdint>
#include <string>
#include <vector>

// The font cache's text scale of games whose fonts are drawn at half size and zoomed.
inline constexpr int32_t kLargeTextScale = 200;

class Game_TextContext {
 public:
  // Start of a size change: every font size goes through NormaliseFontSize.
  static constexpr int32_t kDefaultFontSize = 24;
  static constexpr double kDefaultRevealSpeed = 240.0;
  // `revealed` after a reset with revealAllOnReset: the whole text at once.
  static constexpr double kRevealAll = 1000000.0;
  static constexpr int32_t kNoColour = -1;

  Game_TextContext();
  ~Game_TextContext();
  Game_TextContext(const Game_TextContext& other);
  Game_TextContext& operator=(const Game_TextContext& other);

  // A layout pass (draw false) or a draw pass; angle in radians, zoom 1 for windows.
  void Render(bool draw, double angle, double zoomX, double zoomY);
  // A layout pass at angle 0 and zoom 1; the widest line and the bottom of the lowest.
  void Measure(int& width, int& height);
  // Entry `index` of the colour table; black outside it.
  uint32_t ColourByIndex(int index) const;
  // Records the current line's width, top and height during a layout pass.
  void RecordLineMetrics(int lineHeight);
  // Rebuilds `colours` from the system database's text colours.
  void RebuildColourTable();

  std::string workText;
  std::string sourceText;
  std::string lastText;
  float originX = 0.0f;
  float originY = 0.0f;
  int32_t cursorX = 0;
  int32_t cursorY = 0;
  int32_t lineIndex = 0;
  int32_t readPos = 0;
  int32_t colourIndex = 0;
  int32_t fontSize = kDefaultFontSize;
  int32_t outlineSize = 0;
  double revealSpeed = kDefaultRevealSpeed;
  double revealed = 0.0;
  uint8_t revealAllOnReset = 0;
  std::vector<int32_t> lineWidths;
  std::vector<int32_t> lineTops;
  std::vector<int32_t> lineHeights;
  std::vector<int32_t> lineEndX;
  int32_t fontSlot = 0;
  uint8_t choiceLayout = 0;
  uint8_t keyWait = 0;
  uint8_t autoClose = 0;
  int32_t pausePos = 0;
  int32_t pauseFrames = 0;
  int32_t waitPos = 0;
  int32_t maxLineWidth = 0;
  int32_t maxLineEndX = 0;
  int32_t skippedBytes = 0;
  int32_t layoutScale = 1;
  uint8_t rebuildColours = 1;
  int32_t outlineColourIndex = kNoColour;
  int32_t shadowColourIndex = kNoColour;
  std::vector<uint32_t> colours;
  int32_t filterMode = 0;

  // Reports that a draw pass would otherwise repeat every frame are made once per text:
  // each waits for the player, so a repeat would hold the game for good. Cleared at
  // every reset.
  struct ReportedOnce {
    bool glyphCache = false;
    bool drawFailure = false;
    std::vector<std::string> missingImages;
  };
  ReportedOnce reported;
};

// The font size a size change gives: the clamps of the screen scale and data version,
// and the size mapping of old platforms.
int NormaliseFontSize(int size);

// The layout scale of the current screen and text scale.
int32_t TextLayoutScale();
