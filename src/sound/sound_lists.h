#pragma once
// What the sound manager reads of the system database's sound lists and of the
// player's settings, and the few steps its files share.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/game_sound.h"

namespace sound_lists {

// Fields of an entry of the sound lists (system database type kind + 1).
inline constexpr int32_t kFileField = 0;
inline constexpr int32_t kVolumeField = 1;
inline constexpr int32_t kPitchField = 2;
inline constexpr int32_t kLoopField = 3;  // music: loop-back ms, or a MIDI key shift

// Number of data items of the kind's list, -1 when it has none.
int32_t ItemCount(int32_t kind);
// The first of the kind's ten file-name slots.
int32_t BaseCount(int32_t kind);
std::string FileName(int32_t kind, int32_t number);
int32_t Field(int32_t kind, int32_t number, int32_t field);
// 0 in a volume or pitch field means 100.
int32_t PercentOr100(int32_t value);

// The player's sound setting: music and background sound play at 2 or 3, effects at 1 or 3.
bool MusicAllowed();
bool EffectsAllowed();
bool KindAllowed(int32_t kind);

SoundNameCache& CacheOf(int32_t kind);
// Removes the first entry holding `handle` (the caches are keyed by path).
void ForgetFirst(SoundNameCache& cache, int32_t handle);
void ForgetAll(SoundNameCache& cache, int32_t handle);

// The load settings of the kind: music and background sound stay compressed and keep
// the file's loop information; effects are decoded at load and ignore it.
void ApplyLoadSettings(int32_t kind);
// The whole file through the file layer; an empty file counts as unreadable.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* bytes);
// True once the manager has made any platform sound call; until then there is nothing
// of its own to delete, and the audio device is not opened just to delete nothing.
bool KitInUse();

// The MIDI list key of a music number or file-name slot.
inline int32_t MidiKeyOf(int32_t number) { return number + 1; }

}  // namespace sound_lists
