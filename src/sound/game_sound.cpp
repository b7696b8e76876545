#include "sound/game_sound.h"

#include "platform/sound.h"
#include "shell/data_folder.h"
#include "shell/game_system_state.h"

void Game_Sound::Play(int32_t kind, int32_t number, int32_t /*fade*/, int32_t /*start*/, int32_t /*flag*/) {
  if (kind == kSoundKindMusic) SystemState.CurrentBgm = number;
  if (kind == kSoundKindBackground) SystemState.CurrentBgs = number;
}

void Game_Sound::LoadByName(int32_t kind, int32_t number, const std::string& file_name) {
  if (kind != kSoundKindMusic && kind != kSoundKindBackground) return;
  SoundNameMaps[kind][number] = DataFolder + file_name;
}

void Game_Sound::StopSe(int32_t /*number*/) {}

void Game_Sound::ReleaseLoaded(int32_t mode) {
  if (mode != 1) return;
  platform::DeleteAllSounds();
  SoundNameMaps[0].clear();
  SoundNameMaps[1].clear();
}

void Game_Sound::ResetArrays() { VolumeMultiplier = 2.5; }
