#pragma once
// Archive files that failed to open, remembered by path, size and modification time:
// every file the game opens looks for an archive in each of its folders, and a damaged
// archive would otherwise be read and decoded again for every one of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace data {

class ArchiveFailedProbes {
 public:
  // The file's size and modification time; false when there is no such file.
  struct Stamp {
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  static bool StampOf(std::string_view resolved_path, Stamp* stamp);

  // True when the file at `resolved_path` failed before and has not changed since.
  bool FailedBefore(const std::string& resolved_path, const Stamp& stamp) const;
  void RememberFailure(const std::string& resolved_path, const Stamp& stamp);
  void Forget(const std::string& resolved_path);
  void Clear() { failed_.clear(); }

 private:
  // A game names a bounded set of folders; past this the record starts afresh.
  static constexpr size_t kMaxRemembered = 1024;
  std::unordered_map<std::string, Stamp> failed_;
};

}  // namespace data
