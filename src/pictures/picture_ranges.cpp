// Picture commands over a range of numbers: the shows create the missing records in
// place, the apply operation starts effects and copies pictures onto the range.
//
// A number may have two records for a frame: a copy and, behind it, the erased record it
// replaced. Lookups take the first record of a number, and the walks below step over
// erased records numbered below the number they fill, so the list stays sorted.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/localize.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"

namespace {

void ReportSpan(int32_t from, int32_t to) {
  ReportError(Localize("[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！"),
              std::to_string(from) + " - " + std::to_string(to), FormatEventLocation());
}

void StampShowLocation(Game_Picture& picture) {
  picture.lastShowLocation = {Map.CurrentMapNumber, RunningMapEventId, RunningCommonEventId, RunningLineNumber};
}

// A copy's private copy for filters is made again from the shared image, so that the
// filters apply once and the copy never holds graphics its source deletes.
void FinishCopy(Game_Picture& copy, int32_t number) {
  copy.number = number;
  if (copy.privateScreen != -1) {
    copy.imageHandle = copy.savedImageHandle;
    copy.divisionHandles = copy.savedDivisionHandles;
    copy.privateScreen = copy.savedImageHandle = -1;
    copy.savedDivisionHandles.clear();
    const std::vector<std::vector<int32_t>> entries = copy.filters;
    for (const std::vector<int32_t>& entry : entries) copy.ApplyFilter(entry);
  }
  StampShowLocation(copy);
}

// An erase at once, even over a running fade: the number must not keep two live records.
void EraseNow(Game_Picture& picture) {
  picture.erasing = 0;
  picture.Erase(0, 0, 0);
}

// Runs `show` on the record of every number from..to, inserting default records where
// none is. The list never grows beyond the most records a save file holds.
void ShowEach(Game_PictureList& list, int32_t from, int32_t to, const std::function<void(Game_Picture&)>& show) {
  bool reported = false;
  if (std::llabs(int64_t{to} - from) > Game_PictureList::kLargeSpan) {
    ReportSpan(from, to);
    reported = true;
  }
  std::vector<Game_Picture>& records = list.records;
  size_t position = static_cast<size_t>(list.FindIndex(from));
  for (int64_t number = from; number <= to; ++number) {
    list.count = static_cast<int32_t>(records.size());
    while (position < records.size() && records[position].number < number) ++position;
    if (position == records.size() || records[position].number != number) {
      if (records.size() >= static_cast<size_t>(Game_PictureList::kMaxRecords)) {
        if (!reported) ReportSpan(from, to);
        reported = true;
        // Only numbers that have a record can still be shown.
        if (position == records.size()) break;
        number = records[position].number - 1;
        continue;
      }
      Game_Picture fresh;
      fresh.number = static_cast<int32_t>(number);
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(position), std::move(fresh));
    }
    show(records[position]);
    StampShowLocation(records[position]);
    ++position;
  }
  list.RebuildIndex();
}

}  // namespace

void Game_PictureList::ShowRange(int32_t from, int32_t to, const std::string& source, int32_t divisions_x,
                                 int32_t divisions_y, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                                 int32_t flags, int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle,
                                 int32_t anchor, int32_t colour, int32_t delay, bool relative, bool shape) {
  const int32_t kind = shape ? Game_Picture::kQueuedShowShape : Game_Picture::kQueuedShow;
  ShowEach(*this, from, to, [&](Game_Picture& picture) {
    picture.Show(divisions_x, divisions_y, x, y, pattern, opacity, flags, duration, zoom_x, zoom_y, angle, anchor,
                 colour, delay, relative, kind, std::string(source));
  });
}

void Game_PictureList::ShowFourCornerRange(int32_t from, int32_t to, const std::string& source, int32_t divisions_x,
                                           int32_t divisions_y, const std::array<int32_t, 8>& corners,
                                           int32_t pattern, int32_t opacity, int32_t flags, int32_t duration,
                                           int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor,
                                           int32_t colour, int32_t delay, bool relative) {
  ShowEach(*this, from, to, [&](Game_Picture& picture) {
    picture.ShowFourCorner(divisions_x, divisions_y, corners, pattern, opacity, flags, duration, zoom_x, zoom_y,
                           angle, anchor, colour, delay, relative, Game_Picture::kQueuedShowFourCorner,
                           std::string(source));
  });
}

void Game_PictureList::ShowTextRange(int32_t from, int32_t to, const std::string& text, int32_t x, int32_t y,
                                     int32_t pattern, int32_t opacity, int32_t flags, int32_t duration,
                                     int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor, int32_t colour,
                                     int32_t delay, bool relative) {
  ShowEach(*this, from, to, [&](Game_Picture& picture) {
    picture.ShowText(x, y, pattern, opacity, flags, duration, zoom_x, zoom_y, angle, anchor, colour, delay, relative,
                     std::string(text));
  });
}

void Game_PictureList::ApplyRange(int32_t from, int32_t to, int32_t kind, int32_t p1, int32_t p2, int32_t p3,
                                  int32_t duration) {
  if (kind == kApplyCopy || kind == kApplyCopyAndErase) {
    CopyRange(from, to, p1, kind == kApplyCopyAndErase);
    return;
  }
  ForEachInRange(from, to, [&](Game_Picture& picture) {
    if (kind == kApplyMaskOn) {
      picture.maskMode = 1;
    } else if (kind == kApplyMaskOff) {
      picture.maskMode = 0;
    } else {
      picture.SetEffect(kind, p1, p2, p3, duration);
    }
  });
}

void Game_PictureList::ForEachInRange(int32_t from, int32_t to, const std::function<void(Game_Picture&)>& action) {
  bool first = true;
  int32_t last = 0;
  for (size_t position = static_cast<size_t>(FindIndex(from));
       position < records.size() && records[position].number <= to; ++position) {
    Game_Picture& picture = records[position];
    // An erased record behind a copy of its number is not the picture of that number.
    if (!first && picture.number == last) continue;
    first = false;
    last = picture.number;
    action(picture);
  }
}

void Game_PictureList::CopyRange(int32_t from, int32_t to, int32_t source, bool move) {
  const size_t found = static_cast<size_t>(FindIndex(source));
  if (found >= records.size() || records[found].number != source) return;
  const Game_Picture copy = records[found];
  if (move) EraseNow(records[found]);

  // The numbers filled are from .. from + |to - from|, also when to is below from.
  const int64_t span = std::llabs(int64_t{to} - from);
  const int64_t high = int64_t{from} + span;
  size_t p = static_cast<size_t>(std::max(0, FindIndex(from) - 1));
  for (int64_t number = from; number <= high && p <= records.size();) {
    while (p < records.size() && records[p].erased != 0 && records[p].number < number) ++p;
    const bool replaces = p < records.size() && records[p].number == number;
    const bool inserts = p == records.size() || records[p].number > high || records[p].number >= from;
    if (!replaces && !inserts) {
      ++p;
      continue;
    }
    if (records.size() >= static_cast<size_t>(kMaxRecords)) {
      // The list is full: the rest of the range is left out, reported once.
      ReportSpan(from, to);
      break;
    }
    if (replaces) EraseNow(records[p]);
    Game_Picture& inserted = *records.insert(records.begin() + static_cast<std::ptrdiff_t>(p), copy);
    FinishCopy(inserted, static_cast<int32_t>(number));
    p += replaces ? 2 : 1;
    ++number;
  }
}
