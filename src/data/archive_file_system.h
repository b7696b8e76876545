#pragma once
// The archive-aware file layer: every load by path reads an entry of the archive that
// stands for one of the path's folders ("Data.zelt" for "Data/...") or the loose file,
// through one kind of handle. Installed as the platform's file source while archives
// are switched on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive_reader.h"

namespace platform {
class FileSource;
}

namespace data {

constexpr int kArchiveFsMaxFiles = 32768;
constexpr int kArchiveFsMaxArchives = 4096;
constexpr uint32_t kArchiveFsHandleTag = 0xF0000000u;
constexpr size_t kArchiveFsArchivePathMax = 1040;
constexpr size_t kArchiveFsCachePathMax = 3072;
constexpr size_t kArchiveExtensionMax = 63;
constexpr std::string_view kArchiveFsDefaultExtension = "DXA";
constexpr uint64_t kArchivePreloadSizeLimit = 134'217'728;      // 128 MiB
constexpr uint64_t kArchivePreloadBudgetLimit = 3'145'728'000;  // 3000 MiB

// ---- Settings and installation ----
void SetUseArchives(bool use);
bool UseArchives();
// UTF-8, without the leading "."; empty or longer than 63 characters clears it.
void SetArchiveExtension(std::string_view extension);
std::string ArchiveExtensionSetting();  // empty when none is set
// At most 63 bytes are kept; nothing records the key string as unset.
void SetArchiveKeyString(std::optional<std::string_view> key);
void SetLooseFilesFirst(bool loose_first);
// The game folder: only folders inside it are looked for as archives, so no file above
// it can stand in for the game's own. Empty: every folder of a path is looked for.
void SetArchiveSearchFolder(std::string_view folder);
// Installs a caller's source, or with null the default set of the use-archives setting.
void ArchiveFs_InstallStreamFunctions(platform::FileSource* source);
bool ArchiveFs_IsDefaultStreamSet();
int ArchiveFs_Startup();
int ArchiveFs_Shutdown();

// ---- Files ----
// Handles are slot | 0xF0000000, negative as int; 0 means the file cannot be opened.
int ArchiveFs_Open(std::string_view path, bool asynchronous = false);
int ArchiveFs_Close(int handle);
int64_t ArchiveFs_Tell(int handle);
int64_t ArchiveFs_Seek(int handle, int64_t offset, int origin);
size_t ArchiveFs_Read(void* buffer, size_t element_size, size_t element_count, int handle);
int ArchiveFs_Eof(int handle);
int ArchiveFs_IdleCheck(int handle);
int ArchiveFs_IsInArchive(int handle);
int ArchiveFs_ChangeDirectory(std::string_view path);
std::string ArchiveFs_GetCurrentDirectory();
// Size in bytes of a file by path, -1 when it is found nowhere.
int64_t ArchiveFs_FileSize(std::string_view path);
bool ArchiveFs_ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes);

struct ArchiveFsFindData {
  std::string name;
  bool is_directory = false;
  uint64_t size = 0;
  ArchiveLocalTime creation_time;
  ArchiveLocalTime write_time;
};
int ArchiveFs_FindFirst(std::string_view pattern, ArchiveFsFindData* data);
int ArchiveFs_FindNext(int search, ArchiveFsFindData* data);
int ArchiveFs_FindClose(int search);

// ---- Archives ----
// The archive holding `path` and the path inside it (in the archive's name code
// page), or -1. A found archive's use count is raised.
int ArchiveFs_ResolvePath(std::string_view path, std::string* inner_path);
int ArchiveFs_OpenArchive(std::string_view archive_path, uint8_t* image, uint64_t image_size, bool copy,
                          bool no_key_pass, int index_hint, bool into_memory, bool asynchronous);
int ArchiveFs_FindOpenArchive(std::string_view archive_path);
int ArchiveFs_FindOpenArchive(const uint8_t* image);
int ArchiveFs_CloseUnused(bool all);
int PreloadArchive(std::string_view path, bool asynchronous = false);
int ReleaseArchive(std::string_view path);

// For tests and the start-up's bookkeeping.
int ArchiveFs_OpenArchiveCount();
int ArchiveFs_ArchiveUseCount(int index);
bool ArchiveFs_ArchiveInMemory(int index);

// ---- Start-up preloading ----
// 0.6 times the available memory, at most 3000 MiB.
uint64_t ArchivePreloadBudget(uint64_t available_memory);
// Preloads the whole-data-folder archive (game folder + data folder name without its
// "/" + extension) when it exists, otherwise each archive inside the data folder, in
// listing order, each above 0 bytes, below 128 MiB and below the budget left.
// `after_each` runs after each preload attempt in the folder. Returns the preloaded
// paths, for ReleaseArchive at exit.
std::vector<std::string> PreloadArchivesAtStartup(std::string_view game_folder,
                                                  std::string_view data_folder_name,
                                                  std::string_view extension_with_dot, uint64_t budget,
                                                  const std::function<void()>& after_each = {});

}  // namespace data
