#pragma once
// The MIDI player's master volume during fades: from the system volume (0 .. about
// 100) to the player's scale (-127 silent .. 0 full), adjusted by data version.

#include <cstdint>

namespace midi_volume {

// The volume of music that was MIDI and fades out: L the fade counter, T its total.
int32_t FadeOut(int32_t left, int32_t total, int32_t fade_out_from, int32_t data_version);
// The volume of MIDI music that fades in towards `volume`.
int32_t FadeIn(int32_t left, int32_t total, int32_t volume, int32_t fade_in_from, int32_t data_version);
// Older data halves every value at or below 0; newer data halves what lies below -110.
int32_t Adjust(int32_t value, int32_t data_version);

}  // namespace midi_volume
