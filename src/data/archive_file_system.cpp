/*
 * Puts loose files and archive entries behind one set of integer handles and offers them to the
 * platform as a file source. A path goes through ArchiveFs_ResolvePath, which tries its folders as
 * archives, opens or reuses the first that works and raises its use count. The file, search or
 * size query that asked gives that count back when it is done. An archive at count zero stays open
 * for reuse until ArchiveFs_CloseUnused removes it. The shared state lives in one Layer, which is
 * created on first use.
 */
#include "data/archive_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "data/archive_entry_stream.h"
#include "data/archive_failed_probes.h"
#include "data/archive_names.h"
#include "platform/file_source.h"
#include "platform/files.h"

namespace data {
namespace {

constexpr char kLogTooManyFiles[] = "同時に開けるファイルの数が限界を超えました\n";
constexpr char kLogNoSlotMemory[] = "ファイルの情報を格納するメモリの確保に失敗しました\n";

// One open file: a loose handle, or a stream into the archive at index `archive`. Destroying the
// slot closes either one but leaves the archive's use count alone, so ArchiveFs_Close lowers that
// first.
struct OpenFileSlot {
  bool in_archive = false;
  std::FILE* loose = nullptr;
  int archive = -1;
  ArchiveEntryStream stream;
  ~OpenFileSlot() {
    if (loose) std::fclose(loose);
  }
};

// An archive in the table. Each successful ArchiveFs_OpenArchive adds one to use_count; zero means
// it may be closed, not that it is. folded_path is its key in archive_by_path.
struct OpenArchiveRecord {
  int use_count = 0;
  ArchiveContext context;
  std::string path;
  std::string folded_path;
};

// A running search. in_archive tells whether `archive` and `state` are in use or the platform's
// search number in `loose`.
struct FindRecord {
  bool in_archive = false;
  int archive = -1;
  std::unique_ptr<ArchiveFindState> state;
  int loose = -1;
};

// An archive entry or loose file read in pieces through the layer's own handle.
class ArchiveFileStream final : public platform::FileStream {
 public:
  // Takes over the handle, which the destructor closes.
  ArchiveFileStream(int handle, int64_t size) : handle_(handle), size_(size) {}
  ~ArchiveFileStream() override { ArchiveFs_Close(handle_); }
  int64_t Size() override { return size_; }
  int64_t Read(void* buffer, size_t size) override {
    return static_cast<int64_t>(ArchiveFs_Read(buffer, 1, size, handle_));
  }
  bool Seek(int64_t position) override {
    // The range is checked here because ArchiveStream_Seek would hold an outlying position to the
    // entry's bounds and still report success.
    return position >= 0 && position <= size_ && ArchiveFs_Seek(handle_, position, 0) == 0;
  }

 private:
  int handle_;
  int64_t size_;
};

class ArchiveFileSource final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    return ArchiveFs_ReadWholeFile(path, bytes);
  }
  bool Exists(std::string_view path) override { return ArchiveFs_FileSize(path) >= 0; }
  std::unique_ptr<platform::FileStream> OpenStream(std::string_view path) override {
    const int handle = ArchiveFs_Open(path);
    if (handle == 0) return nullptr;
    // Seeking to the end and back measures archive entries and loose files alike.
    const int64_t size = ArchiveFs_Seek(handle, 0, 2) == 0 ? ArchiveFs_Tell(handle) : -1;
    if (size < 0 || ArchiveFs_Seek(handle, 0, 0) != 0) {
      ArchiveFs_Close(handle);
      return nullptr;
    }
    return std::make_unique<ArchiveFileStream>(handle, size);
  }
};

