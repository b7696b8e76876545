#include "platform/file_source.h"

#include <atomic>

#include "platform/files.h"

namespace platform {
namespace {

class LooseFileSource final : public FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    return ReadWholeFile(path, bytes);
  }
  bool Exists(std::string_view path) override { return FileExists(path) && !IsFolder(path); }
};

LooseFileSource g_loose;
std::atomic<FileSource*> g_installed{nullptr};

}  // namespace

void InstallFileSource(FileSource* source) { g_installed = source; }

FileSource& CurrentFileSource() {
  FileSource* s = g_installed.load();
  return s ? *s : g_loose;
}

}  // namespace platform
