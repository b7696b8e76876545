// Standard MIDI file reader (formats 0, 1 and 2).

#include "platform/internal/midi_song.h"

#include <algorithm>
#include <cstring>

namespace platform::midi_internal {
namespace {

// Turns the bytes of a MIDI file into one list of timed events. ParseMidiSong checks the header
// and walks the chunks, and ReadTrack appends each track's events, sysex bytes and tempo changes
// to shared lists, stamped in ticks. The events are then sorted by tick across the tracks, and
// TimeEvents gives them milliseconds in one forward pass that carries the tempo along, so the sort
// must come first. A bad header or a file without tracks gives null, while damage inside a track
// ends only that track.
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 bpm
constexpr int kMaxTracks = 65535;

uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

struct TempoChange {
  int64_t tick;
  uint32_t tempo;
};

class TrackReader {
 public:
  TrackReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool AtEnd() const { return i_ >= n_; }
  bool Byte(uint8_t* b) {
    if (i_ >= n_) return false;
    *b = p_[i_++];
    return true;
  }
  // Variable-length quantity of at most four bytes.
  bool Vlq(uint32_t* v) {
    *v = 0;
    // Seven bits per byte, highest first, with the top bit meaning that more follow: 0x81 0x48
    // gives (1 << 7) | 72 = 200. A fourth byte that still has the top bit set is refused.
    for (int k = 0; k < 4; ++k) {
      uint8_t b;
      if (!Byte(&b)) return false;
      *v = (*v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  const uint8_t* Take(uint32_t length) {
    // Compared with what is left, since i_ + length could wrap; i_ never passes n_, so the
    // subtraction cannot.
    if (length > n_ - i_) return nullptr;
    const uint8_t* at = p_ + i_;
    i_ += length;
    return at;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t i_ = 0;
};

int DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads one track; stops quietly at its end or at the first damage.
void ReadTrack(const uint8_t* p, size_t n, MidiSong* song, std::vector<TempoChange>* tempos) {
  TrackReader r(p, n);
  int64_t tick = 0;
  // The last channel status, 0 until there is one. An event that starts with a data byte reuses
  // it: after 90 3C 40, the bytes 00 3E 40 are a delta of 0 and another 0x90 event.
  uint8_t running = 0;
  while (!r.AtEnd()) {
    uint32_t delta;
    uint8_t first;
    if (!r.Vlq(&delta) || !r.Byte(&first)) break;
    tick += delta;
    // Counted before the event is read, so a pause ahead of the end-of-track mark still adds to
    // the song's length.
    song->total_ticks = std::max(song->total_ticks, tick);
    if (first == 0xFF) {
      uint8_t type;
      uint32_t length;
      const uint8_t* body;
      if (!r.Byte(&type) || !r.Vlq(&length) || !(body = r.Take(length))) break;
      if (type == 0x2F) break;
      if (type == 0x51 && length == 3) {
        uint32_t tempo = uint32_t{body[0]} << 16 | body[1] << 8 | body[2];
        if (tempo > 0) tempos->push_back({tick, tempo});
      }
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      uint32_t length;
      const uint8_t* body;
      if (!r.Vlq(&length) || !(body = r.Take(length))) break;
      if (first == 0xF0) {
        // The closing 0xF7 is not stored: a body of five bytes ending in it is kept as four.
        uint32_t len = length > 0 && body[length - 1] == 0xF7 ? length - 1 : length;
        MidiEvent e;
        e.tick = tick;
        e.status = 0xF0;
        // An offset stays good when the vector grows and moves its bytes; a pointer would not.
        e.sysex_offset = static_cast<uint32_t>(song->sysex.size());
        e.sysex_length = len;
        song->sysex.insert(song->sysex.end(), body, body + len);
        song->events.push_back(e);
      }
      continue;
    }
    MidiEvent e;
    e.tick = tick;
    uint8_t d1 = first;
    if (first & 0x80) {
      if (first > 0xEF) break;  // system messages do not belong in a file
      running = first;
      if (!r.Byte(&d1)) break;
    } else if (!running) {
      break;  // data without a status
    }
    e.status = running;
    e.data1 = d1 & 0x7F;
    if (DataBytes(running) == 2) {
      uint8_t d2;
      if (!r.Byte(&d2)) break;
      e.data2 = d2 & 0x7F;
    }
    song->events.push_back(e);
  }
}

// Milliseconds of every event from the tempo changes, which apply to all tracks.
void TimeEvents(MidiSong* song, std::vector<TempoChange>* tempos) {
  std::stable_sort(tempos->begin(), tempos->end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  auto ms_at = [&](int64_t tick, size_t* t, int64_t* base_tick, double* base_ms, uint32_t* tempo) {
    // A negative division holds minus the frames per second in its high byte and ticks per frame
    // in its low one, so tempo plays no part. 0xE728 is 25 frames of 40 ticks, and tick 500 falls
    // at 500 ms.
    if (song->division < 0) {
      int fps = -static_cast<int8_t>(song->division >> 8);
      int per_frame = song->division & 0xFF;
      return fps > 0 && per_frame > 0 ? tick * 1000.0 / (fps * per_frame) : 0.0;
    }
    // Each change passed closes a stretch at the old tempo. With division 480 and a change from
    // 500000 to 250000 at tick 480, the base becomes 500 ms and tick 960 falls at 750 ms.
    while (*t < tempos->size() && (*tempos)[*t].tick <= tick) {
      *base_ms += ((*tempos)[*t].tick - *base_tick) * (*tempo / 1000.0) / song->division;
      *base_tick = (*tempos)[*t].tick;
      *tempo = (*tempos)[(*t)++].tempo;
    }
    return *base_ms + (tick - *base_tick) * (*tempo / 1000.0) / song->division;
  };
  size_t t = 0;
  int64_t base_tick = 0;
  double base_ms = 0;
  uint32_t tempo = kDefaultTempo;
  for (MidiEvent& e : song->events) e.ms = ms_at(e.tick, &t, &base_tick, &base_ms, &tempo);
  song->length_ms = ms_at(song->total_ticks, &t, &base_tick, &base_ms, &tempo);
}

}  // namespace

std::shared_ptr<const MidiSong> ParseMidiSong(const uint8_t* bytes, size_t size) {
  if (!bytes || size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return nullptr;
  uint32_t header_length = U32(bytes + 4);
  if (header_length < 6 || header_length > size - 8) return nullptr;
  auto song = std::make_shared<MidiSong>();
  song->format = U16(bytes + 8);
  song->division = static_cast<int16_t>(U16(bytes + 12));
  if (song->division == 0) return nullptr;
  std::vector<TempoChange> tempos;
  size_t pos = 8 + header_length;
  while (pos + 8 <= size && song->tracks < kMaxTracks) {
    // A length that runs past the end of the file is cut to what remains, so a truncated last
    // track still plays as far as it goes.
    size_t length = std::min<size_t>(U32(bytes + pos + 4), size - pos - 8);
    if (std::memcmp(bytes + pos, "MTrk", 4) == 0) {
      ReadTrack(bytes + pos + 8, length, song.get(), &tempos);
      ++song->tracks;
    }
    pos += 8 + length;
  }
  if (song->tracks == 0) return nullptr;
  // Tracks of format 1 play together; format 2 songs are rare and are played the same
  // way. Equal ticks keep the order of their tracks.
  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  TimeEvents(song.get(), &tempos);
  return song;
}

}  // namespace platform::midi_internal
