#include "catalogue/message_table.h"

namespace {

// Constant-initialised, so lookups made while other globals are built find it ready.
constexpr MessageRow kMessageRows[] = {
#include "catalogue/message_table.inc"
};

}  // namespace

std::span<const MessageRow> MessageRows() { return kMessageRows; }
