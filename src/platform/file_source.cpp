#include "platform/file_source.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace platform {
namespace {

class MemoryStream final : public FileStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  int64_t Read(void* buffer, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - position_);
    // An empty file has no bytes to copy from (its data pointer may be null).
    if (n == 0) return 0;
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  bool Seek(int64_t position) override {
    if (position < 0 || position > Size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

class LooseFileStream final : public FileStream {
 public:
  LooseFileStream(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~LooseFileStream() override { ::close(fd_); }
  int64_t Size() override { return size_; }
  int64_t Read(void* buffer, size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got < 0 && errno == EINTR) continue;
      return got < 0 ? -1 : got;
    }
  }
  bool Seek(int64_t position) override {
    return position >= 0 && position <= size_ && ::lseek(fd_, position, SEEK_SET) == position;
  }

 private:
  int fd_;
  int64_t size_;
};

class LooseFileSource final : public FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    return ReadWholeFile(path, bytes);
  }
  // A file that the reads below would take, from one resolve of the path: a range of
  // pictures asks this once per picture.
  bool Exists(std::string_view path) override { return RegularFileSize(path, kMaxWholeFileBytes) >= 0; }
  // Only a regular file within 32-bit positions: a pipe in a game file's place would be
  // waited on, and the image loader reads a stream whole.
  std::unique_ptr<FileStream> OpenStream(std::string_view path) override {
    int fd = -1;
    int64_t size = 0;
    if (OpenRegularFile(path, kMaxWholeFileBytes, &fd, &size) != RegularFileRead::kRead) return nullptr;
    return std::make_unique<LooseFileStream>(fd, size);
  }
};

LooseFileSource g_loose;
std::atomic<FileSource*> g_installed{nullptr};

}  // namespace

std::unique_ptr<FileStream> MemoryFileStream(std::vector<uint8_t> bytes) {
  return std::make_unique<MemoryStream>(std::move(bytes));
}

std::unique_ptr<FileStream> FileSource::OpenStream(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, &bytes)) return nullptr;
  return MemoryFileStream(std::move(bytes));
}

void InstallFileSource(FileSource* source) { g_installed = source; }

FileSource& CurrentFileSource() {
  FileSource* s = g_installed.load();
  return s ? *s : g_loose;
}

}  // namespace platform
