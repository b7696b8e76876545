// Loading sounds into platform handles, by list number or by file name, and releasing
// single sounds.
#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/file_source.h"
#include "platform/sound.h"
#include "sound/game_sound.h"
#include "sound/loop_tags.h"
#include "sound/midi_binding.h"
#include "sound/sound_lists.h"

using namespace sound_lists;

namespace {

// The match is case-sensitive and finds a part anywhere in the text, not just at its end:
// "a.mid.ogg" counts as containing ".mid", while "a.Mid" does not.
bool Contains(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

void ReportUnopenedEntry(int32_t kind, int32_t number, const std::string& name, const std::string& path) {
  const std::string detail =
      name.empty()
          ? FormatText(Localize("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。"),
                       kind + 1, number)
          : FormatText(Localize("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません"), kind + 1, number, path);
  ReportError(Localize("音声ファイル読み込みエラー"), detail, FormatEventLocation());
}

void ReportUnopenedName(const std::string& path) {
  ReportError(Localize("音声ファイル読み込みエラー"), FormatText(Localize("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n"), path), "");
}

void ReportMidiNamed(int32_t kind, const std::string& name) {
  const char* headline = kind == kSoundKindBackground ? Localize("音声ファイル読み込みエラー  BGSにMIDIが設定されています")
                                                      : Localize("音声ファイル読み込みエラー　SEにMIDIが設定されています");
  ReportError(headline, name, FormatEventLocation());
}

// Loads an image with the kind's settings; the handle and its own frequency are noted.
int32_t LoadImage(Game_Sound& sound, int32_t kind, const std::vector<uint8_t>& image) {
  ApplyLoadSettings(kind);
  const int32_t handle = platform::LoadSoundFromMemory(image.data(), image.size());
  if (handle == -1) return -1;
  // Pitch changes scale this stored value rather than the current frequency, so repeated changes
  // do not build on one another.
  sound.baseFrequency[handle] = platform::GetSoundFrequency(handle);
  return handle;
}

void StopAndDelete(int32_t handle) {
  platform::StopSound(handle);
  platform::DeleteSound(handle);
}

}  // namespace

// True means that nothing went wrong, not that a sound is loaded: number -1, a kind the player has
// switched off and a file-name slot all give true without loading. Callers therefore still test
// the handle for 0, as PlayEffect does.
bool Game_Sound::LoadEntry(int32_t kind, int32_t number) {
  if (kind < 0 || kind >= kSoundKinds || number < -1) return false;
  if (number == -1) return true;
  if (!KindAllowed(kind)) return true;
  if (kind == kSoundKindMusic && MidiState(number) == 1) return false;
  if (number >= BaseCount(kind)) return true;  // file-name slots load by name alone
  ApplyLoadSettings(kind);
  // 0 marks an entry without a sound, and looking up a number not seen before creates it with 0. A
  // loaded entry is reused, so its file is not decoded again until the sound is released.
  if (entryHandles[kind][number] != 0) return true;
  const std::string name = FileName(kind, number);
  const std::string path = DataFolderPath + name;
  if (name.empty() || !IsGameResourceName(name) || !platform::CurrentFileSource().Exists(path)) {
    ReportUnopenedEntry(kind, number, name, path);
    return false;
  }
  std::vector<uint8_t> image;
  if (!ReadSoundFile(path, &image)) {
    ReportUnopenedEntry(kind, number, name, path);
    return false;
  }
  if (kind != kSoundKindMusic && Contains(name, {".mid", ".MID"})) {
    ReportMidiNamed(kind, name);
    return false;
  }
  const int32_t handle = LoadImage(*this, kind, image);
  if (handle == -1) {
    // Data the kit cannot decode (or none at all) is as lost as a missing file.
    ReportUnopenedEntry(kind, number, name, path);
    return false;
  }
  entryHandles[kind][number] = handle;
  if (kind != kSoundKindEffect) ScanLoopTags(handle, image);
  return true;
}

// A tag of 0 stores nothing. The tags give a start and a length, while the platform wants an end:
// 1000 and 5000 give 6000. The sum is made in 64 bits and capped, so 2,000,000,000 + 1,000,000,000
// becomes 2,147,483,647 instead of overflowing.
void Game_Sound::ScanLoopTags(int32_t handle, const std::vector<uint8_t>& image) {
  const LoopTags tags = FindLoopTags(image.data(), image.size());
  if (tags.start != 0) loopStartSample[handle] = tags.start;
  if (tags.length != 0) {
    const int64_t end = int64_t{tags.start} + tags.length;
    loopEndSample[handle] = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
  }
}

// The handle goes into the name cache under its full path, not into entryHandles; MIDI music
// instead registers its bytes under the slot's key.
void Game_Sound::LoadByName(int32_t kind, int32_t number, const std::string& fileName) {
  if (kind < 0 || kind >= kSoundKinds) return;
  const std::string path = DataFolder + fileName;
  SoundNameCache& cache = CacheOf(kind);
  const bool midi = kind != kSoundKindEffect && EndsWithMidiExtension(path);
  // Set before the file is read, because the branch below and PlayMusic choose between MIDI and
  // platform playback by this state.
  if (kind == kSoundKindMusic) SetMidiState(number, midi ? 1 : 0);
  if (!midi && cache.contains(path)) return;
  if (Contains(path, {".png", ".PNG", ".jpg", ".JPG"})) {
    // Only a warning: the platform refuses what it cannot decode.
    ReportError(Localize("音声ファイル読み込みエラー　強制終了の可能性があります"),
                FormatText(Localize("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります"), path),
                FormatEventLocation());
  }
  std::vector<uint8_t> image;
  if (fileName.empty() || !IsGameResourceName(fileName) || !platform::CurrentFileSource().Exists(path)) {
    ReportUnopenedName(path);
    return;
  }
  if (!ReadSoundFile(path, &image)) {
    ReportUnopenedName(path);
    return;
  }
  if (kind == kSoundKindMusic && MidiState(number) == 1) {
    ApplyLoadSettings(kind);
    RegisterMidiSong(MidiKeyOf(number), image);
    return;
  }
  // The slot may have held a MIDI song before. Its key is number + 1, so slot 500 drops key 501.
  if (kind == kSoundKindMusic) DeleteMidiSong(MidiKeyOf(number));
  const int32_t handle = LoadImage(*this, kind, image);
  if (handle == -1) {
    ReportUnopenedName(path);
    return;
  }
  cache[path] = handle;
  if (kind == kSoundKindMusic) ScanLoopTags(handle, image);
}

// The current music and background handles are left alone, because a fading sound may have become
// the current one again.
void Game_Sound::ReleaseHandle(int32_t kind, int32_t handle) {
  if (kind < 0 || kind >= kSoundKinds || handle == 0) return;
  if (kind == kSoundKindMusic && handle == bgmHandle) return;
  if (kind == kSoundKindBackground && handle == bgsHandle) return;
  const int32_t items = ItemCount(kind);
  std::map<int32_t, int32_t>& entries = entryHandles[kind];
  // Starting at 0 skips negative keys, and an item count of -1 ends the loop at once.
  for (auto it = entries.lower_bound(0); it != entries.end() && it->first < items; ++it) {
    if (it->second != handle) continue;
    baseFrequency[handle] = 0;
    it->second = 0;
    StopAndDelete(handle);
    break;
  }
  ForgetFirst(CacheOf(kind), handle);
}

// True only when a sound was deleted; an entry that is empty or playing as music or background
// sound gives false.
bool Game_Sound::ReleaseEntry(int32_t kind, int32_t number) {
  if (kind < 0 || kind >= kSoundKinds || number < 0) return false;
  const int32_t handle = entryHandles[kind][number];
  if (handle == 0 || handle == bgmHandle || handle == bgsHandle) return false;
  StopAndDelete(handle);
  baseFrequency[handle] = 0;
  entryHandles[kind][number] = 0;
  // The key must be built from DataFolder, as in LoadByName. If the path stayed in the cache, the
  // next LoadByName would return early and leave a deleted handle in use.
  if (number >= BaseCount(kind)) {
    SoundNameCache& cache = CacheOf(kind);
    const auto it = cache.find(DataFolder + FileName(kind, number));
    if (it != cache.end()) {
      StopAndDelete(it->second);
      cache.erase(it);
    }
  }
  return true;
}
