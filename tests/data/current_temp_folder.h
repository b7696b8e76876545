#pragma once
// A fresh folder that is also the program's current folder while it lives, since the
// error log is written there.

#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

class CurrentTempFolder : public test_support::TempFolder {
 public:
  CurrentTempFolder() : previous_(platform::GetCurrentFolder()) { platform::SetCurrentFolder(path()); }
  ~CurrentTempFolder() { platform::SetCurrentFolder(previous_); }

 private:
  std::string previous_;
};
