#pragma once
// Connects the error report to the screen, input and system state records, the save
// manager, the function keys and the debug window, which are all built above it.

// Installed before main by global_objects.cpp.
void InstallErrorReportHooks();
