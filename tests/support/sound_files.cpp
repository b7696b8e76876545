/*
 * Builds sound files in memory, byte by byte. The WAV and MIDI writers put numbers down in each
 * format's byte order and take chunk lengths from bytes already gathered. The two Ogg writers push
 * packets into an ogg stream and copy out the pages it yields, headers first; the Vorbis one runs
 * the real encoder, while the Opus one forms its packets by hand. A MIDI track gathers events in
 * call order, and its bytes later become one chunk.
 */
#include "support/sound_files.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <algorithm>

namespace test_support {
namespace {

// Low byte first, and only the low 16 bits: 0x1234 gives 34 12.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(v & 0xFF);
  out->push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// High byte first, as MIDI files need: 6 gives 00 00 00 06.
void PutBig32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back((v >> s) & 0xFF);
}
void PutText(std::vector<uint8_t>* out, const char* text) { out->insert(out->end(), text, text + std::strlen(text)); }

// The page points into the stream's own memory, so its bytes are copied before the next call on
// that stream.
void AppendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> MakeWav(int rate, int channels, int bits, const std::vector<int16_t>& samples,
                             const std::vector<WavChunk>& extra_chunks) {
  std::vector<uint8_t> data;
  for (int16_t s : samples) {
    if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767
      // becomes 255.
      data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    } else {
      Put16(&data, static_cast<uint16_t>(s));
    }
  }
  std::vector<uint8_t> extra;
  for (const WavChunk& chunk : extra_chunks) {
    PutText(&extra, chunk.id.c_str());
    // The stored size leaves out the pad byte: 5 bytes are stored as size 5 but take up 6.
    Put32(&extra, static_cast<uint32_t>(chunk.bytes.size()));
    extra.insert(extra.end(), chunk.bytes.begin(), chunk.bytes.end());
    if (chunk.bytes.size() % 2 != 0) extra.push_back(0);  // chunks keep an even length
  }
  std::vector<uint8_t> out;
  PutText(&out, "RIFF");
  // 36 counts the rest of what follows this field: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's header. Four 16-bit samples without extra chunks give 44.
  Put32(&out, static_cast<uint32_t>(36 + extra.size() + data.size()));
  PutText(&out, "WAVEfmt ");
  Put32(&out, 16);
  Put16(&out, 1);
  Put16(&out, channels);
  Put32(&out, rate);
  // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
  Put32(&out, rate * channels * bits / 8);
  Put16(&out, channels * bits / 8);
  Put16(&out, bits);
  out.insert(out.end(), extra.begin(), extra.end());
  PutText(&out, "data");
  Put32(&out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<float> SineWave(int rate, int channels, int frames, double hz, float amplitude) {
  std::vector<float> out(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = v;
  }
  return out;
}

std::vector<uint8_t> MakeOggVorbis(int rate, int channels, const std::vector<float>& samples,
                                   const std::vector<std::string>& comments) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.6f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const std::string& c : comments) vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  std::vector<uint8_t> out;
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // Flushing after the three headers makes the audio start on a fresh page, as Ogg Vorbis
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(page, &out);