struct Layer {
  // Recursive because functions that hold it call others that take it: ArchiveFs_Open calls
  // ArchiveFs_ResolvePath, which calls ArchiveFs_OpenArchive.
  std::recursive_mutex lock;
  bool initialized = false;
  // Settings.
  bool use_archives = true;
  // Without the dot; empty selects kArchiveFsDefaultExtension.
  std::string extension;
  std::optional<std::string> key_string;
  bool loose_first = false;
  // Archives stand only for folders below this one (folded, ending in "/"); empty: any.
  std::string search_folder;
  platform::FileSource* installed = nullptr;  // null: the platform's loose files
  // Files.
  std::vector<std::unique_ptr<OpenFileSlot>> files =
      std::vector<std::unique_ptr<OpenFileSlot>>(kArchiveFsMaxFiles);
  // Every slot below this one is taken, so the lowest free slot is found from here
  // (a set of all free slots cost more to build at start than the whole first frame).
  int first_free_file = 0;
  int file_count = 0;
  // Archives.
  std::vector<std::unique_ptr<OpenArchiveRecord>> archives =
      std::vector<std::unique_ptr<OpenArchiveRecord>>(kArchiveFsMaxArchives);
  // From folded path to slot, for the open archives only; CloseArchiveSlot removes the entry.
  std::unordered_map<std::string, int> archive_by_path;
  int archive_count = 0;
  ArchiveFailedProbes failed_probes;
  // Last-archive cache.
  std::string cache_folder;  // folded
  std::string cache_archive_path;
  // Negative while nothing is cached; the two strings above count only when this is set.
  int cache_index = -1;
  // Searches.
  std::map<int, FindRecord> finds;
  // Numbers count upward and are not handed out again when a search closes, so the number of a
  // closed search finds nothing.
  int next_find = 1;

  // kArchiveFsMaxFiles when every slot is taken.
  int LowestFreeFile() {
    while (first_free_file < kArchiveFsMaxFiles && files[first_free_file]) ++first_free_file;
    return first_free_file;
  }
  // The slot must be taken, since the count is lowered unchecked. Moving first_free_file back
  // keeps its rule that every slot below it is taken: freeing slot 3 while it stands at 10 sets it
  // to 3.
  void FreeFile(int index) {
    files[index].reset();
    first_free_file = std::min(first_free_file, index);
    --file_count;
  }
};

Layer& L() {
  static Layer* layer = new Layer;  // lives to the very end: kit threads may still ask
  return *layer;
}

ArchiveFileSource g_archive_source;

// Changes only a to z, byte for byte. The length stays the same, so an offset found in the folded
// path also fits the unfolded one, which ArchiveFs_ResolvePath relies on.
std::string FoldAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void WriteKitLog(const char* line) { std::fputs(line, stderr); }

// Null when a tag bit is missing, the slot number is out of range or the slot is empty.
OpenFileSlot* SlotOf(int handle) {
  const uint32_t h = static_cast<uint32_t>(handle);
  if ((h & kArchiveFsHandleTag) != kArchiveFsHandleTag) return nullptr;
  const uint32_t slot = h & ~kArchiveFsHandleTag;
  if (slot >= static_cast<uint32_t>(kArchiveFsMaxFiles)) return nullptr;
  return L().files[slot].get();
}

