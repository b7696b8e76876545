// F2: the text the player points at, onto the clipboard.
#include <cstdint>
#include <string>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "data/escaped_text_upgrade.h"
#include "pictures/game_picture_list.h"
#include "state/game_screen.h"
#include "testplay/function_keys.h"

namespace {

constexpr int32_t kUnderMouse = 8;

// The topmost visible string picture under the mouse.
const Game_Picture* StringPictureUnderMouse() {
  for (auto it = PictureList.records.rbegin(); it != PictureList.records.rend(); ++it) {
    if (it->GetProperty(kUnderMouse) >= 1 && it->isString == 1 && it->drawnOpacity >= 1) return &*it;
  }
  return nullptr;
}

}  // namespace

void CopySelectedTextToClipboard() {
  if (SelectedText_to_ClipBoard_F2 < 1 || ClipBoard_Use < 1) return;
  std::string text;
  // A closed choice window leaves the cursor at -1, which is past 9 as unsigned.
  const uint32_t cursor = static_cast<uint32_t>(Screen.ChoiceCursor);
  if (cursor < Game_ScreenRecord::kChoiceTextCount) {
    text = Screen.ChoiceTexts[cursor];
  } else {
    const Game_Picture* picture = StringPictureUnderMouse();
    if (!picture) return;
    text = picture->textContext.sourceText;
  }
  SetClipboardText(EscapedText_ToPlain(text));
}
