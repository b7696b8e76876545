#include "base/debug_text.h"

// DebugText and the watch sets are built with the other process-wide objects, in
// their order (global_objects.cpp).

int32_t DebugWindowOpen = 0;
bool DebugTextChanged = false;