// Every loose file is opened as the platform's own reads open one: a pipe in a game
// file's place is refused rather than waited on for ever, and a file past 32-bit
// positions (a huge sparse one) is refused rather than read whole.
std::FILE* OpenLoose(std::string_view path) {
  if (path.empty()) return nullptr;
  int fd = -1;
  int64_t size = 0;
  if (platform::OpenRegularFile(path, platform::kMaxWholeFileBytes, &fd, &size) !=
      platform::RegularFileRead::kRead) {
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  // On success the stream owns the descriptor; on failure it is still ours to close.
  if (!file) ::close(fd);
  return file;
}

// Closes nothing: an archive that reaches zero stays in its slot. An index without an open archive
// is ignored, and the count does not drop below zero.
void LowerUseCount(int index) {
  if (index < 0 || index >= kArchiveFsMaxArchives || !L().archives[index]) return;
  auto& count = L().archives[index]->use_count;
  if (count > 0) --count;
}

// The index must name an open archive. Its use count is not looked at here; ArchiveFs_CloseUnused
// decides.
void CloseArchiveSlot(int index) {
  Layer& l = L();
  auto& record = l.archives[index];
  // Files still reading from it are closed first, so no stream is left dangling.
  for (int i = 0; i < kArchiveFsMaxFiles; ++i) {
    auto& f = l.files[i];
    if (f && f->in_archive && f->archive == index) l.FreeFile(i);
  }
  // Searches hold state made from the archive's context, so they go before it does.
  for (auto it = l.finds.begin(); it != l.finds.end();) {
    it = it->second.in_archive && it->second.archive == index ? l.finds.erase(it) : std::next(it);
  }
  // Done while the record still exists, because the key is its own folded path.
  l.archive_by_path.erase(record->folded_path);
  // Another archive may take this slot later, so the cache must not go on pointing at it.
  if (l.cache_index == index) {
    l.cache_folder.clear();
    l.cache_index = -1;
  }
  record.reset();
  --l.archive_count;
}

// On success the slot keeps the use count that ArchiveFs_ResolvePath raised. On failure the count
// is given back and the slot stays unmarked, so the caller can still try a loose file with it.
bool TryStreamInArchive(OpenFileSlot* slot, std::string_view path, bool asynchronous) {
  std::string inner;
  const int index = ArchiveFs_ResolvePath(path, &inner);
  if (index < 0) return false;
  if (ArchiveStream_Open(&slot->stream, &L().archives[index]->context, inner, asynchronous) != 0) {
    LowerUseCount(index);
    return false;
  }
  slot->in_archive = true;
  slot->archive = index;
  return true;
}

// Opens an archive file into `ctx` unless it failed before and has not changed since.
int OpenArchiveFile(ArchiveContext* ctx, std::string_view path, const std::string* key, bool into_memory,
                    bool asynchronous) {
  ArchiveFailedProbes& failed = L().failed_probes;
  const std::string resolved = platform::ResolvePath(path);
  ArchiveFailedProbes::Stamp stamp;
  // A missing file is not remembered as a failure: it has no stamp to compare, and it may appear
  // later.
  if (!ArchiveFailedProbes::StampOf(resolved, &stamp) || failed.FailedBefore(resolved, stamp)) return -1;
  const int result = into_memory ? Archive_OpenFileIntoMemory(ctx, path, key, asynchronous)
                                 : Archive_OpenFromFile(ctx, path, key);
  if (result == 0) {
    failed.Forget(resolved);
  } else {
    failed.RememberFailure(resolved, stamp);
  }
  return result;
}

// Where the folders that may stand as archives begin in the path, or npos when the
// path lies outside the search folder.
size_t FirstArchiveCandidate(const std::string& folded) {
  const std::string& root = L().search_folder;
  if (root.empty()) return 1;  // the separator at the very start does not end an element
  if (folded.compare(0, root.size(), root) != 0) return std::string::npos;
  // The root ends in a separator, so the scan starts just behind it and the search folder itself
  // is not tried as an archive. With root "/GAME/", the path "/GAME/DATA/A.PNG" gives 6, and the
  // first separator met is the one at 10, after DATA.
  return root.size();
}

bool TryLoose(OpenFileSlot* slot, std::string_view path) {
  slot->loose = OpenLoose(path);
  return slot->loose != nullptr;
}

void InstallDefault() {
  Layer& l = L();
  l.installed = l.use_archives ? &g_archive_source : nullptr;
  platform::InstallFileSource(l.installed);
}

// Accepts either default, whatever use_archives says, so that SetUseArchives can tell both from a
// source a caller installed.
bool DefaultInstalled() {
  Layer& l = L();
  return l.installed == nullptr || l.installed == &g_archive_source;
}

// Counts characters by skipping continuation bytes, whose top bits are 10: the two bytes C3 A9
// count as one.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// ---- Settings ----

void SetUseArchives(bool use) {
  std::lock_guard guard(L().lock);
  const bool was_default = DefaultInstalled();
  L().use_archives = use;
  // The platform starts on loose files, so switching on must install the layer even
  // when the setting already reads "on"; a caller's own source stays installed.
  if (was_default) InstallDefault();
}

bool UseArchives() { return L().use_archives; }

void SetArchiveExtension(std::string_view extension) {
  std::lock_guard guard(L().lock);
  const size_t n = Utf8Length(extension);
  // The limit is in characters, not bytes. An extension outside it is stored as empty, which
  // brings the default back.
  L().extension = (n >= 1 && n <= kArchiveExtensionMax) ? std::string(extension) : std::string();
}

std::string ArchiveExtensionSetting() {
  std::lock_guard guard(L().lock);
  return L().extension;
}

void SetArchiveKeyString(std::optional<std::string_view> key) {
  std::lock_guard guard(L().lock);
  if (key) {
    // This limit is in bytes. The key is used when an archive is opened; one that is already open
    // is reused as it is.
    L().key_string = std::string(key->substr(0, kArchiveKeyStringMax));
  } else {
    L().key_string.reset();
  }
}

void SetLooseFilesFirst(bool loose_first) {
  std::lock_guard guard(L().lock);
  L().loose_first = loose_first;
}

void SetArchiveSearchFolder(std::string_view folder) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  l.search_folder.clear();
  if (!folder.empty()) {
    l.search_folder = FoldAscii(platform::ResolvePath(folder));
    // The closing separator keeps a neighbour out: "/GAME/" does not match "/GAME2/A.PNG", where
    // "/GAME" would.
    if (l.search_folder.back() != '/') l.search_folder += '/';
  }
  // ArchiveFs_ResolvePath asks the cache before it checks the search folder, so a folder cached
  // earlier could otherwise still be served from outside the new one.
  l.cache_folder.clear();
  l.cache_index = -1;
}

