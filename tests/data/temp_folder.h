#pragma once
// A fresh folder for one test, removed with everything in it afterwards. While it
// lives it is also the program's current folder, where the error log goes.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "game_data_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    previous_ = platform::GetCurrentFolder();
    platform::SetCurrentFolder(path_);
  }
  ~TempFolder() {
    platform::SetCurrentFolder(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
  std::string previous_;
};
