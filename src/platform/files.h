#pragma once
// Files and folders.
//
// Paths take "/" and "\" alike as separators. Relative paths are resolved against a
// virtual current folder kept here: the process's real working directory never
// changes, so a worker thread's relative paths cannot be redirected by the main
// thread. Existing path components are matched without regard to letter case when
// the exact name does not exist, since games made on Windows name files in any case.
// Every function is thread-safe for absolute paths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The virtual current folder (absolute, with a trailing "/").
std::string GetCurrentFolder();
// Changes the virtual current folder; false when the folder does not exist.
bool SetCurrentFolder(std::string_view path);

// An element of a path as names are matched here, as Windows compares them: trailing
// dots and spaces do not count (unless they are all there is), and letters match in
// any case (Unicode simple case folding). Where the exact name does not exist, an entry
// whose key equals the key of the name asked for is taken in its place.
std::u32string FileNameKey(std::string_view name);

// How the file layer reads the elements of a path, the one rule that every check
// reasoning about names follows: "/" and "\" separate elements; only the bytes "."
// and ".." are the folder itself and its parent; an empty element (a doubled
// separator) names nothing. Any other bytes are a name, an overlong or otherwise
// invalid encoding of a dot included.
enum class PathElementKind { kNothing, kParent, kName };
struct PathElement {
  PathElementKind kind;
  std::string_view text;
};
bool IsPathSeparator(char c);
PathElementKind KindOfElement(std::string_view element);
// The parent and name elements of `path` in order; elements that name nothing are left
// out. The views point into `path`.
std::vector<PathElement> PathElements(std::string_view path);

// The absolute path for `path`: separators unified to "/", "." and ".." resolved,
// existing components matched case-insensitively. No trailing "/" except for "/".
std::string ResolvePath(std::string_view path);
// The last element of a path ResolvePath gave: the name of the entry it reaches.
std::string_view LastPathElement(std::string_view resolved);

// The key of the file `path` reaches, for anything kept per file: two names have the
// same key exactly when the file layer opens one file for both, however they are spelt
// (letter case, doubled separators, "\" for "/", trailing dots). Each element ("." and
// ".." resolved) stands as the entry the file layer takes for it (ResolvePath); an
// element that does not exist yet stands folded (FileNameKey), so that a file keeps its
// key once it is written through any of its spellings. Two entries of one folder that
// fold alike ("Sys.sav" and "sys.sav", copied in from elsewhere) keep keys of their own.
// Such a key changes while a copy named by letter case alone comes and goes beside the
// file, so whatever is kept by it across a change of folders also keeps the file's
// identity (FileIdentity).
std::u32string PathKey(std::string_view path);

// What tells a file apart from another in its place and from itself once changed: its
// device and inode, its size, its modification time and its change time. A save editor
// may put the modification time back after an edit of the same size; the change time
// moves with every write and every change of times, and no tool can set it. All zero
// for no file.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  int64_t changed_seconds = 0;
  int64_t changed_nanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of what stands at `resolved`, a path as ResolvePath or ReachFile gives it;
// with `links`, also how many names the file has (left as it was for no file).
FileIdentity IdentityOfFile(const std::string& resolved, uint64_t* links = nullptr);

class FolderListings;

// What a name reaches: its key (PathKey) and the path the file layer opens for it
// (ResolvePath), from one walk of its elements.
struct ReachedFile {
  std::u32string key;
  std::string path;
};
// Walks only the elements below `root` (a folder as the file layer resolves it, such as
// the game folder): the root's own elements stand in the key as they are written and no
// folder above it is read, since the caller's names never leave it. A name that climbs
// out of the root and back, or spells the root's elements otherwise, is keyed as the
// file it reaches below the root when the file layer takes each of those elements for
// the root's own (only the folders holding such an element are read). A path that does
// leave it is walked from "/". With `listings`, the folders are looked at through them.
ReachedFile ReachFile(std::string_view path, std::string_view root = "/", FolderListings* listings = nullptr);

// Counts every change this process makes through this layer to files and folders
// (writes, copies, renames, removals, new folders), made or tried: a caller that keeps
// what it saw of a folder knows by it when the process itself may have changed it.
uint64_t FileChangesMade();

// Resolves `relative` inside `root`; false (and *out untouched) when the result would
// lie outside root or when `relative` is absolute.
bool ResolveWithin(std::string_view root, std::string_view relative, std::string* out);

// What the walk ResolveWithin makes meets below `root`, told without following a link:
// kRefused where ResolveWithin refuses; kNoLink where `root` is an absolute folder
// written without ".." and every element is taken for an entry that is no symbolic
// link, up to the end or to an element that reaches nothing (so the name lies inside
// `root` wherever its links lead); kLinkOrUnknown where an entry is a link, or where the
// walk cannot tell (the caller then follows the links itself). With `listings`, an
// element that is missing is looked for through them, as ReachFile does with them.
enum class WalkBelowRoot { kRefused, kNoLink, kLinkOrUnknown };
WalkBelowRoot WalkWithin(std::string_view root, std::string_view relative, FolderListings* listings = nullptr);

