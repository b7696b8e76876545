// The message and choice commands: they hand expanded text to the message and choice
// windows through the screen state and make the script wait until the window closes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/game_event_interpreter.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/message_text_expand.h"

namespace {

constexpr int32_t kChoiceCode = 102;
constexpr int32_t kChoiceCountMask = 0xF;
constexpr int32_t kCancelShift = 4;
constexpr int32_t kExtraFlagsShift = 8;
// Branch states hold the chosen index plus this, so that 0 and 1 stay free.
constexpr int32_t kResultBias = 2;

// A message or choice handed over earlier is still on its way to the player.
bool WindowTextPending() { return !Screen.PendingMessageText.empty() || !Screen.PendingChoiceText.empty(); }

}  // namespace

int32_t Game_EventInterpreter::CmdMessage() {
  if (WindowTextPending()) return 0;
  const Game_EventCommand* command = CurrentCommand();
  std::string written = command != nullptr && !command->Strings.empty() ? command->Strings[0] : std::string();

  MessageTextOptions options = TextOptions();
  options.firstLine = true;
  options.wrap = true;
  options.prefix = SystemState.SystemStringA;
  options.suffix = SystemState.SystemStringB;
  std::string text = MessageText_Expand(std::move(written), options);

  MessageWait = 1;
  Screen.MessageWaitMode = 1;
  Screen.MessageInterpreter = this;
  // The window needs something to show, so an empty message is one blank.
  Screen.PendingMessageText = text.empty() ? std::string(" ") : text;
  if (MainText_to_ClipBoard >= 1 && ClipBoard_Use >= 1) SetClipboardText(EscapedText_ToPlain(text));
  Screen.LastMessageText = std::move(text);
  Screen.MessageCloseRequest = 0;

  // A choice directly behind the message is shown together with it.
  const std::vector<Game_EventCommand>* list = ResolveCommandList();
  const int64_t next = int64_t{CurrentLine} + 1;
  if (list != nullptr && next < static_cast<int64_t>(list->size()) && !(*list)[next].Ints.empty() &&
      (*list)[next].Ints[0] == kChoiceCode) {
    CurrentLine = CurrentCommandLine = static_cast<int32_t>(next);
    Screen.ChoiceWithMessage = 1;
    if (!SetupChoices((*list)[next])) Screen.ChoiceWithMessage = 0;
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdChoice() {
  if (WindowTextPending()) return 0;
  Screen.ChoiceWithMessage = 0;
  if (const Game_EventCommand* command = CurrentCommand()) SetupChoices(*command);
  return 1;
}

bool Game_EventInterpreter::SetupChoices(Game_EventCommand command) {
  const int32_t word = command.Ints.size() > 1 ? command.Ints[1] : 0;
  Screen.ChoiceCount = word & kChoiceCountMask;
  Screen.ChoiceCloseRequest = 0;
  for (std::string& line : Screen.ChoiceTexts) line.clear();

  bool all_empty = true;
  // Only ten lines exist: strings past them are no choices.
  const size_t count = std::min(command.Strings.size(), Screen.ChoiceTexts.size());
  for (size_t i = 0; i < count; ++i) {
    std::string line = MessageText_Expand(std::move(command.Strings[i]), TextOptions());
    all_empty = all_empty && line.empty();
    Screen.PendingChoiceText += line;
    Screen.PendingChoiceText += '\n';
    Screen.ChoiceTexts[i] = std::move(line);
  }

  MessageWait = 1;
  Screen.ChoiceCancelIndex = ((word >> kCancelShift) & kChoiceCountMask) - kResultBias;
  Screen.ChoiceFlags = (word >> kExtraFlagsShift) & kChoiceCountMask;
  Screen.ChoiceResultSlot = command.Indent;
  Screen.ChoiceInterpreter = this;
  if (!all_empty) return true;

  // Nothing to choose from: the script takes the cancel branch at once.
  Screen.ChoiceCloseRequest = 1;
  Screen.MessageCloseRequest = 0;
  Screen.PendingChoiceText.clear();
  if (command.Indent >= 0) BranchState[static_cast<size_t>(command.Indent)] = Screen.ChoiceCancelIndex + kResultBias;
  MessageWait = 0;
  return false;
}

int32_t Game_EventInterpreter::CmdCloseChoice() {
  Screen.ChoiceCloseRequest = 1;
  return 1;
}

int32_t Game_EventInterpreter::CmdCloseMessage() {
  Screen.MessageCloseRequest = 1;
  return 1;
}

void Game_EventInterpreter::EndMessageWait() { MessageWait = 0; }

void Game_EventInterpreter::TakeChoiceResult(int32_t slot, int32_t result) {
  // Only the script's own branch states take the result.
  if (slot < 0 || slot >= kBranchStateCount) return;
  BranchState[static_cast<size_t>(slot)] = result;
  MessageWait = 0;
}
