#pragma once
// The game's title and the format version at the start of a save file's body.

#include <cstdint>

// Writes the title (int16 length counting the NUL, the bytes, the NUL) and the format
// version 139, and sets the stream's format version to 139. False, writing nothing,
// when the title is too long for its 16-bit length.
bool SaveHeader_Write();

// Reads the title and the version, keeping the version as the stream's format version.
// A file too short for them gives false without a report. A file of another game or
// of a newer format is renamed aside (the save manager's current file name +
// ".anotherGame") when it has a save's name, reported, and gives false.
bool SaveHeader_Check();

// The picture count before the picture records; false, writing nothing, when there are
// more pictures than the 16-bit count holds, so that such a save is refused.
bool SaveFile_WritePictureCount(int64_t count);
