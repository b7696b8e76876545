#include "support/demo_crystal_writer.h"

#include <cmath>
#include <cstdlib>

#include "support/demo_game_writer.h"
#include "support/demo_story_events.h"
#include "support/event_command_writer.h"
#include "support/image_files.h"
#include "support/sound_files.h"

namespace testsupport {

namespace {

// Two lines and a cancel branch (case 4); the first line is case 2.
constexpr int32_t kTwoChoicesWithCancel = 0x42;
constexpr int32_t kFirstCase = 2;
constexpr int32_t kCancelCase = 4;
constexpr int32_t kAddLiteral = 0x10C;
constexpr int32_t kStringSetLiteral = 0x000;
constexpr int32_t kShowImage = 0x00;
constexpr int32_t kShowText = 0x20;
constexpr int32_t kSave = 0;
constexpr int32_t kChime = 0x20;
// A call of the log common event with one written string argument.
constexpr int32_t kOneWrittenString = 0x10 | 0x1000;
constexpr int32_t kLullabyFadeFrames = 20;
constexpr int32_t kReturnToTitle = 174;
// While set, saves leave the map's tiles to its map file, which a load reads again.
constexpr int32_t kSystemVariableSaveWithoutTiles = 9'000'127;
constexpr int32_t kSetLiterals = 0x0C;

StoredCommand Message(const std::string& text, uint8_t indent) { return Command({101}, indent, {text}); }

// The choice of `lines`, each line's case holding its commands one indent deeper; a
// cancel leaves the choice without doing anything.
std::vector<StoredCommand> Choice(uint8_t indent, const char* const (&lines)[2],
                                  const std::vector<StoredCommand>& first,
                                  const std::vector<StoredCommand>& second) {
  std::vector<StoredCommand> c = {Command({102, kTwoChoicesWithCancel}, indent, {lines[0], lines[1]}),
                                  Command({402, kFirstCase}, indent)};
  c.insert(c.end(), first.begin(), first.end());
  c.push_back(Command({402, kFirstCase + 1}, indent));
  c.insert(c.end(), second.begin(), second.end());
  c.push_back(Command({421, kCancelCase}, indent));
  c.push_back(Command({499}, indent));
  return c;
}

std::vector<StoredCommand> Rest() {
  constexpr uint8_t in = 1;
  std::vector<StoredCommand> c = {
      Command({121, kDemoRestsVariable, 1, 0, kAddLiteral}, in),
      Command({122, kDemoRestPlaceString, kStringSetLiteral, 0}, in, {kDemoRestPlace}),
      Command({150, kShowImage, kDemoGlowPicture, 0, 1, 1, 1, 255, 0, 0, 100, 0}, in, {kDemoGlowFile}),
      Command({150, kShowText, kDemoBlessingPicture, 0, 1, 1, 1, 255, kDemoBlessingX, kDemoBlessingY, 100, 0},
              in, {std::string("\\c[2]") + kDemoBlessingText}),
      Command({140, kDemoCrystalMusic << 8, kLullabyFadeFrames}, in),
      Command({210, 500000 + kDemoLogEvent, kOneWrittenString, 0}, in, {"", kDemoRestLogLine}),
      // The crystal's saves stay small: the continued game takes the hall's tiles from
      // its map file. The choice ends with the save, so later saves keep their tiles.
      DemoSaveWithoutTiles(true, in),
      Command({220, kSave, kDemoCrystalSlot}, in),
      DemoSaveWithoutTiles(false, in),
      Message(kDemoCrystalSavedText, in),
  };
  const std::vector<StoredCommand> back =
      Choice(in, kDemoCrystalReturnChoices, {Command({kReturnToTitle}, in + 1)}, {});
  c.insert(c.end(), back.begin(), back.end());
  return c;
}

StoredEvent Crystal() {
  StoredPage page;
  page.graphic_file = kDemoCrystalSheetFile;
  const std::string face = std::string("\\img[") + kDemoFaceFile + "]\n\n\n";
  page.commands = {Command({140, kChime, 0}), Message(face + kDemoCrystalGreeting, 0)};
  const std::vector<StoredCommand> choice =
      Choice(0, kDemoCrystalChoices, Rest(), {Message(kDemoCrystalDimText, 1)});
  page.commands.insert(page.commands.end(), choice.begin(), choice.end());
  page.commands.push_back(Command({0}));
  StoredEvent e;
  e.id = kDemoCrystalEventId;
  e.name = "crystal";
  e.x = kDemoCrystalX;
  e.y = kDemoCrystalY;
  e.pages = {page};
  return e;
}

// A pale blue crystal standing in a box of `width` x `height`, lighter on its left face.
void DrawCrystal(std::vector<uint32_t>& argb, int stride, int left, int top, int width, int height) {
  const int cx = width / 2;
  for (int y = 0; y < height; ++y) {
    // Widest a third of the way down, a point at either end.
    const int third = height / 3;
    const int half = y < third ? (cx * y) / third : (cx * (height - 1 - y)) / (height - 1 - third);
    for (int x = cx - half; x < cx + half; ++x) {
      const bool rim = std::abs(x - cx) >= half - 1 || y == 0 || y == height - 1;
      const uint32_t colour = rim ? 0xFF2060A0 : x < cx ? kDemoCrystalLitColour : kDemoCrystalShadedColour;
      argb[static_cast<size_t>(top + y) * stride + left + x] = colour;
    }
  }
}

std::vector<uint8_t> Png(const std::vector<uint32_t>& argb, int width, int height) {
  const std::string png = test_support::PngFile(argb, width, height);
  return std::vector<uint8_t>(png.begin(), png.end());
}

// Every cell of an eight-direction sheet of three steps shows the same crystal: it
// looks alike whichever way it faces.
std::vector<uint8_t> CrystalSheet(int tile) {
  constexpr int kColumns = 6, kRows = 4;
  const int cell_w = tile, cell_h = tile * 3 / 2;
  std::vector<uint32_t> argb(static_cast<size_t>(kColumns * cell_w) * kRows * cell_h, 0);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      DrawCrystal(argb, kColumns * cell_w, column * cell_w + cell_w / 6, row * cell_h + cell_h / 6,
                  cell_w * 2 / 3, cell_h * 5 / 6);
    }
  }
  return Png(argb, kColumns * cell_w, kRows * cell_h);
}