// Null goes back to the default that use_archives selects. Only the pointer is kept, so the source
// must live as long as it is installed.
void ArchiveFs_InstallStreamFunctions(platform::FileSource* source) {
  std::lock_guard guard(L().lock);
  if (!source) {
    InstallDefault();
    return;
  }
  L().installed = source;
  platform::InstallFileSource(source);
}

bool ArchiveFs_IsDefaultStreamSet() {
  std::lock_guard guard(L().lock);
  // False until a default has been installed: at first the setting reads on while `installed` is
  // still null.
  return L().installed == (L().use_archives ? &g_archive_source : nullptr);
}

int ArchiveFs_Startup() {
  std::lock_guard guard(L().lock);
  if (L().initialized) return -1;
  // Archives opened before start-up stay if they are in use. Forgetting the failures below gives
  // each damaged file another try.
  ArchiveFs_CloseUnused(false);
  L().failed_probes.Clear();
  L().initialized = true;
  return 0;
}

int ArchiveFs_Shutdown() {
  std::lock_guard guard(L().lock);
  if (!L().initialized) return -1;
  // Closes archives even while in use, together with the files and searches in them. Loose files
  // stay open.
  ArchiveFs_CloseUnused(true);
  L().failed_probes.Clear();
  L().initialized = false;
  return 0;
}

// ---- Files ----

int ArchiveFs_Open(std::string_view path, bool asynchronous) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  if (!l.initialized) ArchiveFs_Startup();
  // Refused before the path is tried, so a full table opens no archive.
  if (l.file_count >= kArchiveFsMaxFiles) {
    WriteKitLog(kLogTooManyFiles);
    return 0;
  }
  // Built outside the table, so a failed open just drops it and leaves the table as it was.
  std::unique_ptr<OpenFileSlot> slot;
  try {
    slot = std::make_unique<OpenFileSlot>();
  } catch (const std::bad_alloc&) {
    WriteKitLog(kLogNoSlotMemory);
    return 0;
  }
  bool opened;
  if (l.loose_first) {
    opened = TryLoose(slot.get(), path) || TryStreamInArchive(slot.get(), path, asynchronous);
  } else {
    opened = TryStreamInArchive(slot.get(), path, asynchronous) || TryLoose(slot.get(), path);
  }
  if (!opened) return 0;
  // Taken once the file is open: opening may have closed unused archives and with them
  // files of lower slots.
  const int slot_index = l.LowestFreeFile();
  if (slot_index >= kArchiveFsMaxFiles) {
    WriteKitLog(kLogTooManyFiles);
    return 0;
  }
  l.files[slot_index] = std::move(slot);
  ++l.file_count;
  // The slot number and the tag share one value; SlotOf and ArchiveFs_Close mask the tag off
  // again.
  return static_cast<int>(static_cast<uint32_t>(slot_index) | kArchiveFsHandleTag);
}

int ArchiveFs_Close(int handle) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  // Must come before FreeFile, which destroys the slot that holds the archive's index. The archive
  // stays open for the next file.
  if (slot->in_archive) LowerUseCount(slot->archive);
  const int index = static_cast<int>(static_cast<uint32_t>(handle) & ~kArchiveFsHandleTag);
  l.FreeFile(index);
  return 0;
}

