#include "platform/folder_listings.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files_testing.h"
#include "platform/internal/folder_entries.h"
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
// No caller's names lead through so many folders at once; past it the folders that no
// lookup used since the last Refresh are let go.
constexpr size_t kMostKeptFolders = 64;
// How often an operation's start reads the notice queue: each read is a system call,
// and a save menu makes twenty operations a frame.
constexpr auto kNoticeStep = std::chrono::milliseconds(1);

std::atomic<bool> g_notices_refused{false};

bool StatFolder(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode);
}

bool SameFolder(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

namespace testing {
void RefuseChangeNotices(bool refuse) { g_notices_refused = refuse; }
}  // namespace testing

struct FolderListings::Folder {
  // An entry's identity as last looked at, until a notice of the entry or, in a folder
  // without notices, the next Refresh.
  struct Known {
    FileIdentity identity;
    bool other_names = false;  // looked at afresh each time
  };

  std::string path;
  int watch = -1;  // -1: no notices come for this folder; its stamp decides
  struct stat stamp {};
  // Read once its stamp had settled: without notices only such a listing may be kept.
  bool settled = false;
  bool noticed = false;  // an entry came or went since the last Refresh
  // The folder's own times or attributes changed since the last Refresh (a restore or
  // sync tool setting its times back): its entries are as they were.
  bool own_change_noticed = false;
  uint64_t used_in = 0;  // the last round (State::round) in which it was looked up
  // The folder's stat as a Refresh found it; false for none there.
  struct stat now {};
  bool there = false;
  internal::FolderEntries entries;
  std::unordered_map<std::string, Known> identities;

  std::string PathOf(const std::string& name) const { return path + (path.size() > 1 ? "/" : "") + name; }

  // The identity of an entry, taken now when none is known.
  FileIdentity IdentityOf(const std::string& name) {
    const auto known = identities.find(name);
    if (known != identities.end() && !known->second.other_names) return known->second.identity;
    uint64_t links = 1;
    const FileIdentity identity = IdentityOfFile(PathOf(name), &links);
    identities[name] = {identity, links > 1};
    return identity;
  }

  // The file `file` (a stat of it) has other names now: its kept identity here, if any,
  // is looked at afresh each time.
  void MarkOtherNames(const struct stat& file) {
    for (auto& [name, known] : identities) {
      const FileIdentity& identity = known.identity;
      if (identity.exists && identity.device == static_cast<uint64_t>(file.st_dev) &&
          identity.inode == static_cast<uint64_t>(file.st_ino)) {
        known.other_names = true;
      }
    }
  }
};

struct FolderListings::State {
  int notices = -1;
  bool notices_tried = false;
  uint64_t epoch = 0;
  uint64_t changes_seen = FileChangesMade();
  std::chrono::steady_clock::time_point notices_taken{};
  // Counts the Refreshes that came after a lookup: the rounds in which folders are in use.
  uint64_t round = 0;
  bool looked_up = false;
  std::map<std::string, std::unique_ptr<Folder>> folders;
  std::unordered_map<int, Folder*> by_watch;
  // Folders whose stat changed with no notice: their stamp decides from then on.
  std::set<std::string> unnoticed;
  // The entries that came in by the notices being taken.
  std::vector<std::string> came_paths;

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

  // A watch for the folder, or -1 where notices cannot be had (the user's watches or
  // instances used up) or do not tell all. A folder reached by a second path shares the
  // first one's watch, whose notices go to the first.
  int Watch(const std::string& path) {
    if (g_notices_refused || unnoticed.contains(path) || Notices() < 0) return -1;
    const int watch = ::inotify_add_watch(notices, path.c_str(), kNoticeMask);
    return watch >= 0 && !by_watch.contains(watch) ? watch : -1;
  }

  Folder* Keep(const std::string& path) {
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    // Watched before it is read, so that no change between the two is missed; a notice
    // of what the reading saw already changes nothing.
    folder->watch = Watch(path);
    if (!StatFolder(path, &folder->stamp)) {
      if (folder->watch >= 0) ::inotify_rm_watch(notices, folder->watch);
      return nullptr;
    }
    folder->settled = internal::FolderHasSettled(folder->stamp.st_mtim);
    folder->entries = internal::FolderEntries(internal::ReadFolderNames(path));
    Folder* kept = folder.get();
    if (kept->watch >= 0) by_watch[kept->watch] = kept;
    folders[path] = std::move(folder);
    return kept;
  }

  Folder* Find(const std::string& path) {
    const auto it = folders.find(path);
    return it == folders.end() ? nullptr : it->second.get();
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

  // Whether the kept listing still says what the folder holds, by its notices or, for a
  // folder without them, by its stamp, as LookAtFolders found the folder.
  bool StillAsListed(Folder& folder) {
    // Another folder in its place: the old one's notices tell nothing of it.
    if (!folder.there || !SameFolder(folder.now, folder.stamp)) return false;
    if (folder.watch < 0) {
      // An entry rewritten in place leaves its folder's stamp as it was.
      folder.identities.clear();
      return internal::SameFolderStamp(folder.now, folder.stamp) && folder.settled;
    }
    if (ChangedUnnoticed(folder)) {
      unnoticed.insert(folder.path);
      return false;
    }
    folder.stamp = folder.now;
    folder.noticed = false;
    folder.own_change_noticed = false;
    return true;
  }

  // Whether the stamp of a folder with notices changed with none that tells of it.
  static bool ChangedUnnoticed(const Folder& folder) {
    return !folder.noticed && !folder.own_change_noticed &&
           !internal::SameFolderStamp(folder.now, folder.stamp);
  }

  Folder* Use(Folder* folder) {
    folder->used_in = round;
    looked_up = true;
    return folder;
  }

  // Ends a round of lookups. Past the most kept, only folders that no lookup used in
  // this round nor the one before are let go: dropping one in use would read it again
  // at once, every frame, and a Refresh after the process's own change can split a
  // frame's lookups in two rounds.
  void EndRound() {
    if (!looked_up) return;
    looked_up = false;
    if (folders.size() > kMostKeptFolders) {
      std::vector<Folder*> unused;
      for (const auto& [path, folder] : folders) {
        if (folder->used_in + 1 < round) unused.push_back(folder.get());
      }
      for (Folder* folder : unused) Drop(folder);
    }
    ++round;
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
    if (event.len == 0) {
      // No name: the notice is of the folder itself, whose times or attributes were set
      // (a folder is never written to, so a change of its modification time alone tells
      // as a modification).
      if (event.mask & (IN_ATTRIB | IN_MODIFY)) folder->own_change_noticed = true;
      return;
    }
    const std::string name(event.name);  // padded with NULs
    folder->identities.erase(name);
    if (event.mask & kEntryComes) {
      folder->noticed = true;
      folder->entries.NoteCame(name);
      came_paths.push_back(folder->PathOf(name));
    } else if (event.mask & kEntryGoes) {
      folder->noticed = true;
      folder->entries.NoteWent(name);
    }
  }

  // Takes each kept folder's stat; true when one with notices changed without one. The
  // notice of a change may trail it by a moment, so the notices are taken again before
  // such a folder is judged.
  bool LookAtFolders() {
    bool unnoticed_change = false;
    for (const auto& [path, folder] : folders) {
      folder->there = StatFolder(path, &folder->now);
      if (folder->there && folder->watch >= 0 && ChangedUnnoticed(*folder)) unnoticed_change = true;
    }
    return unnoticed_change;
  }

  // True when any notice came.
  bool TakeNotices() {
    if (notices < 0) return false;
    bool came = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(notices, buffer, sizeof buffer);
      if (got <= 0) break;  // none left
      came = true;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        Apply(*event);
      }
    }
    if (!came) return false;
    for (const auto& [path, folder] : folders) {
      if (folder->entries.TakeNotedChanges()) ++epoch;
    }
    NoteNamesThatCame();
    return true;
  }

  // A hard link made to a file whose identity is kept gives a notice of the new name
  // only, and a write through that name none of the old one: every kept identity of a
  // file that came in under another name is looked at afresh from then on.
  void NoteNamesThatCame() {
    std::vector<std::string> paths = std::exchange(came_paths, {});
    const bool any_kept = std::any_of(folders.begin(), folders.end(),
                                      [](const auto& entry) { return !entry.second->identities.empty(); });
    if (!any_kept) return;
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) {
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) continue;
      for (const auto& [folder_path, folder] : folders) folder->MarkOtherNames(st);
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
  s.TakeNotices();
  if (s.LookAtFolders()) s.TakeNotices();
  std::vector<Folder*> stale;
  for (const auto& [path, folder] : s.folders) {
    if (!s.StillAsListed(*folder)) stale.push_back(folder.get());
  }
  for (Folder* folder : stale) s.Drop(folder);
  // Trimmed only here, between the caller's operations, since keys change with it.
  s.EndRound();
}

