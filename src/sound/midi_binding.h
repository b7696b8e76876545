#pragma once
// The optional MIDI player, bound once at start, and the MIDI side of the sound
// manager's paths: registering songs, starting, fading, pausing and stopping them.

#include <cstdint>
#include <vector>

#include "platform/midi.h"

class Game_Sound;

// The bound player's entry points; null when none is bound.
extern const platform::MidiEntryPoints* MidiPlayer;

// Binds the player unless it is already bound; false when it is not present.
bool LoadMidiPlayerLibrary();
// Makes sure the player object exists once the player is bound.
void EnsureMidiPlayer();
// Opens the output device: -1 the default device, -1100 the other choice. The
// player's result, or 15 when it has no such entry point.
int OpenMidiDevice(int device);
// Empties the player's song list when the player is bound (exit).
void ClearMidiList();
// Stops the MIDI music at once (the end of the map scene).
void StopMidiMusic();

// Every call below skips an entry point the player lacks and goes on with the rest.

// ---- The sound manager's MIDI branches ----
// Registers a MIDI file image under a list key (the player keeps its own copy).
void RegisterMidiSong(int32_t key, const std::vector<uint8_t>& image);
// Removes the song of a list key, so that a stale registration cannot play.
void DeleteMidiSong(int32_t key);
// Starts music `number`, whose entry is MIDI music, with a fade of `frames`.
void StartMidiMusic(Game_Sound& sound, int32_t number, int32_t frames, int32_t startMs);
// The same MIDI music again with a start position: it jumps there.
void JumpMidiMusic(const Game_Sound& sound, int32_t startMs);
// Stops the MIDI music and gives the player a moment before kit music starts.
void StopMidiMusicAndWait();
// The per-frame steps: the fade-out of music that was MIDI, and the fade-in, pause and
// restart of MIDI music that plays.
void FadeOutMidiMusic(const Game_Sound& sound);
void FadeInMidiMusic(Game_Sound& sound);
// A sound played by file name that names the MIDI music playing: tempo and position.
void ChangeMidiMusicInPlace(const Game_Sound& sound, int32_t pitchPercent, int32_t startMs);

// ---- What the sound system values read and write ----
// The music pitch while MIDI music plays: its pitch and the player's tempo.
void SetMidiMusicPitch(Game_Sound& sound, int32_t percent);
// The play position of the MIDI music in ms; 0 without a player.
int32_t MidiPlayPosition();
// The length in ms of the song registered under `key` (the music's midiKey); 0 without.
int32_t MidiSongLength(int32_t key);
