#pragma once
// Shared by the sound loaders' fuzz targets: a valid file of the loader's format with
// fuzz bytes written over it from a chosen offset (or the raw input as a whole file when
// its first byte is 0), loaded in both stored forms and played a little, looping, at
// another frequency.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound.h"
#include "platform/sound_testing.h"
#include "platform/testing.h"

namespace sound_fuzz {

inline void Exercise(const std::vector<uint8_t>& bytes, platform::SoundStorage storage) {
  platform::SetSoundStorage(storage);
  int h = platform::LoadSoundFromMemory(bytes.data(), bytes.size());
  if (h < 0) return;
  platform::SetSoundLoopStartSamples(h, 10);
  platform::SetSoundLoopEndSamples(h, 300);
  platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
  platform::testing::MixSound(700);
  platform::SetSoundFrequency(h, platform::GetSoundFrequency(h) * 3 / 2);
  platform::SetSoundPositionMs(h, platform::GetSoundTotalMs(h) / 2);
  int copy = platform::DuplicateSound(h);
  platform::PlaySound(copy, platform::SoundPlayType::kOnce, true);
  platform::testing::MixSound(700);
  platform::GetSoundPositionMs(h);
  platform::DeleteAllSounds();
}

inline int Run(const uint8_t* data, size_t size, const std::vector<uint8_t>& seed) {
  static bool prepared = (platform::testing::PrepareTestProcess(), true);
  (void)prepared;
  std::vector<uint8_t> bytes;
  if (size >= 1 && data[0] == 0) {
    bytes.assign(data + 1, data + size);
  } else if (size >= 2 && !seed.empty()) {
    bytes = seed;
    size_t at = ((size_t{data[0]} << 8) | data[1]) % bytes.size();
    if (at + size - 2 > bytes.size()) bytes.resize(at + size - 2);
    for (size_t i = 2; i < size; ++i) bytes[at + i - 2] = data[i];
  } else {
    return 0;
  }
  Exercise(bytes, platform::SoundStorage::kDecoded);
  Exercise(bytes, platform::SoundStorage::kCompressed);
  platform::testing::TakeSoundLog();
  return 0;
}

}  // namespace sound_fuzz
