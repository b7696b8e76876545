/*
 * Draws the test-play variable list as lines of text that fill columns from left to right, page
 * after page. ShowVariableList sets up the font and the dimming, then one VariableListPages walks
 * the four sections in order. All sections share its drawing position, scroll-bar counts and hold
 * count, so a section goes on where the last one stopped. Entry notices a full page and waits
 * there for the page turn. False from ListLoopTurn passes up through Entry and the section to Run
 * and ends the list.
 */
#include "testplay/variable_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/list_screen.h"

namespace {

constexpr int32_t kColumnWidth = 320;
constexpr int32_t kColumnSlack = 20;
constexpr int32_t kLineHeight = 10;
constexpr int32_t kEntryRoom = 28;
constexpr int32_t kHeadingRoom = 8;
constexpr int32_t kHoldFrames = 30;
constexpr size_t kValueBytes = 32;

// A variable's number is its base plus its place in the names type; the normal variables add a
// stride for each set.
constexpr int32_t kNumberSetBase = 2000000;
constexpr int32_t kNumberSetStride = 100000;
constexpr int32_t kStringBase = 3000000;
constexpr int32_t kSystemVariableBase = 9000000;
constexpr int32_t kSystemStringBase = 9900000;
constexpr int32_t kStringNamesType = 4;
constexpr int32_t kSystemStringNamesType = 5;
constexpr int32_t kSystemVariableNamesType = 6;

// Drawn x positions are shifted left by it; kept for the whole run.
int32_t horizontal_offset = 0;

// -1 when the type is missing or empty: nothing is listed for it.
int32_t EntryCount(int32_t type) { return SystemDatabase.GetDataCount(type); }

class VariableListPages {
 public:
  // Rounds the usable width down to whole columns. At scale 1 a width of 800 gives (800 + 20) /
  // 320 = 2 columns, so 640; the slack lets 950 count as 3 columns, 960, though the last is 10
  // pixels short. At least one column is kept, because with a limit of 0 Entry would wait for a
  // page turn before each entry.
  VariableListPages()
      : limit_(std::max(kColumnWidth,
                        ((ScreenWidth / std::max(1, ScreenScale)) * std::max(1, ScreenScale) + kColumnSlack) /
                            kColumnWidth * kColumnWidth)) {
    for (size_t k = 0; k < VariableStore.NumberSets.size(); ++k) {
      total_ += EntryCount(Game_VariableStore::kFirstSetSizeType + static_cast<int32_t>(k));
    }
    total_ += EntryCount(kStringNamesType) + EntryCount(kSystemVariableNamesType) + EntryCount(kSystemStringNamesType);
  }

  // False when the program must end.
  bool Run() {
    const auto& main = MainInterpreter;
    platform::DrawDefaultString(-horizontal_offset, 0,
                                FormatText(Localize("Ev%d CommonEv%d %d行"), main.MapEventId, main.CommonEventId,
                                           main.CurrentLine),
                                platform::ColorOf(255, 255, 255));
    // The first section to return false stops the rest. Entry handles just the pages that fill up,
    // so the last page gets its bar and its wait here.
    if (!NumberSection() || !StringSection() || !SystemVariableSection() || !SystemStringSection()) return false;
    ShowScrollBar();
    return WaitForPageTurn();
  }

 private:
  bool NumberSection() {
    Heading("■通常変数-----");
    for (size_t k = 0; k < VariableStore.NumberSets.size(); ++k) {
      const int32_t set = static_cast<int32_t>(k);
      const int32_t type = Game_VariableStore::kFirstSetSizeType + set;
      for (int32_t j = 0; j < EntryCount(type); ++j) {
        // Item 5 of set 2 is read from 2000000 + 200000 + 5 = 2200005 and listed as V2-05.
        const int32_t value = VariableStore.GetInt(kNumberSetBase + kNumberSetStride * set + j);
        if (!Entry(FormatText(Localize("■V%d-%.2i:%5d(%s)"), set, j, value, Name(type, j)))) return false;
      }
    }
    return true;
  }

  bool StringSection() {
    Heading("■文字列変数---");
    for (int32_t j = 0; j < EntryCount(kStringNamesType); ++j) {
      // The value alone is shortened; the name behind it is drawn in full.
      const std::string value = Cut(VariableStore.GetString(kStringBase + j));
      if (!Entry(FormatText(Localize("●S%.2i:%s(%s)"), j, value, Name(kStringNamesType, j)))) return false;
    }
    return true;
  }

  bool SystemVariableSection() {
    Heading("■ｼｽﾃﾑ変数-----");
    for (int32_t j = 0; j < EntryCount(kSystemVariableNamesType); ++j) {
      const int32_t value = VariableStore.GetInt(kSystemVariableBase + j);
      if (!Entry(FormatText(Localize("★Sys%.2i:%5d(%s)"), j, value, Name(kSystemVariableNamesType, j)))) {
        return false;
      }
    }
    return true;
  }