std::vector<uint8_t> Glow() {
  constexpr int kWidth = 640, kHeight = 480;
  std::vector<uint32_t> argb(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool border = x < kDemoGlowBorder || y < kDemoGlowBorder || x >= kWidth - kDemoGlowBorder ||
                          y >= kHeight - kDemoGlowBorder;
      if (border) argb[static_cast<size_t>(y) * kWidth + x] = kDemoGlowColour;
    }
  }
  DrawCrystal(argb, kWidth, kDemoEmblemX, kDemoEmblemY, kDemoEmblemWidth, kDemoEmblemHeight);
  return Png(argb, kWidth, kHeight);
}

// A slow falling tune of three soft notes, 2.4 s, looped whole.
std::vector<uint8_t> Lullaby() {
  constexpr int kRate = 44100;
  const int note_frames = kRate * 4 / 5;
  std::vector<float> samples;
  for (double hz : {440.0, 392.0, 329.63}) {
    const std::vector<float> tone = test_support::SineWave(kRate, 1, note_frames, hz, 0.15f);
    samples.insert(samples.end(), tone.begin(), tone.end());
  }
  return test_support::MakeOggVorbis(kRate, 1, samples,
                                     {"LOOPSTART=0", "LOOPLENGTH=" + std::to_string(samples.size())});
}

}  // namespace

StoredEvent DemoCrystalEvent() { return Crystal(); }

StoredCommand DemoSaveWithoutTiles(bool without_tiles, uint8_t indent) {
  return Command({121, kSystemVariableSaveWithoutTiles, without_tiles ? 1 : 0, 0, kSetLiterals}, indent);
}

std::map<std::string, std::vector<uint8_t>> DemoCrystalFiles(int tile_size) {
  return {
      {kDemoCrystalSheetFile, CrystalSheet(tile_size)},
      {kDemoGlowFile, Glow()},
      {kDemoLullabyFile, Lullaby()},
  };
}

}  // namespace testsupport
