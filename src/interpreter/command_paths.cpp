#include "interpreter/command_paths.h"

#include <vector>

#include "base/data_folder.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "data/archive_key_text.h"
#include "net/downloaded_data.h"
#include "platform/files.h"

namespace {

using Key = std::u32string;

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// The folders and file a name reaches once the file layer has resolved it: "\" counted
// as "/", empty and "." elements dropped, ".." taking back the one before, and each
// element by the key the file layer matches it with, so that "BasicData /", "Data.zelt."
// or a folded letter name the entry they will reach.
std::vector<Key> Elements(std::string_view name) {
  std::vector<Key> out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view element = name.substr(start, end - start);
    if (element == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!element.empty() && element != ".") {
      out.push_back(platform::FileNameKey(element));
    }
    start = end + 1;
  }
  return out;
}

// True when `elements` begins with every element of `folder` and goes on below it.
bool LiesBelow(const std::vector<Key>& elements, const std::vector<Key>& folder) {
  if (elements.size() <= folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (elements[i] != folder[i]) return false;
  }
  return true;
}

bool Contains(const Key& text, std::u32string_view part) { return text.find(part) != Key::npos; }

// A ".dat" or ".project" name in a folder whose name ends in "BasicData", tested on the
// name as written and on the name the file layer will reach.
bool IsInBasicDataFolder(std::string_view name, const std::vector<Key>& elements) {
  const std::string upper = UpperAscii(name);
  auto contains = [&](std::string_view part) { return upper.find(part) != std::string::npos; };
  if ((contains("BASICDATA\\") || contains("BASICDATA/")) && (contains(".DAT") || contains(".PROJECT")))
    return true;
  Key resolved;
  for (const Key& element : elements) resolved += element + U"/";
  return Contains(resolved, U"basicdata/") &&
         (Contains(resolved, U".dat") || Contains(resolved, U".project"));
}

// The archive that stands for `folder`: the folder's name and the archive extension.
Key ArchiveKeyOf(std::string_view folder) {
  return platform::FileNameKey(std::string(folder) + ArchiveExtension);
}

// The last element of the data folder as written, e.g. "Data" of "Data/".
std::string_view LastElement(std::string_view folder) {
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
  const size_t slash = folder.find_last_of("/\\");
  return slash == std::string_view::npos ? folder : folder.substr(slash + 1);
}

// Archives stand for a folder only where the file layer looks for them: the data
// folder's own archive beside it, and the archive of any folder inside the data folder.
// A name elsewhere with the archive's extension is an ordinary file (a game whose key
// file picks ".bin" keeps its saves in "Save/Global.bin").
bool IsArchive(const std::vector<Key>& elements) {
  if (ArchiveExtension.size() <= 1) return false;
  const std::vector<Key> data_folder = Elements(DataFolder);
  if (data_folder.empty()) return false;
  const Key& file = elements.back();
  if (elements.size() == data_folder.size()) {
    const std::vector<Key> parent(data_folder.begin(), data_folder.end() - 1);
    const std::vector<Key> folder(elements.begin(), elements.end() - 1);
    return folder == parent && file == ArchiveKeyOf(LastElement(DataFolder));
  }
  const Key extension = platform::FileNameKey(ArchiveExtension);
  return LiesBelow(elements, data_folder) && file.size() > extension.size() && file.ends_with(extension);
}

bool IsKeyFileName(const Key& file) {
  for (std::string_view name : data::kArchiveKeyFileNames) {
    for (std::string_view extension : data::kArchiveKeyFileExtensions) {
      if (file == platform::FileNameKey(std::string(name) + std::string(extension))) return true;
    }
  }
  return false;
}

// The key file is looked for in the game folder and in the data folder.
bool IsKeyFile(const std::vector<Key>& elements) {
  if (!IsKeyFileName(elements.back())) return false;
  const std::vector<Key> data_folder = Elements(DataFolder);
  return elements.size() == 1 || (elements.size() == data_folder.size() + 1 && LiesBelow(elements, data_folder));
}

}  // namespace

bool IsCommandPathAllowed(std::string_view name) { return IsSafeGamePathWithin(name, true, GetExeFolderUtf8()); }

bool IsProtectedDataFile(std::string_view name) {
  const std::vector<Key> elements = Elements(name);
  if (IsInBasicDataFolder(name, elements)) return true;
  if (elements.empty()) return false;
  return IsArchive(elements) || IsKeyFile(elements);
}

bool IsInDownloadMergeFolder(std::string_view name) {
  std::vector<Key> merge_folder = Elements(DataFolder);
  merge_folder.push_back(platform::FileNameKey(kNetDownloadFolderName));
  return LiesBelow(Elements(name), merge_folder);
}

std::string CommandPathInGameFolder(std::string_view name) {
  return GetExeFolderUtf8() + ReplaceAll(std::string(name), "\\", "/");
}
