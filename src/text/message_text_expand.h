#pragma once
// MessageText_Expand: turns written message text into its escaped form, with the
// value codes replaced by current values in the running event's context.
//
// For now the text comes back as written; the control codes come with the message
// text itself.

#include <cstdint>
#include <string>

// `mode` 1 leaves display codes as written. With `wrap`, the text is put between
// `prefix` and `suffix`; with `first_line`, a leading "@" line sets system variable 0.
std::string MessageText_Expand(std::string text, int32_t common_event_id, int32_t map_number,
                               int32_t map_event_id, int32_t mode = 0, bool wrap = false,
                               const std::string* prefix = nullptr, const std::string* suffix = nullptr,
                               bool first_line = false);
