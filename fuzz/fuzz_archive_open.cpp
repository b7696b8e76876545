// Opens arbitrary bytes as an archive image and reads every entry it lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/archive_entry_stream.h"
#include "data/archive_reader.h"

namespace {

void ReadAll(data::ArchiveContext* ctx, const std::string& directory, int depth) {
  if (depth > 8) return;
  data::ArchiveFindResult r;
  auto state = data::Archive_FindFirst(ctx, directory + "*", &r);
  if (!state) return;
  do {
    if (r.name == "." || r.name == "..") continue;
    if (r.is_directory) {
      ReadAll(ctx, directory + r.name + "/", depth + 1);
      continue;
    }
    data::ArchiveEntryStream s;
    if (data::ArchiveStream_Open(&s, ctx, directory + r.name, false) != 0) continue;
    uint8_t buffer[4096];
    while (data::ArchiveStream_Read(&s, buffer, sizeof buffer) > 0) {
    }
    data::ArchiveStream_Seek(&s, -3, 2);
    data::ArchiveStream_Read(&s, buffer, 16);
  } while (data::Archive_FindNext(state.get(), &r) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> image(bytes, bytes + size);
  const std::string key = "fuzz";
  for (bool no_key_pass : {false, true}) {
    data::ArchiveContext ctx;
    if (data::Archive_OpenFromMemory(&ctx, image.data(), image.size(), false, no_key_pass,
                                     no_key_pass ? &key : nullptr, "") != 0) {
      continue;
    }
    ReadAll(&ctx, "", 0);
  }
  return 0;
}
