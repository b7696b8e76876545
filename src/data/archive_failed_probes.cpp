/*
 * Stamps files with size and modification time and keeps, for each path, the stamp at its last
 * failed open, so that a caller can skip the file while the stamp still matches.
 */
#include "data/archive_failed_probes.h"

#include <filesystem>
#include <system_error>

namespace data {

bool ArchiveFailedProbes::StampOf(std::string_view resolved_path, Stamp* stamp) {
  std::error_code error;
  const std::filesystem::path path(resolved_path);
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Folders and other things that are not regular files get no stamp.
  if (error || !std::filesystem::is_regular_file(status)) return false;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return false;
  stamp->size = size;
  stamp->modified = modified.time_since_epoch().count();
  return true;
}

bool ArchiveFailedProbes::FailedBefore(const std::string& resolved_path, const Stamp& stamp) const {
  auto it = failed_.find(resolved_path);
  return it != failed_.end() && it->second == stamp;
}

void ArchiveFailedProbes::RememberFailure(const std::string& resolved_path, const Stamp& stamp) {
  // A full record is emptied before a new path goes in; a path already held just gets its new
  // stamp.
  if (failed_.size() >= kMaxRemembered && !failed_.contains(resolved_path)) failed_.clear();
  failed_[resolved_path] = stamp;
}

void ArchiveFailedProbes::Forget(const std::string& resolved_path) { failed_.erase(resolved_path); }

}  // namespace data
