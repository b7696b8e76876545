#include "support/demo_title_writer.h"

#include <cmath>

#include "support/image_files.h"

namespace testsupport {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The title's own slots: common self strings 5 and 6 take the existence checks' answers.
constexpr int32_t kSelfStringSlotOne = 1600005;
constexpr int32_t kSelfStringSlotTwo = 1600006;
// Variable operation: assignment of a literal; number condition: equal, right literal.
constexpr int32_t kSet = 0;
constexpr int32_t kAdd = 0x100;
constexpr int32_t kEqualsLiteral = 2 | 0x10;
// String operation: read a file (or answer a query) into the string.
constexpr int32_t kReadFile = 0x500;
// Picture command words: show an image, show a text, erase a range.
constexpr int32_t kShowImage = 0x00;
constexpr int32_t kShowText = 0x20;
constexpr int32_t kEraseRange = 0x02 | 1 << 24;
// A choice's first line takes case 2.
constexpr int32_t kFirstChoiceCase = 2;
// Save and load command: load into the running game.
constexpr int32_t kLoad = 1;
// Sound command: play sound effect 0, the chime.
constexpr int32_t kPlayChime = 0x20;
constexpr int kTitleTextX = 200;
constexpr int kTitleTextY = 110;
constexpr int kTitleTextZoom = 200;

using Commands = std::vector<StoredCommand>;

Commands operator+(Commands a, const Commands& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `variable` := whether the save file of `slot` exists, asked through the common
// event's self string `self_string`.
Commands CheckForSave(uint8_t indent, int32_t slot, int32_t self_string, int32_t variable) {
  const uint8_t in = indent + 1;
  const std::string file = "Save/SaveData0" + std::to_string(slot) + ".sav";
  return {Command({122, self_string, kReadFile, 0}, indent, {"<<GET_FILE_EXIST>>" + file}),
          Command({112, 1, self_string}, indent, {"1"}),
          Command({401, 1}, indent),
          Command({121, variable, 1, 0, kSet}, in),
          Command({420, 0}, indent),
          Command({121, variable, 0, 0, kSet}, in),
          Command({499}, indent)};
}

// A choice of `lines`, those whose bit is set in `greyed` drawn in text colour 6 (set
// back after the line, or it would hold on into the next ones); the line chosen goes
// into `result`, the cancel key (with `cancel`) leaves -1 there.
Commands Choose(uint8_t indent, const std::vector<std::string>& lines, unsigned greyed, bool cancel, int32_t result) {
  const uint8_t in = indent + 1;
  const int32_t count = static_cast<int32_t>(lines.size());
  std::vector<std::string> texts;
  for (int32_t line = 0; line < count; ++line) {
    const bool grey = (greyed >> line) & 1;
    texts.push_back(grey ? "\\c[6]" + lines[line] + "\\c[0]" : lines[line]);
  }
  // The cancel branch follows the lines; without it the field says "none".
  const int32_t cancel_field = cancel ? count + kFirstChoiceCase : kFirstChoiceCase - 1;
  Commands c = {Command({121, result, -1, 0, kSet}, indent),
                Command({102, count | cancel_field << 4}, indent, texts)};
  for (int32_t line = 0; line < count; ++line) {
    c.push_back(Command({402, kFirstChoiceCase + line}, indent));
    c.push_back(Command({121, result, line, 0, kSet}, in));
  }
  if (cancel) c.push_back(Command({421, kFirstChoiceCase + count}, indent));
  c.push_back(Command({499}, indent));
  return c;
}

// Runs forms[v] for the value v of `selector` (0 to the number of forms - 1); each
// form's commands are written one indent deeper.
Commands ByValue(uint8_t indent, int32_t selector, const std::vector<Commands>& forms) {
  std::vector<int32_t> condition = {111, static_cast<int32_t>(forms.size())};
  for (size_t v = 0; v < forms.size(); ++v) {
    condition.insert(condition.end(), {selector, static_cast<int32_t>(v), kEqualsLiteral});
  }
  Commands c = {Command(condition, indent)};
  for (size_t v = 0; v < forms.size(); ++v) {
    c.push_back(Command({401, static_cast<int32_t>(v) + 1}, indent));
    c = c + forms[v];
  }
  c.push_back(Command({499}, indent));
  return c;
}

Commands Chime(uint8_t indent) { return {Command({140, kPlayChime, 0}, indent)}; }

// Loads `slot` when its file exists (`exists` is 1), else a chime.
Commands LoadOrChime(uint8_t indent, int32_t slot, int32_t exists) {
  return ByValue(indent, exists, {Chime(indent + 1), {Command({220, kLoad, slot}, indent + 1)}});
}

// Continue: a choice of the two slots, the empty ones greyed; a greyed one chimes.
Commands ChooseSlot(uint8_t indent) {
  const std::vector<std::string> slots = {kDemoTitleSlots[0], kDemoTitleSlots[1]};
  const uint8_t in = indent + 1;
  // The menu's form is slot 1's bit plus twice slot 2's: form 0 never comes here.
  const Commands menu = ByValue(indent, kDemoTitleFormVariable,
                                {{}, Choose(in, slots, 0b10, true, kDemoTitleSlotVariable),
                                 Choose(in, slots, 0b01, true, kDemoTitleSlotVariable),
                                 Choose(in, slots, 0b00, true, kDemoTitleSlotVariable)});
  return menu + ByValue(indent, kDemoTitleSlotVariable,
                        {LoadOrChime(in, 1, kDemoTitleSlotOneVariable), LoadOrChime(in, 2, kDemoTitleSlotTwoVariable)});
}

StoredCommonEvent Title(const Commands& before_quit) {
  StoredCommonEvent title;
  title.name = "Title";
  title.start_byte = 0x21;  // by itself while the done variable is 0
  title.condition_variable = kDemoTitleDoneVariable;
  const std::vector<std::string> lines = {kDemoTitleChoices[0], kDemoTitleChoices[1], kDemoTitleChoices[2]};
  const Commands show = {
      Command({150, kShowImage, kDemoTitlePicture, 0, 1, 1, 1, 255, 0, 0, 100, 0}, 0, {kDemoTitleImage}),
      Command({150, kShowText, kDemoTitleTextPicture, 0, 1, 1, 1, 255, kTitleTextX, kTitleTextY, kTitleTextZoom, 0},
              0, {std::string("\\c[4]") + kDemoTitleText}),
      Command({170}, 0)};
  // Which saves there are, asked afresh each time round: a load that failed may have
  // set its file aside.
  const Commands saves = CheckForSave(1, 1, kSelfStringSlotOne, kDemoTitleSlotOneVariable) +
                         CheckForSave(1, 2, kSelfStringSlotTwo, kDemoTitleSlotTwoVariable) +
                         Commands{Command({121, kDemoTitleFormVariable, kDemoTitleSlotOneVariable,
                                           kDemoTitleSlotTwoVariable, kSet}, 1),
                                  Command({121, kDemoTitleFormVariable, kDemoTitleSlotTwoVariable, 0, kAdd}, 1)};
  // Continue is greyed while no slot holds a save.
  const Commands ask = ByValue(1, kDemoTitleFormVariable,
                               {Choose(2, lines, 0b010, false, kDemoTitleChoiceVariable),
                                Choose(2, lines, 0, false, kDemoTitleChoiceVariable),
                                Choose(2, lines, 0, false, kDemoTitleChoiceVariable),
                                Choose(2, lines, 0, false, kDemoTitleChoiceVariable)});
  const Commands new_game = {Command({150, kEraseRange, kDemoTitlePicture, 0, 0, 0, kDemoTitleTextPicture}, 2),
                             Command({121, kDemoTitleDoneVariable, 1, 0, kSet}, 2), Command({171}, 2)};
  const Commands resume = ByValue(2, kDemoTitleFormVariable, {Chime(3), ChooseSlot(3), ChooseSlot(3), ChooseSlot(3)});
  const Commands quit = before_quit + Commands{Command({175}, 2)};
  title.commands = show + saves + ask + ByValue(1, kDemoTitleChoiceVariable, {new_game, resume, quit}) +
                   Commands{Command({498}, 0), Command({0})};
  return title;
}

}  // namespace

void AppendDemoTitle(std::vector<StoredCommonEvent>& records, const std::vector<StoredCommand>& before_quit) {
  PadCommonEvents(records, kDemoTitleCommonEvent);
  records.push_back(Title(before_quit));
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
