#pragma once
// The information overlay: frame rates and update and draw times over the game screen.
//
// The overlay comes with the test-play tools; until then the frame's call draws
// nothing.

inline void DrawDebugOverlay() {}
