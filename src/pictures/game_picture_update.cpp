// One frame of the pictures: queued commands fall due and run, string pictures type
// out, effects advance, movies take their pending settings and loop, motions and erases
// count down; then finished pictures leave the list.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/text_encoding.h"
#include "pictures/game_picture.h"
#include "pictures/game_picture_effects.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_motion.h"
#include "platform/movies.h"

namespace {

using picture_motion::SaturatingInt;

constexpr double kMostRevealed = 50000000.0;
constexpr double kRevealFramesPerUnit = 30.0;

// Integer items a queued command of each kind holds, countdown and kind included.
constexpr size_t kShowItems = 16;
constexpr size_t kShowTextItems = 14;
constexpr size_t kMoveItems = 13;
constexpr size_t kEraseItems = 4;
constexpr size_t kShowFourCornerItems = 22;
constexpr size_t kMoveFourCornerItems = 19;

size_t ItemsOfKind(int32_t kind) {
  switch (kind) {
    case Game_Picture::kQueuedShow:
    case Game_Picture::kQueuedShowShape: return kShowItems;
    case Game_Picture::kQueuedShowText: return kShowTextItems;
    case Game_Picture::kQueuedMove: return kMoveItems;
    case Game_Picture::kQueuedErase: return kEraseItems;
    case Game_Picture::kQueuedShowFourCorner: return kShowFourCornerItems;
    case Game_Picture::kQueuedMoveFourCorner: return kMoveFourCornerItems;
    default: return 0;
  }
}

std::array<int32_t, 8> Corners(const std::vector<int32_t>& a, size_t first) {
  std::array<int32_t, 8> corners{};
  std::copy_n(a.begin() + static_cast<std::ptrdiff_t>(first), corners.size(), corners.begin());
  return corners;
}

// Carries a due command out as if it had been given now. An unknown kind, and an entry
// too short for its kind (only damaged data makes one), do nothing.
void RunQueued(Game_Picture& p, const std::vector<int32_t>& a, const std::string& text) {
  if (a.size() < 2) return;
  const int32_t kind = a[1];
  const size_t needed = ItemsOfKind(kind);
  if (needed == 0 || a.size() < needed) return;
  switch (kind) {
    case Game_Picture::kQueuedShow:
    case Game_Picture::kQueuedShowShape:
      p.Show(a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], 0, a[15] != 0, kind,
             text);
      break;
    case Game_Picture::kQueuedShowText:
      p.ShowText(a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], 0, a[13] != 0, text);
      break;
    case Game_Picture::kQueuedMove:
      p.Move(a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], 0, a[12] != 0);
      break;
    case Game_Picture::kQueuedErase: p.Erase(a[2], 0, a[3]); break;
    case Game_Picture::kQueuedShowFourCorner:
      p.ShowFourCorner(a[2], a[3], Corners(a, 4), a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20], 0,
                       a[21] != 0, kind, text);
      break;
    case Game_Picture::kQueuedMoveFourCorner:
      p.MoveFourCorner(Corners(a, 2), a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17], 0, a[18] != 0);
      break;
    default: break;
  }
}

// The line stored when the command was queued names the script line that queued it.
void WriteWatchLine(const std::vector<std::string>& texts) {
  if (TestPlayMode == 0 || DebugWindowOpen != 1 || texts.size() < 2 || texts[1].empty()) return;
  DebugText += ConvertUtf8ToCodePage(texts[1], GameCodePageLocale());
  DebugText += "\r\n";
  DebugTextChanged = true;
}

void RunDueCommands(Game_Picture& p) {
  size_t i = 0;
  while (i < p.delayedArgs.size()) {
    std::vector<int32_t>& countdown = p.delayedArgs[i];
    if (!countdown.empty() && countdown[0] > 0) {
      countdown[0] = SaturatingInt(int64_t{countdown[0]} - FrameFactor);
      ++i;
      continue;
    }
    // Taken out first: the command may change the picture, its lists included.
    const std::vector<int32_t> args = std::move(p.delayedArgs[i]);
    p.delayedArgs.erase(p.delayedArgs.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<std::string> texts;
    if (i < p.delayedTexts.size()) {
      texts = std::move(p.delayedTexts[i]);
      p.delayedTexts.erase(p.delayedTexts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    RunQueued(p, args, texts.empty() ? std::string() : texts[0]);
    WriteWatchLine(texts);
  }
}

void Reveal(Game_TextContext& text) {
  if (text.keyWait == 0 && text.pauseFrames <= 0) {
    text.revealed = std::min(text.revealed + FrameFactor * text.revealSpeed / kRevealFramesPerUnit, kMostRevealed);
  }
  if (text.pauseFrames >= 1) text.pauseFrames = SaturatingInt(int64_t{text.pauseFrames} - FrameFactor);
}

// After a load or a graphics reset the movie goes on where and as it was.
void RestoreMovie(Game_Picture& p) {
  if (p.movieRestart != 1) return;
  p.movieRestart = 0;
  platform::SeekMovie(p.imageHandle, p.moviePosition);
  platform::SetMoviePlaySpeed(p.imageHandle, p.movieSpeed * 0.01);
  platform::SetMovieVolume(picture_effects::KitMovieVolume(p.movieVolume), p.imageHandle);
  if (p.moviePlaying == 1) platform::PlayMovie(p.imageHandle, platform::kMoviePlayNormal, false);
  else platform::PauseMovie(p.imageHandle);
}

void FollowMovie(Game_Picture& p) {
  if (p.isMovie == 0) return;
  const int32_t was_playing = p.moviePlaying;
  p.moviePosition = platform::TellMovie(p.imageHandle);
  p.moviePlaying = platform::GetMovieState(p.imageHandle);
  if (p.movieLoop == 1 && was_playing == 1 && p.moviePlaying == 0) {
    platform::SeekMovie(p.imageHandle, 0);
    p.moviePosition = 0;
    platform::PlayMovie(p.imageHandle, platform::kMoviePlayNormal, false);
    p.moviePlaying = 1;
  }
}

void CountMotion(Game_Picture& p) {
  const int32_t v = SaturatingInt(int64_t{p.remainingFrames} - FrameFactor);
  if (p.erasing != 0) {
    p.remainingFrames = v;
    if (v <= 0) p.FinishErase();
  } else {
    p.remainingFrames = std::max(v, -1);
  }
}

bool Removable(const Game_Picture& p) { return p.erased != 0 && p.delayedArgs.empty(); }

}  // namespace

void Game_Picture::Update() {
  RunDueCommands(*this);
  if (isString != 0) Reveal(textContext);
  AdvanceEffects();
  RestoreMovie(*this);
  FollowMovie(*this);
  CountMotion(*this);
}

void Game_PictureList::Update() {
  // `run` removable records lie just before position i. A record removable before its
  // update stays so (it has no queued command to run) and joins the run; before any
  // other record is updated the run leaves in one step, so that commands run by that
  // update, which may reach every record, meet a whole list.
  size_t i = 0, run = 0;
  while (i < records.size()) {
    if (run > 0 && !Removable(records[i])) {
      const auto end = records.begin() + static_cast<std::ptrdiff_t>(i);
      records.erase(end - static_cast<std::ptrdiff_t>(run), end);
      i -= run;
      run = 0;
    }
    records[i].Update();
    run = Removable(records[i]) ? run + 1 : 0;
    ++i;
  }
  records.erase(records.end() - static_cast<std::ptrdiff_t>(run), records.end());
  RebuildIndex();
  ReleaseUnusedImages();
}
