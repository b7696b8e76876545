// The picture command: shows, moves, erases or un-delays the pictures of a range of
// numbers, and writes the test-play watch lines of the watched numbers first.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/event_location.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/command_arguments.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/picture_watch_log.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "text/message_text_expand.h"

using command_arguments::Read;

namespace {

// The low four bits of integer 1. Values 4 to 15 match no case, so such a command writes its watch
// lines and touches no picture.
enum Operation : int32_t { kShow = 0, kMove = 1, kErase = 2, kDelayReset = 3 };
// Bits 4 to 7 of the same word; a show with a kind above 4 does nothing.
enum SourceKind : int32_t { kImage = 0, kImageInVariable = 1, kText = 2, kShape = 3, kShapeInVariable = 4 };

constexpr int32_t kRangeBit = 1 << 24;
constexpr int32_t kFollowsMapBit = 1 << 25;
constexpr int32_t kFourCornerBit = 1 << 26;
constexpr int32_t kSecondFlagBit = 1 << 27;
constexpr int32_t kFollowsMapBlend = 0x100;
constexpr int32_t kSecondFlagBlend = 0x200;
// Compared with the whole field of bits 16 to 19, not tested as a bit: a field of 3 is not
// relative.
constexpr int32_t kRelativeValue = 1;

constexpr int32_t kDefaultColour = 0x646464;
constexpr int32_t kKeepColour = 0x1000000;
// Bit 25 of the colour word: the channels come from integers 16 to 18.
constexpr int32_t kColourChannelsBit = 1 << 25;
constexpr int32_t kNeutralPercent = 100;
constexpr int32_t kMostPercent = 200;
// Stands in for a zoom that the command leaves alone, and fills the zoom and angle places of the
// four-corner calls.
constexpr int32_t kUnchanged = -1000000;

// Integers a command must have for an optional argument to count.
constexpr size_t kWithColour = 14;
// Each of these counts is one more than the index it guards: integer 14 can be read once the
// command has 15 integers.
constexpr size_t kWithDelay = 15;
constexpr size_t kWithShowRangeEnd = 16;
constexpr size_t kWithEraseDelay = 5;
constexpr size_t kWithEraseRangeEnd = 7;
constexpr size_t kWithResetRangeEnd = 4;

// What the command hands the picture operations.
struct PictureArguments {
  int32_t word = 0;
  int32_t operation = 0;
  int32_t colour = kDefaultColour;
  // Both zooms start at 100 because some zoom modes set only one of them, or neither.
  int32_t zoom_x = kNeutralPercent;
  int32_t zoom_y = kNeutralPercent;
  int32_t delay = 0;
  int32_t from = 0;
  int32_t to = 0;
  int32_t Blend() const { return (word >> 8) & 15; }
  int32_t Anchor() const { return (word >> 12) & 15; }
  bool Relative() const { return ((word >> 16) & 15) == kRelativeValue; }
  bool FourCorner() const { return (word & kFourCornerBit) != 0; }
  // A show's blend value carries the picture's two flags as well.
  int32_t ShowBlend() const {
    // The blend is at most 15, so a flag value added to it never overlaps it: blend 3 with bit 27
    // gives 0x203. Bit 27 is tested first, so with both bits set only its value is added.
    if (word & kSecondFlagBit) return Blend() + kSecondFlagBlend;
    if (word & kFollowsMapBit) return Blend() + kFollowsMapBlend;
    return Blend();
  }
};

// The upper limit of 200 keeps a channel within eight bits, which the packing in ColourWord relies
// on.
int32_t Percent(Game_EventInterpreter& in, const Game_EventCommand& c, size_t k) {
  return std::clamp(Read(in, c, k, kNeutralPercent), 0, kMostPercent);
}

// Integer 13 is taken as written, not through Read, since its bit 25 decides how the colour is
// given. With that bit set the rest of the word is ignored and the channels are packed: 200, 0 and
// 50 give 0xC80032, and three times 100 gives the default 0x646464.
int32_t ColourWord(Game_EventInterpreter& in, const Game_EventCommand& c) {
  if (c.Ints.size() < kWithColour) return kDefaultColour;
  const int32_t word = c.Ints[13];
  if ((word & kColourChannelsBit) == 0) return word;
  const int32_t red = Percent(in, c, 16);
  const int32_t green = Percent(in, c, 17);
  const int32_t blue = Percent(in, c, 18);
  return red << 16 | green << 8 | blue;
}

// Bits 20 to 23 choose which zooms the command gives. Integer 10 serves both axes or whichever
// single axis is chosen; only mode 3 needs a second value, from integer 19. A zoom not set here
// keeps the 100 it started with.
void SetZoom(Game_EventInterpreter& in, const Game_EventCommand& c, PictureArguments& a) {
  switch ((a.word >> 20) & 15) {
    case 0: a.zoom_x = a.zoom_y = Read(in, c, 10, kNeutralPercent); break;
    case 1: a.zoom_y = Read(in, c, 10, kNeutralPercent); break;
    case 2: a.zoom_x = Read(in, c, 10, kNeutralPercent); break;
    case 3:
      a.zoom_x = Read(in, c, 10, kNeutralPercent);
      a.zoom_y = Read(in, c, 19, kNeutralPercent);
      break;
    case 4: a.zoom_x = a.zoom_y = kUnchanged; break;
    default: break;
  }
}

// The integer that holds the other end of the range, and how many integers the
// command needs for it to count; none for operations 4 to 15.
bool RangeEnd(int32_t operation, size_t& k, size_t& needed) {
  switch (operation) {
    case kShow:
    case kMove: k = 15, needed = kWithShowRangeEnd; return true;
    case kErase: k = 6, needed = kWithEraseRangeEnd; return true;
    case kDelayReset: k = 3, needed = kWithResetRangeEnd; return true;
    default: return false;
  }
}

// Decodes the part of the command that the operations share. The meaning of an integer depends on
// the operation (integer 4 is an erase's delay but a show's division count), so the operation has
// to be known before anything else is read.
PictureArguments ReadArguments(Game_EventInterpreter& in, const Game_EventCommand& c) {
  PictureArguments a;
  a.word = c.IntOrZero(1);
  a.operation = a.word & 15;
  if (a.operation == kShow || a.operation == kMove) {
    a.colour = ColourWord(in, c);
    if (c.Ints.size() >= kWithDelay) a.delay = Read(in, c, 14);
    SetZoom(in, c, a);
  } else if (a.operation == kErase) {
    if (c.Ints.size() >= kWithEraseDelay) a.delay = Read(in, c, 4);
    a.colour = kKeepColour;
  }
  a.from = a.to = Read(in, c, 2);
  size_t k = 0, needed = 0;
  // RangeEnd must run before the size test, as it fills in k and needed. When the bit is clear or
  // the command is too short, the range stays the single number from integer 2.
  if ((a.word & kRangeBit) != 0 && RangeEnd(a.operation, k, needed) && c.Ints.size() >= needed) {
    const int32_t other = Read(in, c, k);
    // The ends may come in either order: 8 and 5 become 5 to 8. Changing from first is harmless,
    // because to still holds the first end.
    a.from = std::min(a.from, other);
    a.to = std::max(a.to, other);
  }
  return a;
}

// The operation's name for the watch lines, with the delay behind it when there is one: a show
// delayed by 5 reads "New(D5)" before translation. Unknown operations give an empty text.
std::string OperationText(const PictureArguments& a) {
  std::string text;
  switch (a.operation) {
    case kShow: text = Localize("New"); break;
    case kMove: text = Localize("Move"); break;
    case kErase: text = Localize("Delete"); break;
    case kDelayReset: return Localize("Delay Reset");
    default: return text;
  }
  if (a.delay >= 1) text += std::string("(") + Localize("D") + std::to_string(a.delay) + ")";
  return text;
}

// The corners of the four-corner form: the first at x, y, the others from 20 to 25.
std::array<int32_t, 8> Corners(Game_EventInterpreter& in, const Game_EventCommand& c, int32_t x, int32_t y) {
  std::array<int32_t, 8> corners{x, y};
  for (size_t i = 2; i < corners.size(); ++i) corners[i] = Read(in, c, 18 + i);
  return corners;
}

// A string variable's text as written, for image and shape sources.
std::string SourceFromVariable(Game_EventInterpreter& in, const Game_EventCommand& c) {
  return EscapedText_ToSource(in.GetString(c.IntOrZero(12)));
}

// Turns each line feed into the two characters backslash and n. The search resumes two characters
// on, just behind the inserted pair.
std::string LineFeedsWritten(std::string text) {
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
  return text;
}

// Bits 4 to 7 of the word choose where the picture comes from. The arguments common to all kinds
// are read once here and handed to the list for the whole range, so every number in it gets the
// same values.
void Show(Game_EventInterpreter& in, const Game_EventCommand& c, const PictureArguments& a) {
  const int32_t x = Read(in, c, 8);
  const int32_t y = Read(in, c, 9);
  const int32_t pattern = Read(in, c, 6);
  const int32_t opacity = Read(in, c, 7);
  const int32_t duration = Read(in, c, 3);
  const int32_t angle = Read(in, c, 11);
  const std::string string0 = c.Strings.empty() ? std::string() : c.Strings[0];
  const int32_t kind = (a.word >> 4) & 15;
  switch (kind) {
    case kImage:
    case kImageInVariable: {
      // Only an image name from a variable has its line feeds written out; a shape's text from a
      // variable keeps them.
      const std::string source = kind == kImage ? string0 : LineFeedsWritten(SourceFromVariable(in, c));
      const int32_t across = Read(in, c, 4);
      const int32_t down = Read(in, c, 5);
      // The four-corner form exists for the two image kinds only; text and shapes ignore the bit
      // and use x and y.
      if (a.FourCorner()) {
        PictureList.ShowFourCornerRange(a.from, a.to, source, across, down, Corners(in, c, x, y), pattern, opacity,
                                        a.ShowBlend(), duration, kUnchanged, kUnchanged, kUnchanged, a.Anchor(),
                                        a.colour, a.delay, a.Relative());
      } else {
        PictureList.ShowRange(a.from, a.to, source, across, down, x, y, pattern, opacity, a.ShowBlend(), duration,
                              a.zoom_x, a.zoom_y, angle, a.Anchor(), a.colour, a.delay, a.Relative(), false);
      }
      break;
    }
    case kText:
      // Integers 4 and 5 are not used for text, which is expanded once for the whole range.
      PictureList.ShowTextRange(a.from, a.to, MessageText_Expand(string0, in.TextOptions()), x, y, pattern, opacity,
                                a.ShowBlend(), duration, a.zoom_x, a.zoom_y, angle, a.Anchor(), a.colour, a.delay,
                                a.Relative());
      break;
    case kShape:
    case kShapeInVariable: {
      const std::string source = kind == kShape ? string0 : SourceFromVariable(in, c);
      // The closing true marks the source as a shape, where the image call above passes false.
      PictureList.ShowRange(a.from, a.to, source, Read(in, c, 4), Read(in, c, 5), x, y, pattern, opacity,
                            a.ShowBlend(), duration, a.zoom_x, a.zoom_y, angle, a.Anchor(), a.colour, a.delay,
                            a.Relative(), true);
      break;
    }
    default: break;
  }
}

// Reads the same integers as Show, but passes the bare blend without the two picture flags, and
// neither source nor anchor, so a move leaves those out.
void Move(Game_EventInterpreter& in, const Game_EventCommand& c, const PictureArguments& a) {
  const int32_t x = Read(in, c, 8);
  const int32_t y = Read(in, c, 9);
  const int32_t pattern = Read(in, c, 6);
  const int32_t opacity = Read(in, c, 7);
  const int32_t duration = Read(in, c, 3);
  const int32_t angle = Read(in, c, 11);
  // Read once before the loop, so that all pictures of the range move to the same corners; left as
  // zeros when the plain form is used.
  const std::array<int32_t, 8> corners = a.FourCorner() ? Corners(in, c, x, y) : std::array<int32_t, 8>{};
  PictureList.ForEachInRange(a.from, a.to, [&](Game_Picture& picture) {
    if (a.FourCorner()) {
      picture.MoveFourCorner(corners, pattern, opacity, a.Blend(), duration, kUnchanged, kUnchanged, kUnchanged,
                             a.colour, a.delay, a.Relative());
    } else {
      picture.Move(x, y, pattern, opacity, a.Blend(), duration, a.zoom_x, a.zoom_y, angle, a.colour, a.delay,
                   a.Relative());
    }
    // Records which map, event and script line last moved this picture.
    picture.lastMoveLocation = {Map.CurrentMapNumber, RunningMapEventId, RunningCommonEventId, RunningLineNumber};
  });
}

}  // namespace

// Returns 1 on every path, a missing command included, so the script never waits here. The
// arguments are decoded first because the watch lines need the range and the operation's text
// before any picture changes.
int32_t Game_EventInterpreter::CmdPicture() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const PictureArguments a = ReadArguments(*this, *c);
  WritePictureWatchLines(a.from, a.to, OperationText(a));
  switch (a.operation) {
    case kShow: Show(*this, *c, a); break;
    case kMove: Move(*this, *c, a); break;
    case kErase: {
      // The same integer that gives the duration of a show or a move.
      const int32_t frames = Read(*this, *c, 3);
      PictureList.ForEachInRange(a.from, a.to,
                                 [&](Game_Picture& picture) { picture.Erase(frames, a.delay, kKeepColour); });
      break;
    }
    case kDelayReset:
      PictureList.ForEachInRange(a.from, a.to, [](Game_Picture& picture) {
        // Drops what is queued in the two delay lists and leaves the picture's other fields as
        // they are.
        picture.delayedArgs.clear();
        picture.delayedTexts.clear();
      });
      break;
    default: break;
  }
  return 1;
}
