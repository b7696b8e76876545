// Any name bytes against a small real game folder: whatever the write checks allow
// resolves inside the game folder and onto none of the game's own files, whatever the
// resource check allows resolves inside the game folder, and an element the file layer
// takes for a name is never the folder itself or its parent. The checks and the file
// layer read names by one rule; an encoding on which they disagreed would show here.
// Two names (split at a NUL, or a name and its spelling with letter case and
// separators swapped) get one path key exactly when the file layer opens one file for
// both, and a file written through one keeps the key it had before; each name also
// climbing out of the game folder and back into it by its name in another letter case
// ("../gAME/" before it) is keyed as the file it reaches below the game folder. Against a second
// game folder holding links (out of it, into it, to nothing, to themselves, and one
// that the file layer takes for a folder's name by letter case), whatever the write
// check allows lands inside the game folder once every link is followed, and the walk
// that passes names meeting no link agrees with the links followed.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/data_folder.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "interpreter/command_paths.h"
#include "platform/files.h"
#include "platform/folder_listings.h"
#include "platform/testing.h"

namespace {

constexpr size_t kMaxName = 512;

using FileId = std::pair<dev_t, ino_t>;

// The game's own files, which no script may write: the data folder's archive, a
// folder's archive inside it, a data file and the archive key file.
constexpr const char* kOwnFiles[] = {"Data.zelt", "Data/Picture.zelt", "Data/BasicData.zelt",
                                     "Data/BasicData/Game.dat", "Game.pak"};
// Saves, two pairs of entries that fold alike (files and folders) and a name with a
// trailing dot, as a folder copied in from elsewhere may hold them.
constexpr const char* kSaveFiles[] = {"Save/Sys.sav",
                                      "Save/sys.sav",
                                      "Save/Dot.sav.",
                                      "Both/f.sav",
                                      "both/f.sav",
                                      "Save/\xC3\x84pfel.sav",
                                      "A",
                                      "a",
                                      "D/f",
                                      "d/f"};

// The game folder's own name, which a name climbing out of it and back spells.
constexpr const char* kGameFolderName = "Game";
constexpr const char* kGameFolderOtherCase = "gAME";

struct GameTree {
  std::string top;   // the folder that holds the game folder
  std::string path;  // absolute, with a trailing "/"
  std::set<FileId> own_files;

  GameTree() {
    char pattern[] = "/tmp/fuzz-command-names-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    top = std::string(pattern) + "/";
    path = top + kGameFolderName + "/";
    std::filesystem::create_directories(path + "Data/BasicData");
    std::filesystem::create_directories(path + "Data/Picture");
    std::filesystem::create_directories(path + "Save");
    for (const char* file : kOwnFiles) {
      std::ofstream(path + file) << "the game's own bytes";
      struct stat st {};
      if (::stat((path + file).c_str(), &st) != 0) std::abort();
      own_files.insert({st.st_dev, st.st_ino});
    }
    for (const char* file : kSaveFiles) {
      std::filesystem::create_directories(std::filesystem::path(path + file).parent_path());
      std::ofstream(path + file) << "a save";
    }
    platform::testing::SetExecutableFolder(path);
    platform::SetCurrentFolder(path);
    DataFolder = "Data/";
    ArchiveExtension = ".zelt";
  }
  ~GameTree() {
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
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

// A game folder beside a folder it must not reach, linked to from inside it.
//
//   outside/x.txt
//   game/Save/Sys.sav, game/lnk/f.sav    real entries
//   game/Out -> outside        game/In -> Save         game/Save/Up -> ..
//   game/Save/Escape -> ../..  game/Gone -> outside/gone (nothing)
//   game/Loop -> Loop          game/Lnk -> outside     ("LNK" reaches it, sorting first)
struct LinkedTree {
  std::string outside;  // absolute, with a trailing "/"
  std::string path;     // the game folder, the same

  LinkedTree() {
    char pattern[] = "/tmp/fuzz-command-links-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    outside = std::string(pattern) + "/outside/";
    path = std::string(pattern) + "/game/";
    namespace fs = std::filesystem;
    fs::create_directories(outside);
    fs::create_directories(path + "Save");
    fs::create_directories(path + "lnk");
    std::ofstream(outside + "x.txt") << "outside";
    std::ofstream(path + "Save/Sys.sav") << "a save";
    std::ofstream(path + "lnk/f.sav") << "a save";
    const std::pair<std::string, std::string> links[] = {
        {outside, "Out"},           {"Save", "In"},   {"..", "Save/Up"}, {"../..", "Save/Escape"},
        {outside + "gone", "Gone"}, {"Loop", "Loop"}, {outside, "Lnk"},
    };
    for (const auto& [target, link] : links) fs::create_symlink(target, path + link);
  }
  ~LinkedTree() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path().parent_path(), ec);
  }
};

const LinkedTree& Linked() {
  static const LinkedTree linked;
  return linked;
}

// True when `path`, once every link on it is followed, lies in `folder` (both made
// canonical as far as they exist) and meets no link to nothing, which a write would
// follow to make the file it names.
bool LandsInside(const std::string& folder, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) std::abort();
  const fs::path landing = fs::weakly_canonical(path, ec);
  if (ec) return false;
  fs::path prefix;
  for (const fs::path& element : landing) {
    prefix /= element;
    if (fs::is_symlink(fs::symlink_status(prefix, ec)) && !fs::exists(fs::status(prefix, ec))) return false;
  }
  const std::string root_text = root.string() + (root.string().ends_with("/") ? "" : "/");
  return (landing.string() + "/").starts_with(root_text);
}