bool FolderListings::CatchUp() {
  State& s = S();
  if (FileChangesMade() != s.changes_seen) {
    Refresh();
    return true;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - s.notices_taken < kNoticeStep) return false;
  s.notices_taken = now;
  return s.TakeNotices();
}

uint64_t FolderListings::Epoch() const { return state_ == nullptr ? 0 : state_->epoch; }

FileIdentity FolderListings::IdentityOf(const std::string& resolved) {
  State& s = S();
  const size_t cut = resolved.find_last_of('/');
  if (cut == std::string::npos || cut == 0) return IdentityOfFile(resolved);
  Folder* kept = s.Find(resolved.substr(0, cut));
  if (kept == nullptr) return IdentityOfFile(resolved);
  // A caller that asks by a path it keeps from an earlier walk uses every folder of it.
  for (size_t up = resolved.find_last_of('/', cut - 1); up != std::string::npos && up > 0;
       up = resolved.find_last_of('/', up - 1)) {
    if (Folder* above = s.Find(resolved.substr(0, up))) s.Use(above);
  }
  s.Use(kept);
  const std::string name = resolved.substr(cut + 1);
  return kept->entries.Contains(name, FileNameKey(name)) ? kept->IdentityOf(name) : FileIdentity();
}

FolderListings::Lookup FolderListings::Look(const std::string& folder, const std::string& name,
                                            const std::u32string& key) {
  State& s = S();
  Folder* kept = s.Find(folder);
  if (kept == nullptr) kept = s.Keep(folder);
  Lookup look;
  if (kept == nullptr) return look;
  s.Use(kept);
  look.exact = kept->entries.Contains(name, key) && kept->IdentityOf(name).exists;
  // A link to nothing opens nothing and stands for no name, as in the file layer's pick.
  for (std::string& other : kept->entries.WithKey(key)) {
    if (kept->IdentityOf(other).exists) look.alike.push_back(std::move(other));
  }
  return look;
}

}  // namespace platform
