#pragma once
// Test-side writers of sound files: RIFF WAVE, Ogg Vorbis, Ogg Opus and standard MIDI.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A chunk of a RIFF file besides "fmt " and "data" (such as a "LIST" with loop tags).
struct WavChunk {
  std::string id;  // four characters
  std::string bytes;
};

// A WAV file of interleaved 16-bit samples, stored with 8 or 16 bits; extra chunks go
// between the format and the samples.
std::vector<uint8_t> MakeWav(int rate, int channels, int bits, const std::vector<int16_t>& samples,
                             const std::vector<WavChunk>& extra_chunks = {});

// Interleaved float samples of a sine tone.
std::vector<float> SineWave(int rate, int channels, int frames, double hz, float amplitude);

// An Ogg Vorbis file of interleaved samples, with comments such as "LOOPSTART=100".
std::vector<uint8_t> MakeOggVorbis(int rate, int channels, const std::vector<float>& samples,
                                   const std::vector<std::string>& comments = {});

// An Ogg Opus stereo file of `frames` samples at 48 kHz whose packets carry no audio
// data (they decode as silence), with comments.
std::vector<uint8_t> MakeOggOpus(int frames, const std::vector<std::string>& comments = {});

// One MIDI track under construction: events with their delta times in ticks.
class MidiTrack {
 public:
  MidiTrack& Tempo(uint32_t delta, uint32_t us_per_quarter);
  MidiTrack& Program(uint32_t delta, int channel, int program);
  MidiTrack& NoteOn(uint32_t delta, int channel, int key, int velocity);
  MidiTrack& NoteOff(uint32_t delta, int channel, int key);
  MidiTrack& Raw(std::vector<uint8_t> bytes);  // delta and event as given
  MidiTrack& End(uint32_t delta);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Delta(uint32_t delta);
  std::vector<uint8_t> bytes_;
};

// A standard MIDI file (format 0 for one track, else 1).
std::vector<uint8_t> MakeMidiFile(int division, const std::vector<MidiTrack>& tracks);

}  // namespace test_support
