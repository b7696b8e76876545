#include "interpreter/command_paths.h"

#include "data/file_utilities.h"

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

}  // namespace

bool IsCommandPathAllowed(std::string_view name) { return IsSafeGamePathWithin(name, true, GetExeFolderUtf8()); }

bool IsProtectedDataFile(std::string_view name) {
  const std::string upper = UpperAscii(name);
  auto contains = [&](std::string_view part) { return upper.find(part) != std::string::npos; };
  return (contains("BASICDATA\\") || contains("BASICDATA/")) && (contains(".DAT") || contains(".PROJECT"));
}

std::string CommandPathInGameFolder(std::string_view name) {
  return GetExeFolderUtf8() + ReplaceAll(std::string(name), "\\", "/");
}
