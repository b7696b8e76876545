#include "sound/midi_binding.h"

const platform::MidiEntryPoints* MidiPlayer = nullptr;

bool LoadMidiPlayerLibrary() {
  if (!MidiPlayer) MidiPlayer = platform::BindMidiLibrary();
  return MidiPlayer != nullptr;
}

// The bound entry points are the player object; binding is start-up's step alone, so
// an exit of a game that never asked for MIDI does not start a synthesiser.
void EnsureMidiPlayer() {}

void OpenMidiDevice(int device) {
  if (MidiPlayer && MidiPlayer->open_device) MidiPlayer->open_device(device, 0);
}

void ClearMidiList() {
  if (MidiPlayer && MidiPlayer->clear_list) MidiPlayer->clear_list();
}
