// Plays parsed songs on fluidsynth, rendering into the mixer.

#include "platform/internal/midi_player.h"

#include "platform/internal/synth_library.h"

#include <algorithm>
#include <cmath>

namespace platform::midi_internal {
namespace {

constexpr int kDrumChannel = 9;
constexpr int kChannels = 16;
constexpr int kSustainPedal = 64;
constexpr int kSostenutoPedal = 66;
constexpr int kMaxKeyShift = 24;
constexpr float kMinTempo = 0.1f;
constexpr float kMaxTempo = 10.0f;
constexpr int kRenderFrames = 512;
// Shorter songs play once even when asked to loop: looping them would spin.
constexpr double kMinLoopMs = 100;
// The synthesiser's own gain; its default is quiet beside sampled music.
constexpr double kSynthGain = 0.5;
constexpr size_t kMaxNoteLog = 3 * 4096;

}  // namespace

std::unique_ptr<MidiPlayer> MidiPlayer::Create(const std::string& soundfont, int rate) {
  if (!Synth()) return nullptr;
  std::unique_ptr<MidiPlayer> p(new MidiPlayer);
  p->rate_ = rate;
  p->settings_ = Synth()->new_fluid_settings();
  if (!p->settings_) return nullptr;
  Synth()->fluid_settings_setnum(p->settings_, "synth.sample-rate", rate);
  Synth()->fluid_settings_setnum(p->settings_, "synth.gain", kSynthGain);
  // The mixer lock already serialises every call.
  Synth()->fluid_settings_setint(p->settings_, "synth.threadsafe-api", 0);
  p->synth_ = Synth()->new_fluid_synth(p->settings_);
  if (!p->synth_ || Synth()->fluid_synth_sfload(p->synth_, soundfont.c_str(), 1) == FLUID_FAILED) return nullptr;
  p->left_.resize(kRenderFrames);
  p->right_.resize(kRenderFrames);
  return p;
}

MidiPlayer::~MidiPlayer() {
  if (synth_) Synth()->delete_fluid_synth(synth_);
  if (settings_) Synth()->delete_fluid_settings(settings_);
}

const MidiSong* MidiPlayer::Find(int key) const {
  auto it = songs_.find(key);
  return it == songs_.end() ? nullptr : it->second.get();
}

bool MidiPlayer::Play(int key, int start_ms, int key_shift, bool loop) {
  auto it = songs_.find(key);
  if (it == songs_.end()) {
    // Playing replaces what plays, even when the new song is missing.
    Stop();
    return false;
  }
  song_ = it->second;
  key_ = key;
  key_shift_ = std::clamp(key_shift, -kMaxKeyShift, kMaxKeyShift);
  loop_ = loop && song_->length_ms >= kMinLoopMs;
  Seek(std::clamp<double>(start_ms, 0, song_->length_ms));
  state_ = PlayerState::kPlaying;
  return true;
}

void MidiPlayer::Stop() {
  state_ = PlayerState::kStopped;
  ReleaseNotes();
}

void MidiPlayer::Pause() {
  if (state_ != PlayerState::kPlaying) return;
  state_ = PlayerState::kPaused;
  ReleaseNotes();
}

// Notes held by a pedal would ring on after the song stops: the pedals go up first.
void MidiPlayer::ReleaseNotes() {
  for (int ch = 0; ch < kChannels; ++ch) {
    Synth()->fluid_synth_cc(synth_, ch, kSustainPedal, 0);
    Synth()->fluid_synth_cc(synth_, ch, kSostenutoPedal, 0);
  }
  Synth()->fluid_synth_all_notes_off(synth_, -1);
}

void MidiPlayer::Restart() {
  if (state_ == PlayerState::kPaused) state_ = PlayerState::kPlaying;
}

void MidiPlayer::SetVolume(int volume) {
  gain_ = std::clamp((static_cast<float>(volume) + 127.0f) / 127.0f, 0.0f, 1.0f);
}

void MidiPlayer::SetTempo(float tempo) {
  if (!std::isfinite(tempo) || tempo <= 0) return;
  tempo_ = std::clamp(tempo, kMinTempo, kMaxTempo);
}

MidiPlayerStatus MidiPlayer::Status() const {
  MidiPlayerStatus s;
  s.state = static_cast<int32_t>(state_);
  s.key = key_;
  s.position_ms = static_cast<int32_t>(std::min(pos_ms_, 2147483647.0));
  return s;
}

void MidiPlayer::Reset() {
  Stop();
  Synth()->fluid_synth_system_reset(synth_);
  songs_.clear();
  song_.reset();
  key_ = 0;
  pos_ms_ = 0;
  next_ = 0;
  tempo_ = 1.0f;
  gain_ = 1.0f;
  note_log.clear();
}

// Jumps to a time: the channels are reset, then every setting made before that time
// (programs, controllers, bends, system exclusive) is sent again without its notes.
void MidiPlayer::Seek(double ms) {
  Synth()->fluid_synth_system_reset(synth_);
  next_ = 0;
  const auto& events = song_->events;
  for (; next_ < events.size() && events[next_].ms < ms; ++next_) {
    uint8_t kind = events[next_].status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) Dispatch(events[next_]);
  }
  pos_ms_ = ms;
}

