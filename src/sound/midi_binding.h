#pragma once
// The optional MIDI player, bound once at start and used by the sound manager.

#include "platform/midi.h"

// The bound player's entry points; null when none is bound.
extern const platform::MidiEntryPoints* MidiPlayer;

// Binds the player unless it is already bound; false when it is not present.
bool LoadMidiPlayerLibrary();
// Makes sure the player object exists once the player is bound.
void EnsureMidiPlayer();
// Opens the output device: -1 the default device, -1100 the other choice.
void OpenMidiDevice(int device);
// Empties the player's song list when the player is bound (exit).
void ClearMidiList();
