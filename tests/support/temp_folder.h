#pragma once
// A fresh folder under the system's temporary folder, removed with its contents.

#include <string>

namespace test_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's absolute path with a trailing "/".
  const std::string& path() const { return path_; }
  // path() + relative.
  std::string operator/(const std::string& relative) const { return path_ + relative; }
  // Writes bytes to a file inside the folder, creating its folders.
  void Write(const std::string& relative, const std::string& bytes) const;
  // Reads a file inside the folder ("" when missing).
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace test_support
