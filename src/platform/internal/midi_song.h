#pragma once
// A standard MIDI file parsed into one time-ordered list of events with their times in
// milliseconds from the song's own tempo map. Internal to the platform's MIDI player.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::midi_internal {

struct MidiEvent {
  double ms = 0;
  int64_t tick = 0;
  uint8_t status = 0;  // channel message status, or 0xF0 for a system exclusive message
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t sysex_offset = 0;  // into MidiSong::sysex, without the leading 0xF0 and final 0xF7
  uint32_t sysex_length = 0;
};

struct MidiSong {
  int format = 0;
  int tracks = 0;
  int division = 0;  // ticks per quarter note; negative for SMPTE time
  std::vector<MidiEvent> events;
  std::vector<uint8_t> sysex;
  int64_t total_ticks = 0;
  double length_ms = 0;  // where the last track ends
};

// nullptr when the bytes hold no MIDI file. Damaged tracks keep the events read before
// the damage.
std::shared_ptr<const MidiSong> ParseMidiSong(const uint8_t* bytes, size_t size);

}  // namespace platform::midi_internal
