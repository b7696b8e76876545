// Looking a picture up by number in a 10,000-record list through the coarse index,
// against a linear scan of the same list.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pictures/game_picture_list.h"

namespace {

constexpr int32_t kRecords = 10000;

const Game_PictureList& TenThousandPictures() {
  static const Game_PictureList list = [] {
    Game_PictureList built;
    built.records.resize(kRecords);
    for (int32_t i = 0; i < kRecords; ++i) built.records[static_cast<size_t>(i)].number = i * 7 - 20000;
    built.RebuildIndex();
    return built;
  }();
  return list;
}

// Numbers spread over the whole list, hits and misses alike.
int32_t Sought(int32_t step) { return (step * 7919) % (kRecords * 7) - 20000; }

void BM_FindIndex(benchmark::State& state) {
  const Game_PictureList& list = TenThousandPictures();
  int32_t step = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.FindIndex(Sought(step++)));
}
BENCHMARK(BM_FindIndex);

void BM_LinearScan(benchmark::State& state) {
  const Game_PictureList& list = TenThousandPictures();
  int32_t step = 0;
  for (auto _ : state) {
    const int32_t number = Sought(step++);
    size_t position = 0;
    while (position < list.records.size() && list.records[position].number < number) ++position;
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(BM_LinearScan);

}  // namespace
