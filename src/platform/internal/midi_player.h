#pragma once
// The sequencer over the synthesiser. Every method runs under the mixer lock.

#include <fluidsynth/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi.h"
#include "platform/internal/midi_song.h"


namespace platform::midi_internal {

enum class PlayerState { kStopped = 0, kPlaying = 1, kPaused = 2 };

class MidiPlayer {
 public:
  // nullptr when the synthesiser cannot start or the soundfont does not load.
  static std::unique_ptr<MidiPlayer> Create(const std::string& soundfont, int rate);
  ~MidiPlayer();

  void Add(int key, std::shared_ptr<const MidiSong> song) { songs_[key] = std::move(song); }
  bool Delete(int key) { return songs_.erase(key) > 0; }
  void Clear() { songs_.clear(); }
  const MidiSong* Find(int key) const;

  bool Play(int key, int start_ms, int key_shift, bool loop);
  void Stop();
  void Pause();
  void Restart();
  void SetVolume(int volume);
  void SetTempo(float tempo);
  MidiPlayerStatus Status() const;
  // Stops, forgets every song and restores volume and tempo.
  void Reset();

  // Adds `frames` stereo frames of the synthesiser's output.
  void Render(float* out, int frames);

  // Note events sent to the synthesiser, kept while note_log_on is set (tests).
  bool note_log_on = false;
  std::vector<int> note_log;  // channel, key, velocity triples

 private:
  MidiPlayer() = default;
  void Seek(double ms);
  void ReleaseNotes();
  void Dispatch(const MidiEvent& e);
  void RenderSynth(float* out, int frames);
  void Advance(float* out, int frames);

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int rate_ = 44100;
  std::map<int, std::shared_ptr<const MidiSong>> songs_;
  std::shared_ptr<const MidiSong> song_;  // the song playing keeps living if deleted
  int key_ = 0;
  PlayerState state_ = PlayerState::kStopped;
  size_t next_ = 0;
  double pos_ms_ = 0;
  int key_shift_ = 0;
  bool loop_ = false;
  float tempo_ = 1.0f;
  float gain_ = 1.0f;
  std::vector<float> left_, right_;
};

// Stops the bound player and forgets its songs (tests). Call with the mixer lock held.
void ResetPlayerLocked();

}  // namespace platform::midi_internal
