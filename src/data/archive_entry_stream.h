#pragma once
// One open file inside an archive, delivering its decoded bytes.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "data/archive_format.h"
#include "data/archive_key.h"
#include "data/archive_reader.h"

namespace data {

struct ArchiveEntryStream {
  ArchiveContext* archive = nullptr;
  ArchiveFileEntry entry;
  ArchiveBuffer decoded;  // the whole file, for compressed files
  bool has_decoded = false;
  std::FILE* file = nullptr;   // own handle on an archive read from its file
  uint64_t file_position = 0;  // where `file` stands
  bool no_key = false;
  ArchiveKey key{};
  bool end = false;
  uint64_t position = 0;
  bool asynchronous = false;

  ArchiveEntryStream() = default;
  ArchiveEntryStream(const ArchiveEntryStream&) = delete;
  ArchiveEntryStream& operator=(const ArchiveEntryStream&) = delete;
  ~ArchiveEntryStream();
};

// `path` is in the archive's name code page. 0 or -1.
int ArchiveStream_Open(ArchiveEntryStream* stream, ArchiveContext* archive, std::string_view path,
                       bool asynchronous);
// Bytes delivered; 0 at the end (setting the end flag) or when the bytes cannot be read.
uint64_t ArchiveStream_Read(ArchiveEntryStream* stream, void* buffer, uint64_t length);
// Origin 0 start, 1 current position, 2 end; the position is held to 0 .. size.
int ArchiveStream_Seek(ArchiveEntryStream* stream, int64_t offset, int origin);
// Reads complete before they return here, so nothing is ever pending.
int ArchiveStream_IdleCheck(ArchiveEntryStream* stream);
void ArchiveStream_Close(ArchiveEntryStream* stream);

}  // namespace data
