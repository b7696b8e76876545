/*
 * Makes a uniquely named folder on construction and deletes it on destruction; reads and writes
 * take paths relative to it.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace test_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? std::string(made) + "/" : std::string("/tmp/");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The shared fallback folder must not be deleted. The error_code overload reports failures
  // without throwing from the destructor.
  if (path_ != "/tmp/") std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p = path_ + relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string TempFolder::Read(const std::string& relative) const {
  std::ifstream in(path_ + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