int64_t ArchiveFs_Tell(int handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  if (slot->in_archive) return static_cast<int64_t>(slot->stream.position);
  return ftello(slot->loose);
}

int64_t ArchiveFs_Seek(int handle, int64_t offset, int origin) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  if (slot->in_archive) return ArchiveStream_Seek(&slot->stream, offset, origin);
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  // A loose file can be placed past its end, where an archive entry is held to its size.
  return fseeko(slot->loose, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

size_t ArchiveFs_Read(void* buffer, size_t element_size, size_t element_count, int handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot || element_size == 0) return 0;
  if (!slot->in_archive) return std::fread(buffer, element_size, element_count, slot->loose);
  // Refused because the product below would overflow.
  if (element_count > SIZE_MAX / element_size) return 0;
  // Only whole elements are reported, though the position moves by every byte delivered: with 10
  // bytes left and elements of 4, all 10 are copied and the result is 2.
  return ArchiveStream_Read(&slot->stream, buffer, element_size * element_count) / element_size;
}

// -1 stands both for the end and for an unknown handle. An archive entry counts as ended only
// after a read that started at its end, not once its last byte is delivered.
int ArchiveFs_Eof(int handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  if (slot->in_archive) return slot->stream.end ? -1 : 0;
  return std::feof(slot->loose) ? -1 : 0;
}

int ArchiveFs_IdleCheck(int handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  return slot->in_archive ? ArchiveStream_IdleCheck(&slot->stream) : 1;
}

int ArchiveFs_IsInArchive(int handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (!slot) return -1;
  return slot->in_archive ? 1 : 0;
}

int ArchiveFs_ChangeDirectory(std::string_view path) { return platform::SetCurrentFolder(path) ? 0 : -1; }

std::string ArchiveFs_GetCurrentDirectory() { return platform::GetCurrentFolder(); }

// The size is read from the entry, so asking for it decodes nothing.
int64_t ArchiveFs_FileSize(std::string_view path) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  auto loose_size = [&path]() -> int64_t {
    // What OpenLoose would open, so that a file it refuses is missing here too.
    if (path.empty()) return -1;
    return platform::RegularFileSize(path, platform::kMaxWholeFileBytes);
  };
  auto archive_size = [&path, &l]() -> int64_t {
    std::string inner;
    const int index = ArchiveFs_ResolvePath(path, &inner);
    if (index < 0) return -1;
    auto found = Archive_FindEntry(&l.archives[index]->context, inner);
    // Lowering closes nothing, so `found` can still be used below.
    LowerUseCount(index);
    return found ? static_cast<int64_t>(found->file.size) : -1;
  };
  // The same order as in ArchiveFs_Open, so the size comes from the place that is tried first
  // there.
  if (l.loose_first) {
    const int64_t size = loose_size();
    return size >= 0 ? size : archive_size();
  }
  const int64_t size = archive_size();
  return size >= 0 ? size : loose_size();
}

