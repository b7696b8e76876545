#pragma once
// Sound handles and the mixer.
//
// A sound is loaded from a whole file image (Ogg Vorbis, Ogg Opus, RIFF WAVE PCM 8 or
// 16 bit) and addressed by an integer handle; -1 means failure. Duplicates share the
// loaded data and play independently. The mixer runs on the audio device's thread;
// every call here is a short main-thread call under the mixer lock.
//
// Without a device (ZELT_AUDIO=null, tests) the mixer still runs: the frame clock
// drives it from message processing, and tests mix synchronously (sound_testing.h).
//
// Volume curves, both monotone, 0 silent and 255 unity gain:
//   kNew: gain = (v / 255)^2, so halving v costs about 12 dB, close to how loud it sounds;
//   kOld: gain = v / 255, linear in amplitude.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// How the next loads store sounds.
enum class SoundStorage {
  kDecoded = 0,     // decoded completely at load: starting costs nothing (effects)
  kCompressed = 2,  // the file image is kept and decoded while playing (music)
};
void SetSoundStorage(SoundStorage storage);
// Whether the next loads ignore the loop tags ("LOOPSTART", "LOOPLENGTH") in the file.
void SetSoundIgnoreLoopTags(bool ignore);

// Loads from a file image; the caller may free it right after. Handle or -1.
int LoadSoundFromMemory(const void* image, size_t size);
// Loads a file through the installed file source. Handle or -1.
int LoadSoundFromPath(std::string_view path);
// A new handle sharing the sound's data, stopped at the start, with the same volume,
// frequency and loop points. Handle or -1.
int DuplicateSound(int handle);
// 0, or -1 for a bad handle.
int DeleteSound(int handle);
// Deletes every sound; safe while the mixer is playing them.
void DeleteAllSounds();

enum class SoundPlayType {
  kOnce = 1,  // plays once in the background
  kLoop = 3,
};
// Plays from the start or from the current position. 0 or -1.
int PlaySound(int handle, SoundPlayType type, bool from_start);
int StopSound(int handle);
// 1 playing, 0 stopped (also after it ended by itself), -1 bad handle.
int CheckSoundPlaying(int handle);

enum class SoundVolumeCurve { kNew, kOld };
// Chosen once at start, before sounds play.
void SetSoundVolumeCurve(SoundVolumeCurve curve);
// Volume 0 (silent) to 255 (unity); values outside are clamped. 0 or -1.
int SetSoundVolume(int handle, int volume);

// Playback frequency in samples per second; pitch and speed change together, also
// while playing. -1 restores the sound's own frequency. 0 or -1.
int SetSoundFrequency(int handle, int frequency);
// The sound's own frequency (samples per second of the file), or -1.
int GetSoundFrequency(int handle);

// Position in milliseconds: set before playing (or while playing, which jumps there);
// read while playing. Set returns 0 or -1; get returns -1 for a bad handle.
int SetSoundPositionMs(int handle, int64_t ms);
int64_t GetSoundPositionMs(int handle);
// Total length in milliseconds, or -1.
int64_t GetSoundTotalMs(int handle);

// Loop points of a looping voice, in samples of the file (before any pitch change):
// when it reaches the jump-back position (the end when none is set) it continues at the
// loop-back point, sample-exactly. 0 or -1.
int SetSoundLoopStartMs(int handle, int64_t ms);
int SetSoundLoopStartSamples(int handle, int64_t samples);
// 0 or less clears the jump-back position (the voice loops at the end).
int SetSoundLoopEndSamples(int handle, int64_t samples);

}  // namespace platform
