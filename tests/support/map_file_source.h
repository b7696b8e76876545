#pragma once
// A file source that serves byte images by path, for tests whose readers open several
// files; any other path does not exist.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_source.h"

class MapFileSource final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    const auto it = files.find(std::string(path));
    if (it == files.end()) return false;
    *bytes = it->second;
    return true;
  }
  bool Exists(std::string_view path) override { return files.count(std::string(path)) != 0; }

  void Add(const std::string& path, const std::string& bytes) { files[path].assign(bytes.begin(), bytes.end()); }

  std::map<std::string, std::vector<uint8_t>> files;
};
