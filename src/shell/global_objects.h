#pragma once
// Every process-wide object is built before the main function in one fixed order and
// destroyed in the reverse order after the exit routine (global_objects.cpp). Most are
// declared with their subsystem; the few without a home of their own are here.

#include <cstdint>
#include <set>

// Picture numbers and variable ids named by "PictureWatch:" and "ValWatch:" debug texts.
extern std::set<int32_t> PictureWatchSet;
extern std::set<int32_t> ValWatchSet;
