#pragma once
// The test-play information overlay, drawn over the finished frame while F8 is held:
// loaded pictures, sounds and sprites, the running parallel common events, the main
// script's call chain and the picture numbers.

void DrawInformationOverlay();
