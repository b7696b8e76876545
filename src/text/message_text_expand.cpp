#include "text/message_text_expand.h"

std::string MessageText_Expand(std::string text, int32_t /*common_event_id*/, int32_t /*map_number*/,
                               int32_t /*map_event_id*/, int32_t /*mode*/, bool /*wrap*/,
                               const std::string* /*prefix*/, const std::string* /*suffix*/,
                               bool /*first_line*/) {
  return text;
}
