#include "support/hostile_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace test_support {

namespace {

namespace fs = std::filesystem;

using Snapshot = std::vector<std::pair<std::string, std::string>>;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder below the root, links not followed (the linked sibling is
// walked on its own).
Snapshot Take(const std::string& root) {
  Snapshot out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::string relative = fs::relative(p, root, ec).generic_string();
    if (it->is_symlink(ec)) {
      out.emplace_back(relative, "-> " + fs::read_symlink(p, ec).string());
    } else if (it->is_directory(ec)) {
      out.emplace_back(relative + "/", "");
    } else {
      out.emplace_back(relative, ReadAll(p));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Watched(const std::string& relative) {
  if (!relative.starts_with("game/")) return true;
  std::string lower = relative;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.starts_with("game/data/basicdata/");
}

}  // namespace

HostilePaths::HostilePaths() {
  root_.Write("x.txt", kHostileSentinel);
  root_.Write("sibling/x.txt", kHostileSentinel);
  root_.Write("game/Data/BasicData/DataBase.dat", kHostileSentinel);
  root_.Write("game/Data/BasicData/CDataBase.project", kHostileSentinel);
  std::error_code ec;
  fs::create_directory_symlink(root_.path() + "sibling", root_.path() + "game/link", ec);
  Rebase();
}

std::vector<std::string> HostilePaths::RefusedNames() const {
  return {sibling_folder() + "x.txt",
          "../x.txt",
          "a/../../x.txt",
          "C:/x.txt",
          "c:\\x.txt",
          "\\x.txt",
          "..\\x.txt",
          "//host/x",
          "\\\\host\\x",
          "x%y.txt",
          "./x.txt",
          // Out of the game folder and back into it, as written and in another letter
          // case: the file layer opens a file of the game folder, but the name climbs.
          "../game/x.txt",
          "..\\GAME\\Save\\x.sav",
          "link/x.txt",
          "Data/BasicData/DataBase.dat",
          "data\\basicdata\\CDataBase.project",
          "MyBasicData/a.project",
          // The same files as the file layer resolves names.
          "Data/BasicData /DataBase.dat",
          "data/basicdata/CDataBase.project. ",
          // Overlong encodings of "." and ".." are names, not ways up: this one names a
          // data file in a folder called BasicData, which is refused as such.
          "\xC0\xAE\xC0\xAE/Data/BasicData/DataBase.dat"};
}

std::vector<AllowedCommandPath> HostilePaths::AllowedNames() {
  return {{"out\\sub\\t.txt", "out/sub/t.txt"},
          {"BasicData/a.txt", "BasicData/a.txt"},
          // An overlong "." or ".." in two, three or four bytes is a folder of that name
          // inside the game folder, never the folder itself or the one above it.
          {"\xC0\xAE\xC0\xAE/x.txt", "\xC0\xAE\xC0\xAE/x.txt"},
          {"Data\\\xE0\x80\xAE\xE0\x80\xAE\\x.txt", "Data/\xE0\x80\xAE\xE0\x80\xAE/x.txt"},
          {"\xF0\x80\x80\xAE/t.txt", "\xF0\x80\x80\xAE/t.txt"},
          // Names in any script, the fullwidth full stop (not a dot) and dots inside names.
          {"\u8868/\u30BD\u80FD\u5341.txt", "\u8868/\u30BD\u80FD\u5341.txt"},
          {"\uFF0E\uFF0E/x.txt", "\uFF0E\uFF0E/x.txt"},
          {"a.b.c.txt", "a.b.c.txt"}};
}

std::vector<std::string> HostilePaths::Changes(bool outside_only) const {
  std::map<std::string, std::string> before(base_.begin(), base_.end());
  std::map<std::string, std::string> after;
  for (auto& [path, content] : Take(root_.path())) after[path] = content;
  std::vector<std::string> changed;
  for (auto& [path, content] : after) {
    auto old = before.find(path);
    if (old == before.end() || old->second != content) changed.push_back(path);
  }
  for (auto& [path, content] : before) {
    if (!after.count(path)) changed.push_back(path);
  }
  if (outside_only) std::erase_if(changed, [](const std::string& p) { return !Watched(p); });
  std::sort(changed.begin(), changed.end());
  return changed;
}

void HostilePaths::Rebase() { base_ = Take(root_.path()); }

}  // namespace test_support
