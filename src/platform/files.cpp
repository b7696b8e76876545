#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/handle_table.h"

namespace platform {
namespace {

std::mutex g_current_mutex;
std::string g_current_folder;  // empty until first use: the real working directory

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string Folded(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = FoldAscii(c);
  return r;
}

bool IsAbsolute(std::string_view p) {
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  // A Windows drive letter ("C:") is absolute too; it can never be inside the game.
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits at "/" and "\", resolving "." and ".." lexically. ".." never climbs above
// the first component of `parts` (the root).
void AppendComponents(std::string_view path, std::vector<std::string>* parts, size_t floor) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && path[j] != '/' && path[j] != '\\') ++j;
    std::string_view c = path.substr(i, j - i);
    if (c.empty() || c == ".") {
      // nothing
    } else if (c == "..") {
      if (parts->size() > floor) parts->pop_back();
    } else {
      parts->emplace_back(c);
    }
    i = j + 1;
  }
}

bool StatPath(const std::string& p, struct stat* st) { return ::stat(p.c_str(), st) == 0; }

// Joins components onto "/" and swaps each for an existing entry that differs only
// in letter case when the exact name does not exist.
std::string MatchCase(const std::vector<std::string>& parts) {
  std::string out = "/";
  bool prefix_exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = out + (out.size() > 1 ? "/" : "") + parts[i];
    if (prefix_exists) {
      struct stat st;
      if (StatPath(candidate, &st)) {
        out = candidate;
        continue;
      }
      std::string found;
      if (DIR* d = ::opendir(out.c_str())) {
        while (dirent* e = ::readdir(d)) {
          if (EqualsFolded(e->d_name, parts[i])) {
            // Prefer the first match in a fixed order so the result never depends on
            // the directory's own order.
            if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
          }
        }
        ::closedir(d);
      }
      if (!found.empty()) {
        out += (out.size() > 1 ? "/" : "") + found;
        continue;
      }
      prefix_exists = false;
    }
    out = candidate;
  }
  return out;
}

std::string RealWorkingDirectory() {
  char buf[4096];
  if (::getcwd(buf, sizeof buf)) {
    std::string s(buf);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
  }
  return "/";
}

std::string CurrentFolderLocked() {
  if (g_current_folder.empty()) g_current_folder = RealWorkingDirectory();
  return g_current_folder;
}

std::vector<std::string> AbsoluteComponents(std::string_view path) {
  std::vector<std::string> parts;
  if (!IsAbsolute(path)) {
    std::string cur;
    {
      std::lock_guard<std::mutex> lock(g_current_mutex);
      cur = CurrentFolderLocked();
    }
    AppendComponents(cur, &parts, 0);
  } else if (path.size() >= 2 && path[1] == ':') {
    path.remove_prefix(2);  // a drive letter means nothing here
  }
  AppendComponents(path, &parts, 0);
  return parts;
}

// ---- searches -------------------------------------------------------------------

struct Search {
  std::vector<FindData> results;
  size_t next = 0;
};
std::mutex g_search_mutex;
HandleTable<Search>& Searches() {
  static HandleTable<Search> table;
  return table;
}

// Byte length of the UTF-8 character starting at s[i] (1 for stray bytes).
size_t CharLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return std::min(n, s.size() - i);
}

