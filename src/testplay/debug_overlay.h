#pragma once
// The per-frame caption and overlay update of a drawn frame: counts drawn frames per
// second and keeps the window caption up to date.
//
// So far only the plain caption (the game title with key hints) is kept, in place of
// the start-up caption once the game runs; the frame-rate caption, the resize hint,
// the replay clock and the test-play overlay come with the test-play tools.

#include <cstdint>

void DrawDebugOverlay();
// Forgets the draw count and the last information mode (tests).
void ResetDebugOverlay();