// The vector may already have been resized when this fails, so its contents count only after true.
bool ArchiveFs_ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes) {
  const int h = ArchiveFs_Open(path);
  if (h == 0) return false;
  bool ok = false;
  if (ArchiveFs_Seek(h, 0, 2) == 0) {
    const int64_t size = ArchiveFs_Tell(h);
    // Refused before the buffer is taken: no game file reaches past 32-bit positions.
    if (size >= 0 && static_cast<uint64_t>(size) <= platform::kMaxWholeFileBytes &&
        ArchiveFs_Seek(h, 0, 0) == 0) {
      try {
        bytes->resize(static_cast<size_t>(size));
        ok = ArchiveFs_Read(bytes->data(), 1, bytes->size(), h) == bytes->size();
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
  }
  ArchiveFs_Close(h);
  return ok;
}

// ---- Searching ----

int ArchiveFs_FindFirst(std::string_view pattern, ArchiveFsFindData* data) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  FindRecord record;
  std::string inner;
  const int index = ArchiveFs_ResolvePath(pattern, &inner);
  // Once a folder of the pattern resolves to an archive, that archive alone is searched: no match
  // in it fails the call without turning to loose files, and loose_first plays no part.
  if (index >= 0) {
    ArchiveFindResult result;
    record.state = Archive_FindFirst(&l.archives[index]->context, inner, &result);
    if (!record.state) {
      LowerUseCount(index);
      return -1;
    }
    record.in_archive = true;
    record.archive = index;
    *data = {result.name, result.is_directory, result.size, result.creation_time, result.write_time};
  } else {
    platform::FindData found;
    record.loose = platform::FindFirst(pattern, &found);
    if (record.loose < 0) return -1;
    *data = ArchiveFsFindData{};
    // The platform's search fills only name, kind and size; the other fields keep their defaults.
    data->name = found.name;
    data->is_directory = found.is_folder;
    data->size = static_cast<uint64_t>(found.size);
  }
  // For an archive, the record now holds the use count until ArchiveFs_FindClose.
  const int search = l.next_find++;
  l.finds[search] = std::move(record);
  return search;
}

// -1 when nothing further matches or the search is unknown. Running out does not end the search,
// which holds its archive until ArchiveFs_FindClose.
int ArchiveFs_FindNext(int search, ArchiveFsFindData* data) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  auto it = l.finds.find(search);
  if (it == l.finds.end()) return -1;
  FindRecord& r = it->second;
  if (r.in_archive) {
    ArchiveFindResult result;
    if (Archive_FindNext(r.state.get(), &result) != 0) return -1;
    *data = {result.name, result.is_directory, result.size, result.creation_time, result.write_time};
    return 0;
  }
  platform::FindData found;
  if (!platform::FindNext(r.loose, &found)) return -1;
  *data = ArchiveFsFindData{};
  data->name = found.name;
  data->is_directory = found.is_folder;
  data->size = static_cast<uint64_t>(found.size);
  return 0;
}

int ArchiveFs_FindClose(int search) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  auto it = l.finds.find(search);
  // Not an error: closing an archive also drops its searches, and their callers may still close
  // them.
  if (it == l.finds.end()) return 0;
  if (it->second.in_archive) {
    LowerUseCount(it->second.archive);
  } else {
    platform::FindClose(it->second.loose);
  }
  l.finds.erase(it);
  return 0;
}

// ---- Archives ----

int ArchiveFs_ResolvePath(std::string_view path, std::string* inner_path) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  if (path.empty()) return -1;
  const std::string full = platform::ResolvePath(path);
  // Folders are compared in folded form, while candidate paths and inner names are cut from the
  // unfolded path and keep their case.
  const std::string folded = FoldAscii(full);
  // Turns what follows the archive's folder into a name in the archive's code page:
  // "/game/data/a/b.png" with the separator at 10 leaves "a/b.png".
  auto finish = [&](int index, size_t separator) {
    const std::string_view rest = std::string_view(full).substr(separator + 1);
    *inner_path = ArchiveNameFromUtf8(l.archives[index]->context.code_page, rest);
    return index;
  };
  const size_t cached = l.cache_folder.size();
  // The cached folder must end exactly at a separator: "/GAME/DATA" serves "/GAME/DATA/A.PNG" but
  // not "/GAME/DATA2/A.PNG".
  if (l.cache_index >= 0 && folded.size() > cached && folded[cached] == '/' &&
      folded.compare(0, cached, l.cache_folder) == 0) {
    // Goes through the open function so that the use count is raised for this caller too. If it
    // fails, the full search below still runs.
    const int index =
        ArchiveFs_OpenArchive(l.cache_archive_path, nullptr, 0, false, false, l.cache_index, false, false);
    if (index >= 0) return finish(index, cached);
  }
  const std::string_view extension =
      l.extension.empty() ? kArchiveFsDefaultExtension : std::string_view(l.extension);
  // Each folder of the path below the search folder, shortest first.
  const size_t first = FirstArchiveCandidate(folded);
  if (first == std::string::npos) return -1;
  for (size_t i = first; i < full.size(); ++i) {
    if (full[i] != '/') continue;
    if (i > kArchiveFsCachePathMax) break;
    // With no search folder set, "/game/data/a/b.png" tries "/game", "/game/data" and
    // "/game/data/a" in turn, each with the extension added.
    const std::string candidate = full.substr(0, i) + "." + std::string(extension);
    const int index = ArchiveFs_OpenArchive(candidate, nullptr, 0, false, false, -1, false, false);
    // The first candidate that opens is taken without asking whether it contains the file, so
    // archives deeper in the path are not tried after it.
    if (index < 0) continue;
    l.cache_folder = folded.substr(0, i);
    l.cache_archive_path = candidate;
    l.cache_index = index;
    return finish(index, i);
  }
  return -1;
}

