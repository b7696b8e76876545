#pragma once
// Hooks for tests of sounds and MIDI. Only tests include this header.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// The mixer's output rate (samples per second).
int SoundMixRate();
// Mixes `frames` stereo frames synchronously and returns them interleaved (left,
// right). Without a device this is the only way the mixer runs besides the clock.
std::vector<float> MixSound(int frames);
// The operations recorded since the last call (only without a device): lines such as
// "load <handle> vorbis 44100 <frames>", "play-loop <handle> start", "volume <handle> 128".
std::vector<std::string> TakeSoundLog();
// Deletes every sound, stops and forgets MIDI songs, restores the default load settings
// and the new volume curve, closes a device opened for a test and empties the log.
void ResetSound();
// Opens a real audio device for the mixer; false (and nothing changes) when there is none.
bool OpenRealAudioDevice();

// Where the MIDI player looks for a General MIDI soundfont; an empty list restores the
// usual places. Forgets the current binding so that the next bind searches again.
void SetSoundFontSearchPaths(const std::vector<std::string>& paths);
// Note events the MIDI player has sent to the synthesiser since the last call.
struct MidiNoteEvent {
  int channel = 0;
  int key = 0;
  int velocity = 0;  // 0 for a note-off
  bool operator==(const MidiNoteEvent&) const = default;
};
std::vector<MidiNoteEvent> TakeMidiNoteLog();

}  // namespace platform::testing
