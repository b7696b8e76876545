/*
 * Small lookups shared by the sound code: the entries of the system database's sound lists, which
 * kinds may play, the handle caches by file name, and the settings and file reads that precede a
 * load. Kinds count from 0 and database types from 1, hence the kind + 1 in the accessors.
 */
#include "sound/sound_lists.h"

#include "base/shell_globals.h"
#include "data/database.h"
#include "platform/file_source.h"
#include "platform/sound.h"
#include "state/game_screen.h"

namespace sound_lists {
namespace {

// Set by the first load setting or file read and not cleared here again, even if that read fails.
bool kit_in_use = false;

constexpr int32_t kEffectsOnly = 1;
constexpr int32_t kMusicOnly = 2;
constexpr int32_t kBoth = 3;

}  // namespace

int32_t ItemCount(int32_t kind) { return SystemDatabase.GetDataCount(kind + 1); }

int32_t BaseCount(int32_t kind) { return Screen.SoundFileSlotBase[static_cast<size_t>(kind)]; }

std::string FileName(int32_t kind, int32_t number) { return SystemDatabase.GetString(kind + 1, number, kFileField); }

int32_t Field(int32_t kind, int32_t number, int32_t field) { return SystemDatabase.GetInt(kind + 1, number, field); }

// Only 0 counts as unset; a negative value passes through unchanged.
int32_t PercentOr100(int32_t value) { return value == 0 ? 100 : value; }

// A setting other than 1, 2 or 3 allows neither music nor effects.
bool MusicAllowed() { return SEandBGM == kMusicOnly || SEandBGM == kBoth; }
bool EffectsAllowed() { return SEandBGM == kEffectsOnly || SEandBGM == kBoth; }
bool KindAllowed(int32_t kind) { return kind == kSoundKindEffect ? EffectsAllowed() : MusicAllowed(); }

SoundNameCache& CacheOf(int32_t kind) { return kind == kSoundKindEffect ? seNameCache : musicNameCache; }

// Drops one entry at most, the first in key order; other names holding the same handle stay, which
// is where ForgetAll differs.
void ForgetFirst(SoundNameCache& cache, int32_t handle) {
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->second == handle) {
      cache.erase(it);
      return;
    }
  }
}

void ForgetAll(SoundNameCache& cache, int32_t handle) {
  std::erase_if(cache, [handle](const auto& entry) { return entry.second == handle; });
}

void ApplyLoadSettings(int32_t kind) {
  kit_in_use = true;
  const bool effect = kind == kSoundKindEffect;
  // Both settings are written on each call, so those of an effect do not carry over to the next
  // music load; call this before loading.
  platform::SetSoundIgnoreLoopTags(effect);
  platform::SetSoundStorage(effect ? platform::SoundStorage::kDecoded : platform::SoundStorage::kCompressed);
}

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>* bytes) {
  kit_in_use = true;
  // An empty file counts as a failed read, so callers that get true have at least one byte.
  return platform::CurrentFileSource().ReadWhole(path, bytes) && !bytes->empty();
}

bool KitInUse() { return kit_in_use; }

}  // namespace sound_lists
