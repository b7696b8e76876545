#pragma once
// What the download worker reads a response from: the HTTP client's request, or a
// scripted response in the fuzzer.

#include <string>

class DownloadResponse {
 public:
  virtual ~DownloadResponse() = default;
  // The final status code.
  virtual int Status() = 0;
  // The Content-Length header's text; false without one.
  virtual bool ContentLength(std::string* text) = 0;
  // Up to `size` bytes of the body: the count, 0 at the clean end, -1 on failure.
  virtual int Read(void* data, int size) = 0;
};
