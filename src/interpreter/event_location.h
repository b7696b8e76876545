#pragma once
// FormatEventLocation: the location line of error reports, naming the running script.
//
// Until the interpreter lands, the location comes only from the published values
// below, which the interpreter sets before each command.

#include <cstdint>
#include <string>

extern int32_t RunningMapEventId;
extern int32_t RunningCommonEventId;
extern int32_t RunningLineNumber;

std::string FormatEventLocation();
