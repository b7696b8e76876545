#pragma once
// The test-play watch lines of the picture and effect commands: one line per watched
// picture number in a range, written before (pictures) or after (effects) the
// operation, whether or not a picture of that number exists.

#include <cstdint>
#include <string>

// Writes "# PictureWatch=> n <operation>" with the published script location for every
// watched number n in from..to, in ascending order, while the debug window is open.
void WritePictureWatchLines(int32_t from, int32_t to, const std::string& operation);
