#pragma once
// The key-input command's questions to the input record: is this key or pad button
// held, or which one is pressed. Scripts number keys 100 + kit key code (100..355)
// and pad buttons 300 + button number (301..315 for buttons 1..15).
//
// Each caller keeps one remembered code per device, so that a press is reported once:
// `store` makes the query remember what it reports, `edge` asks only for keys that
// went down in this input step.

#include <cstdint>

inline constexpr int32_t kKeyCodeBase = 100;
inline constexpr int32_t kPadCodeBase = 300;

// Code 100..355: that code while its key is held, else 0. Any other code: the
// keyboard code of the first pressed key of the scan, else 0.
int32_t GetPressedKeyCode(uint8_t store, uint8_t edge, int32_t& remembered, int32_t code);
// Code 300..320: that code while its button is held and it is not the remembered one,
// else 0. Any other code: the pad code of the first held button, else 0.
int32_t GetPressedPadCode(uint8_t store, uint8_t edge, int32_t& remembered, int32_t code);