  // Takes each block the encoder has ready; a page not yet full stays in the stream until more
  // packets or the final flush push it out.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) AppendPage(page, &out);
      }
    }
  };
  const int frames = static_cast<int>(samples.size() / channels);
  for (int fed = 0; fed < frames;) {
    // 2500 frames go in as 1024, 1024 and 452. The encoder takes one array per channel, so the
    // interleaved samples are split up.
    int n = std::min(1024, frames - fed);
    float** buffer = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<size_t>(fed + i) * channels + c];
    }
    vorbis_analysis_wrote(&vd, n);
    fed += n;
    drain();
  }
  // Zero frames tell the encoder that the input has ended, so the next drain gets the last blocks
  // and the end-of-stream mark.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) AppendPage(page, &out);
  // The block and the analysis state are cleared before the vorbis_info they were set up from.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<uint8_t> MakeOggOpus(int frames, const std::vector<std::string>& comments) {
  constexpr int kPacketFrames = 960;  // 20 ms
  ogg_stream_state os;
  ogg_stream_init(&os, 4321);
  std::vector<uint8_t> out;
  ogg_page page;

  std::vector<uint8_t> head;
  PutText(&head, "OpusHead");
  head.push_back(1);   // version
  head.push_back(2);   // channels
  Put16(&head, 0);     // pre-skip
  Put32(&head, 48000);
  Put16(&head, 0);     // gain
  head.push_back(0);   // mapping family
  ogg_packet p{};
  // The packet only points at these bytes; ogg_stream_packetin copies them, so p can be reused
  // afterwards.
  p.packet = head.data();
  p.bytes = static_cast<long>(head.size());
  p.b_o_s = 1;
  ogg_stream_packetin(&os, &p);
  while (ogg_stream_flush(&os, &page)) AppendPage(page, &out);

  std::vector<uint8_t> tags;
  PutText(&tags, "OpusTags");
  Put32(&tags, 4);
  PutText(&tags, "test");
  Put32(&tags, static_cast<uint32_t>(comments.size()));
  for (const std::string& c : comments) {
    Put32(&tags, static_cast<uint32_t>(c.size()));
    PutText(&tags, c.c_str());
  }
  p = {};
  p.packet = tags.data();
  p.bytes = static_cast<long>(tags.size());
  p.packetno = 1;
  ogg_stream_packetin(&os, &p);
  while (ogg_stream_flush(&os, &page)) AppendPage(page, &out);

  // A packet of only its first byte: 20 ms of full-band stereo with an empty frame.
  uint8_t toc = (31 << 3) | (1 << 2);
  // Rounds up: 2000 frames need 3 packets, with end positions 960, 1920 and 2000. The capped last
  // position tells a decoder to drop the surplus 880 frames.
  int packets = (frames + kPacketFrames - 1) / kPacketFrames;
  for (int i = 0; i < packets; ++i) {
    p = {};
    p.packet = &toc;
    p.bytes = 1;
    p.packetno = 2 + i;
    p.granulepos = std::min<int64_t>(int64_t{i + 1} * kPacketFrames, frames);
    p.e_o_s = i + 1 == packets;
    ogg_stream_packetin(&os, &p);
    while (ogg_stream_pageout(&os, &page)) AppendPage(page, &out);
  }
  while (ogg_stream_flush(&os, &page)) AppendPage(page, &out);
  ogg_stream_clear(&os);
  return out;
}

// Writes a variable-length number: 7-bit groups, gathered low first and written high first, with
// the top bit set on all but the last byte. 480 splits into 0x60 and 3 and comes out as 83 60; 0
// still takes one byte. Four groups hold at most 0x0FFFFFFF.
void MidiTrack::Delta(uint32_t delta) {
  uint8_t groups[4];
  int n = 0;
  do {
    groups[n++] = delta & 0x7F;
    delta >>= 7;
  } while (delta && n < 4);
  while (n > 0) {
    --n;
    bytes_.push_back(groups[n] | (n > 0 ? 0x80 : 0));
  }
}

MidiTrack& MidiTrack::Tempo(uint32_t delta, uint32_t us) {
  Delta(delta);
  // The tempo takes three bytes, high first: 500000 us gives 07 A1 20.
  bytes_.insert(bytes_.end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                               static_cast<uint8_t>(us)});
  return *this;
}

// The channel is ORed into the status byte, so it must be 0 to 15.
MidiTrack& MidiTrack::Program(uint32_t delta, int channel, int program) {
  Delta(delta);
  bytes_.insert(bytes_.end(), {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
  return *this;
}

MidiTrack& MidiTrack::NoteOn(uint32_t delta, int channel, int key, int velocity) {
  Delta(delta);
  bytes_.insert(bytes_.end(), {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                               static_cast<uint8_t>(velocity)});
  return *this;
}

MidiTrack& MidiTrack::NoteOff(uint32_t delta, int channel, int key) {
  Delta(delta);
  bytes_.insert(bytes_.end(), {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 64});
  return *this;
}

MidiTrack& MidiTrack::Raw(std::vector<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Call this last on a track, since MakeMidiFile adds no end event itself.
MidiTrack& MidiTrack::End(uint32_t delta) {
  Delta(delta);
  bytes_.insert(bytes_.end(), {0xFF, 0x2F, 0x00});
  return *this;
}

std::vector<uint8_t> MakeMidiFile(int division, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out;
  PutText(&out, "MThd");
  // The 6 bytes are three 16-bit numbers: format, track count and division, where 480 is stored as
  // 01 E0.
  PutBig32(&out, 6);
  out.insert(out.end(), {0, static_cast<uint8_t>(tracks.size() == 1 ? 0 : 1)});
  out.insert(out.end(), {static_cast<uint8_t>(tracks.size() >> 8), static_cast<uint8_t>(tracks.size())});
  out.insert(out.end(), {static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)});
  for (const MidiTrack& t : tracks) {
    PutText(&out, "MTrk");
    PutBig32(&out, static_cast<uint32_t>(t.bytes().size()));
    out.insert(out.end(), t.bytes().begin(), t.bytes().end());
  }
  return out;
}

}  // namespace test_support
