#pragma once
// The MIDI player: songs registered from memory under integer keys, played by a
// software synthesiser with a General MIDI soundfont into the sound mixer.
//
// The sound subsystem binds the player's entry points once at start, by role. Each
// may be missing in principle (callers skip a missing one); this player has all twelve.
//
// Master volume: the scale runs from -127 (silent) to 0 (full); the gain is linear in
// between, (v + 127) / 127, clamped to 0..1. So the callers' full volume, about -12,
// plays at 0.9, and the value -127 they set when music starts is silence.
// Master tempo: a rate, 1.0 unchanged; clamped to 0.1..10.
// Positions and lengths are milliseconds of the song's own tempo map, whatever the
// master tempo.

#include <cstdint>

namespace platform {

// The record filled by get_player_status (20 bytes).
struct MidiPlayerStatus {
  int32_t state = 0;        // 0 stopped, 1 playing, 2 paused
  int32_t key = 0;          // key of the song last played
  int32_t position_ms = 0;  // play position
  int32_t reserved[2] = {};
};
static_assert(sizeof(MidiPlayerStatus) == 20);

// The record filled by get_smf_information (36 bytes).
struct MidiSongInformation {
  int32_t division = 0;  // ticks per quarter note
  int32_t length_ms = 0;
  int32_t total_ticks = 0;
  int32_t format = 0;
  int32_t tracks = 0;
  int32_t reserved[4] = {};
};
static_assert(sizeof(MidiSongInformation) == 36);

// Results: 0 for success, a negative value for failure (callers need not look).
struct MidiEntryPoints {
  int (*open_device)(int device, int reserved);
  // The player keeps its own copy of the image. option is unused. Replaces the key's song.
  int (*add_list_from_memory)(const void* image, int length, int option, int key);
  int (*delete_list_item)(int key);
  int (*clear_list)();
  // option bit 0: loop the song. fade_in_ms is unused. key_shift -24..24 semitones,
  // clamped; the drum channel is never shifted. A key without a song stops what plays (-1).
  int (*play)(int option, int key, int start_ms, int fade_in_ms, int key_shift);
  int (*stop)(int fade_out_ms);  // fade_out_ms is unused
  int (*pause)();
  int (*restart)();
  int (*set_master_volume)(int volume);
  int (*set_master_tempo)(float tempo);
  // Fill at most `size` bytes of a MidiPlayerStatus / MidiSongInformation.
  int (*get_player_status)(void* record, int size);
  int (*get_smf_information)(void* record, int size, int key);
};

// Binds the player: nullptr when it is not present, that is when the synthesiser
// cannot start or no General MIDI soundfont is found. Soundfonts are looked for beside
// the game (the first "*.sf2" in the game folder), then among those of the system's
// packages. The answer is kept: later calls return the same.
const MidiEntryPoints* BindMidiLibrary();

}  // namespace platform
