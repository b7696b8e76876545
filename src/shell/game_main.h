#pragma once
// The program's main function: start-up from the command line to the first title
// start, then the title sequence and the main loop.

#include <string_view>
#include <vector>

#include "base/shell_globals.h"
#include "platform/system.h"

class StartupServices;

// -1 when start-up fails (after its message); otherwise the main loop's result. The
// caller runs ExitGame in either case, with kFailedStartExitStatus after -1.
int GameMain(std::string_view command_line, StartupServices& services);
int GameMain(std::string_view command_line);

// The window's restore and maximise commands, kept in WindowMaximised.
void MainWindowHook(platform::WindowSizeEvent event);

// Appends a monitor's rectangle while the list has room; the enumeration goes on
// either way.
inline constexpr int kMonitorRectListCapacity = 32;
struct MonitorRectList {
  MonitorRectangle items[kMonitorRectListCapacity];
  int count = 0;
};
bool CollectMonitorRect(const platform::DisplayRect& monitor, MonitorRectList* list);