// Returns the archive's slot with its use count raised by one, which the caller has to give back,
// or -1. The hint is tried first, then the table of open paths, and only then is anything opened.
int ArchiveFs_OpenArchive(std::string_view archive_path, uint8_t* image, uint64_t image_size, bool copy,
                          bool no_key_pass, int index_hint, bool into_memory, bool asynchronous) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  if (archive_path.size() > kArchiveFsArchivePathMax) return -1;
  const std::string folded = FoldAscii(archive_path);
  // The slot may have changed hands since the hint was taken, so its path is compared as well.
  if (index_hint >= 0 && index_hint < kArchiveFsMaxArchives && l.archives[index_hint] &&
      l.archives[index_hint]->folded_path == folded) {
    ++l.archives[index_hint]->use_count;
    return index_hint;
  }
  // An open archive is reused as it stands: the image, the copy flag and into_memory have no
  // effect on it.
  if (auto it = l.archive_by_path.find(folded); it != l.archive_by_path.end()) {
    ++l.archives[it->second]->use_count;
    return it->second;
  }
  if (l.archive_count >= kArchiveFsMaxArchives) {
    // A full table first drops the archives that nobody uses; the open fails only if none could
    // go.
    ArchiveFs_CloseUnused(false);
    if (l.archive_count >= kArchiveFsMaxArchives) return -1;
  }
  // The count is below the limit here, so a free slot exists and the scan ends inside the table.
  int slot = 0;
  while (l.archives[slot]) ++slot;
  auto record = std::make_unique<OpenArchiveRecord>();
  const std::string* key = l.key_string ? &*l.key_string : nullptr;
  int result;
  // An image bypasses the record of failed opens, which works by the stamp of a file.
  if (image) {
    result =
        Archive_OpenFromMemory(&record->context, image, image_size, copy, no_key_pass, key, archive_path);
  } else {
    result = OpenArchiveFile(&record->context, archive_path, key, into_memory, asynchronous);
  }
  if (result != 0) return -1;
  // The tables are touched only from here on, so a failed open leaves no trace in them.
  record->use_count = 1;
  record->path = std::string(archive_path);
  record->folded_path = folded;
  l.archive_by_path[folded] = slot;
  l.archives[slot] = std::move(record);
  ++l.archive_count;
  return slot;
}

// Only looks: the use count is not raised, so the index is good only while something else keeps
// the archive open.
int ArchiveFs_FindOpenArchive(std::string_view archive_path) {
  std::lock_guard guard(L().lock);
  auto it = L().archive_by_path.find(FoldAscii(archive_path));
  return it == L().archive_by_path.end() ? -1 : it->second;
}

int ArchiveFs_FindOpenArchive(const uint8_t* image) {
  std::lock_guard guard(L().lock);
  for (int i = 0; i < kArchiveFsMaxArchives; ++i) {
    const auto& r = L().archives[i];
    // An archive that was copied is found by the address of its copy and by that of the caller's
    // source.
    if (r && (r->context.image == image || (r->context.copied && r->context.callers_source == image))) {
      return i;
    }
  }
  return -1;
}

// Returns how many archives were open on entry, not how many were closed.
int ArchiveFs_CloseUnused(bool all) {
  Layer& l = L();
  std::lock_guard guard(l.lock);
  int examined = 0;
  for (int i = 0; i < kArchiveFsMaxArchives; ++i) {
    if (!l.archives[i]) continue;
    ++examined;
    if (all || l.archives[i]->use_count <= 0) CloseArchiveSlot(i);
  }
  return examined;
}

