#pragma once
// Where a save file keeps what: a 20-byte header that is never scrambled, then the
// scrambled body that starts and ends with the end byte.

#include <cstdint>

inline constexpr int32_t kSaveHeaderSize = 20;
// A file needs the header and the body's first byte before anything is looked at.
inline constexpr int32_t kSaveMinimumFileSize = kSaveHeaderSize + 1;
inline constexpr uint8_t kSaveEndByte = 0x19;

// Header offsets.
inline constexpr int32_t kSaveSeed1Offset = 0;
inline constexpr int32_t kSaveChecksumOffset = 2;
inline constexpr int32_t kSaveSeed2Offset = 3;
inline constexpr int32_t kSaveUtf8FlagOffset = 6;
inline constexpr int32_t kSaveZeroOffset = 8;
inline constexpr int32_t kSaveSeed3Offset = 9;
inline constexpr uint8_t kSaveUtf8Flag = 0x55;

// The reader accepts up to this many bytes after the replay block, the end byte
// included.
inline constexpr int32_t kSaveMaxTrailingBytes = 200;

// The writer's free-space test allows this many bytes less than the file's length.
inline constexpr int64_t kSaveFreeSpaceAllowance = 200;

// 16-bit fields: the title's stored length (counting its NUL) is read as 0 to 65,535,
// the picture count as a signed 16-bit value.
inline constexpr int32_t kSaveMaxTitleLength = 0xFFFF;
inline constexpr int32_t kSaveMaxPictureCount = 0x7FFF;