  bool SystemStringSection() {
    Heading("■ｼｽﾃﾑ文字列(読み取り専用)---");
    for (int32_t j = 0; j < EntryCount(kSystemStringNamesType); ++j) {
      const std::string value = Cut(VariableStore.GetString(kSystemStringBase + j));
      if (!Entry(FormatText(Localize("※SysS%.2i:%s(%s)"), j, value, Name(kSystemStringNamesType, j)))) {
        return false;
      }
    }
    return true;
  }

  static std::string Name(int32_t type, int32_t item) { return SystemDatabase.GetDataName(type, item); }
  // May cut inside a character, as the list always has.
  static std::string Cut(std::string value) {
    if (value.size() > kValueBytes) value.resize(kValueBytes);
    return value;
  }

  // Moves to the top of the next column when fewer than `room` pixels are left. With a height of
  // 480 an entry is still drawn at y 450, and at 460 it moves on, which keeps entries above the
  // 10-pixel scroll bar.
  void Place(int32_t room) {
    if (y_ < ScreenHeight - room) return;
    x_ += kColumnWidth;
    y_ = 0;
  }

  // A heading may land past the last column: only entries break pages.
  void Heading(const char* text) {
    Place(kHeadingRoom);
    Draw(Localize(text), platform::ColorOf(255, 255, 111));
  }

  // False when the program must end while a page waits.
  bool Entry(const std::string& text) {
    Place(kEntryRoom);
    if (x_ >= limit_) {
      // The bar comes before the wait because ShowScrollBar also flips the screen: until then the
      // page is not visible.
      ShowScrollBar();
      if (!WaitForPageTurn()) return false;
      // The next page's part of the bar begins where this page's part ended.
      shown_before_ = shown_so_far_;
      // y_ stays as it is: 0 when Place has just opened the column, or one line lower for each
      // heading already drawn past the last column.
      x_ = 0;
      DimWholeScreen();
    }
    Draw(text, platform::ColorOf(255, 255, 255));
    ++shown_so_far_;
    return true;
  }

  void Draw(const std::string& text, uint32_t colour) {
    platform::DrawDefaultString(x_ - horizontal_offset, y_, text, colour);
    y_ += kLineHeight;
  }

  // No entries, no scale: the bar is left out.
  void ShowScrollBar() const {
    platform::SetBlendMode(platform::kBlendAlpha, kListDimAlpha);
    if (total_ > 0) {
      const int32_t top = ScreenHeight - 10, span = ScreenWidth - 10;
      platform::DrawBox(5, top, ScreenWidth - 5, ScreenHeight, platform::ColorOf(225, 225, 255), false);
      // The filled part spans this page's entries. With a width of 640 and 200 entries, a page
      // showing 50 to 100 runs from 5 + 630 * 50 / 200 = 162 to 5 + 315 = 320. The product is
      // taken in 64 bits so that it cannot overflow.
      platform::DrawBox(static_cast<int>(5 + int64_t{span} * shown_before_ / total_), top,
                        static_cast<int>(5 + int64_t{span} * shown_so_far_ / total_), ScreenHeight,
                        platform::ColorOf(125, 125, 255), true);
    }
    // Back to full opacity, or the next text would be drawn with the bar's dim alpha.
    platform::SetBlendMode(platform::kBlendAlpha, 255);
    platform::ScreenFlip();
  }

  // Decide or a left click; a hold keeps counting across pages, so once past the hold
  // frames every frame turns a page. Cancel never leaves.
  bool WaitForPageTurn() {
    while (ListLoopTurn()) {
      if (Input.ButtonsPressed[kButtonDecide] || Input.MouseButtonsPressed[kMouseIndexLeft]) return true;
      if (Input.Buttons[kButtonDecide] || Input.MouseButtons[kMouseIndexLeft]) {
        // Counts polls, not milliseconds: the 31st held poll in a row turns the page. The first
        // press returns above without being counted.
        if (++hold_ > kHoldFrames) return true;
      } else {
        hold_ = 0;
      }
      platform::WaitMilliseconds(kListPollMs);
    }
    return false;
  }

  const int32_t limit_;  // C: the width of the whole columns that fit
  int32_t total_ = 0;    // T
  // y_ starts one line down because Run draws the event line at the top; later columns start at 0.
  int32_t x_ = 0, y_ = kLineHeight;
  int32_t shown_before_ = 0, shown_so_far_ = 0;
  int32_t hold_ = 0;
};

}  // namespace

void ShowVariableList(bool reset_offset) {
  if (TestPlayMode == 0) return;
  if (reset_offset) horizontal_offset = 0;
  UseListFont();
  DimWholeScreen();
  // The font size goes back to the game's own after a normal exit; on false the program is ending.
  if (VariableListPages().Run()) platform::SetDefaultFontSize(SystemState.SystemFontSize);
}
