#pragma once
// The parts of the string command that reach outside the text: files, queries about
// the running game, and the player's keyboard input. A result of nullopt means the
// command ends without storing anything (a refused or failed file operation).

#include <cstdint>
#include <optional>
#include <string>

#include "interpreter/game_event_command.h"

class Game_EventInterpreter;

namespace string_operation {

// Integer 4, when the command has it: the encoding of a file to read, or 1 for a
// byte-order mark in front of a written file.
std::optional<int32_t> FileOption(const Game_EventCommand& c);

// The answer to a query token at the start of `text`, or nullopt for none.
std::optional<std::string> AnswerQuery(const std::string& text);

// Operation 5 on a name that is no query: the file's text, or "<NoFile>".
std::optional<std::string> ReadTextFile(const std::string& name, const Game_EventCommand& c);
// Operation 6: writes `text` to the named file; never stores.
void WriteTextFile(const std::string& name, const std::string& text, const Game_EventCommand& c);
// Operation 7: the folder's entries joined by "\n", or "<<ERROR>>" for a non-folder.
std::optional<std::string> ListFolder(const std::string& name);
// Operation 14: the file's bytes as Base64 text, or "<NoFile>".
std::optional<std::string> ReadFileAsBase64(const std::string& name);

// Starts the keyboard input into `target`; the entered text will follow `prefix`.
// False while another input runs.
bool StartKeyboardInput(Game_EventInterpreter& interpreter, const Game_EventCommand& c, int32_t target,
                        const std::string& prefix);

}  // namespace string_operation
