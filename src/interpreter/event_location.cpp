#include "interpreter/event_location.h"

#include "catalogue/format_text.h"
#include "catalogue/localize.h"

int32_t RunningMapEventId = 0;
int32_t RunningCommonEventId = 0;
int32_t RunningLineNumber = 0;

std::string FormatEventLocation() {
  std::string text = Localize("処理地点:【");
  if (RunningMapEventId != -1) text += FormatText(Localize("マップEv %d "), RunningMapEventId);
  if (RunningCommonEventId != -1) text += FormatText(Localize("コモンEv %d "), RunningCommonEventId);
  text += FormatText(Localize("行 %d 】"), RunningLineNumber);
  return text;
}
