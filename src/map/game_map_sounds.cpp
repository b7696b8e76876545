// The map's music and background sound, started on a map change.
#include "data/database.h"
#include "map/game_map.h"
#include "sound/game_sound.h"
#include "sound/sound_levels.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int32_t kMapListType = 0;
constexpr int32_t kSoundByFileName = -3;
constexpr int32_t kMapSoundFadeFrames = 5;

struct MapSound {
  int32_t kind;
  int32_t number_field;
  int32_t file_field;
};
constexpr MapSound kMusic{kSoundKindMusic, 1, 5};
constexpr MapSound kBackground{kSoundKindBackground, 2, 6};

// Plays the row's sound and returns the volume percent it was started with.
int32_t StartMapSound(const MapSound& sound, int32_t map_number, int32_t& entry_volume) {
  const int32_t number = SystemDatabase.GetInt(kMapListType, map_number, sound.number_field);
  if (number == kSoundByFileName && SystemDatabase.GetFieldCount(kMapListType) > sound.file_field) {
    const std::string file = SystemDatabase.GetString(kMapListType, map_number, sound.file_field);
    const int32_t r = Sound.PlayByFileName(sound.kind, kMapSoundFadeFrames, 0, 100, 100, 0, file);
    // A background sound named by file may already be the one that plays.
    const bool nothing_to_play = sound.kind == kSoundKindMusic
                                     ? r == kSoundNothingToPlay
                                     : r == kSoundNothingToPlay && SystemState.CurrentBgs == kSoundByFileName;
    if (!nothing_to_play) Sound.Play(sound.kind, r, kMapSoundFadeFrames, 0, -1);
    entry_volume = Screen.LastFileSoundVolume;
  } else if (number >= -1) {
    Sound.Play(sound.kind, number, kMapSoundFadeFrames, 0, -1);
  }
  return entry_volume;
}

}  // namespace

void Game_Map::PlaySounds() {
  // The map's volume replaces any fade under way: it holds from the next update on.
  const int32_t music = StartMapSound(kMusic, CurrentMapNumber, Screen.BgmEntryVolume);
  SystemState.CurrentBgmVolume = music;
  Sound.bgmFadeInFrom = Sound.bgmVolume;
  Sound.bgmFadeTotal = 1;
  Sound.bgmFadeLeft = 0;
  Sound.bgmVolume = sound_levels::Target(music, SystemState.BgmMasterVolume);

  const int32_t background = StartMapSound(kBackground, CurrentMapNumber, Screen.BgsEntryVolume);
  SystemState.CurrentBgsVolume = background;
  Sound.bgsFadeInFrom = Sound.bgsVolume;
  Sound.bgsFadeTotal = 1;
  Sound.bgsFadeLeft = 0;
  Sound.bgsVolume = sound_levels::Target(background, SystemState.BgsMasterVolume);
}
