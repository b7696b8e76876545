#pragma once
// Game_EventCommand: one command of an event script, and the reader of the stored
// form that map files and the common-event file share.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_operand.h"
#include "map/game_move_route.h"

struct Game_EventCommand {
  // The code that ends a list: every loaded list's last command carries it.
  static constexpr int32_t kEndCode = -1;
  static constexpr int32_t kMissingJump = -2;

  // The first is the command code.
  std::vector<int32_t> Ints{0};
  int8_t Indent = 0;
  std::vector<std::string> Strings;
  // Empty, or the one route of a command that carries one.
  std::vector<Game_MoveRoute> MoveRoutes;
  // Filled by the pre-pass; empty as loaded.
  std::vector<int32_t> JumpTargets;
  std::vector<Game_EventOperand> Operands;

  Game_EventCommand() = default;
  Game_EventCommand(const Game_EventCommand&) = default;
  Game_EventCommand& operator=(const Game_EventCommand&) = default;
  // A moved-from command keeps its indent and holds empty lists.
  Game_EventCommand(Game_EventCommand&& other) noexcept;
  Game_EventCommand& operator=(Game_EventCommand&& other) noexcept;

  // Jump target k, or a line outside every list (which ends the event) when missing.
  int32_t JumpTarget(size_t k) const { return k < JumpTargets.size() ? JumpTargets[k] : kMissingJump; }
  // Integer k, or 0 when the command was stored without it.
  int32_t IntOrZero(size_t k) const { return k < Ints.size() ? Ints[k] : 0; }

  // Reads one stored command at the data-file stream's position. False on a count
  // byte that leaves no code, a negative string count, a refused move route or a
  // short file: the stream cannot be followed past any of them.
  bool Read();
};

// Reads a stored list (int32 count, then the commands) into `list` and sets the last
// command's code to the end code. A count of 0 gives an empty list. On failure (a
// negative count, more commands than the bytes left can hold, a command that fails)
// `list` holds one end command, so that whoever runs it stops at once.
bool ReadEventCommandList(std::vector<Game_EventCommand>& list);

// Makes `list` end with the end code: a list with no command gets one.
void EndEventCommandList(std::vector<Game_EventCommand>& list);
