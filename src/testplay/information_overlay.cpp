/*
 * Draws a test-play page of what is running and loaded over the finished frame. The left column is
 * a chain: each section takes a y position and most return where they ended, so a longer list
 * pushes the later ones down. The sprite list and the picture numbers stand at fixed places
 * instead. All of it is read afresh from the live lists and caches at each draw, and nothing is
 * kept between draws except the default font settings.
 */
#include "testplay/information_overlay.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_utilities.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/game_picture_list.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "sound/game_sound.h"
#include "sound/sound_lists.h"
#include "state/game_screen.h"

namespace {

constexpr int kDimAlpha = 180;
constexpr int kPictureAreaAlpha = 120;
constexpr int kFontSize = 11;
constexpr int kFontThickness = 5;
constexpr int kLineHeight = 12;
constexpr int kEntryWidth = 60;
constexpr int kListStartX = 120;
constexpr int kRightMargin = 50;
// The first list starts below the summary, which is drawn at y 0.
constexpr int kRunningCommonY = 22;
constexpr int kEventGap = 15;
constexpr int kPictureGap = 22;
constexpr int kChainPiecesPerLine = 4;
constexpr int kChainLaterLinesX = 10;
constexpr int kSpriteX = 320;
constexpr int kSpriteHeadingY = 62;
constexpr int kSpriteListY = 76;
constexpr int kPictureAreaTop = 300;
constexpr int kPictureNumbersY = 322;
constexpr int kPictureNumbersPerLine = 10;

uint32_t White() { return platform::ColorOf(255, 255, 255); }
uint32_t HeadingColour() { return platform::ColorOf(255, 120, 120); }

// Names and numbers are drawn as they stand: a name is never used as a format.
void Text(int x, int y, const std::string& text) { platform::DrawDefaultString(x, y, text, White()); }
void Heading(int x, int y, const char* japanese) { platform::DrawDefaultString(x, y, Localize(japanese), HeadingColour()); }

// Darkens the full width from `top` to the bottom of the screen. The blend mode is put back
// afterwards, or the text drawn next would be translucent too.
void DimBox(int alpha, int top) {
  platform::SetBlendMode(platform::kBlendAlpha, alpha);
  platform::DrawBox(0, top, ScreenWidth, ScreenHeight, platform::ColorOf(0, 0, 0), true);
  platform::SetBlendMode(platform::kBlendNone, 255);
}

// The loaded sounds of the kind's list numbered 0 to below `end`, in number order.
// Only loaded entries are walked, however long the list.
std::vector<int32_t> LoadedEntries(int kind, int32_t end) {
  std::vector<int32_t> numbers;
  for (const auto& [number, handle] : Sound.entryHandles[kind]) {
    // The handle test is needed because an entry can be present with handle 0, which does not
    // count as loaded.
    if (number >= 0 && number < end && handle != 0) numbers.push_back(number);
  }
  return numbers;
}

int CountLoadedListSounds() {
  size_t count = 0;
  // This counts up to ItemCount, while the sound list further down stops at BaseCount, so the
  // summary's number can be higher than the count of list files shown there.
  for (int kind = 0; kind < kSoundKinds; ++kind) count += LoadedEntries(kind, sound_lists::ItemCount(kind)).size();
  return static_cast<int>(count);
}

void DrawSummary() {
  Text(0, 0,
       FormatText(Localize("[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]"),
                  static_cast<int32_t>(PictureList.records.size()), PictureImageCache.Size(), platform::ImageCount(),
                  CountLoadedListSounds()));
}

// Returns the y below the list.
int DrawRunningCommonEvents() {
  int y = kRunningCommonY;
  Heading(0, y, "[実行中並列コモン]");
  int x = kListStartX;
  for (const Game_ParallelCommonEventSlot& slot : Map.ParallelSlots) {
    if (slot.Interpreter) {
      // The number in brackets is the line the event's interpreter is at.
      Text(x, y, FormatText("%d(%d),", slot.CommonEventNumber, slot.Interpreter->CurrentLine));
      x += kEntryWidth;
    }
    // On a screen 640 wide the limit is 590: the first line starts at 120 and takes 8 entries,
    // later lines start at 0 and take 10.
    if (x > ScreenWidth - kRightMargin) {
      x = 0;
      y += kLineHeight;
    }
  }
  return y;
}

std::string ChainPiece(const Game_EventInterpreter& level) {
  // An id of -1 means the level does not belong to that kind of event; its label and number are
  // then left empty.
  const bool map_event = level.MapEventId != -1;
  const bool common_event = level.CommonEventId != -1;
  // A caller has moved past its call command while its child runs.
  const int32_t line = level.Children.empty() ? level.CurrentLine : level.CurrentLine - 1;
  return FormatText(Localize("<%s%s%s%s %d行>"), map_event ? "Ev" : "",
                    std::string(map_event ? FormatInt(level.MapEventId) : ""), common_event ? Localize(" ｺﾓﾝ") : "",
                    std::string(common_event ? FormatInt(level.CommonEventId) : ""), line);
}

// Four pieces to a line, the first beside the heading; returns the y of the last line.
int DrawCallChain(int y) {
  Game_EventInterpreter* level = &MainInterpreter;
  // With no command list set there is no chain to show, and y goes back unchanged so that the next
  // section keeps its place.
  if (!level->CommandList.IsSet()) return y;
  std::string text;
  int lines = 0;
  // Moves down before each line but the first, so y stays on the line last drawn. Clearing the
  // text here lets the loop go on collecting pieces.
  auto draw_line = [&] {
    if (lines > 0) y += kLineHeight;
    Text(lines == 0 ? kListStartX : kChainLaterLinesX, y, text);
    text.clear();
    ++lines;
  };
  for (int pieces = 1; level != nullptr; ++pieces) {
    text += ChainPiece(*level);
    // Each level's first child is the next link; a level without children ends the chain.
    level = level->Children.empty() ? nullptr : &level->Children.front();
    if (level != nullptr) text += " -> ";
    if (pieces % kChainPiecesPerLine == 0) draw_line();
  }
  draw_line();
  return y;
}

int DrawLoadedPictures(int y) {
  Heading(0, y, "[読込ピクチャ]");
  // The height of this list grows with the cache, and the sound section starts below its last
  // name.
  for (const std::string& name : PictureImageCache.names) {
    y += kLineHeight;
    Text(0, y, name);
  }
  return y;
}

void DrawLoadedSounds(int y) {
  Heading(0, y, "[読込サウンド]");
  for (int kind = 0; kind < kSoundKinds; ++kind) {
    for (int32_t number : LoadedEntries(kind, sound_lists::BaseCount(kind))) {
      y += kLineHeight;
      Text(0, y, sound_lists::FileName(kind, number));
    }
  }
  // Sounds held by file name come after the numbered list entries, music first; the key of each
  // entry is the name drawn.
  for (const SoundNameCache* cache : {&musicNameCache, &seNameCache}) {
    for (const auto& entry : *cache) {
      y += kLineHeight;
      Text(0, y, entry.first);
    }
  }
}

void DrawLoadedSprites() {
  Heading(kSpriteX, kSpriteHeadingY, "[読込スプライト]");
  int y = kSpriteListY;
  for (const auto& entry : GraphicCache.IndexByName) {
    Text(kSpriteX, y, entry.first);
    y += kLineHeight;
  }
}

// The first line holds 11 numbers, the following ones 10.
void DrawPictureNumbers() {
  // This box is drawn over the lists already on screen, so whatever reaches below y 300 is
  // darkened and the numbers stay readable on top.
  DimBox(kPictureAreaAlpha, kPictureAreaTop);
  int x = 0;
  int y = kPictureNumbersY;
  for (size_t i = 0; i < PictureList.records.size(); ++i) {
    Text(x, y, FormatText("%d,", PictureList.records[i].number));
    x += kEntryWidth;
    // Without the test for 0 the first number would stand on a line of its own. Indexes 0 to 10
    // share the first line, 11 to 20 the second.
    if (i != 0 && i % kPictureNumbersPerLine == 0) {
      y += kLineHeight;
      x = 0;
    }
  }
}

}  // namespace

void DrawInformationOverlay() {
  // Full brightness is set first, so that a darkened or tinted scene does not carry over to the
  // overlay's colours.
  platform::SetDrawBrightness(255, 255, 255);
  DimBox(kDimAlpha, 0);
  // The overlay's font stays the default font afterwards.
  platform::SetDefaultFont(Localize("Meiryo"));
  platform::SetDefaultFontSize(kFontSize);
  platform::SetDefaultFontType(platform::kFontTypeAntialiasing);
  platform::SetDefaultFontThickness(kFontThickness);

  DrawSummary();
  // From here y is handed from section to section, so these calls have to stay in the order in
  // which they appear on screen.
  int y = DrawRunningCommonEvents() + kEventGap;
  Heading(0, y, "[実行中イベント]");
  y = DrawCallChain(y) + kPictureGap;
  y = DrawLoadedPictures(y) + kLineHeight;
  DrawLoadedSounds(y);
  DrawLoadedSprites();
  // Comes last because its box would otherwise lie under the lists instead of dimming them.
  DrawPictureNumbers();
}
