/*
 * Turns a download's URL and destination into a file name, a target path and a temporary path.
 * PlanDownloadPaths checks the destination first, then takes the name from the URL, and builds the
 * paths only when both pass. DeliveryTarget adds the file name to a target that names a folder;
 * DeliveryTargetInGameFolder runs both steps and takes the game folder off again.
 */
#include "net/download_paths.h"

#include <array>

#include "platform/files.h"

namespace {

// The closing ":" or "/" keeps out longer host names that merely begin with localhost.
constexpr std::array<std::string_view, 4> kLocalPrefixes{"http://localhost:", "http://localhost/",
                                                         "https://localhost:", "https://localhost/"};

bool IsControlByte(char c) {
  // Where char is signed, a UTF-8 byte such as 0xE3 would be negative and pass for a control byte
  // without this cast.
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

bool IsPlainFileName(std::string_view name) {
  // One element that the file layer takes for a name, not for the folder or its parent.
  if (name.size() > kMaxDownloadFileName || platform::KindOfElement(name) != platform::PathElementKind::kName)
    return false;
  for (char c : name) {
    if (platform::IsPathSeparator(c) || c == ':' || IsControlByte(c)) return false;
  }
  return true;
}

}  // namespace

bool IsLocalDownloadUrl(std::string_view url) {
  for (std::string_view prefix : kLocalPrefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

bool IsRefusedDestination(std::string_view destination) {
  if (destination.find(':') != std::string_view::npos) return true;
  if (destination.find("..") != std::string_view::npos) return true;
  for (char c : destination) {
    if (IsControlByte(c)) return true;
  }
  return false;
}

std::string DownloadFileNameFromUrl(std::string_view url) {
  // The query goes first, so that a slash in it does not count: "files/b.zip?v=a/c" gives "b.zip".
  const std::string_view name = url.substr(0, url.find('?'));
  if (name.size() <= 1 || name.back() == '/') return kDefaultDownloadFileName;
  // A slash at the very start does not count.
  const size_t slash = name.find_last_of('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  const std::string_view file = name.substr(slash + 1);
  return IsPlainFileName(file) ? std::string(file) : std::string();
}

std::string CollapseDoubleSlashes(std::string path) {
  // The search resumes at the slash that stays, so "a///b" becomes "a//b" and then "a/b".
  for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at)) path.erase(at, 1);
  return path;
}

DownloadPaths PlanDownloadPaths(std::string_view url, std::string_view destination, std::string_view gameFolder) {
  DownloadPaths paths;
  if (IsRefusedDestination(destination)) {
    paths.refusal = DownloadRefusal::kDestination;
    return paths;
  }
  paths.fileName = DownloadFileNameFromUrl(url);
  if (paths.fileName.empty()) {
    paths.refusal = DownloadRefusal::kNoFileName;
    return paths;
  }
  // Backslashes stay: the worker treats them as separators when it writes.
  paths.targetPath = CollapseDoubleSlashes(std::string(gameFolder) + std::string(destination));
  // Directly in the game folder, whatever folder the destination names.
  paths.tempPath = std::string(gameFolder) + paths.fileName + kTemporaryFileSuffix;
  return paths;
}

std::string DeliveryTarget(const std::string& target_path, const std::string& file_name) {
  if (!target_path.empty() && (target_path.back() == '/' || target_path.back() == '\\')) {
    return target_path + "/" + file_name;
  }
  return target_path;
}

std::string DeliveryTargetInGameFolder(std::string_view url, std::string_view destination,
                                       std::string_view gameFolder) {
  const DownloadPaths paths = PlanDownloadPaths(url, destination, gameFolder);
  if (paths.refusal != DownloadRefusal::kNone) return {};
  const std::string target = DeliveryTarget(paths.targetPath, paths.fileName);
  // Collapsed as the target path was; otherwise a game folder holding "//" would not match as its
  // prefix.
  const std::string folder = CollapseDoubleSlashes(std::string(gameFolder));
  return target.starts_with(folder) ? target.substr(folder.size()) : target;
}

std::string UrlReportLine(std::string_view url) {
  std::string line = "URL : " + std::string(url);
  if (line.size() <= kMaxUrlReportLine) return line;
  // The index of the first byte dropped. A three-byte character at 254 to 256 moves it back to
  // 254, so the whole character goes.
  size_t cut = kMaxUrlReportLine;
  // Back off over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  line.resize(cut);
  return line;
}
