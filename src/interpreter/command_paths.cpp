#include "interpreter/command_paths.h"

#include <vector>

#include "base/data_folder.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "data/archive_key_text.h"
#include "net/downloaded_data.h"

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// The folders and file of a name in upper case: empty and "." elements dropped, ".."
// taking back the one before, "\" counted as "/". Files are matched in any letter case.
std::vector<std::string> Elements(std::string_view name) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string element = UpperAscii(name.substr(start, end - start));
    if (element == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!element.empty() && element != ".") {
      out.push_back(element);
    }
    start = end + 1;
  }
  return out;
}

// True when `elements` begins with every element of `folder` and goes on below it.
bool LiesBelow(const std::vector<std::string>& elements, const std::vector<std::string>& folder) {
  if (elements.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (elements[i] != folder[i]) return false;
  }
  return true;
}

bool IsInBasicDataFolder(std::string_view name) {
  const std::string upper = UpperAscii(name);
  auto contains = [&](std::string_view part) { return upper.find(part) != std::string::npos; };
  return (contains("BASICDATA\\") || contains("BASICDATA/")) && (contains(".DAT") || contains(".PROJECT"));
}

// Archives stand for the data folder or any folder inside it.
bool IsArchiveName(const std::string& file) {
  const std::string extension = UpperAscii(ArchiveExtension);
  return extension.size() > 1 && file.size() > extension.size() && file.ends_with(extension);
}

bool IsKeyFileName(const std::string& file) {
  for (std::string_view name : data::kArchiveKeyFileNames) {
    for (std::string_view extension : data::kArchiveKeyFileExtensions) {
      if (file == UpperAscii(std::string(name) + std::string(extension))) return true;
    }
  }
  return false;
}

// The key file is looked for in the game folder and in the data folder.
bool IsKeyFile(const std::vector<std::string>& elements) {
  if (!IsKeyFileName(elements.back())) return false;
  const std::vector<std::string> data_folder = Elements(DataFolder);
  return elements.size() == 1 || (elements.size() == data_folder.size() + 1 && LiesBelow(elements, data_folder));
}

}  // namespace

bool IsCommandPathAllowed(std::string_view name) { return IsSafeGamePathWithin(name, true, GetExeFolderUtf8()); }

bool IsProtectedDataFile(std::string_view name) {
  if (IsInBasicDataFolder(name)) return true;
  const std::vector<std::string> elements = Elements(name);
  if (elements.empty()) return false;
  return IsArchiveName(elements.back()) || IsKeyFile(elements);
}

bool IsInDownloadMergeFolder(std::string_view name) {
  std::vector<std::string> merge_folder = Elements(DataFolder);
  merge_folder.push_back(UpperAscii(kNetDownloadFolderName));
  return LiesBelow(Elements(name), merge_folder);
}

std::string CommandPathInGameFolder(std::string_view name) {
  return GetExeFolderUtf8() + ReplaceAll(std::string(name), "\\", "/");
}
