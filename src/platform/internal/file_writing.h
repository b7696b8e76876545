#pragma once
// How the platform's code opens the files it writes. A game folder is downloaded and
// unpacked by the player, so it can hold symbolic links (and pipes): no open for writing
// follows one, wherever the name came from. Paths are taken as given (no case matching).

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform::internal {

// Opens the file at `path` for writing in place: truncated or created, or with `append`
// written at its end. A symbolic link in the file's place is never written through: where
// the folder allows, the link is removed and the file made anew in its place (the file
// the program writes takes the link's name); otherwise the open fails. A pipe without a
// reader fails at once rather than waiting. The descriptor, or -1 with errno set.
int OpenForWritingInPlace(const std::string& path, bool append);
// OpenForWritingInPlace as a stream in binary mode, for the libraries that write through
// one; nullptr with errno set.
std::FILE* OpenStreamForWriting(const std::string& path);
// Writes the whole file through OpenForWritingInPlace; false when any step fails.
bool WriteFileInPlace(const std::string& path, const void* data, size_t size, bool append);

// What stands in a temporary's place before it is made: removed whatever it is (a file a
// killed run left, a link), where the name is the only one the caller has; or removed
// only when it is a file, where the caller has other names to try and takes the next
// one when this one is a link or a folder.
enum class LeftOver { kRemoveAnything, kRemoveOnlyAFile };
// Creates the temporary file `path` afresh: the left-over is removed first, then the
// file is made so that nothing in its place is reused or followed (O_CREAT | O_EXCL |
// O_NOFOLLOW). Where something stays in the place (a folder the user may not change) the
// file cannot be made and the caller's write fails. The descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::string& path, mode_t mode, LeftOver left_over);

}  // namespace platform::internal
