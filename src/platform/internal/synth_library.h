/*
 * Lets the MIDI code call FluidSynth through a table of function pointers, so that building needs
 * its header but nothing here links to it.
 */
#pragma once
// The synthesiser library's functions, opened the first time MIDI is asked for.

#include <fluidsynth.h>

namespace platform::midi_internal {

// decltype only reads each type from the header, which leaves the linker no reference; the ::
// reaches the global function past the member of the same name.
struct SynthLibrary {
  decltype(&::fluid_set_log_function) fluid_set_log_function;
  decltype(&::new_fluid_settings) new_fluid_settings;
  decltype(&::delete_fluid_settings) delete_fluid_settings;
  decltype(&::fluid_settings_setnum) fluid_settings_setnum;
  decltype(&::fluid_settings_setint) fluid_settings_setint;
  decltype(&::new_fluid_synth) new_fluid_synth;
  decltype(&::delete_fluid_synth) delete_fluid_synth;
  decltype(&::fluid_synth_sfload) fluid_synth_sfload;
  decltype(&::fluid_synth_noteon) fluid_synth_noteon;
  decltype(&::fluid_synth_noteoff) fluid_synth_noteoff;
  decltype(&::fluid_synth_key_pressure) fluid_synth_key_pressure;
  decltype(&::fluid_synth_cc) fluid_synth_cc;
  decltype(&::fluid_synth_program_change) fluid_synth_program_change;
  decltype(&::fluid_synth_channel_pressure) fluid_synth_channel_pressure;
  // Takes one 14-bit value: data bytes 0x00 and 0x40 make 0x40 << 7 = 8192, the centre.
  decltype(&::fluid_synth_pitch_bend) fluid_synth_pitch_bend;
  decltype(&::fluid_synth_sysex) fluid_synth_sysex;
  decltype(&::fluid_synth_all_notes_off) fluid_synth_all_notes_off;
  decltype(&::fluid_synth_system_reset) fluid_synth_system_reset;
  // Offsets 0 and 1 with stride 2 fill one interleaved stereo buffer.
  decltype(&::fluid_synth_write_float) fluid_synth_write_float;
  decltype(&::fluid_synth_get_active_voice_count) fluid_synth_get_active_voice_count;
};

// nullptr when the library or one of its functions is missing.
const SynthLibrary* Synth();

}  // namespace platform::midi_internal
