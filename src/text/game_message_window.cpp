#include "text/game_message_window.h"

#include "shell/game_screen.h"

void Game_MessageWindow::Close() {
  Screen.PendingMessageText.clear();
  Screen.WindowOpen = 0;
  Screen.ChoiceWithMessage = 0;
  Screen.CloseMessageAfterChoice = 0;
  Screen.MessageCloseRequest = 0;
  if (Screen.MessageWaitMode == 1) {
    Screen.MessageWaitMode = -1;
    Screen.MessageInterpreter = nullptr;
  }
}
