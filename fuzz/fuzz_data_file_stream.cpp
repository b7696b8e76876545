// The data-file stream on hostile bytes: the first byte picks a header row, the rest
// is the file. Reads must stay inside the buffer whatever the lengths say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/text_encoding.h"
#include "data/game_data_file_stream.h"
#include "fuzz_clean_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 2) return 0;
  static const DataFileHeaderLayout* const kLayouts[] = {
      &kGameDatHeader, &kCommonEventFileHeader, &kDatabaseFileHeader, &kTileSetFileHeader, &kMapFileHeader};
  const DataFileHeaderLayout& layout = *kLayouts[data[0] % 5];
  CodePageIndex = data[1] % 9;  // rows past the table too
  DataFileStream.LoadBytes(std::vector<uint8_t>(data + 2, data + size));
  DataFileStream.ReadCommonHeader(layout, "fuzz.dat");

  // Mixed reads, steered by the bytes themselves, until the stream runs dry.
  for (int i = 0; i < 4096 && !DataFileStream.Overrun(); ++i) {
    switch (DataFileStream.ByteAt(DataFileStream.Position()) & 3) {
      case 0:
        DataFileStream.ReadByte();
        break;
      case 1:
        DataFileStream.ReadInt16();
        break;
      case 2:
        DataFileStream.ReadInt32();
        break;
      default:
        DataFileStream.ReadString();
        break;
    }
  }

  // Storing then verifying the checksum over what was read always passes and
  // restores the bytes.
  std::span<uint8_t> buffer = DataFileStream.Buffer();
  const uint8_t seeds[3] = {data[0], data[1], static_cast<uint8_t>(size)};
  uint8_t checksum = 0;
  std::vector<uint8_t> before(buffer.begin(), buffer.end());
  ScrambleDataBuffer(buffer, layout.body_start, DataFileStream.Position(), 3, seeds, kScrambleStore,
                     &checksum, "");
  if (!ScrambleDataBuffer(buffer, layout.body_start, DataFileStream.Position(), 3, seeds, kScrambleVerify,
                          &checksum, "") ||
      !std::equal(before.begin(), before.end(), buffer.begin())) {
    __builtin_trap();
  }
  DataFileStream.Release();
  return 0;
}
