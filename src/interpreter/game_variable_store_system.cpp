// System variables: the scripts' window onto the running system. Most are plain slots
// of the store's system state, so a save snapshot's store reads and writes its own;
// a few read or drive live state elsewhere, and those act only through the store of
// the live state. Text shadow, cursor blend, ruby size and the two sound volumes
// always belong to the live state.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "interpreter/system_value_kit.h"
#include "interpreter/system_window_values.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "net/game_download.h"
#include "platform/clock.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "state/key_configuration.h"

namespace {

using Record = Game_SystemStateRecord;

constexpr int32_t kLastReadable = 143;
// Numbers 139 to 143 can be read but not written: the first four read -1 and 143 reads 0.
constexpr int32_t kLastWritable = 138;
constexpr int32_t kRuntimeVersion = 313;
// Choice spacings (26, 27) exist from this data version on.
constexpr int32_t kChoiceSpacingDataVersion = 230;
constexpr int32_t kFirstPartyShadow = 87;
constexpr int32_t kLastPartyShadow = 91;
constexpr int32_t kFirstKeyboardKey = 52;
constexpr int32_t kFirstPadKey = 55;
constexpr int32_t kFirstDownloadValue = 43;
constexpr int32_t kDownloadResult = 48;
constexpr int32_t kAbortDownload = -1;
constexpr int32_t kFirstClockValue = 77;
constexpr int32_t kLastClockValue = 82;
constexpr int32_t kMaxSecondMillis = 1999;
// Indexed by the frame mode, which must therefore stay within 0..2.
constexpr std::array<float, 3> kDrawRateFactors{1.0f, 0.5f, 0.25f};

// Slots that store what is written and read it back.
struct PlainSlot {
  int32_t n;
  int32_t Record::*field;
};
constexpr std::array<PlainSlot, 24> kPlainSlots{{
    {0, &Record::SystemValue0},          {7, &Record::ChoiceInitialIndex},     {8, &Record::SystemFontSize},
    {9, &Record::MessageSpeed},          {10, &Record::MessageDelay},          {11, &Record::PictureTextSpeed},
    {17, &Record::ChoiceDecideSe},       {18, &Record::ChoiceCursorSe},        {19, &Record::ChoiceCancelSe},
    {25, &Record::LastSaveSlot},         {28, &Record::FrameCounter},          {59, &Record::KeyWaitDecideRepeat},
    {60, &Record::KeyWaitCancelRepeat},  {61, &Record::FogNumber},             {62, &Record::FogSpeedX},
    {63, &Record::FogSpeedY},            {64, &Record::FogBlendMode},          {65, &Record::FogOpacity},
    {66, &Record::PanoramaNumber},       {67, &Record::PanoramaSpeedX},        {68, &Record::PanoramaSpeedY},
    {73, &Record::MouseForWindows},      {96, &Record::CurrentBgmPitch},       {98, &Record::CurrentBgsPitch},
}};

// Slots whose writes are limited to a range.
struct ClampedSlot {
  int32_t n;
  int32_t Record::*field;
  int32_t low, high;
};
// The order of entries carries no meaning, as Find compares each number in turn; 125 may stand
// last.
constexpr std::array<ClampedSlot, 14> kClampedSlots{{
    {15, &Record::KeyRepeatDelay, 1, INT32_MAX},
    {16, &Record::KeyRepeatInterval, 1, INT32_MAX},
    {42, &Record::SystemValue42, 0, 3},
    {100, &Record::BgmMasterVolume, 0, INT32_MAX},
    {101, &Record::BgsMasterVolume, 0, INT32_MAX},
    {102, &Record::SeMasterVolume, 0, INT32_MAX},
    {122, &Record::SystemValue122, 0, 1},
    {123, &Record::SystemValue123, 0, 1},
    {127, &Record::SaveWithoutTiles, 0, 1},
    {129, &Record::DiagonalSpeedX, 0, 10000},
    {130, &Record::DiagonalSpeedY, 0, 10000},
    {131, &Record::ScrollMarginX, -99999, 99999},
    {132, &Record::ScrollMarginY, -99999, 99999},
    {125, &Record::FontThickness, 1, 10},
}};

// Slots that keep the low 16 bits and read back sign-extended.
struct ShortSlot {
  int32_t n;
  int16_t Record::*field;
};
// A write of 40000 is kept as -25536, and that is what a later read returns.
constexpr std::array<ShortSlot, 6> kShortSlots{{
    {5, &Record::WaitCursorX},
    {6, &Record::WaitCursorY},
    {36, &Record::SystemValue36},
    {37, &Record::SystemValue37},
    {40, &Record::StringInputX},
    {41, &Record::StringInputY},
}};

// Slots that scripts may read but not write.
constexpr std::array<PlainSlot, 7> kReadOnlySlots{{
    {24, &Record::SystemValue24},
    {31, &Record::LoopFps},
    {32, &Record::DrawFps},
    {39, &Record::StringInputState},
    {49, &Record::SystemValue49},
    {50, &Record::SystemValue50},
    {121, &Record::CustomTileImages},
}};

// Reads of these numbers give -1 before any table is searched. No write branch handles them
// either, so writing one changes nothing.
constexpr std::array<int32_t, 21> kMinusOne{34,  38,  58,  86,  92,  93,  94,  99,  103, 106, 107,
                                            109, 124, 126, 128, 133, 136, 139, 140, 141, 142};

// Gives a pointer into the constant table, or null when the number has no entry, which lets the
// callers try one table after another.
template <class Slots>
auto Find(const Slots& slots, int32_t n) -> const typename Slots::value_type* {
  for (const auto& slot : slots)
    if (slot.n == n) return &slot;
  return nullptr;
}

bool ReadsMinusOne(int32_t n) {
  for (int32_t m : kMinusOne)
    if (m == n) return true;
  return false;
}

int32_t DataVersion() { return Game_Settings::GetValue(kSettingValueDataVersion); }

// 0 for 320 x 240, 1 for 640 x 480, 2 for 800 x 600, -1 for any other game size.
int32_t ScreenSizeSetting() {
  // The window size is divided by the scale first, so a 640 x 480 window at scale 2 counts as 320
  // x 240 and gives 0.
  const int32_t w = ScreenWidth / ScreenScale;
  const int32_t h = ScreenHeight / ScreenScale;
  if (w == 320 && h == 240) return 0;
  if (w == 640 && h == 480) return 1;
  if (w == 800 && h == 600) return 2;
  return -1;
}

// Year, month, day, hour, minute, second of the clock, with its offset and mode.
int32_t ClockValue(int32_t n) {
  // The offset is in seconds and is added before the split into calendar parts, so it carries into
  // days, months and years: 86400 moves the date one day on. All six parts come from one moment.
  const int64_t now = platform::WallClockSeconds() + Screen.TimeOffset;
  const platform::LocalDateTime t = platform::DateTimeAt(now, Screen.TimeMode == 1);
  const std::array<int32_t, 6> parts{t.year, t.month, t.day, t.hour, t.minute, t.second};
  return parts[static_cast<size_t>(n - kFirstClockValue)];
}

int32_t SecondMillis() {
  // Computed from the tick count at which the current play second began. The clamp keeps a start
  // that lies ahead of the clock from reading negative and a late second from passing 1999.
  const int32_t elapsed = platform::GetNowCount() - Screen.PlayTimeSecondStart;
  return std::clamp(elapsed, 0, kMaxSecondMillis);
}

// Not std::clamp, which requires the low bound not to exceed the high one. For a map 10 tiles wide
// WriteScrollX passes 0 and -10 tiles, and the result is 0.
int64_t Clamp64(int64_t v, int64_t low, int64_t high) {
  // The upper bound first: on a map too small to scroll both bounds cross and the
  // lower one wins, which keeps such a map at its origin.
  v = std::min(v, high);
  return std::max(v, low);
}

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The scroll in pixels, folded into the map as the drawing sees it.
int32_t ReadScroll(int32_t scroll, int32_t tiles, int64_t visible_twice_tiles) {
  // The scroll is stored in quarter pixels, hence the division by 4. With 16-pixel tiles, a map 30
  // wide and 20 passed in, span is 480 and last is 320; a stored 1600 is pixel 400, past last, and
  // reads as -80.
  const int64_t span = int64_t{tiles} * TileSize;
  // An empty map would make the remainder below divide by zero and the loop subtract nothing for
  // ever.
  if (span <= 0) return 0;
  int64_t v = (scroll / 4) % span;
  // The count passed in is the full screen in tiles, so half of it is taken off: 10 tiles across,
  // 7.5 down.
  const int64_t last = span - visible_twice_tiles * TileSize / 2;
  while (v > last) v -= span;
  return static_cast<int32_t>(v);
}

void WriteScrollX(int32_t pixels) {
  const int64_t t = TileSize;
  const int64_t w = Map.Width();
  // A looping map may scroll half a screen past either edge, other maps stay inside. With 16-pixel
  // tiles and a map 30 wide the range is -159 to 320 when looping and 0 to 160 when not.
  const int64_t v = Map.LoopHorizontal ? Clamp64(pixels, 1 - 10 * t, (w - 10) * t) : Clamp64(pixels, 0, (w - 20) * t);
  // Back to quarter pixels, in 64 bits, so a huge map saturates rather than overflows.
  Map.ScrollX = Saturate(v * 4);
}

void WriteScrollY(int32_t pixels) {
  const int64_t t = TileSize;
  const int64_t h = Map.Height();
  // 7.5 tiles: half of the 15 rows the screen shows.
  const int64_t half_screen = 15 * t / 2;
  // The bounds are a pixel wider than half a screen here, unlike the horizontal ones. With
  // 16-pixel tiles and a map 20 high the range is -121 to 201 when looping and 0 to 81 when not.
  const int64_t v = Map.LoopVertical ? Clamp64(pixels, -half_screen - 1, h * t - half_screen + 1)
                                     : Clamp64(pixels, 0, (h - 15) * t + 1);
  Map.ScrollY = Saturate(v * 4);
}

int32_t PartyShadow(const Game_SystemState& s, int32_t n) {
  // Variable 87 is entry 0. A number past the end of the list reads -1.
  const size_t member = static_cast<size_t>(n - kFirstPartyShadow);
  return member < s.PartyOverrides.size() ? s.PartyOverrides[member] : -1;
}

// Values kept outside the system state, or computed.
int32_t ReadLiveValue(const Game_SystemState& s, const Game_EventInterpreter& main, int32_t n) {
  // Last stop of GetSystemVariable, after the tables found nothing. Fields taken from s belong to
  // the store that asks, while Screen, Input, Map, Player and SystemState are global, so a
  // snapshot's store reads their present values.
  switch (n) {
    case 12:
      return Screen.MessageShown;
    case 13:
      // The interpreter is the one the store was given, so a snapshot reports its own run and not
      // the live one.
      return main.CommandList.IsSet() ? 1 : 0;
    case 14:
      return s.SystemValue14;
    case 20:
      return Screen.ChoiceCursor;
    case 21:
      return SystemState.TextShadowOffset;
    case 22:
      return SystemState.ChoiceSkinBlend;
    case 23:
      return SystemState.SystemValue23;
    case 26:
      return s.ChoiceSpacingX;
    case 27:
      return s.ChoiceSpacingY;
    case 29:
      return s.PlaySeconds;
    case 30:
      return SecondMillis();
    case 33:
      return s.FrameMode;
    case 35:
      return Player.IsMoving() ? 1 : 0;
    case 51:
      return Screen.DownloadStatus;
    case 69:
      return Screen.CursorLockAllowed;
    case 70:
      return Screen.CursorLock;
    case 71:
      return Input.MouseX;
    case 72:
      return Input.MouseY;
    case 74:
      return s.MouseCursorVisible;
    case 75:
      return Screen.TimeMode;
    case 76:
      return platform::GetLocalDateTime().daylight_saving ? 1 : 0;
    case 83:
      return Screen.TimeOffset;
    case 84:
      return ScreenSizeSetting();
    case 85:
      // Drawing is always done on the CPU.
      return 1;
    case 95:
      return SystemState.CurrentBgmVolume;
    case 97:
      return SystemState.CurrentBgsVolume;
    case 104:
      return ReadScroll(Map.ScrollX, Map.Width(), 20);
    case 105:
      return ReadScroll(Map.ScrollY, Map.Height(), 15);
    case 108:
      return Screen.CommandCounter;
    case 110:
      return static_cast<int32_t>(Random(kRandomState));
    case 111:
      return WindowModeFlag != 0 ? 1 : 0;
    case 112:
      return TestPlayMode != 0 ? 1 : 0;
    case 113:
    case 114:
    case 143:
      return 0;
    case 115:
      return kRuntimeVersion;
    case 116:
      return ScreenWidth / ScreenScale;
    case 117:
      return ScreenHeight / ScreenScale;
    case 118:
      return Game_Settings::GetByte(kSettingByteTileSize);
    case 119:
      return ScreenScale;
    case 120:
      return Screen.TitleReturnKind;
    case 134:
      return s.PadPovAsDirection;
    case 135:
      return s.PadStickAsDirection;
    case 137:
      return ReadWindowSizePercent(CurrentSystemValueKit());
    case 138:
      return ReadWindowMode();
    default:
      break;
  }
  // Three keyboard keys, then three pad keys: 53 is keyboard key 1 and 56 is pad key 1. The second
  // argument tells the two devices apart.
  if (n >= kFirstKeyboardKey && n < kFirstPadKey) return GetKeyConfig(n - kFirstKeyboardKey, 1, &s);
  if (n >= kFirstPadKey && n < kFirstPadKey + 3) return GetKeyConfig(n - kFirstPadKey, 0, &s);
  if (n >= kFirstDownloadValue && n <= kDownloadResult) return Download.publishedStatus[static_cast<size_t>(n - kFirstDownloadValue)];
  if (n >= kFirstClockValue && n <= kLastClockValue) return ClockValue(n);
  if (n >= kFirstPartyShadow && n <= kLastPartyShadow) return PartyShadow(s, n);
  return -1;
}

// The slot takes the clamped frame mode; the live state also switches the frame mode
// the loop runs with.
void WriteFrameMode(Game_SystemState& s, int32_t value, bool live) {
  // The clamp also guards the table lookup below, where the mode is the index.
  const int32_t mode = std::clamp(value, 0, 2);
  s.FrameMode = mode;
  // A snapshot just records the mode; going on would change the speed of the running game.
  if (!live) return;
  FrameModeSetting = mode;
  s.DrawRateFactor = kDrawRateFactors[static_cast<size_t>(mode)];
}

// A game-screen coordinate as a window pixel, kept on the window: a script may write
// any value.
int32_t WindowPixel(int32_t game_value, int32_t window_size) {
  // At scale 2 in a window 640 wide, 100 gives 200, 400 gives 639 and -5 gives 0. The inner max
  // keeps the upper bound from falling below 0 when the window size is 0.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{game_value} * ScreenScale, 0, std::max(window_size - 1, 0)));
}

void WriteMouse(int32_t n, int32_t value) {
  SystemValueKit& kit = CurrentSystemValueKit();
  if (n == 71) {
    // The pointer moves on both axes at once, so the axis not being written is passed again from
    // the input state.
    kit.MoveMousePointer(WindowPixel(value, ScreenWidth), WindowPixel(Input.MouseY, ScreenHeight));
    // The input state takes the value as written, even when the pointer was held at the window's
    // edge, so a script reads back what it wrote. The last position is set with it, leaving no
    // difference between the two.
    Input.MouseX = Input.MouseLastX = value;
  } else {
    kit.MoveMousePointer(WindowPixel(Input.MouseX, ScreenWidth), WindowPixel(value, ScreenHeight));
    Input.MouseY = Input.MouseLastY = value;
  }
}

// Writes that act beyond a plain slot; false for a slot they do not handle.
bool WriteSpecial(Game_SystemState& s, int32_t n, int32_t value, bool live) {
  // Asked before the slot tables. True means the number is dealt with, even when the value was
  // ignored, and ends the write there.
  SystemValueKit& kit = CurrentSystemValueKit();
  switch (n) {
    case 1:
      // In slots 1 to 4, -1 asks for the default place. The resolved position is stored, so with
      // 16-pixel tiles a later read gives 8 and not -1.
      s.MessageTextX = value == -1 ? TileSize / 2 : value;
      return true;
    case 2:
      s.MessageTextY = value == -1 ? static_cast<int32_t>(TileSize * 9.5) : value;
      return true;
    case 3:
      s.ChoiceWindowX = value == -1 ? TileSize * 10 : value;
      return true;
    case 4:
      s.ChoiceWindowY = value == -1 ? 170 / ScreenScale : value;
      return true;
    case 14:
      s.SystemValue14 = static_cast<uint8_t>(value);
      return true;
    case 21:
      SystemState.TextShadowOffset = value;
      return true;
    case 22:
      SystemState.ChoiceSkinBlend = std::clamp(value, 0, 3);
      return true;
    case 23:
      SystemState.SystemValue23 = std::max(value, 0);
      return true;
    case 26:
    case 27:
      // With older game data the write is dropped but still counts as handled; reading is not tied
      // to the version.
      if (DataVersion() >= kChoiceSpacingDataVersion) (n == 26 ? s.ChoiceSpacingX : s.ChoiceSpacingY) = value;
      return true;
    case 29:
      s.PlaySeconds = value;
      return true;
    case 30:
      s.SecondMillis = value;
      return true;
    case 33:
      WriteFrameMode(s, value, live);
      return true;
    case kDownloadResult:
      // Writing -1 cancels the download; other values, and writes through a snapshot, do nothing.
      if (live && value == kAbortDownload) kit.AbortDownload();
      return true;
    case 71:
    case 72:
      if (live) WriteMouse(n, value);
      return true;
    case 74:
      s.MouseCursorVisible = value != 0 ? 1 : 0;
      // The slot is set first and the display brought in line after it; a snapshot stops at the
      // slot.
      if (live) ApplyCursorDisplay(kit);
      return true;
    case 95:
      Sound.SetMusicVolumePercent(value);
      return true;
    case 97:
      Sound.SetBackgroundVolumePercent(value);
      return true;
    case 104:
      if (live) WriteScrollX(value);
      return true;
    case 105:
      if (live) WriteScrollY(value);
      return true;
    case 110:
      // The same call with which Load hands back a stored random state. It reaches the one
      // generator whichever store is written.
      Random(kRandomSeed, static_cast<uint32_t>(value));
      return true;
    case 120:
      Screen.TitleReturnKind = std::clamp(value, 0, 2);
      return true;
    case 134:
      s.PadPovAsDirection = static_cast<uint8_t>(std::clamp(value, 0, 1));
      return true;
    case 135:
      s.PadStickAsDirection = static_cast<uint8_t>(std::clamp(value, 0, 1));
      return true;
    case 137:
      if (live) WriteWindowSizePercent(value, kit);
      return true;
    case 138:
      if (live) WriteWindowMode(value, kit);
      return true;
    default:
      break;
  }
  // One range covers both devices, 52 to 57, and the index restarts at 0 for the pad: 57 becomes
  // pad key 2.
  if (n >= kFirstKeyboardKey && n < kFirstPadKey + 3) {
    const bool keyboard = n < kFirstPadKey;
    SetKeyConfig(value, keyboard ? n - kFirstKeyboardKey : n - kFirstPadKey, keyboard ? 1 : 0, &s);
    return true;
  }
  if (n >= kFirstPartyShadow && n <= kLastPartyShadow) {
    const size_t member = static_cast<size_t>(n - kFirstPartyShadow);
    // A write for a member the list does not hold is dropped; the list is never grown here.
    if (member < s.PartyOverrides.size()) s.PartyOverrides[member] = value;
    return true;
  }
  return false;
}

// What the live state does after a plain or clamped slot changed.
void AfterSlotWrite(Game_SystemState& s, int32_t n, int32_t old_value) {
  // Runs once the new value is in the slot, so the calls below pass on what was stored, after any
  // clamping. The sound effect volume, 102, has no step here and is simply kept.
  SystemValueKit& kit = CurrentSystemValueKit();
  switch (n) {
    case 61:
      // With no fog loaded the number is just remembered. The panorama below works the same way.
      if (Screen.FogRef != nullptr) kit.ChangeFog();
      break;
    case 66:
      if (Screen.PanoramaRef != nullptr) kit.ChangePanorama();
      break;
    case 96:
      Sound.SetMusicPitchPercent(s.CurrentBgmPitch);
      break;
    case 98:
      Sound.SetBackgroundPitchPercent(s.CurrentBgsPitch);
      break;
    case 100:
      Sound.SetMusicMasterPercent(s.BgmMasterVolume);
      break;
    case 101:
      Sound.SetBackgroundMasterPercent(s.BgsMasterVolume);
      break;
    case 125:
      // Compares stored values, so writing 20 when the thickness is already 10 clamps to 10 and
      // keeps the cache.
      if (old_value != s.FontThickness) kit.ClearFontCache();
      break;
    default:
      break;
  }
}

}  // namespace

