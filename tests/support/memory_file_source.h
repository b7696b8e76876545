#pragma once
// A file source that serves one byte image under every path, so that readers of
// outside data can be fed straight from memory.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_source.h"

class MemoryFileSource final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view, std::vector<uint8_t>* bytes) override {
    *bytes = contents;
    return true;
  }
  bool Exists(std::string_view) override { return true; }

  std::vector<uint8_t> contents;
};
