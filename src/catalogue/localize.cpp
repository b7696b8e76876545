#include "catalogue/localize.h"

#include "catalogue/game_message_catalogue.h"
#include "catalogue/result_ring.h"

// English until start-up has decided the language, so texts looked up while the
// globals are built read in English.
std::atomic<int> LanguageIndex{1};

namespace {

// Fixed storage: a miss takes no ring slot and its text never changes.
constexpr char kErrorString[] = "<ERROR STRING>";
constexpr char16_t kErrorStringW[] = u"<ERROR STRING>";

}  // namespace

const char* Localize(std::string_view key) {
  Game_MessageCatalogue::Text text;
  if (!Game_MessageCatalogue::Instance().Find(LanguageIndex.load(), key, text)) return kErrorString;
  // The text is constant data, so it is copied after the table's lock is released.
  return ResultRing::ForThisThread().Store(text.utf8);
}

const char16_t* LocalizeW(std::string_view key) {
  Game_MessageCatalogue::Text text;
  if (!Game_MessageCatalogue::Instance().Find(LanguageIndex.load(), key, text)) return kErrorStringW;
  return text.utf16;
}
