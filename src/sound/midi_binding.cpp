#include "sound/midi_binding.h"

#include "sound/game_sound.h"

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

// MIDI music comes later: until then its branches play nothing.
void RegisterMidiSong(int32_t, const std::vector<uint8_t>&) {}
void DeleteMidiSong(int32_t) {}
void StartMidiMusic(Game_Sound&, int32_t, int32_t, int32_t) {}
void JumpMidiMusic(const Game_Sound&, int32_t) {}
void StopMidiMusicAndWait() {}
void FadeOutMidiMusic(const Game_Sound&) {}
void FadeInMidiMusic(Game_Sound&) {}
void ChangeMidiMusicInPlace(const Game_Sound&, int32_t, int32_t) {}
