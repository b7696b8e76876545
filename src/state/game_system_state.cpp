/*
 * Keeps the system state behind the screen effects and carries those effects out: tone, flash, two
 * filter passes and screen captures. ResetForScreen sets the defaults that depend on screen size
 * and data version. UpdateCounters advances the fades and reopens the captures; DrawTone,
 * DrawFilters and CaptureScreen then work from the values it leaves. DrawFilters expects its
 * passes in the order start, map layer, last, because the start pass chooses the target the other
 * two work on. Copies of a record take the values but not the image handles, so each work screen
 * has one owner.
 */
#include "state/game_system_state.h"

#include <algorithm>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "platform/graphics.h"
#include "platform/image_filters.h"
#include "state/screen_filter_steps.h"


namespace {

constexpr double kDrawRateByFrameMode[3] = {1.0, 0.5, 0.25};
// From this data version on the choice window has its own spacing.
constexpr int kChoiceSpacingDataVersion = 230;
constexpr int32_t kNoChoiceSpacing = -999;

// The width in game pixels: 1280 at ScreenScale 2 gives 640.
int32_t LogicalWidth() { return ScreenWidth / std::max(ScreenScale, 1); }

// The cast drops the fraction: a TileSize of 32 times 4.3 is 137.6 and gives 137.
int16_t TileMultiple(double factor) { return static_cast<int16_t>(TileSize * factor); }

// The parameters of one filter pass, named once for both passes.
struct FilterPass {
  // These are references into the record, so ClearFilterPass can write through a const FilterPass,
  // and a pass must not outlive its record.
  int32_t& hue_mode;
  int32_t& hue;
  int32_t& saturation;
  int32_t& brightness;
  int32_t& hue_start;
  int32_t& saturation_start;
  int32_t& brightness_start;
  int32_t& blur;
  int32_t& blur_start;
  int32_t& colour_left;
  int32_t& colour_total;
  int32_t& blur_left;
  int32_t& blur_total;
};

FilterPass MapLayerPass(Game_SystemStateRecord& s) {
  // Filled by position, and the fields share one type, so a swapped pair would still compile. Keep
  // the order of FilterPass here and in LastPass.
  return {s.MapHueMode,           s.MapHue,
          s.MapSaturation,        s.MapBrightness,
          s.MapHueStart,          s.MapSaturationStart,
          s.MapBrightnessStart,   s.MapBlur,
          s.MapBlurStart,         s.MapColourFramesLeft,
          s.MapColourFramesTotal, s.MapBlurFramesLeft,
          s.MapBlurFramesTotal};
}

FilterPass LastPass(Game_SystemStateRecord& s) {
  return {s.LastHueMode,           s.LastHue,
          s.LastSaturation,        s.LastBrightness,
          s.LastHueStart,          s.LastSaturationStart,
          s.LastBrightnessStart,   s.LastBlur,
          s.LastBlurStart,         s.LastColourFramesLeft,
          s.LastColourFramesTotal, s.LastBlurFramesLeft,
          s.LastBlurFramesTotal};
}

void ClearFilterPass(const FilterPass& p) {
  for (int32_t* v : {&p.hue_mode, &p.hue, &p.saturation, &p.brightness, &p.hue_start, &p.saturation_start,
                     &p.brightness_start, &p.blur, &p.blur_start, &p.colour_left, &p.colour_total,
                     &p.blur_left, &p.blur_total})
    *v = 0;
}

void ApplyFilterPass(const FilterPass& p, int screen) {
  ColourStep colour =
      ComputeColourStep(p.hue_mode, p.hue, p.saturation, p.brightness, p.hue_start, p.saturation_start,
                        p.brightness_start, p.colour_left, p.colour_total);
  // Colour comes before blur, so the blur works on the recoloured picture; either step can be
  // skipped without the other.
  if (colour.apply) platform::FilterHsb(screen, p.hue_mode, colour.hue, colour.saturation, colour.brightness);
  BlurStep blur = ComputeBlurStep(p.blur, p.blur_start, p.blur_left, p.blur_total);
  if (blur.apply) platform::FilterGaussianBlur(screen, blur.sample_width, blur.strength);
}

int16_t ToneStep(int16_t target, int16_t start, int16_t left, int16_t total) {
  // A total below 1 (from a damaged save) counts as 1 rather than dividing by zero.
  int32_t divisor = std::max<int32_t>(total, 1);
  // Moves from start to target as left falls: start 0, target 100 and 5 of 20 frames left give 100
  // - 25 = 75. With left at 0 the result is exactly the target.
  return static_cast<int16_t>(target + (start - target) * left / divisor);
}

}  // namespace

Game_SystemState::Game_SystemState() {
  // Set here and not in ResetForScreen, so a later reset leaves the overrides as they are.
  PartyOverrides.assign(kPartySize, -1);
  ResetForScreen();
}

