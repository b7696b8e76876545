// Any name bytes against a small real game folder: whatever the write checks allow
// resolves inside the game folder and onto none of the game's own files, whatever the
// resource check allows resolves inside the game folder, and an element the file layer
// takes for a name is never the folder itself or its parent. The checks and the file
// layer read names by one rule; an encoding on which they disagreed would show here.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/data_folder.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "interpreter/command_paths.h"
#include "platform/files.h"
#include "platform/testing.h"

namespace {

constexpr size_t kMaxName = 512;

using FileId = std::pair<dev_t, ino_t>;

// The game's own files, which no script may write: the data folder's archive, a
// folder's archive inside it, a data file and the archive key file.
constexpr const char* kOwnFiles[] = {"Data.zelt", "Data/Picture.zelt", "Data/BasicData.zelt",
                                     "Data/BasicData/Game.dat", "Game.pak"};

struct GameTree {
  std::string path;  // absolute, with a trailing "/"
  std::set<FileId> own_files;

  GameTree() {
    char pattern[] = "/tmp/fuzz-command-names-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path = std::string(pattern) + "/";
    std::filesystem::create_directories(path + "Data/BasicData");
    std::filesystem::create_directories(path + "Data/Picture");
    std::filesystem::create_directories(path + "Save");
    for (const char* file : kOwnFiles) {
      std::ofstream(path + file) << "the game's own bytes";
      struct stat st {};
      if (::stat((path + file).c_str(), &st) != 0) std::abort();
      own_files.insert({st.st_dev, st.st_ino});
    }
    platform::testing::SetExecutableFolder(path);
    platform::SetCurrentFolder(path);
    DataFolder = "Data/";
    ArchiveExtension = ".zelt";
  }
  ~GameTree() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }

  bool Inside(const std::string& resolved) const { return (resolved + "/").starts_with(path); }
  bool IsOwnFile(const std::string& resolved) const {
    struct stat st {};
    return ::stat(resolved.c_str(), &st) == 0 && own_files.count({st.st_dev, st.st_ino}) != 0;
  }
};

const GameTree& Game() {
  static const GameTree game;
  return game;
}

void CheckWriteChecks(const GameTree& game, std::string_view name) {
  if (!IsCommandPathAllowed(name) || IsProtectedDataFile(name)) return;
  const std::string resolved = platform::ResolvePath(CommandPathInGameFolder(name));
  if (!game.Inside(resolved) || game.IsOwnFile(resolved)) std::abort();
}

void CheckResourceCheck(const GameTree& game, std::string_view name) {
  if (!IsGameResourceName(name)) return;
  if (!game.Inside(platform::ResolvePath(game.path + DataFolder + std::string(name)))) std::abort();
}

// One element the file layer takes for a name resolves to a child of the folder.
void CheckOneElement(const GameTree& game, std::string_view name) {
  for (char c : name) {
    if (platform::IsPathSeparator(c) || c == '\0') return;
  }
  if (platform::KindOfElement(name) != platform::PathElementKind::kName) return;
  const std::u32string key = platform::FileNameKey(name);
  if (key == U"." || key == U"..") std::abort();
  const std::string resolved = platform::ResolvePath(game.path + std::string(name));
  if (!resolved.starts_with(game.path) || resolved.find('/', game.path.size()) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxName) return 0;
  const GameTree& game = Game();
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  CheckWriteChecks(game, name);
  CheckResourceCheck(game, name);
  CheckOneElement(game, name);
  return 0;
}
