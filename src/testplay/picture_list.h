#pragma once
// The test-play picture list (F7): every picture with its position, anchor, size,
// source, opacity, angle, zoom, motion and delay, where it was last shown and moved,
// and a sketch of where it lies; page by page until the player leaves. With Shift or
// the middle button held at opening only the pictures under the mouse are listed. The
// page shown last is remembered for the next opening.

#include <cstdint>

// Does nothing outside test play.
void ShowPictureList();

// The remembered page, for tests.
int32_t PictureListPage();
void SetPictureListPage(int32_t page);
