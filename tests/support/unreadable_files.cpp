/*
 * Puts a pipe or a sparse file on disk, and runs work under a time limit on a second thread. Past
 * the limit, the run keeps visiting the given pipes as a writer, which frees a reader blocked in
 * its open, until the work returns and its thread can be joined.
 */
#include "support/unreadable_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace test_support {
namespace {

constexpr auto kReleaseStep = std::chrono::milliseconds(20);

void MakeParent(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
}

// A writer that comes and goes: a reader waiting in its open goes on and reads the end.
void VisitAsWriter(const std::string& pipe) {
  // O_NONBLOCK makes this open fail at once while nobody reads the pipe, so the visit cannot block
  // in its turn.
  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

}  // namespace

bool MakePipe(const std::string& path) {
  MakeParent(path);
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool MakeSparseFile(const std::string& path, const std::string& head, uint64_t size) {
  MakeParent(path);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    if (!out) return false;
  }
  // The stream has closed and flushed `head` by now, so growing the file adds only zeros after it.
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& work,
                    const std::vector<std::string>& pipes) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&work, &done] {
    work();
    done.set_value();
  });
  const bool in_time = finished.wait_for(limit) == std::future_status::ready;
  // Work may open a pipe again after one visit, hence the loop; work stuck on anything else keeps
  // the call here.
  while (finished.wait_for(kReleaseStep) != std::future_status::ready) {
    for (const std::string& pipe : pipes) VisitAsWriter(pipe);
  }
  worker.join();
  return in_time;
}

uint64_t PeakResidentBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // kibibytes on Linux
}

}  // namespace test_support
