// The sound command (play, preload or release music, background sound or a sound
// effect, by number or by file name) and the scroll command (scroll the view by an
// amount or back to the hero, lock or unlock its following of the hero).
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/start_up_values.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/command_arguments.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "sound/game_sound.h"
#include "state/game_system_state.h"
#include "text/message_text_expand.h"

using command_arguments::Read;
using command_arguments::Saturate;

namespace {

// ---- Sound ----

enum SoundOperation : int32_t { kPlay = 0, kPreload = 1, kRelease = 2, kReleaseIdle = 3 };
enum SoundSource : int32_t { kNumberInWord = 0, kNumberInInteger = 1, kFileName = 2 };
// A number from a variable that plays and preloads nothing.
constexpr int32_t kSkipNumber = -2;
constexpr size_t kWithStartPosition = 5;
constexpr size_t kWithDuplicateFlag = 8;
constexpr int32_t kDefaultPercent = 100;

int32_t PercentOrDefault(int32_t v) { return v == 0 ? kDefaultPercent : v; }

// The file form's name: its value codes expanded in the current map's context, its
// display codes as written.
std::string SoundFileName(Game_EventInterpreter& in, const Game_EventCommand& c) {
  MessageTextOptions options = in.TextOptions();
  options.mapNumber = Map.CurrentMapNumber;
  options.valuesOnly = true;
  return EscapedText_ToSource(MessageText_Expand(c.Strings.empty() ? std::string() : c.Strings[0], options));
}

// ---- Scroll ----

enum ScrollOperation : int32_t { kByAmount = 0, kBackToHero = 1, kLock = 2, kUnlock = 3 };
constexpr int32_t kWaitBit = 0x100;
constexpr int32_t kPixelsBit = 0x200;
// The target of one axis back to the hero, in quarter pixels: kept inside the map
// unless the axis loops (at 0 on a map smaller than the view). The far limit is where
// the screen's edge meets the map's, as the scroll itself limits it, whatever the
// screen's size in tiles.
int64_t HeroScrollTarget(int32_t position, int32_t view, int32_t offset, bool loops, int32_t tiles) {
  const int64_t target = 2 * ((int64_t{position} + 1) * TileSize - view - 2 * int64_t{offset});
  if (loops) return target;
  const int64_t last = std::max<int64_t>(0, (int64_t{tiles} * TileSize - view) * 4);
  return std::clamp<int64_t>(target, 0, last);
}

}  // namespace

int32_t Game_EventInterpreter::CmdSound() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t word = c->IntOrZero(1);
  const int32_t operation = word & 15;
  const int32_t kind = (word >> 4) & 15;
  const int32_t source = (word >> 24) & 15;
  int32_t n = -1;
  if (source == kNumberInWord) n = (word >> 8) & 0xFFFF;
  const int32_t start = c->Ints.size() >= kWithStartPosition ? Read(*this, *c, 4) : 0;
  if (source == kNumberInInteger) {
    n = Read(*this, *c, 3);
    if (operation == kRelease && n == -1) return 1;
  }
  if (source == kFileName) {
    const std::string name = SoundFileName(*this, *c);
    const int32_t frames = Read(*this, *c, 2);
    const int32_t volume = PercentOrDefault(Read(*this, *c, 5, kDefaultPercent));
    const int32_t pitch = PercentOrDefault(Read(*this, *c, 6, kDefaultPercent));
    const bool music = kind == kSoundKindMusic || kind == kSoundKindBackground;
    const int32_t extra = music ? Read(*this, *c, 7) : 0;
    n = Sound.PlayByFileName(kind, frames, extra, volume, pitch, start, name);
    if (n == kSoundNothingToPlay) return 1;
  }
  switch (operation) {
    case kPlay:
      if (n != kSkipNumber) {
        const bool duplicate = kind == kSoundKindEffect && c->Ints.size() >= kWithDuplicateFlag;
        const int32_t frames = Read(*this, *c, 2);
        Sound.Play(kind, n, frames, start, duplicate ? Read(*this, *c, 7) : 0);
      }
      break;
    case kPreload:
      if (n != kSkipNumber) Sound.LoadEntry(kind, n);
      break;
    case kRelease: Sound.ReleaseEntry(kind, n); break;
    case kReleaseIdle: Sound.ReleaseLoaded(false); break;
    default: break;
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdScroll() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t word = c->IntOrZero(1);
  const int32_t speed = (word >> 4) & 15;
  switch (word & 15) {
    case kByAmount: {
      // An amount of 1 is a tile, or a pixel, in quarter pixels.
      int64_t dx = int64_t{Read(*this, *c, 2)} * TileSize * 2;
      int64_t dy = int64_t{Read(*this, *c, 3)} * TileSize * 2;
      if ((word & kPixelsBit) != 0 && TileSize != 0) {
        dx /= TileSize;
        dy /= TileSize;
      }
      Map.StartScroll(Saturate(dx * 2), Saturate(dy * 2), speed);
      ScrollWait = (word & kWaitBit) != 0;
      break;
    }
    case kBackToHero: {
      const int32_t scale = std::max(ScreenScale, 1);
      const int64_t x = HeroScrollTarget(Player.X, ScreenWidth / scale, SystemState.ScrollMarginX,
                                         Map.LoopHorizontal != 0, Map.Width());
      const int64_t y = HeroScrollTarget(Player.Y, ScreenHeight / scale, SystemState.ScrollMarginY,
                                         Map.LoopVertical != 0, Map.Height());
      Map.StartScroll(Saturate(x - Map.ScrollX), Saturate(y - Map.ScrollY), speed);
      ScrollWait = (word & kWaitBit) != 0;
      break;
    }
    case kLock: SystemState.ScrollLimitFlag = 1; break;
    case kUnlock: SystemState.ScrollLimitFlag = 0; break;
    default: break;
  }
  return 1;
}
