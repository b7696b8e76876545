#pragma once
// Runs a piece of a test as an ordinary user, so that file permissions are enforced as
// they are for a player: the superuser writes into any folder, and the tests run as the
// superuser in CI. As an ordinary user already, the piece runs as that user.

#include <sys/types.h>

#include <functional>
#include <string>

namespace test_support {

// Whether pieces can run as an ordinary user here; when not, `why` says why.
bool CanRunAsOrdinaryUser(std::string* why);
// Gives the tree at `path` to the user the pieces run as (only the superuser needs to).
void GiveToOrdinaryUser(const std::string& path);
// Runs `piece` in a forked child as an ordinary user ("nobody" for the superuser) and
// returns the child's wait status; the piece's result is the child's exit code. A child
// that could not drop its privileges exits with kCouldNotDropPrivileges.
inline constexpr int kCouldNotDropPrivileges = 125;
int RunAsOrdinaryUser(const std::function<int()>& piece);
// The exit code of a child that ended normally, else -1.
int ExitCodeOf(int status);

}  // namespace test_support
