/*
 * Manages the state behind the global Sound and finds out which music entries are MIDI. Initialize
 * reads those files and records each outcome in bgmMidiState: 1 when read, -1 when not, while
 * entries it passes over keep their 0. ResetArrays or Reset must size that list first, as states
 * for numbers outside it are dropped.
 */
#include "sound/game_sound.h"

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/sound.h"
#include "sound/midi_binding.h"
#include "sound/sound_lists.h"

using namespace sound_lists;

namespace {

// The music list holds every item plus room for its file-name slots.
constexpr int32_t kMidiStateSpare = 20;

bool InList(int32_t number, const std::vector<int32_t>& list) {
  return number >= 0 && static_cast<size_t>(number) < list.size();
}

}  // namespace

// The match may start five or four characters before the end, so both "a.mid" and "a.midi" pass.
// Only all-lower or all-upper case counts: "a.Mid" fails.
bool EndsWithMidiExtension(const std::string& path) {
  if (path.size() < 5) return false;
  for (const char* extension : {".mid", ".MID"}) {
    const size_t at = path.find(extension, path.size() - 5);
    if (at == path.size() - 5 || at == path.size() - 4) return true;
  }
  return false;
}

Game_Sound::Game_Sound() {
  musicNameCache.clear();
  seNameCache.clear();
}

Game_Sound::~Game_Sound() {
  // The global object is also destroyed at program exit, when the kit may no longer be there to
  // call.
  if (KitInUse()) platform::DeleteAllSounds();
  ClearLists();
  musicNameCache.clear();
  seNameCache.clear();
}

void Game_Sound::ClearLists() {
  seHandles.clear();
  seDelays.clear();
  seTags.clear();
}

bool Game_Sound::ResetArrays() {
  bgmMidiState.assign(static_cast<size_t>(ItemCount(kSoundKindMusic) + kMidiStateSpare), 0);
  volumeMultiplier = 2.5;
  return true;
}

bool Game_Sound::Reset() {
  bgmMidiState.assign(static_cast<size_t>(ItemCount(kSoundKindMusic) + kMidiStateSpare), 0);
  // Comes before the handles and caches are wiped, since they are what still refers to the loaded
  // sounds.
  ReleaseLoaded(true);
  fadingBgmHandle = bgmHandle = fadingBgsHandle = bgsHandle = 0;
  bgmFadeLeft = bgsFadeLeft = bgmFadeTotal = bgsFadeTotal = -1;
  bgmVolume = bgsVolume = bgmPitch = bgsPitch = 100;
  midiPlaying = false;
  initialised = false;
  musicNameCache.clear();
  seNameCache.clear();
  ClearLists();
  detachedSeHandles.clear();
  return true;
}

// Finds the MIDI music among the ordinary music entries and registers it with the player.
void Game_Sound::Initialize() {
  // With an empty list, SetMidiState would drop every result below.
  if (bgmMidiState.empty()) ResetArrays();
  for (int32_t i = 0; i < BaseCount(kSoundKindMusic); ++i) {
    const std::string name = FileName(kSoundKindMusic, i);
    const std::string path = DataFolder + name;
    if (!EndsWithMidiExtension(path)) continue;
    std::vector<uint8_t> image;
    if (!IsGameResourceName(name) || !ReadSoundFile(path, &image)) {
      ReportError(Localize("MIDI読み込みエラー"),
                  FormatText(Localize("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n"), 1, i, name), "");
      // One unreadable song is marked and reported, and the loop goes on with the rest.
      SetMidiState(i, -1);
      continue;
    }
    // The state becomes 1 even when MIDI is not allowed: it says the file was read, not that the
    // player has it.
    if (MidiAllowed) RegisterMidiSong(MidiKeyOf(i), image);
    SetMidiState(i, 1);
  }
  initialised = true;
}

int32_t Game_Sound::MidiState(int32_t number) const {
  return InList(number, bgmMidiState) ? bgmMidiState[static_cast<size_t>(number)] : 0;
}

void Game_Sound::SetMidiState(int32_t number, int32_t state) {
  if (InList(number, bgmMidiState)) bgmMidiState[static_cast<size_t>(number)] = state;
}

void Game_Sound::TakeHandleOfName(int32_t kind, int32_t number, const std::string& name) {
  if (kind < 0 || kind >= kSoundKinds) return;
  const SoundNameCache& cache = CacheOf(kind);
  const auto it = cache.find(name);
  // An unknown name overwrites the entry's old handle with 0.
  entryHandles[kind][number] = it == cache.end() ? 0 : it->second;
}

// A negative number or an entry without a file name is ignored silently, so callers need not check
// first.
void PlaySe(int32_t number) {
  if (number < 0 || FileName(kSoundKindEffect, number).empty()) return;
  Sound.Play(kSoundKindEffect, number, 0, 0, -1);
}
