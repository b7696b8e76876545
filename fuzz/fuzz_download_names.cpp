// Any URL and destination: the start's rules refuse them, or give one plain file name
// whose temporary file and target both lie inside the game folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/download_paths.h"

namespace {

constexpr std::string_view kGameFolder = "/game/";

// Lexically inside the game folder, "\" counting as "/" as the file layer has it.
bool InsideGameFolder(std::string path) {
  if (!path.starts_with(kGameFolder)) return false;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  int depth = 0;
  size_t at = kGameFolder.size();
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(at, end - at);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    at = end + 1;
  }
  return true;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxDownloadFileName || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t url_size = std::min<size_t>(data[0], size - 1);
  const std::string_view url(reinterpret_cast<const char*>(data) + 1, url_size);
  const std::string_view destination(reinterpret_cast<const char*>(data) + 1 + url_size, size - 1 - url_size);

  const DownloadPaths paths = PlanDownloadPaths(url, destination, kGameFolder);
  if (paths.refusal != DownloadRefusal::kNone) return 0;
  if (!IsPlainName(paths.fileName)) std::abort();
  if (paths.tempPath != std::string(kGameFolder) + paths.fileName + kTemporaryFileSuffix) std::abort();
  if (!InsideGameFolder(paths.tempPath) || !InsideGameFolder(paths.targetPath)) std::abort();
  if (UrlReportLine(url).size() > kMaxUrlReportLine) std::abort();
  return 0;
}