int PreloadArchive(std::string_view path, bool asynchronous) {
  std::lock_guard guard(L().lock);
  const std::string full = platform::ResolvePath(path);
  // The use count raised here is kept on purpose, so the archive survives
  // ArchiveFs_CloseUnused(false) until ReleaseArchive gives it back.
  return ArchiveFs_OpenArchive(full, nullptr, 0, false, false, -1, true, asynchronous) >= 0 ? 0 : -1;
}

// Gives back one use and then closes every archive at zero, not just this one. An archive still
// held by a file or search stays open, and a path that is not open also returns 0.
int ReleaseArchive(std::string_view path) {
  std::lock_guard guard(L().lock);
  const int index = ArchiveFs_FindOpenArchive(platform::ResolvePath(path));
  if (index >= 0) LowerUseCount(index);
  ArchiveFs_CloseUnused(false);
  return 0;
}

int ArchiveFs_OpenArchiveCount() {
  std::lock_guard guard(L().lock);
  return L().archive_count;
}

// -1 means that no archive is open there, as opposed to 0 for one that is open but unused.
int ArchiveFs_ArchiveUseCount(int index) {
  std::lock_guard guard(L().lock);
  if (index < 0 || index >= kArchiveFsMaxArchives || !L().archives[index]) return -1;
  return L().archives[index]->use_count;
}

bool ArchiveFs_ArchiveInMemory(int index) {
  std::lock_guard guard(L().lock);
  if (index < 0 || index >= kArchiveFsMaxArchives || !L().archives[index]) return false;
  return L().archives[index]->context.memory_mode;
}

// ---- Start-up preloading ----

uint64_t ArchivePreloadBudget(uint64_t available_memory) {
  // Six tenths of the memory with the fraction dropped: 1001 bytes give 600, unless the limit is
  // lower.
  const auto budget = static_cast<uint64_t>(static_cast<double>(available_memory) * 0.6);
  return budget < kArchivePreloadBudgetLimit ? budget : kArchivePreloadBudgetLimit;
}

std::vector<std::string> PreloadArchivesAtStartup(std::string_view game_folder,
                                                  std::string_view data_folder_name,
                                                  std::string_view extension_with_dot, uint64_t budget,
                                                  const std::function<void()>& after_each) {
  std::vector<std::string> preloaded;
  // The budget is captured by reference, so each archive taken shrinks it for the next. With 100
  // left and files of 60, 50 and 30, the first leaves 40, the second is passed over and the third
  // still fits.
  auto qualifies = [&budget](int64_t size) {
    return size > 0 && static_cast<uint64_t>(size) < kArchivePreloadSizeLimit &&
           static_cast<uint64_t>(size) < budget;
  };
  std::string folder_name(data_folder_name);
  // The name is followed directly by the extension or a new separator, so one closing separator is
  // taken off.
  if (!folder_name.empty() && (folder_name.back() == '/' || folder_name.back() == '\\')) {
    folder_name.pop_back();
  }
  // The game folder is joined as it is and must bring its own closing separator.
  const std::string whole = std::string(game_folder) + folder_name + std::string(extension_with_dot);
  if (platform::FileExists(whole) && !platform::IsFolder(whole)) {
    if (qualifies(platform::FileSize(whole)) && PreloadArchive(whole) == 0) {
      preloaded.push_back(whole);
    }
    // An archive standing for the whole data folder settles the matter: the folder is not scanned
    // even if that archive was too large or failed to open.
    return preloaded;
  }
  const std::string data_folder = std::string(game_folder) + folder_name + "/";
  platform::FindData found;
  const int search = platform::FindFirst(data_folder + "*" + std::string(extension_with_dot), &found);
  if (search < 0) return preloaded;
  do {
    // In a do loop, continue goes on to the condition, so the search still moves to the next file.
    if (found.is_folder || !qualifies(found.size)) continue;
    // Taken off before the attempt and not returned if it fails.
    budget -= static_cast<uint64_t>(found.size);
    const std::string path = data_folder + found.name;
    if (PreloadArchive(path) == 0) preloaded.push_back(path);
    // Called after failed attempts too, but not for files passed over above.
    if (after_each) after_each();
  } while (platform::FindNext(search, &found));
  platform::FindClose(search);
  return preloaded;
}

}  // namespace data
