#include "interpreter/command_paths.h"

#include <algorithm>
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

// The folders and file a name reaches once the file layer has resolved it, as written:
// read with the file layer's own element rule, ".." taking back the one before.
std::vector<std::string_view> ResolvedNames(std::string_view name) {
  std::vector<std::string_view> names;
  for (const platform::PathElement& element : platform::PathElements(name)) {
    if (element.kind == platform::PathElementKind::kName) {
      names.push_back(element.text);
    } else if (!names.empty()) {
      names.pop_back();
    }
  }
  return names;
}

// The same, each by the key the file layer matches it with, so that "BasicData /",
// "Data.zelt." or a folded letter name the entry they will reach.
std::vector<Key> Elements(std::string_view name) {
  std::vector<Key> out;
  for (std::string_view element : ResolvedNames(name)) out.push_back(platform::FileNameKey(element));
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

// True when `file` is the archive the file layer looks for beside the data folder's
// element at `depth`: the name of the folder it opens for the element, with the
// archive extension ("-f Sub./Data" opens the folder "Sub", whose archive "Sub.zelt"
// the file layer reads on the way). While no such folder exists the layer looks for
// the archive of the element as written ("Sub..zelt"), and a folder "Sub" made later
// would be opened for the element ("Sub.zelt"): both are the game's.
bool IsFolderArchive(size_t depth, const Key& file) {
  const std::vector<std::string_view> way = ResolvedNames(DataFolder);
  std::string path = GetExeFolderUtf8();
  for (size_t i = 0; i <= depth; ++i) path += std::string(way[i]) + "/";
  const std::string folder = platform::ResolvePath(path);
  const Key extension = platform::FileNameKey(ArchiveExtension);
  const auto archive_of = [](std::string_view folder_name) {
    return platform::FileNameKey(std::string(folder_name) + ArchiveExtension);
  };
  if (platform::IsFolder(folder)) return file == archive_of(platform::LastPathElement(folder));
  return file == archive_of(way[depth]) || file == platform::FileNameKey(way[depth]) + extension;
}

// Archives stand for a folder only where the file layer looks for them: beside every
// folder on the way from the game folder to the data folder ("Sub.zelt" and
// "Sub/Data.zelt" for the data folder "Sub/Data"), and beside any folder inside the
// data folder. A name elsewhere with the archive's extension is an ordinary file (a
// game whose key file picks ".bin" keeps its saves in "Save/Global.bin").
bool IsArchive(const std::vector<Key>& elements) {
  if (ArchiveExtension.size() <= 1) return false;
  const std::vector<Key> data_folder = Elements(DataFolder);
  if (data_folder.empty()) return false;
  const size_t depth = elements.size() - 1;
  if (depth < data_folder.size()) {
    return std::equal(elements.begin(), elements.end() - 1, data_folder.begin()) &&
           IsFolderArchive(depth, elements.back());
  }
  const Key extension = platform::FileNameKey(ArchiveExtension);
  const Key& file = elements.back();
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

bool IsCommandPathAllowed(std::string_view name, platform::FolderListings* listings) {
  return IsSafeGamePathWithin(name, true, GetExeFolderUtf8(), listings);
}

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
