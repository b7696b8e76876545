#pragma once
// Files in a game file's place that no load may wait on or take whole: a named pipe,
// whose reader waits in its open until a writer comes, and a sparse file of a size no
// game file has, which costs nothing on disk. With a guard that ends a test stuck on
// them and the process's peak memory, to bound what a refused read took.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Past the 32-bit positions of every game file, and far more than a test may take.
inline constexpr uint64_t kHugeSparseFileBytes = uint64_t{3} << 30;

// Makes a named pipe (and its folders); false when the file system holds none.
bool MakePipe(const std::string& path);
// `head` followed by a hole up to `size` bytes (and the file's folders).
bool MakeSparseFile(const std::string& path, const std::string& head, uint64_t size);

// Runs `work` on a thread of its own and waits at most `limit` for it. Past the limit,
// each pipe gets a writer for a moment until the thread ends, so that a reader stuck
// in its open goes on; the result is then false.
bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& work,
                    const std::vector<std::string>& pipes);

// The most memory this process has held resident so far, in bytes.
uint64_t PeakResidentBytes();

}  // namespace test_support
