#include "testplay/debug_window.h"

namespace {
bool window_open = false;
}

void CreateDebugWindow() {
  DebugText.clear();
  window_open = true;
}

void DestroyDebugWindow() { window_open = false; }

bool DebugWindowIsOpen() { return window_open; }
