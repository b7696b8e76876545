#include "platform/internal/hang_up.h"

#include <signal.h>

#include <atomic>

namespace platform::internal {
namespace {

// Lock-free, so the handler may set it; the main thread takes it at message processing.
std::atomic<bool> hung_up{false};
bool caught = false;

void OnHangUp(int) { hung_up.store(true); }

}  // namespace

void CatchHangUp() {
  if (caught) return;
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = &OnHangUp;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  caught = ::sigaction(SIGHUP, &action, nullptr) == 0;
}

void ReleaseHangUp() {
  if (!caught) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
  caught = false;
  hung_up.store(false);
}

bool TakeHangUp() { return hung_up.exchange(false); }

}  // namespace platform::internal
