/*
 * Forks a child that gives up superuser rights, runs a callable there and hands its result back
 * through the child's wait status. The check for whether this works runs an empty piece down the
 * same path.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace test_support {
namespace {

// The user "nobody" of Debian and most other systems.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

bool IsSuperuser() { return ::geteuid() == 0; }

bool DropPrivileges() {
  if (!IsSuperuser()) return true;
  // The order matters: groups can only be changed while still the superuser, so the user id goes
  // last.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0 &&
         ::geteuid() != 0;
}

}  // namespace

bool CanRunAsOrdinaryUser(std::string* why) {
  if (ExitCodeOf(RunAsOrdinaryUser([] { return 0; })) == 0) return true;
  *why = "cannot drop the superuser's privileges here (no user " + std::to_string(kNobody) +
         " or no right to change users), so folder permissions would not be enforced";
  return false;
}

void GiveToOrdinaryUser(const std::string& path) {
  if (!IsSuperuser()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto give = [](const fs::path& p) { (void)::lchown(p.c_str(), kNobody, kNoGroup); };
  give(path);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(path, ec)) give(e.path());
}

int RunAsOrdinaryUser(const std::function<int()>& piece) {
  // Pending stdio output is flushed before the fork, or the child would hold a copy and might
  // print it twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (!DropPrivileges()) ::_exit(kCouldNotDropPrivileges);
    ::_exit(piece());
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR waits again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace test_support
