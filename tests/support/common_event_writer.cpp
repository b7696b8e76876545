#include "support/common_event_writer.h"

namespace testsupport {

std::vector<uint8_t> EmptyCommonEventFile(const DataFileOptions& options, uint8_t version, uint8_t trailer) {
  DataFileBody body;
  body.Byte(version).Int32(0).Byte(trailer);
  return BuildDataFile(kCommonEventFileHeader, body.bytes(), options);
}

}  // namespace testsupport
