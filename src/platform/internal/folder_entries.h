#pragma once
// The entries of one folder as a kept listing holds them: each name with no more than
// its key needs, so that a Save folder of a hundred thousand files costs little more
// than its names. Names are found by their key (FileNameKey) in one sorted vector;
// changes told by notices are noted one by one and merged in at once, so that a
// thousand files copied in do not move the whole vector a thousand times.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::internal {

class FolderEntries {
 public:
  FolderEntries() = default;
  // The entries of a listing; "." and "..", the folder and its parent, are none.
  explicit FolderEntries(std::vector<std::string> names);

  bool Contains(const std::string& name, const std::u32string& key) const;
  // The names whose key is `key`, in the order of their bytes.
  std::vector<std::string> WithKey(const std::u32string& key) const;

  // An entry came or went, as a notice tells; taken in by TakeNotedChanges.
  void NoteCame(const std::string& name);
  void NoteWent(const std::string& name);
  // Takes in what was noted since the last call; true when an entry came or went.
  bool TakeNotedChanges();

 private:
  // The key's hash stands for the key: names that share a hash are told apart by
  // their keys again (WithKey), which costs nothing for the rare names that do.
  struct Entry {
    size_t key_hash;
    std::string name;
    auto operator<=>(const Entry&) const = default;
  };
  static Entry EntryOf(std::string name);
  static Entry EntryOf(std::string name, const std::u32string& key);
  // The entries whose key has the hash of `key`.
  std::pair<std::vector<Entry>::const_iterator, std::vector<Entry>::const_iterator> Range(
      const std::u32string& key) const;

  std::vector<Entry> entries_;  // sorted
  // Whether each name noted is there after the notices, the last notice deciding.
  std::unordered_map<std::string, bool> noted_;
};

}  // namespace platform::internal
