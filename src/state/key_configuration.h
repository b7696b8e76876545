#pragma once
// The key configuration: which keyboard key and which pad button act as the virtual
// buttons decide (0), cancel (1) and sub (2). Keyboard bindings are stored as
// keyboard codes 100..355, pad bindings as button bit masks; scripts name pad buttons
// by pad code (301.. for button 1..).

#include <cstdint>
#include <string>

class Game_SystemState;

// Binds `code` to `button` in `state` (the live system state when null), giving the
// button that held the code the target's old binding, so no code is bound twice.
// A code out of range changes nothing (and is reported in test play).
void SetKeyConfig(int32_t code, int32_t button, uint8_t keyboard, Game_SystemState* state);
// The keyboard code, or the pad code, bound to `button`; 0 when there is none.
int32_t GetKeyConfig(int32_t button, uint8_t keyboard, const Game_SystemState* state);
// The name of the key or pad button bound to `button` in the live system state;
// empty for an unknown button or a binding that has no name.
std::string GetKeyConfigName(int32_t button, uint8_t keyboard);