// The walk that passes names meeting no link refuses what resolving refuses, and what it
// passes lands inside however resolved.
// Alone and through kept listings (as the save commands walk), which nothing here
// changes under.
void CheckWalk(const std::string& root, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return;
  static platform::FolderListings listings;
  std::string resolved;
  const bool resolves = platform::ResolveWithin(root, name, &resolved);
  for (platform::FolderListings* through : {static_cast<platform::FolderListings*>(nullptr), &listings}) {
    const platform::WalkBelowRoot walk = platform::WalkWithin(root, name, through);
    if ((walk == platform::WalkBelowRoot::kRefused) == resolves) std::abort();
    if (walk == platform::WalkBelowRoot::kNoLink && !LandsInside(root, resolved)) std::abort();
  }
}

// With the linked game folder as the game's: what the write check allows lands inside.
void CheckLinkedGame(const GameTree& game, std::string_view name) {
  const LinkedTree& linked = Linked();
  CheckWalk(linked.path, name);
  CheckWalk(game.path, name);
  platform::testing::SetExecutableFolder(linked.path);
  const bool allowed = IsCommandPathAllowed(name);
  platform::testing::SetExecutableFolder(game.path);
  if (allowed && !LandsInside(linked.path, platform::ResolvePath(linked.path + std::string(name))))
    std::abort();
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

// The name with ASCII letter case swapped and each separator as the other one.
std::string OtherSpelling(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c == '/') {
      c = '\\';
    } else if (c == '\\') {
      c = '/';
    }
  }
  return out;
}

// Writes a file through `name` as a save is written: the folders it lacks are made as
// the file layer resolves them. The paths made, deepest last; empty when it failed.
std::vector<std::string> WriteThrough(const GameTree& game, const std::string& name) {
  std::vector<std::string> made;
  const std::string target = platform::ResolvePath(game.path + name);
  for (size_t slash = target.find('/', game.path.size()); slash != std::string::npos;
       slash = target.find('/', slash + 1)) {
    const std::string folder = target.substr(0, slash);
    if (platform::FileExists(folder)) continue;
    if (!platform::CreateFolder(folder)) return made;
    made.push_back(folder);
  }
  if (platform::WriteBinaryFile(game.path + name, "x", 1))
    made.push_back(platform::ResolvePath(game.path + name));
  return made;
}

void Remove(const std::vector<std::string>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::remove(it->c_str());
}

// One path key for two names exactly when the file layer opens one file for both: the
// same resolved file when both exist; when neither does, the file written through one
// is the file the other opens then. The keys are those the save manager keeps its files
// by, made from the game folder with each folder read once, and they agree with the
// keys made from "/"; the file each reaches is the one the file layer opens.
void CheckPathKeys(const GameTree& game, const std::string& a, const std::string& b) {
  if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos) return;
  const std::string ra = platform::ResolvePath(game.path + a), rb = platform::ResolvePath(game.path + b);
  // Only inside the game folder, and never the folder itself: nothing is written elsewhere.
  if (!ra.starts_with(game.path) || !rb.starts_with(game.path)) return;
  platform::FolderListings listings;
  const auto reach = [&](const std::string& name) {
    return platform::ReachFile(game.path + name, game.path, &listings);
  };
  const platform::ReachedFile fa = reach(a), fb = reach(b);
  if (fa.path != ra || fb.path != rb) std::abort();
  const std::u32string& ka = fa.key;
  const std::u32string& kb = fb.key;
  if ((ka == kb) != (platform::PathKey(game.path + a) == platform::PathKey(game.path + b))) std::abort();
  const bool ea = platform::FileExists(ra), eb = platform::FileExists(rb);
  if (ea || eb) {
    if ((ka == kb) != (ea && eb && ra == rb)) std::abort();
    return;
  }
  const std::vector<std::string> made = WriteThrough(game, a);
  if (made.empty() || !platform::FileExists(made.back())) {
    Remove(made);
    return;  // a name the system will not take (too long, say)
  }
  const bool same = platform::ResolvePath(game.path + b) == made.back();
  listings.Refresh();
  const bool kept = reach(a).key == ka;
  Remove(made);
  if ((ka == kb) != same || !kept) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxName) return 0;
  const GameTree& game = Game();
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  CheckWriteChecks(game, name);
  CheckResourceCheck(game, name);
  CheckOneElement(game, name);
  CheckLinkedGame(game, name);
  const size_t split = name.find('\0');
  if (split == std::string_view::npos) {
    CheckPathKeys(game, std::string(name), OtherSpelling(name));
    CheckPathKeys(game, std::string(name),
                  std::string("../") + kGameFolderOtherCase + "/" + std::string(name));
  } else {
    CheckPathKeys(game, std::string(name.substr(0, split)), std::string(name.substr(split + 1)));
  }
  return 0;
}