Game_SystemState::~Game_SystemState() {
  // The live record is destroyed at process exit, after the kit has ended and possibly
  // after the platform's image store itself; the kit's end has freed its images.
  if (this != &SystemState) ReleaseOwnedImages();
}

Game_SystemState::Game_SystemState(const Game_SystemState& other) : Game_SystemStateRecord(other) {
  // The base copy brought over the other record's handles; dropping them leaves that record the
  // sole owner.
  ForgetImages();
}

Game_SystemState& Game_SystemState::operator=(const Game_SystemState& other) {
  // Without this check, assigning a record to itself would delete its own screens.
  if (this == &other) return *this;
  // Comes before the copy, which overwrites the handles needed for the deletion.
  ReleaseOwnedImages();
  Game_SystemStateRecord::operator=(other);
  ForgetImages();
  return *this;
}

void Game_SystemState::ReleaseOwnedImages() {
  for (int32_t* handle : {&MapCaptureScreen, &FullCaptureScreen, &FilterScreen}) {
    if (*handle != -1) platform::DeleteImage(*handle);
    *handle = -1;
  }
}

void Game_SystemState::ForgetImages() {
  // Deletes nothing, so it suits handles that belong to another record. The screens are made again
  // on demand.
  MapCaptureScreen = FullCaptureScreen = FilterScreen = -1;
  MapCaptureImage = FullCaptureImage = -1;
}

void Game_SystemState::ResetForScreen() {
  int32_t lw = LogicalWidth();
  // Chosen by logical width: 800 and up gives 28, 640 to 799 gives 22, anything narrower 12.
  SystemFontSize = lw >= 800 ? 28 : (lw >= 640 ? 22 : 12);

  FrameCounter = 0;
  BgmMasterVolume = BgsMasterVolume = SeMasterVolume = 100;
  SystemValue23 = lw >= 640 ? 10 : 5;
  SystemValue49 = 0;
  DrawRateFactor = 1.0f;

  WaitCursorX = static_cast<int16_t>(TileSize * 10);
  WaitCursorY = TileMultiple(4.3);
  StringInputX = TileMultiple(4.7);
  StringInputY = TileMultiple(12.5);

  // The player's setting reaches the live record whichever record is reset; a record
  // built only to be assigned keeps the setting as it stands.
  FrameMode = FrameModeSetting;
  // Keeps the index inside the three-entry rate table and stores the limited value back: a setting
  // of 7 becomes 2, which gives a rate of 0.25.
  int32_t mode = std::clamp(FrameModeSetting, 0, 2);
  FrameModeSetting = mode;
  SystemState.FrameMode = mode;
  // When the live record itself is being reset, this replaces the 1.0 set above, so it has to come
  // later.
  SystemState.DrawRateFactor = static_cast<float>(kDrawRateByFrameMode[mode]);

  SystemValue123 = 0;
  FontThickness = 5;
  SystemValue122 = 0;
  DiagonalSpeedX = DiagonalSpeedY = 100;
  FilterActive = 0;
  ClearFilterPass(MapLayerPass(*this));
  ClearFilterPass(LastPass(*this));

  bool spaced = Game_Settings::GetValue(kSettingValueDataVersion) >= kChoiceSpacingDataVersion;
  // Integer division turns 14 into 7 at ScreenScale 2. Data versions below 230 get the marker -999
  // instead of a spacing.
  ChoiceSpacingX = ChoiceSpacingY = spaced ? 14 / std::max(ScreenScale, 1) : kNoChoiceSpacing;

  SavedLanguage = -1;
  SpareText3.clear();
  FontSlotNames.assign(kFontSlots, std::string());
  FontSlotFallback.assign(kFontSlots, 0);
}

void Game_SystemState::UpdateCounters() {
  // The tone is computed before the count drops, so the pass with 0 frames left lands on the
  // target; the count then becomes -1 and the tone stays put.
  if (ToneFramesLeft >= 0) {
    for (int i = 0; i < 3; ++i)
      ToneCurrent[i] = ToneStep(ToneTarget[i], ToneStart[i], ToneFramesLeft, ToneFramesTotal);
    // Stopping at 0 first ensures that final pass: with 1 frame left and a FrameFactor of 2, the
    // count goes to 0 and not straight to -1.
    ToneFramesLeft =
        ToneFramesLeft == 0 ? int16_t{-1} : static_cast<int16_t>(std::max(ToneFramesLeft - FrameFactor, 0));
  }
  // May fall below 0 when FrameFactor exceeds what is left; FlashAlpha treats that as no flash.
  if (FlashFramesLeft > 0) FlashFramesLeft = static_cast<int16_t>(FlashFramesLeft - FrameFactor);
  if (FilterActive == 1) {
    // The filter fades count loop frames, not the frame step.
    for (int32_t* left :
         {&MapColourFramesLeft, &MapBlurFramesLeft, &LastColourFramesLeft, &LastBlurFramesLeft})
      *left = std::max(*left - 1, 0);
  }
  // Clearing these flags lets a requested capture happen again; until the next call CaptureScreen
  // refuses a second one of the same kind, unless its image is gone.
  FullCaptureTaken = 0;
  MapCaptureTaken = 0;
}

