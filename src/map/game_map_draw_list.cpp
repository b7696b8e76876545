#include "map/game_map_draw_list.h"

#include <algorithm>

#include "base/start_up_values.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int kPassThroughList = 0;
constexpr int kSolidList = 1;
constexpr int kTopList = 2;
// Screen rows beyond the visible ones that the buckets still cover.
constexpr int64_t kRowsBeyondScreen = 30;
constexpr int32_t kPerPositionMode = 1;

int64_t ScreenRowsHeight() { return ScreenHeight / std::max(ScreenScale, 1); }

// Tile size and unit: the tile size is always one of the four that have a unit, since
// start-up keeps 32 for any other setting.
int64_t Tile() { return std::max(TileSize, 1); }

}  // namespace

int32_t Game_MapDrawList::UnitFor(int32_t tile_size) {
  switch (tile_size) {
    case 16:
      return 2;
    case 40:
      return 5;
    case 32:
    case 48:
    default:
      // 48-pixel tiles take 4 as well, so their rows span 12 buckets.
      return 4;
  }
}

void Game_MapDrawList::Build() {
  const int64_t t = Tile(), u = std::max(Unit, 1), p = std::max<int64_t>(t / u, 1);
  const int64_t hs = ScreenRowsHeight();
  const int64_t rows = hs / t;
  extra_rows_ = rows + 2;
  BucketIndex = EntryIndex = CurrentList = 0;
  BucketOffset = 0;
  // A map without rows gets the buckets of an empty one.
  const int64_t height = std::max(Map.Height(), 0);
  count_ = p * (height + 1);
  if (height <= rows) count_ += 2 * (t / u);
  if (SystemState.CustomTileImages == kPerPositionMode) {
    int32_t& first_row = Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange];
    if (first_row >= 0) first_row = -1;
    BucketOffset = static_cast<int32_t>(std::clamp<int64_t>(-(first_row * t) / u, 0, INT32_MAX));
    // A zoom of 0 or below keeps the unzoomed rows rather than divide by it.
    const int64_t zoom = Map.ZoomCurrentPercent;
    if (zoom > 0) extra_rows_ = (hs * 100 / zoom) / t + 200 / zoom;
  }
  bucket_count_ = BucketOffset + count_ + 1;
  const int64_t visited = (hs / t + kRowsBeyondScreen) * t / u;
  const size_t kept = static_cast<size_t>(std::clamp<int64_t>(std::min(bucket_count_, visited), 0, INT32_MAX));
  for (auto& list : Lists) {
    // Reused from frame to frame: only emptied.
    if (list.size() > kept) list.resize(kept);
    for (auto& bucket : list) bucket.clear();
    list.resize(kept);
  }

  const auto& events = Map.Events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].PassThrough && !events[i].TopPass) Place(events[i], static_cast<int32_t>(i), kPassThroughList, false, true);
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (!events[i].PassThrough && !events[i].TopPass) Place(events[i], static_cast<int32_t>(i), kSolidList, false, true);
  }
  const int hero_list = Player.TopPass ? kTopList : Player.PassThrough ? kPassThroughList : kSolidList;
  for (int i = Game_Player::kPartyMembers - 1; i >= 0; --i) {
    if (static_cast<size_t>(i) < Player.Party.size()) Place(Player.Party[static_cast<size_t>(i)], kFirstMember - i, hero_list, true, true);
  }
  Place(Player, kHero, hero_list, true, false);
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].TopPass) Place(events[i], static_cast<int32_t>(i), kTopList, false, true);
  }
}

// Characters whose bucket lies before the first or whose feet lie too far below the
// screen are not drawn this frame; the hero and the party are raised to the first
// bucket instead of falling off the top.
void Game_MapDrawList::Place(const Game_Character& character, int32_t entry, int32_t list, bool raise_negative,
                             bool limited) {
  const int64_t b = Tile(), u = std::max(Unit, 1);
  int64_t q = int64_t{character.ScreenBaseY()} / u;
  if (raise_negative && q < 0) q = 0;
  const int64_t n = q % count_;
  const int64_t bucket = n + BucketOffset;
  if (bucket < 0) return;
  if (limited && n > (character.CellHeight / b + extra_rows_) * (b / u)) return;
  auto& buckets = Lists[static_cast<size_t>(list)];
  if (static_cast<size_t>(bucket) >= buckets.size()) return;
  buckets[static_cast<size_t>(bucket)].push_back(entry);
}

int32_t Game_MapDrawList::Next(int32_t scroll_y) {
  const int64_t t = Tile(), u = std::max(Unit, 1), p = std::max<int64_t>(t / u, 1);
  const int64_t visited = std::min<int64_t>(bucket_count_, (ScreenRowsHeight() / t + kRowsBeyondScreen) * t / u);
  const int64_t g = (p - (scroll_y / u) % p) % p;
  for (;;) {
    if (BucketIndex >= visited) {
      if (CurrentList >= kTopList) return kEnd;
      ++CurrentList;
      BucketIndex = EntryIndex = 0;
      continue;
    }
    const auto& bucket = Lists[static_cast<size_t>(CurrentList)][static_cast<size_t>(BucketIndex)];
    if (static_cast<size_t>(EntryIndex) < bucket.size()) return bucket[static_cast<size_t>(EntryIndex++)];
    const int64_t b = BucketIndex;
    ++BucketIndex;
    EntryIndex = 0;
    if (CurrentList == kSolidList && b + 1 <= visited && b % p == g) return RowEntry(b, scroll_y);
  }
}

// The pass-1 tile row drawn after bucket b: the map row whose lower edge lies at the
// bucket's screen row.
int32_t Game_MapDrawList::RowEntry(int64_t b, int64_t scroll_y) const {
  const int64_t t = Tile(), u = std::max(Unit, 1), p = std::max<int64_t>(t / u, 1), o = BucketOffset;
  int64_t r;
  if (scroll_y >= 0 && scroll_y < u) {
    r = (b - o) / p + (scroll_y - u) / t - 1;
  } else if (b < o) {
    r = (b - o) / p + scroll_y / t - 1;
  } else {
    r = (b - o) / p + (scroll_y - u) / t;
  }
  const int64_t height = Map.Height();
  if (Map.LoopVertical && height > 0 && r < 0) r += (-r + height - 1) / height * height;
  if (r <= -1) r = kMissingRow;
  return static_cast<int32_t>(std::max<int64_t>(kFirstRow - r, INT32_MIN));
}
