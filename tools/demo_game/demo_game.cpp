// Writes the demo game, with its title, into the folder named on the command line.
#include <cstdio>
#include <string>

#include "support/demo_game_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_game OUTPUT_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  // The player meets the game through its title.
  if (!testsupport::WriteDemoGame(folder, {.title = true})) {
    std::fprintf(stderr, "demo_game: cannot write %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
