#include "platform/folder_listings.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/internal/folder_names.h"

namespace platform {
namespace {

// What the notices tell of a folder: its entries coming, going and changing, and the
// folder itself going.
constexpr uint32_t kNoticeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                 IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kEntryComes = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kEntryGoes = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t kFolderGoes = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF;
// No caller's names lead through so many folders; past it every listing is read afresh.
constexpr size_t kMostKeptFolders = 64;
// How soon a change from outside is seen by a caller that asks for a Refresh when due.
constexpr std::chrono::milliseconds kOutsideChangeDelay{1};

bool StatFolder(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode);
}

bool SameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

struct FolderListings::Folder {
  struct Entry {
    std::u32string key;
    // Taken when first asked for, dropped by any notice of the entry.
    std::optional<FileIdentity> identity;
  };

  std::string path;
  int watch = -1;  // -1: no notices come for this folder
  struct stat stamp {};
  bool noticed = false;  // an entry came or went since the last Refresh
  std::unordered_map<std::string, Entry> entries;
  // The entries by their name key, each set in the order of the names' bytes.
  std::map<std::u32string, std::set<std::string>> by_key;

  // False when the entry was there already.
  bool Add(const std::string& name) {
    // "." and ".." are the folder and its parent, never an entry to match.
    if (KindOfElement(name) != PathElementKind::kName) return false;
    auto [it, added] = entries.try_emplace(name);
    it->second.identity.reset();
    if (added) {
      it->second.key = FileNameKey(name);
      by_key[it->second.key].insert(name);
    }
    return added;
  }
  bool Remove(const std::string& name) {
    const auto it = entries.find(name);
    if (it == entries.end()) return false;
    const auto alike = by_key.find(it->second.key);
    alike->second.erase(name);
    if (alike->second.empty()) by_key.erase(alike);
    entries.erase(it);
    return true;
  }
  void Touch(const std::string& name) {
    const auto it = entries.find(name);
    if (it != entries.end()) it->second.identity.reset();
  }
  // The identity of an entry, taken now when no notice has left one since.
  const FileIdentity& IdentityOf(Entry& entry, const std::string& name) {
    if (!entry.identity) entry.identity = IdentityOfFile(path + (path.size() > 1 ? "/" : "") + name);
    return *entry.identity;
  }
};

struct FolderListings::State {
  int notices = -1;
  bool notices_tried = false;
  uint64_t epoch = 0;
  std::chrono::steady_clock::time_point refreshed = std::chrono::steady_clock::now();
  uint64_t changes_seen = FileChangesMade();
  std::map<std::string, std::unique_ptr<Folder>> folders;
  std::unordered_map<int, Folder*> by_watch;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Closing the descriptor ends every watch.
  ~State() {
    if (notices >= 0) ::close(notices);
  }

  int Notices() {
    if (!notices_tried) {
      notices_tried = true;
      notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return notices;
  }

  Folder* Keep(const std::string& path) {
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    // Watched before it is read, so that no change between the two is missed; a notice
    // of what the reading saw already changes nothing. A folder reached by a second
    // path shares the first one's watch and is read afresh after each Refresh.
    if (Notices() >= 0) {
      const int watch = ::inotify_add_watch(notices, path.c_str(), kNoticeMask);
      if (watch >= 0 && !by_watch.contains(watch)) folder->watch = watch;
    }
    if (!StatFolder(path, &folder->stamp)) {
      if (folder->watch >= 0) ::inotify_rm_watch(notices, folder->watch);
      return nullptr;
    }
    for (const std::string& name : internal::ReadFolderNames(path)) folder->Add(name);
    Folder* kept = folder.get();
    if (kept->watch >= 0) by_watch[kept->watch] = kept;
    folders[path] = std::move(folder);
    return kept;
  }

  void Drop(Folder* folder) {
    if (folder->watch >= 0) {
      by_watch.erase(folder->watch);
      ::inotify_rm_watch(notices, folder->watch);
    }
    folders.erase(folder->path);
    ++epoch;
  }

  void DropAll() {
    for (const auto& [watch, folder] : by_watch) ::inotify_rm_watch(notices, watch);
    by_watch.clear();
    folders.clear();
    ++epoch;
  }

  void Apply(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      DropAll();
      return;
    }
    const auto it = by_watch.find(event.wd);
    if (it == by_watch.end()) return;
    Folder* folder = it->second;
    if (event.mask & kFolderGoes) {
      Drop(folder);
      return;
    }
    if (event.len == 0) return;
    const std::string name(event.name);  // padded with NULs
    if (event.mask & kEntryComes) {
      folder->noticed = true;
      if (folder->Add(name)) ++epoch;
    } else if (event.mask & kEntryGoes) {
      folder->noticed = true;
      if (folder->Remove(name)) ++epoch;
    } else {
      folder->Touch(name);
    }
  }

