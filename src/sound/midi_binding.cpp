/*
 * Drives the optional MIDI player through a table of entry points and keeps the sound manager's
 * music state in step with it. LoadMidiPlayerLibrary sets the table, and the helpers fetch it for
 * each call. StartMidiMusic starts a song at silent volume and sets up the fade; FadeInMidiMusic
 * then raises the volume step by step, while FadeOutMidiMusic lowers it and stops the player at
 * the end. Screen.MidiPaused carries the pause from one step to the next. A song is known to the
 * player by its list key, so registering, playing and deleting it must use the same one.
 */
#include "sound/midi_binding.h"

#include <algorithm>
#include <cstring>

#include "base/shell_globals.h"
#include "data/game_settings.h"
#include "platform/clock.h"
#include "sound/game_sound.h"
#include "sound/midi_volume.h"
#include "sound/sound_levels.h"
#include "sound/sound_lists.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using namespace sound_lists;

const platform::MidiEntryPoints* MidiPlayer = nullptr;

namespace {

// The constant arguments the player is called with.
constexpr int kPlayOption = 1;
constexpr int kPlayFadeInMs = 0;
constexpr int kStopAtOnce = 0;
constexpr int kAddOption = 1;
constexpr int kSilentVolume = -127;
constexpr int kMaxKeyShift = 24;
constexpr int kStartDeviceReserved = 0;
// What OpenMidiDevice reports when the player has no such entry point.
constexpr int kNoOpenDevice = 15;
// ReadInt32 does not check bounds, so each offset plus four bytes must stay within its record
// size.
constexpr size_t kStatusRecordSize = 20;
constexpr size_t kStatusPositionOffset = 8;
constexpr size_t kSongRecordSize = 36;
constexpr size_t kSongLengthOffset = 4;

// The bound player with its entry points, after making sure it exists; null without one.
const platform::MidiEntryPoints* Player() {
  EnsureMidiPlayer();
  return MidiPlayer;
}

int32_t DataVersion() { return Game_Settings::GetValue(kSettingValueDataVersion); }

// The player takes the tempo as a factor: 100 percent is 1.0, 150 percent is 1.5.
float TempoOf(int32_t percent) { return static_cast<float>(percent * 0.01); }

void SetMasterVolume(int volume) {
  if (const auto* p = Player(); p && p->set_master_volume) p->set_master_volume(volume);
}

void SetMasterTempo(int32_t percent) {
  if (const auto* p = Player(); p && p->set_master_tempo) p->set_master_tempo(TempoOf(percent));
}

void PlaySong(int32_t key, int32_t startMs, int32_t key_shift) {
  if (const auto* p = Player(); p && p->play) p->play(kPlayOption, key, startMs, kPlayFadeInMs, key_shift);
}

void Pause() {
  if (const auto* p = Player(); p && p->pause) p->pause();
}

void Restart() {
  if (const auto* p = Player(); p && p->restart) p->restart();
}

int32_t ReadInt32(const uint8_t* record, size_t offset) {
  int32_t value;
  // Copied bytewise because the record is a plain byte array with no alignment promised for an
  // int32.
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

}  // namespace

bool LoadMidiPlayerLibrary() {
  // A failed bind leaves the pointer null, so a later call tries again.
  if (!MidiPlayer) MidiPlayer = platform::BindMidiLibrary();
  return MidiPlayer != nullptr;
}

// The bound entry points are the player object; binding is start-up's step alone, so
// an exit of a game that never asked for MIDI does not start a synthesiser.
void EnsureMidiPlayer() {}

int OpenMidiDevice(int device) {
  const auto* p = Player();
  if (!p || !p->open_device) return kNoOpenDevice;
  return p->open_device(device, kStartDeviceReserved);
}

void ClearMidiList() {
  if (const auto* p = Player(); p && p->clear_list) p->clear_list();
}

void StopMidiMusic() {
  if (const auto* p = Player(); p && p->stop) p->stop(kStopAtOnce);
}

void RegisterMidiSong(int32_t key, const std::vector<uint8_t>& image) {
  const auto* p = Player();
  if (!p || !p->add_list_from_memory) return;
  p->add_list_from_memory(image.data(), static_cast<int>(image.size()), kAddOption, key);
}

void DeleteMidiSong(int32_t key) {
  if (const auto* p = Player(); p && p->delete_list_item) p->delete_list_item(key);
}

void StartMidiMusic(Game_Sound& sound, int32_t number, int32_t frames, int32_t startMs) {
  // Without a player the number stays recorded and the old music plays on.
  if (!MidiAllowed) return;
  sound.midiPlaying = true;
  // MIDI music has no sound handle; midiPlaying tells it apart from having no music at all.
  sound.bgmHandle = 0;
  // Taken before bgmVolume is overwritten below, so that the outgoing music fades from the level
  // it had.
  sound.bgmFadeOutFrom = sound.bgmVolume;
  // Silenced before the song starts, so that it is not heard at the old volume until the first
  // fade-in step.
  SetMasterVolume(kSilentVolume);
  sound.bgmPitch = PercentOr100(Field(kSoundKindMusic, number, kPitchField));
  SetMasterTempo(sound.bgmPitch);
  const int32_t percent = PercentOr100(Field(kSoundKindMusic, number, kVolumeField));
  sound.bgmVolume = sound_levels::Target(percent, SystemState.BgmMasterVolume);
  Screen.BgmEntryVolume = percent;
  sound.bgmFadeInFrom = 0;
  // The extra frame keeps the total at 1 or more for a fade of 0 frames; 30 frames give 31.
  sound.bgmFadeLeft = sound.bgmFadeTotal = frames + 1;
  // A MIDI entry's loop field serves as its key shift, held within 24 either way: 30 becomes 24.
  const int32_t key_shift = std::clamp(Field(kSoundKindMusic, number, kLoopField), -kMaxKeyShift, kMaxKeyShift);
  // Kept so that JumpMidiMusic can play the same song again without knowing its number.
  sound.midiKey = MidiKeyOf(number);
  PlaySong(sound.midiKey, startMs, key_shift);
  // Silent music waits paused, so that it goes on from here once it is heard.
  if (sound.bgmVolume == 0) Pause();
  Screen.MidiPaused = sound.bgmVolume == 0 ? 1 : 0;
  SystemState.CurrentBgmFile = FileName(kSoundKindMusic, number);
  // The record takes the entry's percent, not bgmVolume, which already includes the master volume:
  // 80 percent under a master of 50 records 80 and plays at 40.
  SystemState.CurrentBgmVolume = percent;
  SystemState.CurrentBgmPitch = sound.bgmPitch;
  SystemState.CurrentBgmExtra = 0;
}

// A jump within the music plays it again without its key shift.
void JumpMidiMusic(const Game_Sound& sound, int32_t startMs) {
  StopMidiMusic();
  PlaySong(sound.midiKey, startMs, 0);
}

void StopMidiMusicAndWait() {
  StopMidiMusic();
  platform::WaitMilliseconds(1);
}

void FadeOutMidiMusic(const Game_Sound& sound) {
  SetMasterVolume(midi_volume::FadeOut(sound.bgmFadeLeft, sound.bgmFadeTotal, sound.bgmFadeOutFrom, DataVersion()));
  // Tests for exactly 0, so a counter that has gone on to -1 does not stop the player again.
  if (sound.bgmFadeLeft == 0) StopMidiMusic();
}

void FadeInMidiMusic(Game_Sound& sound) {
  const bool silent = sound.bgmVolume == 0 || SystemState.BgmMasterVolume == 0;
  // Silence pauses the song only once the fade counter is 0, so music fading down to 0 is heard to
  // the end of its fade.
  if (silent && sound.bgmFadeLeft == 0) {
    // The flag limits this to one Pause call per silence instead of one at every step.
    if (!Screen.MidiPaused) {
      Pause();
      Screen.MidiPaused = 1;
    }
    return;
  }
  // A paused song restarts only for a target above or below 0; with a target of 0 it stays paused
  // and keeps its place.
  if (Screen.MidiPaused && sound.bgmVolume != 0) {
    Screen.MidiPaused = 0;
    Restart();
  }
  SetMasterVolume(midi_volume::FadeIn(sound.bgmFadeLeft, sound.bgmFadeTotal, sound.bgmVolume, sound.bgmFadeInFrom,
                                      DataVersion()));
}

void ChangeMidiMusicInPlace(const Game_Sound& sound, int32_t pitchPercent, int32_t startMs) {
  SetMasterTempo(pitchPercent);
  // A start position of 0 means no jump: the song plays on and only its tempo changes.
  if (startMs != 0) JumpMidiMusic(sound, startMs);
}

void SetMidiMusicPitch(Game_Sound& sound, int32_t percent) {
  sound.bgmPitch = percent;
  SetMasterTempo(percent);
}

int32_t MidiPlayPosition() {
  const auto* p = Player();
  if (!p || !p->get_player_status) return 0;
  // Zeroed first, so that a call that writes nothing reads as position 0.
  uint8_t record[kStatusRecordSize] = {};
  p->get_player_status(record, static_cast<int>(sizeof record));
  return ReadInt32(record, kStatusPositionOffset);
}

int32_t MidiSongLength(int32_t key) {
  const auto* p = Player();
  if (!p || !p->get_smf_information) return 0;
  uint8_t record[kSongRecordSize] = {};
  p->get_smf_information(record, static_cast<int>(sizeof record), key);
  return ReadInt32(record, kSongLengthOffset);
}
