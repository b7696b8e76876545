#pragma once
// The mask screen and mask images.
//
// The mask screen holds one value per screen pixel. While mask use is on in the draw
// context (SetUseMask), every drawing operation reaches only the pixels whose value is
// kMaskOpen; outside the mask screen nothing is blocked. Mask images hold one bit per
// pixel, made from an image file: bright pixels give kMaskOpen, dark and transparent
// pixels kMaskBlocked, so a white shape on black shows drawing through the shape.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint8_t kMaskOpen = 0;
inline constexpr uint8_t kMaskBlocked = 1;

// Combining modes of DrawMask.
inline constexpr int kMaskAnd = 0;
inline constexpr int kMaskOr = 1;

// Makes the mask screen at the current screen size, all open (an existing one is made
// afresh). 0 or -1.
int CreateMaskScreen();
int DeleteMaskScreen();
bool MaskScreenExists();
// Every pixel takes the value: 0 is kMaskOpen, any other value kMaskBlocked.
int FillMaskScreen(int value);
// The mask screen's value at a pixel; kMaskOpen outside it or without one.
uint8_t MaskScreenValue(int x, int y);

// A mask image from an image file (through the installed file source) or from a file
// image in memory: a handle >= 1, or -1.
int LoadMask(std::string_view path);
int CreateMaskFromMemory(const void* data, size_t size);
int GetMaskSize(int handle, int* width, int* height);
// Combines the mask image into the mask screen with its top-left at (x, y): mode
// kMaskAnd or kMaskOr with what is there. -1 for a bad handle, a bad mode or no mask
// screen.
int DrawMask(int x, int y, int handle, int mode);
int DeleteMask(int handle);
void DeleteAllMasks();
int MaskCount();

}  // namespace platform
