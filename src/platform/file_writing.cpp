/*
 * Opens and writes files without following a symbolic link in the last element of the path.
 * In-place writing replaces such a link with a new file and otherwise keeps the existing file,
 * while a temporary file is always created anew.
 */
#include "platform/internal/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::internal {

namespace {

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The descriptor back in blocking mode, as the writers expect of a device.
int Blocking(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenForWritingInPlace(const std::string& path, bool append) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no reader.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  // ELOOP can also come from links in the folders above, so the name itself is checked before
  // anything is removed.
  if (fd >= 0 || errno != ELOOP || !IsSymbolicLink(path)) return Blocking(fd);
  // The link goes, not what it names: the file is made where the link stood.
  if (::unlink(path.c_str()) != 0) return -1;
  // O_EXCL fails the open if something has taken the name since the unlink.
  return Blocking(::open(path.c_str(), flags | O_EXCL, 0644));
}

std::FILE* OpenStreamForWriting(const std::string& path) {
  const int fd = OpenForWritingInPlace(path, false);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) ::close(fd);
  return stream;
}

bool WriteFileInPlace(const std::string& path, const void* data, size_t size, bool append) {
  const int fd = OpenForWritingInPlace(path, append);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t w = ::write(fd, p, size);
    if (w < 0) {
      ok = errno == EINTR;
      continue;
    }
    p += w;
    size -= static_cast<size_t>(w);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

int CreateTemporaryFile(const std::string& path, mode_t mode, LeftOver left_over) {
  struct stat st;
  // With kRemoveOnlyAFile a link, pipe or folder stays, and O_EXCL then fails the open.
  const bool remove =
      left_over == LeftOver::kRemoveAnything || (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  if (remove) ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace platform::internal
