/*
 * Looks up the FluidSynth functions by name in the shared library at run time and hands them out
 * as one table.
 */
#include "platform/internal/synth_library.h"

#include "platform/internal/shared_library.h"

namespace platform::midi_internal {

const SynthLibrary* Synth() {
  using internal::SharedLibrary;
  return internal::BindOnce<SynthLibrary>("libfluidsynth.so.3", [](const SharedLibrary& library, SynthLibrary& f) {
// One name serves as both the field of SynthLibrary and the symbol to look up, so the two must
// match. The && chain stops at the first symbol that can't be bound and makes the lambda return
// false.
#define BIND(name) library.Bind(f.name, #name)
    return BIND(fluid_set_log_function) && BIND(new_fluid_settings) && BIND(delete_fluid_settings) &&
           BIND(fluid_settings_setnum) && BIND(fluid_settings_setint) && BIND(new_fluid_synth) &&
           BIND(delete_fluid_synth) && BIND(fluid_synth_sfload) && BIND(fluid_synth_noteon) &&
           BIND(fluid_synth_noteoff) && BIND(fluid_synth_key_pressure) && BIND(fluid_synth_cc) &&
           BIND(fluid_synth_program_change) && BIND(fluid_synth_channel_pressure) && BIND(fluid_synth_pitch_bend) &&
           BIND(fluid_synth_sysex) && BIND(fluid_synth_all_notes_off) && BIND(fluid_synth_system_reset) &&
           BIND(fluid_synth_write_float) && BIND(fluid_synth_get_active_voice_count);
#undef BIND
  });
}

}  // namespace platform::midi_internal
