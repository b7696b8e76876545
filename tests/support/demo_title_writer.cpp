#include "support/demo_title_writer.h"

#include <cmath>

#include "support/image_files.h"

namespace testsupport {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The title's own slots: common self string 5 takes the existence check's answer.
constexpr int32_t kSelfString = 1600005;
// Variable operation: assignment of a literal; number condition: equal, right literal.
constexpr int32_t kSet = 0;
constexpr int32_t kEqualsLiteral = 2 | 0x10;
// String operation: read a file (or answer a query) into the string.
constexpr int32_t kReadFile = 0x500;
// Picture command words: show an image, show a text, erase a range.
constexpr int32_t kShowImage = 0x00;
constexpr int32_t kShowText = 0x20;
constexpr int32_t kEraseRange = 0x02 | 1 << 24;
// Three lines, no cancel branch; the first line's branch is case 2.
constexpr int32_t kThreeLinesNoCancel = 0x13;
constexpr int32_t kFirstChoiceCase = 2;
// Save and load command: load into the running game.
constexpr int32_t kLoad = 1;
// Sound command: play sound effect 0, the chime.
constexpr int32_t kPlayChime = 0x20;
constexpr int kTitleTextX = 200;
constexpr int kTitleTextY = 110;
constexpr int kTitleTextZoom = 200;

using Commands = std::vector<StoredCommand>;

// Normal variable 201 := whether slot 1 holds a file.
Commands CheckForSave(uint8_t indent) {
  const uint8_t in = indent + 1;
  return {Command({122, kSelfString, kReadFile, 0}, indent, {std::string("<<GET_FILE_EXIST>>") + kDemoTitleSaveFile}),
          Command({112, 1, kSelfString}, indent, {"1"}),
          Command({401, 1}, indent),
          Command({121, kDemoTitleSaveVariable, 1, 0, kSet}, in),
          Command({420, 0}, indent),
          Command({121, kDemoTitleSaveVariable, 0, 0, kSet}, in),
          Command({499}, indent)};
}

// The choice, its continue line greyed (text colour 6) or not; the line chosen goes
// into normal variable 202.
Commands Choose(uint8_t indent, bool greyed) {
  const uint8_t in = indent + 1;
  // The colour holds on into the next lines unless it is set back.
  const std::string resume =
      greyed ? std::string("\\c[6]") + kDemoTitleChoices[1] + "\\c[0]" : std::string(kDemoTitleChoices[1]);
  Commands c = {Command({102, kThreeLinesNoCancel}, indent, {kDemoTitleChoices[0], resume, kDemoTitleChoices[2]})};
  for (int line = 0; line < 3; ++line) {
    c.push_back(Command({402, kFirstChoiceCase + line}, indent));
    c.push_back(Command({121, kDemoTitleChoiceVariable, line, 0, kSet}, in));
  }
  c.push_back(Command({499}, indent));
  return c;
}

Commands operator+(Commands a, const Commands& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

StoredCommonEvent Title() {
  StoredCommonEvent title;
  title.name = "Title";
  title.start_byte = 0x21;  // by itself while the done variable is 0
  title.condition_variable = kDemoTitleDoneVariable;
  const Commands show = {
      Command({150, kShowImage, kDemoTitlePicture, 0, 1, 1, 1, 255, 0, 0, 100, 0}, 0, {kDemoTitleImage}),
      Command({150, kShowText, kDemoTitleTextPicture, 0, 1, 1, 1, 255, kTitleTextX, kTitleTextY, kTitleTextZoom, 0},
              0, {std::string("\\c[4]") + kDemoTitleText}),
      Command({170}, 0)};
  const Commands ask = {Command({111, 1, kDemoTitleSaveVariable, 1, kEqualsLiteral}, 1), Command({401, 1}, 1)};
  const Commands greyed = {Command({420, 0}, 1)};
  const Commands act = {
      Command({499}, 1),
      Command({111, 3, kDemoTitleChoiceVariable, 0, kEqualsLiteral, kDemoTitleChoiceVariable, 1, kEqualsLiteral,
               kDemoTitleChoiceVariable, 2, kEqualsLiteral},
              1),
      // New game: the title goes and the hero stands where the game starts.
      Command({401, 1}, 1),
      Command({150, kEraseRange, kDemoTitlePicture, 0, 0, 0, kDemoTitleTextPicture}, 2),
      Command({121, kDemoTitleDoneVariable, 1, 0, kSet}, 2),
      Command({171}, 2),
      // Continue: slot 1 is loaded, which ends this script; without a save, a chime.
      Command({401, 2}, 1),
      Command({111, 1, kDemoTitleSaveVariable, 1, kEqualsLiteral}, 2),
      Command({401, 1}, 2),
      Command({220, kLoad, 1}, 3),
      Command({420, 0}, 2),
      Command({140, kPlayChime, 0}, 3),
      Command({499}, 2),
      Command({401, 3}, 1),
      Command({175}, 2),
      Command({499}, 1),
      Command({498}, 0),
      Command({0})};
  title.commands = show + CheckForSave(1) + ask + Choose(2, false) + greyed + Choose(2, true) + act;
  return title;
}

}  // namespace

void AppendDemoTitle(std::vector<StoredCommonEvent>& records) {
  if (records.size() < static_cast<size_t>(kDemoTitleCommonEvent)) {
    records.resize(kDemoTitleCommonEvent);
  }
  records.push_back(Title());
}

std::vector<uint8_t> DemoTitleImage() {
  std::vector<uint32_t> argb(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Night blue that lightens towards the horizon, a pale moon, two dark hills.
      uint32_t r = 16 + y / 8, g = 24 + y / 6, b = 72 + y / 4;
      const double moon = std::hypot(x - 500.0, y - 100.0);
      if (moon < 40) r = 240, g = 236, b = 200;
      const double hill = 360 + 40 * std::sin(x / 90.0) + 20 * std::sin(x / 37.0);
      if (y > hill) r = 20, g = 48 + (y - 360) / 8, b = 36;
      argb[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  const std::string png = test_support::PngFile(argb, kWidth, kHeight);
  return std::vector<uint8_t>(png.begin(), png.end());
}

}  // namespace testsupport
