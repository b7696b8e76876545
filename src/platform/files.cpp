#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/files_testing.h"
#include "platform/folder_listings.h"
#include "platform/internal/file_writing.h"
#include "platform/internal/folder_names.h"
#include "platform/handle_table.h"

namespace platform {
namespace {

std::mutex g_current_mutex;
std::string g_current_folder;  // empty until first use: the real working directory

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = FoldAscii(c);
  return r;
}

// The length of the shortest-form UTF-8 character at s[i] and its code point in
// *cp, or 0 when the bytes there start none: overlong forms ("\xC0\xAE" for "."),
// surrogates and anything past U+10FFFF are not characters, so that no byte sequence
// but "." itself can ever read as ".".
size_t DecodeCharacter(std::string_view s, size_t i, char32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t value = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    value = (value << 6) | (t & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return n;
}

constexpr char32_t kStrayByte = 0x110000;
// Marks, in a path key, an entry that shares its name key with another entry of its
// folder; above every code DecodeUtf8 gives.
constexpr char32_t kSharedKeyEntryMark = kStrayByte + 0x100;

// Decodes UTF-8; a byte that starts no valid character stands for itself, above the
// Unicode range, so that it equals only the same byte.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out += static_cast<char32_t>(s[i++]);
      continue;
    }
    char32_t cp = 0;
    const size_t n = DecodeCharacter(s, i, &cp);
    if (n == 0) {
      out += kStrayByte + static_cast<unsigned char>(s[i]);
      ++i;
      continue;
    }
    out += cp;
    i += n;
  }
  return out;
}

// Unicode simple case folding, as the C library's UTF-8 character tables give it.
char32_t FoldCase(char32_t c) {
  // Most names are plain ASCII, whose folding the tables give as well.
  if (c < 0x80) return static_cast<char32_t>(FoldAscii(static_cast<char>(c)));
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (c >= 0x110000) return c;
  if (!utf8) return c;
  return static_cast<char32_t>(::towlower_l(::towupper_l(static_cast<wint_t>(c), utf8), utf8));
}

}  // namespace

// Games made on Windows ask for "Épée.png" as "épée.png", or with a trailing dot.
std::u32string FileNameKey(std::string_view name) {
  std::u32string key = DecodeUtf8(name);
  const size_t end = key.find_last_not_of(U". ");
  if (end != std::u32string::npos) key.resize(end + 1);
  for (char32_t& c : key) c = FoldCase(c);
  return key;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

PathElementKind KindOfElement(std::string_view element) {
  if (element.empty() || element == ".") return PathElementKind::kNothing;
  return element == ".." ? PathElementKind::kParent : PathElementKind::kName;
}

std::vector<PathElement> PathElements(std::string_view path) {
  std::vector<PathElement> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view text = path.substr(start, end - start);
    const PathElementKind kind = KindOfElement(text);
    if (kind != PathElementKind::kNothing) out.push_back({kind, text});
    start = end + 1;
  }
  return out;
}

