/*
 * Looks message keys up in a map that holds one language at a time and is rebuilt under the lock
 * when a lookup asks for another.
 */
#include "catalogue/game_message_catalogue.h"

#include "catalogue/message_table.h"
#include "platform/text_conversion.h"

namespace {

constexpr int kJapanese = 0;
constexpr int kEnglish = 1;

}  // namespace

Game_MessageCatalogue& Game_MessageCatalogue::Instance() {
  static auto* catalogue = new Game_MessageCatalogue;
  return *catalogue;
}

bool Game_MessageCatalogue::Find(int language, std::string_view key, Text& text) {
  std::lock_guard lock(mutex_);
  if (language != fill_language_) Fill(language);
  auto found = table_.find(key);
  if (found == table_.end()) return false;
  text.utf8 = found->second.utf8;
  text.utf16 = found->second.utf16.c_str();
  return true;
}

void Game_MessageCatalogue::Fill(int language) {
  table_.clear();
  // Recorded even for a language without texts, so further lookups in it miss without filling
  // again.
  fill_language_ = language;
  if (language != kJapanese && language != kEnglish) return;  // no texts at all
  for (const MessageRow& row : MessageRows()) {
    std::string_view value = language == kJapanese ? row.key : row.english;
    // When a key occurs twice, emplace keeps the first row.
    table_.emplace(row.key, Value{value, platform::Utf8ToUtf16(value)});
  }
}
