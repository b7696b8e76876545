#pragma once
// The most memory this program's operator new held at once since the last Start, above
// what it held then: the test program replaces the global allocation functions to
// count, so a reader's peak can be measured without a child process.
#include <cstddef>

namespace allocation_peak {

void Start();
size_t Peak();
// Everything allocated since the last Start, freed or not: the work a run repeats.
size_t Allocated();

}  // namespace allocation_peak
