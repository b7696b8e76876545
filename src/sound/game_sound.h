#pragma once
// Game_Sound: the sound manager, one global.
//
// Only what the runtime shell calls is here so far: which music and background sound
// are current, the names of sounds played by file name, and the stop and release
// calls. Playing, fades and delayed effects come with the sound manager itself.

#include <cstdint>
#include <map>
#include <string>

inline constexpr int kSoundKindMusic = 0;
inline constexpr int kSoundKindBackground = 1;
inline constexpr int kSoundKindEffect = 2;

// Sound names by number, one map per kind; built just before the sound manager.
using SoundNameMap = std::map<int32_t, std::string>;
extern SoundNameMap SoundNameMaps[2];

class Game_Sound {
 public:
  Game_Sound() = default;

  // Starts or stops (number -1) the sound of that number of the kind. Records the
  // current music and background sound in the system state.
  void Play(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t flag);
  void Update() {}
  // Records the file (under the data folder) in the name map of the kind for that
  // number; loading the sound comes with the sound manager. Kinds other than music and
  // background sound are ignored.
  void LoadByName(int32_t kind, int32_t number, const std::string& file_name);
  // Gives `number` of the kind the sound that the name map holds under `name`; there
  // are no sound handles until the sound manager lands.
  void TakeHandleOfName(int32_t /*kind*/, int32_t /*number*/, const std::string& /*name*/) {}
  // 0 or -1 stop every sound effect.
  void StopSe(int32_t number);
  // 0 releases the loaded sounds that do not play; 1 every sound.
  void ReleaseLoaded(int32_t mode);
  void ResetArrays();

  double VolumeMultiplier = 2.5;
};

extern Game_Sound Sound;