bool FileExists(std::string_view path);  // a file or a folder
bool IsFolder(std::string_view path);
// Size in bytes, or -1 when there is no such file.
int64_t FileSize(std::string_view path);

// Windows-style search: "*" and "?" wildcards in the last component, matched without
// regard to case; names come in a fixed (byte-wise case-folded) order, with "." and
// ".." first when the pattern matches them.
struct FindData {
  std::string name;
  bool is_folder = false;
  int64_t size = 0;
};
// Returns a search handle (>= 1) and the first match, or -1 when nothing matches.
int FindFirst(std::string_view pattern, FindData* data);
// The next match; false at the end or for a bad handle.
bool FindNext(int handle, FindData* data);
void FindClose(int handle);
// Windows wildcard match of one name (case-insensitive).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Creates one folder; an existing folder is no error.
bool CreateFolder(std::string_view path);
// Removes an empty folder.
bool RemoveFolder(std::string_view path);
bool DeleteFile(std::string_view path);
// Copies, overwriting the target, through a synced temporary file (a dot name beside
// the target, made afresh so that nothing in its place is followed) and a rename, then
// syncs the folder. A target that is a folder or a file that may not be written (see
// WriteWholeFileSafely) is not replaced; a link in the target's place is replaced, never
// written through.
bool CopyFile(std::string_view from, std::string_view to);
// Renames; fails when the target exists.
bool RenameNoReplace(std::string_view from, std::string_view to);
// Renames, replacing an existing target file.
bool RenameReplace(std::string_view from, std::string_view to);

// Reads a regular file whole; false for anything else and for files past
// kMaxWholeFileBytes, the most a 32-bit file position reaches.
inline constexpr size_t kMaxWholeFileBytes = 0x7fffffff;
bool ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes);
// Reads a regular file of at most `max_size` bytes. Anything else (a pipe, a device, a
// folder) is opened without waiting and never read, so it cannot block the caller.
enum class RegularFileRead { kRead, kUnreadable, kNotRegular, kTooLarge };
RegularFileRead ReadRegularFile(std::string_view path, size_t max_size, std::vector<uint8_t>* bytes);
// Opens what ReadRegularFile would read, for reading in pieces: kRead with the
// descriptor in *fd (the caller closes it) and the length in *size; nothing is left
// open otherwise.
RegularFileRead OpenRegularFile(std::string_view path, size_t max_size, int* fd, int64_t* size);
// The length of a regular file of at most `max_size` bytes, -1 for anything else or
// none; asked without opening the file, so that existence checks agree with the reads.
int64_t RegularFileSize(std::string_view path, size_t max_size);
// Files written in place (truncated, or appended to) never follow a symbolic link in
// their place: the link is replaced by the file where its folder allows, else the write
// fails.
bool WriteBinaryFile(std::string_view path, const void* data, size_t size);
// Text files are written as Windows text files: each LF becomes CR LF.
bool WriteTextFile(std::string_view path, std::string_view text);
bool AppendTextFile(std::string_view path, std::string_view text);

// A file written piece by piece (the download worker's temporary file), made afresh: a
// file in its place (a left-over) is replaced; anything else there, a link above all,
// is left as it is and the open fails, so that the caller takes another name. Each
// call is checked.
// Handles are >= 1; 0 means failure, as for the system's file handles.
int OpenFileForWriting(std::string_view path);
bool WriteToFile(int handle, const void* data, size_t size);
bool FlushFile(int handle);
// Closes the handle in any case; false when the system reports that the close failed
// (data that a delayed write could not store).
bool CloseFile(int handle);

// Makes the folder's entries (a rename, a new file) durable. False when the system
// refuses; some file systems cannot sync a folder at all.
bool SyncFolder(std::string_view path);

// How a whole-file write ended.
enum class FileWriteResult {
  kWritten,
  kDiskFull,  // the system said the disk or the user's quota is full
  kFailed,    // anything else: access, a read-only target, a missing folder ...
};

// Writes a whole file so that a crash, a kill or a full disk at any moment leaves
// either the old file or the new one: the bytes go to `path` + ".tmp" beside it (made
// afresh: a left-over or a link in its place is removed, never written through), are
// written, flushed to disk and closed, each step checked, then renamed over the target
// and the folder synced. On failure the temporary file is removed and the target is
// untouched. An existing target that is not writable is never replaced. A folder the
// user may not change refuses the write (kFailed): the temporary cannot be made there,
// nor the rename.
FileWriteResult WriteWholeFileSafely(std::string_view path, const void* data, size_t size);
inline constexpr const char* kSafeWriteTemporarySuffix = ".tmp";
// A text file (each LF written as CR LF) written as WriteWholeFileSafely writes.
FileWriteResult WriteTextFileSafely(std::string_view path, std::string_view text);

// Free bytes on the file system holding `path`, or -1.
int64_t FreeDiskSpace(std::string_view path);

}  // namespace platform
