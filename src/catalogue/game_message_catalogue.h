#pragma once
// The table behind both lookups: key to the text of the language it was last filled
// for. One table for the whole process, shared by every thread.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

class Game_MessageCatalogue {
 public:
  struct Text {
    std::string_view utf8;            // constant data: valid for the whole run
    const char16_t* utf16 = nullptr;  // valid until the next refill
  };

  // Never destroyed, so lookups from destructors that run at exit still work.
  static Game_MessageCatalogue& Instance();

  // Refills the table when `language` is not the one it was filled for, then looks the
  // key up. False for a miss.
  bool Find(int language, std::string_view key, Text& text);

 private:
  // No language yet: the first lookup fills the table.
  static constexpr int kNoFillLanguage = -1;

  struct Value {
    std::string_view utf8;
    std::u16string utf16;
  };

  void Fill(int language);

  // One lock around the language test, the refill and the search: a refill never
  // runs under another thread's search, and no search sees a half-filled table.
  std::mutex mutex_;
  int fill_language_ = kNoFillLanguage;
  // Keys compare as UTF-8 bytes: equal bytes are equal UTF-16 code units, and the
  // order only has to be consistent within the map.
  std::map<std::string_view, Value, std::less<>> table_;
};
