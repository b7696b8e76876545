// Any text expanded as a message: the first byte picks values-only mode (bit 0), the
// first-line rule (bit 1) and wrapping (bit 2); with wrapping the second byte's length
// of text after it is the prefix. A few variables, database cells and names hold codes
// of their own, so inserted texts and the second pass are reached. The scan must list
// positions inside the text in increasing order, and a full expansion must leave no
// carriage return of the written text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/database.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "text/message_text_expand.h"

namespace {

Game_Database MakeDatabase(int32_t kind) {
  Game_Database database;
  database.kind = kind;
  Game_DatabaseType type;
  type.field_codes = {1000, 2000};
  type.items.assign(3, Game_DatabaseItem());
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  type.items[1].strings[0] = "\\v[1]\\udb[0:1:1]";
  type.items[2].strings[0] = "\\c[\\cdb[0:2:0]]\r";
  Game_DatabaseTypeDef definition;
  definition.type_name = "\\udb[0]";
  definition.data_names = {"\\v[2]", "\\s[1]", "\\udb[0:0]"};
  database.types.push_back(type);
  database.definitions.push_back(definition);
  return database;
}

void ResetGame() {
  fuzz_support::StartFromCleanState();
  UserDatabase = MakeDatabase(Game_Database::kUser);
  ChangeableDatabase = MakeDatabase(Game_Database::kChangeable);
  SystemDatabase = MakeDatabase(Game_Database::kSystem);
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.SetString(3000001, "\\v[\\v[1]]\\s[1]");
  VariableStore.SetString(15000005, "<C>\\sysS[26]");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ResetGame();
  MessageTextOptions options;
  options.valuesOnly = data[0] & 1;
  options.firstLine = data[0] & 2;
  options.wrap = data[0] & 4;
  options.mapEventId = static_cast<int8_t>(data[1]);
  options.commonEventId = data[1] & 1;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  if (options.wrap) {
    const size_t prefix = std::min<size_t>(data[1], text.size());
    options.prefix = text.substr(0, prefix);
    options.suffix = text.substr(prefix, 1);
    text.erase(0, prefix);
  }

  size_t last = 0;
  for (const MessageTextCode& code : MessageText_Scan(text, options.valuesOnly)) {
    if (code.pos < last || code.pos + code.size > text.size()) __builtin_trap();
    last = code.pos + 1;
  }
  const std::string expanded = MessageText_Expand(text, options);
  if (!options.valuesOnly && !options.wrap && text.find('\\') == std::string::npos &&
      text.find('\x01') == std::string::npos && expanded.find('\r') != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
