#pragma once
// One open archive: its header block in memory, its file bytes read on demand or held
// as an image; paths, lookups and directory listings inside it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/archive_format.h"
#include "data/archive_key.h"

namespace data {

constexpr size_t kArchiveSearchFormMax = 1024;
constexpr size_t kArchivePatternMax = 1536;
constexpr size_t kArchivePathMax = 2048;

// Grows without zero-filling: for bytes that are written whole right after growing, so
// that a size taken from a file costs nothing before its bytes arrive.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ArchiveBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

struct ArchiveContext {
  bool open = false;
  ArchiveHeader header;
  uint32_t code_page = 932;
  std::FILE* file = nullptr;       // an archive read from its file
  uint64_t file_size = 0;          // bytes of the archive file or image
  ArchiveBytes own_image;          // an image read from the file, or a copied one
  uint8_t* image = nullptr;        // the image in use (own or the caller's)
  ArchiveBytes header_block;
  uint64_t file_table = 0;
  uint64_t directory_table = 0;
  uint64_t current_directory = 0;  // offset in the directory table
  std::string path;
  std::string resolved_path;  // where entry streams open their own handles
  bool no_key = false;
  ArchiveKey key{};
  std::string key_string;
  bool memory_mode = false;
  bool caller_image = false;
  bool copied = false;
  bool no_key_pass = false;
  bool entries_deciphered = false;  // the image's entries were deciphered in place
  const uint8_t* callers_source = nullptr;

  ArchiveContext() = default;
  ArchiveContext(const ArchiveContext&) = delete;
  ArchiveContext& operator=(const ArchiveContext&) = delete;
  ~ArchiveContext();
  // Closes the context if it is open and clears it.
  void Release();
};

// One path element prepared for comparison.
struct ArchiveSearchName {
  std::string form;  // upper-cased, zero-filled to a multiple of 4
  uint16_t parity = 0;
  uint16_t units = 0;
};

// A file found by path: its entry (offset in the file table) and its directory.
struct ArchiveEntryRef {
  uint64_t entry = 0;
  uint64_t directory = 0;
  ArchiveFileEntry file;
};

// All return 0 on success and -1 on failure (an open context refuses a second open).
// `key_string` null means none set: the padding string is used.
int Archive_OpenFromFile(ArchiveContext* ctx, std::string_view path, const std::string* key_string);
// Reading runs synchronously here; `asynchronous` is accepted for the callers' sake.
int Archive_OpenFileIntoMemory(ArchiveContext* ctx, std::string_view path, const std::string* key_string,
                               bool asynchronous);
int Archive_OpenFromMemory(ArchiveContext* ctx, uint8_t* image, uint64_t size, bool copy, bool no_key_pass,
                           const std::string* key_string, std::string_view path);
int Archive_CheckIdle(ArchiveContext* ctx);
void Archive_Close(ArchiveContext* ctx);
void Archive_Terminate(ArchiveContext* ctx);
uint8_t* Archive_GetMemoryImage(ArchiveContext* ctx);
// Offset of the stored bytes from the archive's start, and the decoded size; false
// when there is no such file. The path is UTF-8.
bool Archive_GetEntryInfo(ArchiveContext* ctx, std::string_view utf8_path, uint64_t* offset, uint64_t* size);

// Paths below are bytes in the archive's name code page.
// The first element of `text` and its length in bytes; nothing when it is too long.
std::optional<ArchiveSearchName> Archive_MakeSearchName(const ArchiveContext& ctx, std::string_view text,
                                                        size_t* length);
void Archive_SplitPath(const ArchiveContext& ctx, std::string_view path, std::string_view* directory,
                       std::string_view* name);
int Archive_FindSubdirectory(ArchiveContext* ctx, const ArchiveSearchName& name);
int Archive_ChangeDirectory(ArchiveContext* ctx, std::string_view path, bool restore_on_failure,
                            ArchiveSearchName* last_name);
std::optional<ArchiveEntryRef> Archive_FindEntry(ArchiveContext* ctx, std::string_view path);

// The entry key text: the key string, the file's search form, then the search forms
// of the directories up to (not including) the root.
std::string Archive_EntryKeyText(const ArchiveContext& ctx, uint64_t directory, const ArchiveFileEntry& file);
// XORs every file of an image with its entry key; twice restores the image.
void Archive_KeyPassAll(ArchiveContext* ctx);

// A buffer that is filled right after it is allocated, so it skips zero-filling.
struct ArchiveBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  uint64_t size = 0;
  void Allocate(uint64_t n) {
    bytes = std::make_unique_for_overwrite<uint8_t[]>(n);
    size = n;
  }
  void Release() {
    bytes.reset();
    size = 0;
  }
};

// Decodes a file's stored bytes (already deciphered) into its `size` bytes.
bool Archive_DecodeStored(const ArchiveContext& ctx, const ArchiveFileEntry& file, const uint8_t* stored,
                          uint64_t stored_size, ArchiveBuffer* out);

// Directory listing.
struct ArchiveLocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
struct ArchiveFindResult {
  std::string name;  // UTF-8
  bool is_directory = false;
  uint64_t size = 0;
  ArchiveLocalTime creation_time;
  ArchiveLocalTime write_time;
};
struct ArchiveFindState {
  ArchiveContext* archive = nullptr;
  std::string pattern;  // upper-cased, in the archive's code page
  uint64_t directory = 0;
  uint64_t next = 0;
};
std::unique_ptr<ArchiveFindState> Archive_FindFirst(ArchiveContext* ctx, std::string_view pattern_path,
                                                    ArchiveFindResult* result);
int Archive_FindNext(ArchiveFindState* state, ArchiveFindResult* result);
// Name against pattern in the archive's code page; "*" settles on the first match.
bool ArchiveFs_WildcardMatch(uint32_t code_page, std::string_view name, std::string_view pattern);

// Lookups of the validated tables.
ArchiveFileEntry ArchiveFileEntryAt(const ArchiveContext& ctx, uint64_t offset);
ArchiveDirectoryEntry ArchiveDirectoryEntryAt(const ArchiveContext& ctx, uint64_t offset);

}  // namespace data
