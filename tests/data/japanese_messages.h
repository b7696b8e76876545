#pragma once
// Shows messages in Japanese, their key language, while it lives, so tests can name
// the exact texts.

#include "catalogue/localize.h"

class JapaneseMessages {
 public:
  JapaneseMessages() : previous_(LanguageIndex.load()) { LanguageIndex = 0; }
  ~JapaneseMessages() { LanguageIndex = previous_; }

 private:
  int previous_;
};
