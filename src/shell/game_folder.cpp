/*
 * Tests a folder for the game's data, as a plain folder or one archive file, and hands that test
 * to the platform as a callback.
 */
#include "shell/game_folder.h"

#include "data/archive_key_text.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

// The archive extension before a key file names another.
constexpr std::string_view kDefaultArchiveExtension = ".zelt";

}  // namespace

bool FolderHoldsGame(const std::string& folder, std::string_view data_folder_name) {
  std::string name(data_folder_name);
  // "Data/" becomes "Data", so an extension can follow it, as in "Data.zelt".
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  if (folder.empty() || name.empty()) return false;
  if (platform::IsFolder(folder + name)) return true;
  std::string extension(kDefaultArchiveExtension);
  data::ReadArchiveKeyFile(folder, &extension);
  const std::string archive = folder + name + extension;
  return platform::FileExists(archive) && !platform::IsFolder(archive);
}

void ChooseGameFolderFor(std::string_view data_folder_name) {
  // The lambda keeps its own string, because the caller's view may be gone when it runs.
  platform::SetGameFolderTest([name = std::string(data_folder_name)](const std::string& folder) {
    return FolderHoldsGame(folder, name);
  });
}