int32_t Game_SystemState::FlashAlpha() const {
  if (FlashFramesLeft <= 0) return 0;
  // Fades in proportion to the frames left: 10 of 20 gives 127. The limit below covers a count
  // larger than its total.
  int32_t alpha = 255 * FlashFramesLeft / std::max<int32_t>(FlashFramesTotal, 1);
  return std::min(alpha, 255);
}

void Game_SystemState::DrawTone(bool additive_pass, bool reset_only, int* out) {
  if (reset_only) {
    platform::SetDrawBrightness(255, 255, 255);
    return;
  }
  if (!additive_pass) {
    // With no channel to darken, this returns without touching the brightness or `out`, so the
    // caller must give `out` its starting values.
    if (ToneCurrent[0] > 0 && ToneCurrent[1] > 0 && ToneCurrent[2] > 0) return;
    int dim[3];
    // Negative tones darken by lowering the draw brightness: -100 gives 155. Positive channels
    // stay at 255 here and are added by the other pass.
    for (int i = 0; i < 3; ++i) dim[i] = ToneCurrent[i] <= 0 ? ToneCurrent[i] + 255 : 255;
    platform::SetDrawBrightness(dim[0], dim[1], dim[2]);
    if (out) std::copy(dim, dim + 3, out);
    return;
  }
  // The add mode stays set on return, even when no box is drawn, so later drawing must choose its
  // own blend mode.
  platform::SetBlendMode(platform::kBlendAdd, 255);
  platform::SetDrawBrightness(255, 255, 255);
  if (ToneCurrent[0] <= 0 && ToneCurrent[1] <= 0 && ToneCurrent[2] <= 0) return;
  platform::DrawBox(0, 0, ScreenWidth, ScreenHeight,
                    platform::ColorOf(ToneCurrent[0], ToneCurrent[1], ToneCurrent[2]), true);
}

void Game_SystemState::MakeFilterScreen() {
  if (FilterScreen == -1) FilterScreen = platform::MakeScreen(ScreenWidth, ScreenHeight, false);
}

void Game_SystemState::DrawFilters(int pass) {
  switch (pass) {
    case kFilterPassStart:
      // A record copied from a snapshot holds no screen of its own yet.
      if (FilterActive != 0) MakeFilterScreen();
      platform::SetDrawTarget(FilterActive != 0 ? FilterScreen : platform::kBackScreen);
      return;
    case kFilterPassMapLayer:
      // Filters the screen in place, so what is drawn after this call escapes the map layer pass
      // and gets just the last one.
      if (FilterActive == 1) ApplyFilterPass(MapLayerPass(*this), FilterScreen);
      return;
    case kFilterPassLast:
      if (FilterActive != 1) return;
      ApplyFilterPass(LastPass(*this), FilterScreen);
      // The target must change before the copy, or FilterScreen would be drawn onto itself.
      platform::SetDrawTarget(platform::kBackScreen);
      // A plain copy of the finished frame, whatever the last drawer left set.
      platform::SetBlendMode(platform::kBlendNone, 255);
      platform::SetDrawBrightness(255, 255, 255);
      platform::DrawImage(0, 0, FilterScreen, false);
      return;
    default:
      return;
  }
}

int Game_SystemState::CaptureScreen(int kind) {
  struct Capture {
    int32_t& work;
    int32_t& image;
    int32_t& request;
    int32_t& taken;
  };
  if (kind != kCaptureMapLayer && kind != kCaptureWholeScreen) return 0;
  // The members are references, so the code below updates the record's own fields for the chosen
  // kind.
  Capture c = kind == kCaptureMapLayer
                  ? Capture{MapCaptureScreen, MapCaptureImage, MapCaptureRequest, MapCaptureTaken}
                  : Capture{FullCaptureScreen, FullCaptureImage, FullCaptureRequest, FullCaptureTaken};
  // A missing image forces a capture without any request, as after ForgetImages. Otherwise a
  // request is needed and none of this kind may have been taken since UpdateCounters.
  bool due = c.image == -1 || (c.request == 1 && c.taken == 0);
  if (!due) return 0;
  if (c.work == -1) c.work = platform::MakeImage(ScreenWidth, ScreenHeight);
  platform::CaptureToImage(0, 0, ScreenWidth, ScreenHeight, c.work);
  // The old copy is deleted before its handle is replaced, so a handle read from the record
  // earlier is dead once this returns 1.
  if (c.image != -1) platform::DeleteImage(c.image);
  // A copy of its own, so the work image can take later captures while pictures keep
  // showing this one.
  c.image = platform::CopyImage(c.work);
  c.request = 0;
  c.taken = 1;
  return 1;
}
