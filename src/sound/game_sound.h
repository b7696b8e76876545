#pragma once
// Game_Sound: the sound manager, one global. It owns the music (BGM), background sound
// (BGS) and sound effects (SE) of the system database's sound lists (types 1 to 3),
// loads them into the platform's sound handles on first use, cross-fades music,
// queues delayed effects and runs all of it once per frame.
//
// 0 in every handle field and map means "not loaded"; the platform reports a failed
// load as -1. The maps are ordered maps whose lookup inserts 0, as several paths rely
// on 0 standing for a sound that is not there.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr int kSoundKindMusic = 0;
inline constexpr int kSoundKindBackground = 1;
inline constexpr int kSoundKindEffect = 2;
inline constexpr int kSoundKinds = 3;

// The returns of PlayByFileName besides a slot number.
inline constexpr int32_t kSoundNothingToPlay = -10;
inline constexpr int32_t kSoundBadFileText = -1;

// Path text (data folder name + file name) -> sound handle of the sounds played by file
// name: music and background sound share one, effects have their own. They outlive the
// manager object and are cleared whenever one is built, reset or fully released.
using SoundNameCache = std::map<std::string, int32_t>;
extern SoundNameCache musicNameCache;
extern SoundNameCache seNameCache;

// True when the path ends with ".mid" (or ".MID"), or with it and one more character.
bool EndsWithMidiExtension(const std::string& path);

class Game_Sound {
 public:
  Game_Sound();
  Game_Sound(const Game_Sound&) = default;
  Game_Sound& operator=(const Game_Sound&) = default;
  ~Game_Sound();

  // ---- Life cycle ----
  bool ResetArrays();
  bool Reset();
  void Initialize();

  // ---- Loading ----
  bool LoadEntry(int32_t kind, int32_t number);
  bool ReleaseEntry(int32_t kind, int32_t number);
  void ReleaseHandle(int32_t kind, int32_t handle);
  void LoadByName(int32_t kind, int32_t number, const std::string& fileName);
  void ScanLoopTags(int32_t handle, const std::vector<uint8_t>& image);
  // The reset path's half of a sound played by file name: the slot takes the handle the
  // name cache holds for `name` (0 when it holds none).
  void TakeHandleOfName(int32_t kind, int32_t number, const std::string& name);

  // ---- Playing ----
  void Play(int32_t kind, int32_t number, int32_t frames, int32_t startMs, int32_t tag);
  void StopSe(int32_t tag);
  void Update();
  bool ReleaseLoaded(bool all);
  int32_t PlayByFileName(int32_t kind, int32_t frames, int32_t loopValue, int32_t volumePercent,
                         int32_t pitchPercent, int32_t startMs, std::string text);

  // ---- What the sound system values write (the live game only) ----
  // A volume percent of the music or background sound playing, moved to over a short
  // fade; it is also recorded as the entry's volume.
  void SetMusicVolumePercent(int32_t percent);
  void SetBackgroundVolumePercent(int32_t percent);
  // A pitch percent: the MIDI player's tempo for MIDI music, otherwise the frequency.
  void SetMusicPitchPercent(int32_t percent);
  void SetBackgroundPitchPercent(int32_t percent);
  // A master volume percent (below 0 taken as 0), which the playing sound follows.
  void SetMusicMasterPercent(int32_t percent);
  void SetBackgroundMasterPercent(int32_t percent);

  // The MIDI state of a music number: reads outside the list are 0, writes dropped.
  int32_t MidiState(int32_t number) const;
  void SetMidiState(int32_t number, int32_t state);

  std::map<int32_t, int32_t> entryHandles[kSoundKinds];
  std::map<int32_t, int32_t> baseFrequency;
  std::map<int32_t, int32_t> loopStartSample;
  std::map<int32_t, int32_t> loopEndSample;
  int32_t fadingBgmHandle = 0;
  int32_t bgmHandle = 0;
  int32_t fadingBgsHandle = 0;
  int32_t bgsHandle = 0;
  int32_t bgmFadeLeft = -1;
  int32_t bgsFadeLeft = -1;
  int32_t bgmFadeTotal = -1;
  int32_t bgsFadeTotal = -1;
  int32_t bgmVolume = 100;
  int32_t bgsVolume = 100;
  int32_t bgmPitch = 100;
  int32_t bgsPitch = 100;
  int32_t bgmFadeOutFrom = 0;
  int32_t bgsFadeOutFrom = 0;
  int32_t bgmFadeInFrom = 0;
  int32_t bgsFadeInFrom = 0;
  std::vector<int32_t> seHandles;
  std::vector<int32_t> seDelays;
  std::vector<int32_t> seTags;
  std::vector<int32_t> bgmMidiState;
  bool midiPlaying = false;
  bool midiWasPlaying = false;
  bool initialised = false;
  int32_t midiKey = 0;
  std::vector<int32_t> detachedSeHandles;
  double volumeMultiplier = 2.5;

 private:
  void PlayMusic(int32_t number, int32_t frames, int32_t startMs);
  void StopMusic(int32_t frames);
  void StartMusicEntry(int32_t number, int32_t frames, int32_t startMs);
  void PlayBackground(int32_t number, int32_t frames, int32_t startMs);
  void StopBackground(int32_t frames);
  void PlayEffect(int32_t number, int32_t frames, int32_t tag);
  void UpdateMusic();
  void UpdateBackground();
  void StartDueEffects();
  void FinishEffects();
  void ChangeMusicInPlace(int32_t frames, int32_t volumePercent, int32_t pitchPercent, int32_t startMs);
  void ChangeBackgroundInPlace(int32_t frames, int32_t volumePercent, int32_t pitchPercent);
  void RemoveEffect(size_t index);
  bool HeldByAnotherEffect(size_t index) const;
  void ClearLists();
};

// Plays sound effect `number` of the system list at once (the windows' sounds).
void PlaySe(int32_t number);

extern Game_Sound Sound;
