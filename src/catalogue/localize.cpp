// Stand-in until the full table lands: every key maps to itself.
#include "catalogue/localize.h"

#include <string>

std::atomic<int> LanguageIndex{1};

const char* Localize(std::string_view key) {
  thread_local std::string ring[30];
  thread_local int slot = 0;
  int language = LanguageIndex.load();
  if (language != 0 && language != 1) return "<ERROR STRING>";
  slot = (slot + 1) % 30;
  ring[slot].assign(key);
  return ring[slot].c_str();
}

const char16_t* LocalizeW(std::string_view key) {
  thread_local std::u16string ring[30];
  thread_local int slot = 0;
  slot = (slot + 1) % 30;
  ring[slot].clear();
  for (unsigned char c : key) ring[slot].push_back(c);
  return ring[slot].c_str();
}
