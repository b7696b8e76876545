#include "sound/midi_binding.h"

const platform::MidiEntryPoints* MidiPlayer = nullptr;

bool LoadMidiPlayerLibrary() {
  if (!MidiPlayer) MidiPlayer = platform::BindMidiLibrary();
  return MidiPlayer != nullptr;
}

void EnsureMidiPlayer() { LoadMidiPlayerLibrary(); }

void OpenMidiDevice(int device) {
  if (MidiPlayer && MidiPlayer->open_device) MidiPlayer->open_device(device, 0);
}

void ClearMidiList() {
  if (MidiPlayer && MidiPlayer->clear_list) MidiPlayer->clear_list();
}