void MidiPlayer::Dispatch(const MidiEvent& e) {
  if (e.status == 0xF0) {
    Synth()->fluid_synth_sysex(synth_, reinterpret_cast<const char*>(song_->sysex.data() + e.sysex_offset),
                      static_cast<int>(e.sysex_length), nullptr, nullptr, nullptr, 0);
    return;
  }
  int ch = e.status & 0x0F;
  int kind = e.status & 0xF0;
  int key = e.data1;
  if ((kind == 0x80 || kind == 0x90 || kind == 0xA0) && ch != kDrumChannel) {
    key += key_shift_;
    if (key < 0 || key > 127) return;  // shifted out of the keyboard
  }
  switch (kind) {
    case 0x80:
    case 0x90: {
      int velocity = kind == 0x80 ? 0 : e.data2;
      if (velocity == 0) {
        Synth()->fluid_synth_noteoff(synth_, ch, key);
      } else {
        Synth()->fluid_synth_noteon(synth_, ch, key, velocity);
      }
      if (note_log_on && note_log.size() < kMaxNoteLog) note_log.insert(note_log.end(), {ch, key, velocity});
      break;
    }
    case 0xA0: Synth()->fluid_synth_key_pressure(synth_, ch, key, e.data2); break;
    case 0xB0: Synth()->fluid_synth_cc(synth_, ch, e.data1, e.data2); break;
    case 0xC0: Synth()->fluid_synth_program_change(synth_, ch, e.data1); break;
    case 0xD0: Synth()->fluid_synth_channel_pressure(synth_, ch, e.data1); break;
    case 0xE0: Synth()->fluid_synth_pitch_bend(synth_, ch, e.data1 | e.data2 << 7); break;
    default: break;
  }
}

void MidiPlayer::RenderSynth(float* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, kRenderFrames);
    Synth()->fluid_synth_write_float(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
    for (int i = 0; i < n; ++i) {
      out[2 * i] += left_[i] * gain_;
      out[2 * i + 1] += right_[i] * gain_;
    }
    out += 2 * n;
    frames -= n;
  }
}

// Plays events in step with the output: each run of frames ends where the next event
// is due, in song time scaled by the tempo.
void MidiPlayer::Advance(float* out, int frames) {
  const double ms_per_frame = 1000.0 / rate_ * tempo_;
  const auto& events = song_->events;
  int done = 0;
  while (done < frames && state_ == PlayerState::kPlaying) {
    while (next_ < events.size() && events[next_].ms <= pos_ms_) Dispatch(events[next_++]);
    if (next_ == events.size() && pos_ms_ >= song_->length_ms) {
      if (!loop_) {
        Stop();
        break;
      }
      ReleaseNotes();
      next_ = 0;
      pos_ms_ = 0;
      continue;
    }
    double due = next_ < events.size() ? events[next_].ms : song_->length_ms;
    double until_due = std::ceil((due - pos_ms_) / ms_per_frame);
    int run = static_cast<int>(std::clamp<double>(until_due, 1, std::min(frames - done, kRenderFrames)));
    RenderSynth(out + 2 * done, run);
    pos_ms_ += run * ms_per_frame;
    done += run;
  }
  // Stopped, paused or ended: the notes still sounding die away.
  if (done < frames && Synth()->fluid_synth_get_active_voice_count(synth_) > 0) {
    RenderSynth(out + 2 * done, frames - done);
  }
}

void MidiPlayer::Render(float* out, int frames) {
  if (state_ == PlayerState::kPlaying && song_) {
    Advance(out, frames);
  } else if (Synth()->fluid_synth_get_active_voice_count(synth_) > 0) {
    RenderSynth(out, frames);
  }
}

}  // namespace platform::midi_internal
