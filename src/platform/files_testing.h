#pragma once
// Hooks into the file calls, for tests only: failing system calls, short writes, a
// chosen amount of free space, a look at each step of a safe whole-file write and
// folders without change notices.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::testing {

// The system calls that the safe whole-file write, the copy and the file written
// piece by piece make (and, for kRename, the no-replace rename too).
enum class FileCall { kCreate, kWrite, kSync, kClose, kRename };

// Calls of `call` numbered `first` to `first + count - 1` (from 1, counted since the
// last ClearFileFaults) fail with `error`; a count of -1 fails every later call.
void FailFileCall(FileCall call, int first, int count, int error);
// Each write call stores at most `bytes` (0: no limit), as a system may.
void LimitFileWriteBytes(size_t bytes);
// What FreeDiskSpace answers; a negative value asks the system again.
void SetFreeDiskSpace(int64_t bytes);
// Drops every fault, limit and free-space answer and restarts the call counts.
void ClearFileFaults();
// Called with the path of every folder whose entries are read (nullptr: nothing).
void SetFolderReadHook(std::function<void(const std::string&)> hook);
// With true, the folder listings kept from frame to frame get no change notices, as
// where the user's watches or instances are used up.
void RefuseChangeNotices(bool refuse);

// The steps of WriteWholeFileSafely; kPartWritten follows every write call.
enum class SafeWriteStep { kTemporaryCreated, kPartWritten, kBeforeSync, kBeforeRename, kAfterRename };
// Called at each step (nullptr: nothing).
void SetSafeWriteStepHook(std::function<void(SafeWriteStep)> hook);

}  // namespace platform::testing