int32_t Game_VariableStore::GetSystemVariable(int32_t n) {
  // -1 doubles as the answer for numbers out of range, so a caller cannot tell it from a slot that
  // holds -1.
  if (n < 0 || n > kLastReadable || ReadsMinusOne(n)) return -1;
  const Game_SystemState& s = System != nullptr ? *System : SystemState;
  if (const PlainSlot* slot = Find(kPlainSlots, n)) return s.*(slot->field);
  if (const ClampedSlot* slot = Find(kClampedSlots, n)) return s.*(slot->field);
  if (const ShortSlot* slot = Find(kShortSlots, n)) return s.*(slot->field);
  if (const PlainSlot* slot = Find(kReadOnlySlots, n)) return s.*(slot->field);
  // Kept out of the plain table because writing them has the special meaning of -1; reading is
  // direct.
  switch (n) {
    case 1:
      return s.MessageTextX;
    case 2:
      return s.MessageTextY;
    case 3:
      return s.ChoiceWindowX;
    case 4:
      return s.ChoiceWindowY;
    default:
      return ReadLiveValue(s, Main != nullptr ? *Main : MainInterpreter, n);
  }
}

void Game_VariableStore::SetSystemVariable(int32_t n, int32_t value) {
  if (n < 0 || n > kLastWritable) return;
  Game_SystemState& s = System != nullptr ? *System : SystemState;
  // Decided by address: a store counts as live when its reference is the global state itself, not
  // because of which store object it is.
  const bool live = &s == &SystemState;
  // Must come before the tables, since it handles the numbers whose writes do more than fill a
  // slot.
  if (WriteSpecial(s, n, value, live)) return;
  int32_t old_value = 0;
  if (const PlainSlot* slot = Find(kPlainSlots, n)) {
    // The old value is kept because AfterSlotWrite needs it to see whether the font thickness
    // really changed.
    old_value = s.*(slot->field);
    s.*(slot->field) = value;
  } else if (const ClampedSlot* slot = Find(kClampedSlots, n)) {
    old_value = s.*(slot->field);
    s.*(slot->field) = std::clamp(value, slot->low, slot->high);
  } else if (const ShortSlot* slot = Find(kShortSlots, n)) {
    // Keeps the low 16 bits, so 70000 is stored as 4464. The hero's shadow arrives here as
    // variable 36.
    s.*(slot->field) = static_cast<int16_t>(value);
    return;
  } else {
    // Read-only slots and unassigned numbers end here, and the write is silently ignored.
    return;
  }
  // A snapshot's write stops at its own slot; sound, fog, panorama and font cache follow the live
  // state alone.
  if (live) AfterSlotWrite(s, n, old_value);
}