  void TakeNotices() {
    if (notices < 0) return;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(notices, buffer, sizeof buffer);
      if (got <= 0) return;  // none left
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
    }
  }
};

FolderListings::FolderListings() = default;
FolderListings::~FolderListings() = default;
FolderListings::FolderListings(FolderListings&&) noexcept = default;
FolderListings& FolderListings::operator=(FolderListings&&) noexcept = default;

FolderListings::State& FolderListings::S() {
  if (state_ == nullptr) state_ = std::make_unique<State>();
  return *state_;
}

void FolderListings::Refresh() {
  State& s = S();
  s.changes_seen = FileChangesMade();
  s.refreshed = std::chrono::steady_clock::now();
  s.TakeNotices();
  // A folder without notices is read afresh, and so is one that another folder took the
  // place of (the notices of the old one tell nothing of it) or that changed with no
  // notice (another machine writing into a network share).
  std::vector<Folder*> stale;
  for (const auto& [path, folder] : s.folders) {
    struct stat st;
    if (folder->watch < 0 || !StatFolder(path, &st) || !SameFolder(st, folder->stamp) ||
        (!SameTime(st, folder->stamp) && !folder->noticed)) {
      stale.push_back(folder.get());
      continue;
    }
    folder->stamp = st;
    folder->noticed = false;
  }
  for (Folder* folder : stale) s.Drop(folder);
  // Trimmed only here, between the caller's operations, since keys change with it.
  if (s.folders.size() > kMostKeptFolders) s.DropAll();
}

bool FolderListings::RefreshDue() const {
  return state_ == nullptr || FileChangesMade() != state_->changes_seen ||
         std::chrono::steady_clock::now() - state_->refreshed >= kOutsideChangeDelay;
}

uint64_t FolderListings::Epoch() const { return state_ == nullptr ? 0 : state_->epoch; }

FileIdentity FolderListings::IdentityOf(const std::string& resolved) {
  const size_t cut = resolved.find_last_of('/');
  if (cut != std::string::npos && cut > 0) {
    State& s = S();
    const auto kept = s.folders.find(resolved.substr(0, cut));
    if (kept != s.folders.end()) {
      Folder& folder = *kept->second;
      const std::string name = resolved.substr(cut + 1);
      const auto entry = folder.entries.find(name);
      return entry == folder.entries.end() ? FileIdentity() : folder.IdentityOf(entry->second, name);
    }
  }
  return IdentityOfFile(resolved);
}

FolderListings::Lookup FolderListings::Look(const std::string& folder, const std::string& name,
                                            const std::u32string& key) {
  State& s = S();
  const auto it = s.folders.find(folder);
  Folder* kept = it != s.folders.end() ? it->second.get() : s.Keep(folder);
  Lookup look;
  if (kept == nullptr) return look;
  const auto entry = kept->entries.find(name);
  look.exact = entry != kept->entries.end() && kept->IdentityOf(entry->second, name).exists;
  const auto alike = kept->by_key.find(key);
  if (alike == kept->by_key.end()) return look;
  // A link to nothing opens nothing and stands for no name, as in the file layer's pick.
  for (const std::string& other : alike->second) {
    if (kept->IdentityOf(kept->entries.at(other), other).exists) look.alike.push_back(other);
  }
  return look;
}

}  // namespace platform
