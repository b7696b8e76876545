#include <string>

#include "platform/system.h"
#include "shell/exit_game.h"
#include "shell/game_main.h"

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  std::string command_line;
  for (const std::string& token : platform::CommandLineTokens()) {
    if (!command_line.empty()) command_line += ' ';
    command_line += token;
  }
  // A start that failed has shown its message; the status tells the launcher or the
  // script that started the game.
  ExitGame(GameMain(command_line) < 0 ? kFailedStartExitStatus : 0);
}