namespace {

bool IsAbsolute(std::string_view p) {
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  // A Windows drive letter ("C:") is absolute too; it can never be inside the game.
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits at the separators, resolving "." and ".." lexically. ".." never climbs above
// the first `floor` components of `parts`.
void AppendComponents(std::string_view path, std::vector<std::string>* parts, size_t floor) {
  for (const PathElement& element : PathElements(path)) {
    if (element.kind == PathElementKind::kName) {
      parts->emplace_back(element.text);
    } else if (parts->size() > floor) {
      parts->pop_back();
    }
  }
}

bool StatPath(const std::string& p, struct stat* st) { return ::stat(p.c_str(), st) == 0; }

// Folder listings kept for letter-case matching: every file a game opens is first
// looked for as an archive beside each folder of its path, so the same folders (the
// game's, its parents) were read again for every file. A listing is kept only for a
// folder that has settled (FolderHasSettled), so that any later change to it shows in
// its stamp (SameFolderStamp). These serve every thread and need nothing of their caller;
// the listings one caller keeps from frame to frame through change notices
// (FolderListings) serve its keys alone.
constexpr size_t kMaxKeptListings = 256;

struct Listing {
  struct stat stamp;  // the folder's, as SameFolderStamp compares it
  std::vector<std::string> names;
  std::vector<std::u32string> keys;  // FileNameKey of each name, in a kept listing only
};

std::mutex g_listing_mutex;
std::map<std::string, std::shared_ptr<const Listing>> g_listings;

std::mutex g_folder_read_hook_mutex;
std::function<void(const std::string&)> g_folder_read_hook;

std::atomic<uint64_t> g_changes_made{0};

// Counts a change to files or folders once the function that makes it returns.
struct CountedChange {
  CountedChange() = default;
  CountedChange(const CountedChange&) = delete;
  CountedChange& operator=(const CountedChange&) = delete;
  ~CountedChange() { g_changes_made.fetch_add(1, std::memory_order_relaxed); }
};

}  // namespace

namespace internal {

std::vector<std::string> ReadFolderNames(const std::string& folder) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_folder_read_hook_mutex);
    hook = g_folder_read_hook;
  }
  if (hook) hook(folder);
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

bool FolderHasSettled(const timespec& modified) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Taken from `now`, so that no stamp far off overflows.
  if (modified.tv_nsec == 0) return modified.tv_sec < now.tv_sec - kSettledFolderSeconds;
  if (modified.tv_sec < now.tv_sec - 1) return true;
  if (modified.tv_sec > now.tv_sec) return false;
  const int64_t apart = (now.tv_sec - modified.tv_sec) * 1'000'000'000 + now.tv_nsec - modified.tv_nsec;
  return apart > int64_t{kSettledFineFolderMilliseconds} * 1'000'000;
}

