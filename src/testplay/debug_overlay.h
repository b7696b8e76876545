#pragma once
// The per-frame caption and overlay update of a drawn frame: counts drawn frames per
// second, keeps the window caption up to date (the title with key hints, the frame
// rates, or for a while after the window was resized a hint), draws the clock of a
// replay playback and, in test play while F8 is held, the information overlay.

#include <cstdint>

// How long the resize hint shows after the window's size rate changed.
inline constexpr int32_t kResizeHintMs = 3500;

void DrawDebugOverlay();
// Forgets the run's counts, hint and last caption values (tests).
void ResetDebugOverlay();
