/*
 * Shifts tile numbers by 16 between older data and the full numbering, rechecking the settings on
 * each call that passes 15.
 */
#include "interpreter/chip_numbering.h"

#include "data/game_settings.h"

namespace {

constexpr int32_t kEveryPositionDataVersion = 230;
// The positions that older data lacks.
constexpr int32_t kFirstSkippedPosition = 16;
constexpr int32_t kSkippedPositions = 16;

}  // namespace

bool DataCountsEveryTilePosition() {
  return Game_Settings::GetValue(kSettingValueDataVersion) >= kEveryPositionDataVersion &&
         Game_Settings::Utf8Flag != 0;
}

int64_t TilePositionFromData(int64_t number) {
  if (number < kFirstSkippedPosition || DataCountsEveryTilePosition()) return number;
  return number + kSkippedPositions;
}

int32_t TilePositionInData(int32_t position) {
  if (position < kFirstSkippedPosition || DataCountsEveryTilePosition()) return position;
  // Older data has no number for 16 to 31; without this test position 20 would become 4, a
  // different tile.
  if (position < kFirstSkippedPosition + kSkippedPositions) return -1;
  return position - kSkippedPositions;
}
