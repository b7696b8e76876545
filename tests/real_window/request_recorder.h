#pragma once
// Counts the requests a program sends the X server, through the server's RECORD
// extension: those of the client that made a given window.

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <string>

namespace real_window {

class RequestRecorder {
 public:
  // Records the requests of the client that made `window` on the server `display_name`;
  // Recording() tells whether the server records them.
  RequestRecorder(const std::string& display_name, Window window);
  ~RequestRecorder();
  RequestRecorder(const RequestRecorder&) = delete;
  RequestRecorder& operator=(const RequestRecorder&) = delete;

  bool Recording() const { return context_ != 0; }
  const std::string& failure() const { return failure_; }

  // The requests the client sent over the next `span`, by their major opcode.
  struct Counts {
    std::array<long, 256> by_opcode{};
  };
  Counts Count(std::chrono::milliseconds span);

 private:
  Display* control_ = nullptr;
  Display* data_ = nullptr;
  unsigned long context_ = 0;
  Counts counts_;
  std::string failure_;
};

}  // namespace real_window