bool SameFolderStamp(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace internal

namespace {

std::vector<std::u32string> KeysOf(const std::vector<std::string>& names) {
  std::vector<std::u32string> keys;
  keys.reserve(names.size());
  for (const std::string& n : names) keys.push_back(FileNameKey(n));
  return keys;
}

// The listing of the folder `folder` whose stat is `st`, a kept one while the folder is
// unchanged.
std::shared_ptr<const Listing> ListingOfFolder(const std::string& folder, const struct stat& st) {
  std::lock_guard<std::mutex> lock(g_listing_mutex);
  auto it = g_listings.find(folder);
  if (it != g_listings.end() && internal::SameFolderStamp(it->second->stamp, st)) return it->second;
  auto listing = std::make_shared<Listing>(Listing{st, internal::ReadFolderNames(folder), {}});
  if (internal::FolderHasSettled(st.st_mtim)) {
    // Worked out once for every name, since a kept listing answers many names.
    listing->keys = KeysOf(listing->names);
    if (g_listings.size() >= kMaxKeptListings) g_listings.clear();
    g_listings[folder] = listing;
  } else if (it != g_listings.end()) {
    g_listings.erase(it);
  }
  return listing;
}

// The listing of `folder` (ListingOfFolder); nullptr when `folder` is no folder.
std::shared_ptr<const Listing> ListingOf(const std::string& folder) {
  struct stat st;
  if (!StatPath(folder, &st) || !S_ISDIR(st.st_mode)) return nullptr;
  return ListingOfFolder(folder, st);
}

std::string JoinEntry(const std::string& folder, const std::string& entry) {
  return folder + (folder.size() > 1 ? "/" : "") + entry;
}

// FileNameKey(name) == key, told for most names by their first letters without working
// out their key: only trailing dots and spaces drop from a key, so a name's key begins
// with its first key.size() characters folded.
bool HasKey(std::string_view name, const std::u32string& key) {
  size_t at = 0;
  for (const char32_t wanted : key) {
    if (at >= name.size()) return false;
    char32_t c = 0;
    size_t length = DecodeCharacter(name, at, &c);
    if (length == 0) {
      c = kStrayByte + static_cast<unsigned char>(name[at]);
      length = 1;
    }
    if (FoldCase(c) != wanted) return false;
    at += length;
  }
  return FileNameKey(name) == key;
}

// The entries of the listing of `folder` whose key is `key`, in a fixed order (by their
// bytes), so that the result never depends on the folder's own order. The folder itself
// and its parent are reached only by the exact "." and "..", which never come here: no
// other name may stand for them. A link to nothing opens nothing and stands for no name.
std::vector<std::string> EntriesWithKey(const Listing& listing, const std::string& folder,
                                        const std::u32string& key) {
  std::vector<std::string> found;
  for (size_t i = 0; i < listing.names.size(); ++i) {
    const std::string& n = listing.names[i];
    const bool same_key = listing.keys.empty() ? HasKey(n, key) : listing.keys[i] == key;
    struct stat st;
    if (KindOfElement(n) == PathElementKind::kName && same_key && StatPath(JoinEntry(folder, n), &st)) {
      found.push_back(n);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The entry of `folder` that the file layer takes for `name`: the exact name when it
// exists, else the first (by its bytes) whose key (FileNameKey) equals the name's, as
// Windows compares names; empty when there is none. With `others`, also how many other
// entries of the folder have that key. With `listings`, the folder is seen as the
// caller's kept listing has it, which one rule (Look) gives the same answers from.
std::string PickEntry(const std::string& folder, const std::string& name, size_t* others = nullptr,
                      FolderListings* listings = nullptr) {
  const std::u32string key = FileNameKey(name);
  bool exact = false;
  std::vector<std::string> alike;
  if (listings != nullptr) {
    FolderListings::Lookup look = listings->Look(folder, name, key);
    exact = look.exact;
    alike = std::move(look.alike);
  } else {
    struct stat st;
    exact = StatPath(JoinEntry(folder, name), &st);
    if (exact && others == nullptr) return name;
    if (const auto listing = ListingOf(folder)) alike = EntriesWithKey(*listing, folder, key);
  }
  if (others != nullptr) *others = alike.size() > 1 ? alike.size() - 1 : 0;
  if (exact) return name;
  return alike.empty() ? std::string() : alike.front();
}

// Joins components onto "/" and swaps each for the entry the folder holds for it
// (PickEntry) while there is one.
std::string MatchCase(const std::vector<std::string>& parts) {
  std::string out = "/";
  bool prefix_exists = true;
  for (const std::string& part : parts) {
    const std::string entry = prefix_exists ? PickEntry(out, part) : std::string();
    prefix_exists = !entry.empty();
    out = JoinEntry(out, prefix_exists ? entry : part);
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

// Byte length of the UTF-8 character starting at s[i] (1 for a stray byte), as names
// are decoded for matching.
size_t CharLength(std::string_view s, size_t i) {
  char32_t cp = 0;
  const size_t n = DecodeCharacter(s, i, &cp);
  return n == 0 ? 1 : n;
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

// ---- faults that tests inject ------------------------------------------------------

using platform::testing::FileCall;
using platform::testing::SafeWriteStep;

struct FileFaults {
  struct Rule {
    int first = 0;
    int count = 0;
    int error = 0;
  };
  std::array<Rule, 5> rules{};
  std::array<int, 5> calls{};
  size_t write_limit = 0;
  int64_t free_space = -1;
  std::function<void(SafeWriteStep)> step_hook;
};
std::mutex g_fault_mutex;
FileFaults g_faults;

// Counts the call; when a test wants it to fail, sets errno and returns true.
bool InjectedFailure(FileCall call) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  const size_t i = static_cast<size_t>(call);
  const int n = ++g_faults.calls[i];
  const FileFaults::Rule& rule = g_faults.rules[i];
  if (rule.count == 0 || n < rule.first) return false;
  if (rule.count > 0 && n >= rule.first + rule.count) return false;
  errno = rule.error;
  return true;
}

size_t WriteLimit(size_t size) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  return g_faults.write_limit > 0 ? std::min(size, g_faults.write_limit) : size;
}

void SafeWriteReached(SafeWriteStep step) {
  std::function<void(SafeWriteStep)> hook;
  {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    hook = g_faults.step_hook;
  }
  if (hook) hook(step);
}

// Writes the whole of `data`, each call open to the tests' faults and limits.
bool WriteAllChecked(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t w = InjectedFailure(FileCall::kWrite) ? -1 : ::write(fd, p, WriteLimit(size));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    size -= static_cast<size_t>(w);
    SafeWriteReached(SafeWriteStep::kPartWritten);
  }
  return true;
}

FileWriteResult FailureFromErrno(int error) {
  return (error == ENOSPC || error == EDQUOT) ? FileWriteResult::kDiskFull : FileWriteResult::kFailed;
}

// A target that may not be replaced: a folder, or a file the user could not open for
// writing. A file with no write permission bit counts as read-only even for a user
// whom the system would let write it, as the read-only attribute does on Windows.
bool TargetRefusesWrite(const std::string& path, mode_t* mode) {
  struct stat st;
  if (!StatPath(path, &st)) return false;
  *mode = st.st_mode & 07777;
  if (S_ISDIR(st.st_mode)) return true;
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string ParentFolder(const std::string& path) {
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

bool WriteInPlace(std::string_view path, const void* data, size_t size, bool append) {
  const CountedChange counted;
  return internal::WriteFileInPlace(ResolvePath(path), data, size, append);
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
  // Never destroyed: a download still open at exit closes its file from a global's
  // destructor, which may run after this table's would have.
  static auto* table = new HandleTable<OpenFile>;
  return *table;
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

std::string_view LastPathElement(std::string_view resolved) {
  return resolved.substr(resolved.find_last_of('/') + 1);
}

namespace {

// Walks `parts` down from reached->path, each element as the entry the file layer takes
// for it (PickEntry), and adds each element's key to reached->key.
void WalkElements(const std::vector<std::string>& parts, FolderListings* listings, ReachedFile* reached) {
  bool exists = true;
  for (const std::string& part : parts) {
    reached->key += U'/';
    size_t others = 0;
    const std::string entry = exists ? PickEntry(reached->path, part, &others, listings) : std::string();
    exists = !entry.empty();
    if (exists && others > 0) {
      reached->key += kSharedKeyEntryMark;
      reached->key += DecodeUtf8(entry);
    } else {
      // The entry's key is the name's, so a file still to be written has the key it
      // will have once written through any of its spellings.
      reached->key += FileNameKey(part);
    }
    reached->path = JoinEntry(reached->path, exists ? entry : part);
  }
}

// Whether the path of `parts` passes through the folder `root_parts` (written as the
// file layer resolves it): written as the root is, or spelt otherwise (letter case, a
// trailing dot, after climbing out of the root and back) and reaching the same folder,
// element by element as the file layer takes each, through `listings` as the rest of the
// walk. Only an element spelt otherwise reads the folder that holds it.
bool PassesThroughRoot(const std::vector<std::string>& parts, const std::vector<std::string>& root_parts,
                       FolderListings* listings) {
  if (root_parts.size() > parts.size()) return false;
  std::string folder = "/";
  for (size_t i = 0; i < root_parts.size(); ++i) {
    if (parts[i] != root_parts[i]) {
      const std::string entry = PickEntry(folder, root_parts[i], nullptr, listings);
      if (PickEntry(folder, parts[i], nullptr, listings) != entry) return false;
      // Neither there yet: one folder once made through either.
      if (entry.empty() && FileNameKey(parts[i]) != FileNameKey(root_parts[i])) return false;
    }
    folder = JoinEntry(folder, root_parts[i]);
  }
  return true;
}

}  // namespace

ReachedFile ReachFile(std::string_view path, std::string_view root, FolderListings* listings) {
  const std::vector<std::string> parts = AbsoluteComponents(path);
  const std::vector<std::string> root_parts = AbsoluteComponents(root);
  ReachedFile reached{{}, "/"};
  size_t first = 0;
  if (PassesThroughRoot(parts, root_parts, listings)) {
    // The root's elements stand as the root is written, however the name spells them,
    // so that a name keeps one key whichever way it reaches the root.
    for (; first < root_parts.size(); ++first) {
      reached.key += U'/';
      reached.key += DecodeUtf8(root_parts[first]);
      reached.path = JoinEntry(reached.path, root_parts[first]);
    }
  }
  WalkElements({parts.begin() + static_cast<std::ptrdiff_t>(first), parts.end()}, listings, &reached);
  return reached;
}

std::u32string PathKey(std::string_view path) { return ReachFile(path).key; }

uint64_t FileChangesMade() { return g_changes_made.load(std::memory_order_relaxed); }

FileIdentity IdentityOfFile(const std::string& resolved, uint64_t* links) {
  struct stat st;
  if (!StatPath(resolved, &st)) return {};
  if (links != nullptr) *links = static_cast<uint64_t>(st.st_nlink);
  return {true,
          static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec),
          static_cast<int64_t>(st.st_ctim.tv_sec),
          static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

bool ResolveWithin(std::string_view root, std::string_view relative, std::string* out) {
  if (IsAbsolute(relative)) return false;
  std::vector<std::string> parts = AbsoluteComponents(root);
  const size_t floor = parts.size();
  // A ".." that would climb above the root is refused rather than clamped.
  for (const PathElement& element : PathElements(relative)) {
    if (element.kind == PathElementKind::kName) {
      parts.emplace_back(element.text);
    } else if (parts.size() == floor) {
      return false;
    } else {
      parts.pop_back();
    }
  }
  *out = MatchCase(parts);
  return true;
}

namespace {

// The entry PickEntry takes for `name` in the folder `folder` (whose stat is `st`) when
// the exact entry is missing; empty when there is none. With `listings`, as ReachFile
// picks it through them.
std::string AlikeEntry(const std::string& folder, const struct stat& st, const std::string& name,
                       FolderListings* listings) {
  if (!S_ISDIR(st.st_mode)) return {};
  if (listings != nullptr) {
    FolderListings::Lookup look = listings->Look(folder, name, FileNameKey(name));
    // A listing that still holds the exact name is older than the folder: the caller
    // then follows the links itself, since the name is no entry to pick.
    if (look.exact) return name;
    return look.alike.empty() ? std::string() : look.alike.front();
  }
  const std::vector<std::string> alike =
      EntriesWithKey(*ListingOfFolder(folder, st), folder, FileNameKey(name));
  return alike.empty() ? std::string() : alike.front();
}

// The root as the walk below it starts: absolute and without a parent element, since
// the lexical ".." that AbsoluteComponents resolves may differ from the one the system
// takes after a link; empty when it is not so.
std::string WalkRoot(std::string_view root) {
  if (root.empty() || root[0] != '/') return {};
  for (const PathElement& element : PathElements(root)) {
    if (element.kind == PathElementKind::kParent) return {};
  }
  std::string folder = "/";
  for (const std::string& part : AbsoluteComponents(root)) folder = JoinEntry(folder, part);
  return folder;
}

}  // namespace

WalkBelowRoot WalkWithin(std::string_view root, std::string_view relative, FolderListings* listings) {
  if (IsAbsolute(relative)) return WalkBelowRoot::kRefused;
  std::vector<std::string_view> names;
  for (const PathElement& element : PathElements(relative)) {
    if (element.kind == PathElementKind::kName) {
      names.push_back(element.text);
    } else if (names.empty()) {
      return WalkBelowRoot::kRefused;  // as ResolveWithin, above the root
    } else {
      names.pop_back();
    }
  }
  std::string folder = WalkRoot(root);
  if (folder.empty()) return WalkBelowRoot::kLinkOrUnknown;
  // The root's own elements are taken as written only while it is a folder; an entry
  // found below it shows that it is, so it is looked at only when none is.
  struct stat folder_stat;
  const auto root_is_folder = [&] { return StatPath(folder, &folder_stat) && S_ISDIR(folder_stat.st_mode); };
  if (names.empty()) return root_is_folder() ? WalkBelowRoot::kNoLink : WalkBelowRoot::kLinkOrUnknown;
  for (size_t i = 0; i < names.size(); ++i) {
    // The system's calls would end the name at a NUL and look at another entry.
    if (names[i].find('\0') != std::string_view::npos) return WalkBelowRoot::kLinkOrUnknown;
    const std::string name(names[i]);
    std::string entry = JoinEntry(folder, name);
    struct stat st;
    if (::lstat(entry.c_str(), &st) != 0) {
      // Only a missing entry reaches nothing; a name too long or a folder that may not
      // be searched is left to the caller.
      if (errno != ENOENT && errno != ENOTDIR) return WalkBelowRoot::kLinkOrUnknown;
      if (i == 0 && !root_is_folder()) return WalkBelowRoot::kLinkOrUnknown;
      // The exact name is missing: the file layer takes an entry whose key is the name's.
      const std::string picked = AlikeEntry(folder, folder_stat, name, listings);
      if (picked.empty()) return WalkBelowRoot::kNoLink;  // nothing here, nor below
      entry = JoinEntry(folder, picked);
      if (::lstat(entry.c_str(), &st) != 0) return WalkBelowRoot::kLinkOrUnknown;
    }
    if (S_ISLNK(st.st_mode)) return WalkBelowRoot::kLinkOrUnknown;
    folder = std::move(entry);
    folder_stat = st;  // no link: what the system finds through it
  }
  return WalkBelowRoot::kNoLink;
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
  const CountedChange counted;
  std::string p = ResolvePath(path);
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsFolder(p);
}

bool RemoveFolder(std::string_view path) {
  const CountedChange counted;
  return ::rmdir(ResolvePath(path).c_str()) == 0;
}

bool DeleteFile(std::string_view path) {
  const CountedChange counted;
  std::string p = ResolvePath(path);
  struct stat st;
  if (!StatPath(p, &st) || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

bool CopyFile(std::string_view from, std::string_view to) {
  const CountedChange counted;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(from, &bytes)) return false;
  std::string target = ResolvePath(to);
  mode_t mode = 0644;
  if (TargetRefusesWrite(target, &mode)) return false;
  // The leading dot keeps a half-copied file out of every later merge of a folder,
  // which passes over dot names; the sync makes the rename publish whole contents.
  const size_t name_at = target.find_last_of('/') + 1;
  std::string temp = target.substr(0, name_at) + "." + target.substr(name_at) + ".copy-tmp";
  int fd = InjectedFailure(FileCall::kCreate)
               ? -1
               : internal::CreateTemporaryFile(temp, 0644, internal::LeftOver::kRemoveAnything);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  bool ok = WriteAllChecked(fd, bytes.data(), bytes.size()) && !InjectedFailure(FileCall::kSync) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || InjectedFailure(FileCall::kClose)) ok = false;
  if (!ok || InjectedFailure(FileCall::kRename) || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The copy is in place; a folder that cannot be synced does not undo it.
  SyncFolder(ParentFolder(target));
  return true;
}

bool RenameNoReplace(std::string_view from, std::string_view to) {
  const CountedChange counted;
  std::string a = ResolvePath(from), b = ResolvePath(to);
  if (InjectedFailure(FileCall::kRename)) return false;
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the atomic form: check, then rename.
  struct stat st;
  if (StatPath(b, &st)) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool RenameReplace(std::string_view from, std::string_view to) {
  const CountedChange counted;
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

namespace {

// Reads up to `size` bytes of an open file into `bytes`, keeping what was read.
void ReadOpenFile(int fd, size_t size, std::vector<uint8_t>* bytes) {
  bytes->clear();
  bytes->resize(size);
  size_t got = 0;
  while (got < bytes->size()) {
    ssize_t r = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  bytes->resize(got);
}

}  // namespace

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes) {
  // A pipe named like a game file would block the game for ever, and a sparse file of a
  // huge size would not fit in memory: neither is a file the game's formats can address.
  return ReadRegularFile(path, kMaxWholeFileBytes, bytes) == RegularFileRead::kRead;
}

RegularFileRead ReadRegularFile(std::string_view path, size_t max_size, std::vector<uint8_t>* bytes) {
  int fd = -1;
  int64_t size = 0;
  const RegularFileRead result = OpenRegularFile(path, max_size, &fd, &size);
  if (result != RegularFileRead::kRead) return result;
  ReadOpenFile(fd, static_cast<size_t>(size), bytes);
  ::close(fd);
  return result;
}

RegularFileRead OpenRegularFile(std::string_view path, size_t max_size, int* fd, int64_t* size) {
  std::string p = ResolvePath(path);
  // Opening a pipe for reading would wait for a writer.
  const int opened = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return RegularFileRead::kUnreadable;
  struct stat st;
  RegularFileRead result = RegularFileRead::kRead;
  if (::fstat(opened, &st) != 0) {
    result = RegularFileRead::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    result = RegularFileRead::kNotRegular;
  } else if (static_cast<uint64_t>(st.st_size) > max_size) {
    result = RegularFileRead::kTooLarge;
  }
  if (result != RegularFileRead::kRead) {
    ::close(opened);
    return result;
  }
  *fd = opened;
  *size = static_cast<int64_t>(st.st_size);
  return result;
}

int64_t RegularFileSize(std::string_view path, size_t max_size) {
  struct stat st;
  if (!StatPath(ResolvePath(path), &st) || !S_ISREG(st.st_mode)) return -1;
  if (static_cast<uint64_t>(st.st_size) > max_size) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool WriteBinaryFile(std::string_view path, const void* data, size_t size) {
  return WriteInPlace(path, data, size, false);
}

bool WriteTextFile(std::string_view path, std::string_view text) {
  std::string t = ToCrLf(text);
  return WriteInPlace(path, t.data(), t.size(), false);
}

bool AppendTextFile(std::string_view path, std::string_view text) {
  std::string t = ToCrLf(text);
  return WriteInPlace(path, t.data(), t.size(), true);
}

int OpenFileForWriting(std::string_view path) {
  const CountedChange counted;
  std::string p = ResolvePath(path);
  const int fd = InjectedFailure(FileCall::kCreate)
                     ? -1
                     : internal::CreateTemporaryFile(p, 0644, internal::LeftOver::kRemoveOnlyAFile);
  if (fd < 0) return 0;
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  std::lock_guard<std::mutex> lock(g_open_mutex);
  int h = OpenFiles().Add(std::move(f));
  return h < 0 ? 0 : h;
}

namespace {
// The descriptor of an open file, or -1.
int OpenFileDescriptor(int handle) {
  std::lock_guard<std::mutex> lock(g_open_mutex);
  OpenFile* f = OpenFiles().Get(handle);
  return f ? f->fd : -1;
}
}  // namespace

// One thread uses a handle at a time, so its descriptor stays open while it is used
// outside the table's lock.
bool WriteToFile(int handle, const void* data, size_t size) {
  const int fd = OpenFileDescriptor(handle);
  return fd >= 0 && WriteAllChecked(fd, data, size);
}

bool FlushFile(int handle) {
  const int fd = OpenFileDescriptor(handle);
  return fd >= 0 && !InjectedFailure(FileCall::kSync) && ::fsync(fd) == 0;
}

bool CloseFile(int handle) {
  const CountedChange counted;
  std::unique_ptr<OpenFile> f;
  {
    std::lock_guard<std::mutex> lock(g_open_mutex);
    f = OpenFiles().Remove(handle);
  }
  if (!f) return false;
  bool ok = ::close(f->fd) == 0;
  f->fd = -1;
  return !InjectedFailure(FileCall::kClose) && ok;
}

bool SyncFolder(std::string_view path) {
  int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

FileWriteResult WriteTextFileSafely(std::string_view path, std::string_view text) {
  const std::string t = ToCrLf(text);
  return WriteWholeFileSafely(path, t.data(), t.size());
}

FileWriteResult WriteWholeFileSafely(std::string_view path, const void* data, size_t size) {
  const CountedChange counted;
  const std::string target = ResolvePath(path);
  mode_t mode = 0644;
  if (TargetRefusesWrite(target, &mode)) return FileWriteResult::kFailed;
  const std::string temporary = target + kSafeWriteTemporarySuffix;
  // A temporary file of a killed run may be anything (even read-only, or a link the game
  // folder came with): it is made afresh.
  int fd = InjectedFailure(FileCall::kCreate)
               ? -1
               : internal::CreateTemporaryFile(temporary, 0644, internal::LeftOver::kRemoveAnything);
  if (fd < 0) return FailureFromErrno(errno);
  auto fail = [&](int error, bool open) {
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return FailureFromErrno(error);
  };
  // A replaced save keeps the permissions its player gave it.
  ::fchmod(fd, mode);
  SafeWriteReached(SafeWriteStep::kTemporaryCreated);
  if (!WriteAllChecked(fd, data, size)) return fail(errno, true);
  SafeWriteReached(SafeWriteStep::kBeforeSync);
  if (InjectedFailure(FileCall::kSync) || ::fsync(fd) != 0) return fail(errno, true);
  // The descriptor is gone after close whatever it answers; a failure still means
  // the data may not be stored.
  int close_result = ::close(fd);
  int close_error = errno;
  if (InjectedFailure(FileCall::kClose)) {
    close_result = -1;
    close_error = errno;
  }
  if (close_result != 0) return fail(close_error, false);
  SafeWriteReached(SafeWriteStep::kBeforeRename);
  if (InjectedFailure(FileCall::kRename) || ::rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(errno, false);
  }
  SafeWriteReached(SafeWriteStep::kAfterRename);
  // The new file is in place; a folder that cannot be synced (some file systems
  // refuse) does not make the write a failure.
  SyncFolder(ParentFolder(target));
  return FileWriteResult::kWritten;
}

int64_t FreeDiskSpace(std::string_view path) {
  {
    std::lock_guard<std::mutex> lock(g_fault_mutex);
    if (g_faults.free_space >= 0) return g_faults.free_space;
  }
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

namespace platform::testing {

void FailFileCall(FileCall call, int first, int count, int error) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  g_faults.rules[static_cast<size_t>(call)] = {first, count, error};
}

void LimitFileWriteBytes(size_t bytes) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  g_faults.write_limit = bytes;
}

void SetFreeDiskSpace(int64_t bytes) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  g_faults.free_space = bytes;
}

void ClearFileFaults() {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  auto hook = std::move(g_faults.step_hook);
  g_faults = FileFaults();
  g_faults.step_hook = std::move(hook);
}

void SetFolderReadHook(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_folder_read_hook_mutex);
  g_folder_read_hook = std::move(hook);
}

void SetSafeWriteStepHook(std::function<void(SafeWriteStep)> hook) {
  std::lock_guard<std::mutex> lock(g_fault_mutex);
  g_faults.step_hook = std::move(hook);
}

}  // namespace platform::testing
