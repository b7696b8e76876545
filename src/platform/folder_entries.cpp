/*
 * Keeps a folder's names as a sorted list of entries, each a name with the hash of its
 * FileNameKey, so that an exact name or all names that fold alike are found by binary search.
 * Changes are first noted by name, which leaves lookups as they were; TakeNotedChanges then works
 * them in together and tells whether the list changed.
 */
#include "platform/internal/folder_entries.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace platform::internal {

FolderEntries::FolderEntries(std::vector<std::string> names) {
  entries_.reserve(names.size());
  for (std::string& name : names) {
    if (KindOfElement(name) == PathElementKind::kName) entries_.push_back(EntryOf(std::move(name)));
  }
  std::sort(entries_.begin(), entries_.end());
}

FolderEntries::Entry FolderEntries::EntryOf(std::string name) {
  const std::u32string key = FileNameKey(name);
  return EntryOf(std::move(name), key);
}

FolderEntries::Entry FolderEntries::EntryOf(std::string name, const std::u32string& key) {
  return {std::hash<std::u32string>{}(key), std::move(name)};
}

std::pair<std::vector<FolderEntries::Entry>::const_iterator,
          std::vector<FolderEntries::Entry>::const_iterator>
FolderEntries::Range(const std::u32string& key) const {
  const size_t hash = std::hash<std::u32string>{}(key);
  // Compares hashes alone, so the entries must be ordered by hash first.
  return std::equal_range(entries_.begin(), entries_.end(), Entry{hash, {}},
                          [](const Entry& a, const Entry& b) { return a.key_hash < b.key_hash; });
}

bool FolderEntries::Contains(const std::string& name, const std::u32string& key) const {
  return std::binary_search(entries_.begin(), entries_.end(), EntryOf(name, key));
}

std::vector<std::string> FolderEntries::WithKey(const std::u32string& key) const {
  std::vector<std::string> names;
  const auto [first, last] = Range(key);
  for (auto it = first; it != last; ++it) {
    // Different keys can share a hash, so each candidate's key is compared in full.
    if (FileNameKey(it->name) == key) names.push_back(it->name);
  }
  return names;
}

void FolderEntries::NoteCame(const std::string& name) {
  // "." and ".." are the folder and its parent, never an entry to match.
  if (KindOfElement(name) == PathElementKind::kName) noted_[name] = true;
}

void FolderEntries::NoteWent(const std::string& name) { noted_[name] = false; }

bool FolderEntries::TakeNotedChanges() {
  std::vector<Entry> came;
  std::unordered_set<std::string> went;
  for (auto& [name, there] : noted_) {
    Entry entry = EntryOf(name);
    // Only a name's last note counts: a listed name that went and came back is noted as there, is
    // found, and so is no change.
    if (there == std::binary_search(entries_.begin(), entries_.end(), entry)) continue;
    if (there) {
      came.push_back(std::move(entry));
    } else {
      went.insert(name);
    }
  }
  noted_.clear();
  if (!went.empty()) std::erase_if(entries_, [&](const Entry& e) { return went.contains(e.name); });
  if (!came.empty()) {
    std::sort(came.begin(), came.end());
    // Taken after the removals: it marks where the sorted old entries end and the sorted new ones
    // begin.
    const size_t kept = entries_.size();
    entries_.insert(entries_.end(), std::make_move_iterator(came.begin()),
                    std::make_move_iterator(came.end()));
    std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kept),
                       entries_.end());
  }
  // Moving the entries out left `came` at its old length, so this test still holds.
  return !came.empty() || !went.empty();
}

}  // namespace platform::internal
