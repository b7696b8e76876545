#include "text/game_choice_window.h"

#include "shell/game_screen.h"

void Game_ChoiceWindow::Close() {
  Screen.PendingChoiceText.clear();
  Screen.WindowOpen = 0;
  Screen.ChoiceCloseRequest = 0;
  Screen.MessageCloseRequest = 0;
  Screen.CloseMessageAfterChoice = Screen.ChoiceWithMessage;
}
