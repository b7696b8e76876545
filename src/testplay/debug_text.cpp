#include "testplay/debug_text.h"

bool DebugTextChanged = false;

// The debug window itself comes with the test-play tools; nothing shows the text yet.
void RefreshDebugWindow() {}