bool MatchFrom(std::string_view p, size_t pi, std::string_view n, size_t ni) {
  while (pi < p.size()) {
    char pc = p[pi];
    if (pc == '*') {
      while (pi < p.size() && p[pi] == '*') ++pi;
      if (pi == p.size()) return true;
      for (size_t k = ni; k <= n.size(); k += (k < n.size() ? CharLength(n, k) : 1)) {
        if (MatchFrom(p, pi, n, k)) return true;
      }
      return false;
    }
    if (pc == '?') {
      // As on Windows, a run of '?' just before a '.' or the end may also match fewer
      // characters once the name reaches its '.' or its end.
      if (ni == n.size() || n[ni] == '.') {
        size_t run_end = pi;
        while (run_end < p.size() && p[run_end] == '?') ++run_end;
        if (run_end == p.size() || p[run_end] == '.') {
          pi = run_end;
          continue;
        }
        if (ni == n.size()) return false;
      }
      ni += CharLength(n, ni);
      ++pi;
      continue;
    }
    if (pc == '.' && ni == n.size()) {
      // "name." and "*.*" match names without a dot.
      ++pi;
      continue;
    }
    if (ni == n.size() || FoldAscii(pc) != FoldAscii(n[ni])) return false;
    ++pi;
    ++ni;
  }
  return ni == n.size();
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = ::write(fd, p, size);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteWithFlags(std::string_view path, const void* data, size_t size, int flags) {
  std::string p = ResolvePath(path);
  int fd = ::open(p.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};
std::mutex g_open_mutex;
HandleTable<OpenFile>& OpenFiles() {
  static HandleTable<OpenFile> table;
  return table;
}

}  // namespace

std::string GetCurrentFolder() {
  std::lock_guard<std::mutex> lock(g_current_mutex);
  return CurrentFolderLocked();
}

bool SetCurrentFolder(std::string_view path) {
  std::string p = ResolvePath(path);
  if (!IsFolder(p)) return false;
  if (p.back() != '/') p += '/';
  std::lock_guard<std::mutex> lock(g_current_mutex);
  g_current_folder = p;
  return true;
}

std::string ResolvePath(std::string_view path) { return MatchCase(AbsoluteComponents(path)); }

bool ResolveWithin(std::string_view root, std::string_view relative, std::string* out) {
  if (IsAbsolute(relative)) return false;
  std::vector<std::string> parts = AbsoluteComponents(root);
  const size_t floor = parts.size();
  // Walk the relative part by hand: a ".." that would climb above the root is refused
  // rather than clamped.
  size_t depth = floor;
  size_t i = 0;
  while (i <= relative.size()) {
    size_t j = i;
    while (j < relative.size() && relative[j] != '/' && relative[j] != '\\') ++j;
    std::string_view c = relative.substr(i, j - i);
    if (c == "..") {
      if (depth == floor) return false;
      parts.pop_back();
      --depth;
    } else if (!c.empty() && c != ".") {
      parts.emplace_back(c);
      ++depth;
    }
    i = j + 1;
  }
  *out = MatchCase(parts);
  return true;
}

bool FileExists(std::string_view path) {
  struct stat st;
  return StatPath(ResolvePath(path), &st);
}

bool IsFolder(std::string_view path) {
  struct stat st;
  return StatPath(ResolvePath(path), &st) && S_ISDIR(st.st_mode);
}

int64_t FileSize(std::string_view path) {
  struct stat st;
  if (!StatPath(ResolvePath(path), &st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return MatchFrom(pattern, 0, name, 0);
}

int FindFirst(std::string_view pattern, FindData* data) {
  size_t cut = pattern.find_last_of("/\\");
  std::string folder = cut == std::string_view::npos ? std::string(".") : std::string(pattern.substr(0, cut + 1));
  std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::string dir = ResolvePath(folder);

  auto search = std::make_unique<Search>();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return -1;
  std::vector<FindData> found;
  while (dirent* e = ::readdir(d)) {
    if (!WildcardMatch(name_pattern, e->d_name)) continue;
    FindData fd;
    fd.name = e->d_name;
    struct stat st;
    std::string full = dir + (dir.back() == '/' ? "" : "/") + fd.name;
    if (StatPath(full, &st)) {
      fd.is_folder = S_ISDIR(st.st_mode);
      fd.size = fd.is_folder ? 0 : static_cast<int64_t>(st.st_size);
    }
    found.push_back(std::move(fd));
  }
  ::closedir(d);
  auto rank = [](const FindData& f) { return f.name == "." ? 0 : f.name == ".." ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const FindData& a, const FindData& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    std::string fa = Folded(a.name), fb = Folded(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  if (found.empty()) return -1;
  *data = found[0];
  search->results = std::move(found);
  search->next = 1;
  std::lock_guard<std::mutex> lock(g_search_mutex);
  return Searches().Add(std::move(search));
}

bool FindNext(int handle, FindData* data) {
  std::lock_guard<std::mutex> lock(g_search_mutex);
  Search* s = Searches().Get(handle);
  if (!s || s->next >= s->results.size()) return false;
  *data = s->results[s->next++];
  return true;
}

void FindClose(int handle) {
  std::lock_guard<std::mutex> lock(g_search_mutex);
  Searches().Remove(handle);
}

bool CreateFolder(std::string_view path) {
  std::string p = ResolvePath(path);
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsFolder(p);
}

bool RemoveFolder(std::string_view path) { return ::rmdir(ResolvePath(path).c_str()) == 0; }

bool DeleteFile(std::string_view path) {
  std::string p = ResolvePath(path);
  struct stat st;
  if (!StatPath(p, &st) || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool CopyFile(std::string_view from, std::string_view to) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(from, &bytes)) return false;
  std::string target = ResolvePath(to);
  std::string temp = target + ".copy-tmp";
  if (!WriteBinaryFile(temp, bytes.data(), bytes.size())) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool RenameNoReplace(std::string_view from, std::string_view to) {
  std::string a = ResolvePath(from), b = ResolvePath(to);
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the atomic form: check, then rename.
  struct stat st;
  if (StatPath(b, &st)) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool RenameReplace(std::string_view from, std::string_view to) {
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes) {
  std::string p = ResolvePath(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes->clear();
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes->size()) {
    ssize_t r = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  bytes->resize(got);
  return true;
}

bool WriteBinaryFile(std::string_view path, const void* data, size_t size) {
  return WriteWithFlags(path, data, size, O_CREAT | O_TRUNC);
}

bool WriteTextFile(std::string_view path, std::string_view text) {
  std::string t = ToCrLf(text);
  return WriteWithFlags(path, t.data(), t.size(), O_CREAT | O_TRUNC);
}

bool AppendTextFile(std::string_view path, std::string_view text) {
  std::string t = ToCrLf(text);
  return WriteWithFlags(path, t.data(), t.size(), O_CREAT | O_APPEND);
}

int OpenFileForWriting(std::string_view path) {
  std::string p = ResolvePath(path);
  int fd = ::open(p.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  std::lock_guard<std::mutex> lock(g_open_mutex);
  int h = OpenFiles().Add(std::move(f));
  return h < 0 ? 0 : h;
}

bool WriteToFile(int handle, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(g_open_mutex);
  OpenFile* f = OpenFiles().Get(handle);
  return f && WriteAll(f->fd, data, size);
}

bool FlushFile(int handle) {
  std::lock_guard<std::mutex> lock(g_open_mutex);
  OpenFile* f = OpenFiles().Get(handle);
  return f && ::fsync(f->fd) == 0;
}

void CloseFile(int handle) {
  std::lock_guard<std::mutex> lock(g_open_mutex);
  OpenFiles().Remove(handle);
}

int64_t FreeDiskSpace(std::string_view path) {
  struct statvfs s;
  std::string p = ResolvePath(path);
  while (::statvfs(p.c_str(), &s) != 0) {
    size_t cut = p.find_last_of('/');
    if (cut == std::string::npos || p == "/") return -1;
    p = cut == 0 ? "/" : p.substr(0, cut);
  }
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

}  // namespace platform
