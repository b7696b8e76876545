#pragma once
// Game_SystemState: everything about a play-through that is neither map, character,
// variable, picture, database nor interpreter data: play time, current music, colour
// tone and flash, screen filters, frame mode, key configuration, window geometry and
// sounds, panorama and fog settings, master volumes, font slot names and the screen
// captures of screenshot pictures. Most fields are the storage behind the game's
// system variables. One live global; every save snapshot holds a copy.
//
// The fields live in Game_SystemStateRecord so that copies can take every field while
// the kit images stay with the record that made them: a copy starts with none, so a
// snapshot's destruction never deletes an image the live record still draws with.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/copyable_atomic.h"

struct Game_SystemStateRecord {
  static constexpr int kPartySize = 5;
  static constexpr int kFontSlots = 5;

  float DrawRateFactor = 1.0f;
  uint8_t SpareByte0 = 0;
  uint8_t SpareByte1 = 0;
  // Read by the download worker thread.
  CopyableAtomic<int32_t> PlaySeconds{0};
  int32_t SpareInt0 = 0;
  int32_t SecondMillis = 0;
  int32_t CurrentBgm = -1;
  int32_t CurrentBgs = -1;
  int32_t LoopFps = 0;
  int32_t DrawFps = 0;
  int32_t SystemValue0 = 0;
  int32_t MessageTextX = -1;
  int32_t MessageTextY = -1;
  int32_t ChoiceWindowX = -1;
  int32_t ChoiceWindowY = -1;
  int32_t ChoiceDecideSe = -1;
  int32_t ChoiceCursorSe = -1;
  int32_t ChoiceCancelSe = -1;
  int32_t ChoiceInitialIndex = 0;
  // Red, green, blue; each -255..255, 0 neutral.
  std::array<int16_t, 3> ToneCurrent{};
  std::array<int16_t, 3> ToneTarget{};
  std::array<int16_t, 3> ToneStart{};
  int16_t ToneFramesLeft = -1;
  int16_t ToneFramesTotal = -1;
  std::array<int16_t, 3> FlashColour{};
  int16_t FlashFramesLeft = -1;
  int16_t FlashFramesTotal = -1;
  int32_t SystemValue24 = 0;
  int32_t FrameMode = 0;
  int32_t SystemFontSize = 12;
  int32_t PanoramaNumber = -1;
  int32_t PanoramaSpeedX = 0;
  int32_t PanoramaSpeedY = 0;
  int32_t FogNumber = -1;
  int32_t FogSpeedX = 0;
  int32_t FogSpeedY = 0;
  int32_t FogBlendMode = 0;
  int32_t FogOpacity = 255;
  int16_t SystemValue36 = 0;
  int32_t KeyRepeatDelay = 16;
  int32_t KeyRepeatInterval = 5;
  int32_t LastSaveSlot = -1;
  uint8_t MovesDuringEvents = 0;
  int16_t WaitCursorX = 0;
  int16_t WaitCursorY = 0;
  uint8_t MapVisible = 1;
  int16_t SystemValue37 = 2;
  int32_t StringInputState = 0;
  int16_t StringInputX = 0;
  int16_t StringInputY = 0;
  int32_t MessageSpeed = 120;
  int32_t PictureTextSpeed = 1000000;
  int32_t MessageDelay = 1;
  uint8_t SystemValue14 = 1;
  int32_t ScrollLimitFlag = 0;
  int32_t TextShadowOffset = 0;
  int32_t MouseForWindows = 0;
  int32_t TransitionNumber = -1;
  int32_t TransitionFrames = 20;
  uint8_t TransitionFlag = 0;
  std::vector<std::string> PartyGraphics;
  std::vector<int32_t> PartyOverrides;
  int32_t ChoiceSkinBlend = 0;
  int32_t PanoramaParallax = 0;
  int32_t FogParallax = 0;
  int32_t KeyWaitDecideRepeat = 0;
  int32_t KeyWaitCancelRepeat = 0;
  // 100 + the kit's key code: Z, X and C.
  int32_t KeyDecide = 144;
  int32_t KeyCancel = 145;
  int32_t KeySub = 146;
  // Pad button masks: buttons 1, 2 and 3.
  int32_t PadDecide = 16;
  int32_t PadCancel = 32;
  int32_t PadSub = 64;
  int32_t FrameCounter = 0;
  std::string SystemStringA;
  std::string SystemStringB;
  int32_t BgmMasterVolume = 100;
  int32_t BgsMasterVolume = 100;
  int32_t SeMasterVolume = 100;
  std::string CurrentBgmFile;
  std::string CurrentBgsFile;
  int32_t CurrentBgmVolume = 0;
  int32_t CurrentBgmPitch = 0;
  int32_t CurrentBgmExtra = 0;
  int32_t CurrentBgsVolume = 0;
  int32_t CurrentBgsPitch = 0;
  int32_t CurrentBgsExtra = 0;
  std::string PanoramaFile;
  std::string FogFile;
  std::string SpareText0;
  std::string SpareText1;
  std::string SpareText2;
  uint8_t MouseCursorVisible = 1;
  uint8_t PartyCommandFlag = 1;
  int32_t SystemValue49 = 0;
  int32_t SystemValue42 = 1;
  int32_t SystemValue50 = 0;
  int32_t SystemValue23 = 5;
  // The tile layout mode: 1 draws the map per tile position from the map setting
  // lists below, indexed alike by tile position + 1.
  int32_t CustomTileImages = 0;
  std::vector<std::string> TileImageNames;
  // Offsets X and offsets Y in pixels.
  std::vector<int32_t> TileImageListA;
  std::vector<int32_t> TileImageListB;
  // Frame width x 10,000 + frame height, written back when the images load.
  std::vector<int32_t> TileImageSizes;
  int32_t SystemValue123 = 0;
  // The map draw mode: 1 draws scaled and zoomed tiles with fractional corners.
  int32_t SystemValue122 = 0;
  int32_t FontThickness = 5;
  int32_t SaveWithoutTiles = 0;
  int32_t DiagonalSpeedX = 100;
  int32_t DiagonalSpeedY = 100;
  int32_t ScrollMarginX = 0;
  int32_t ScrollMarginY = 0;
  uint8_t PadPovAsDirection = 1;
  uint8_t PadStickAsDirection = 1;
  // Frame counts and frame periods (map frames per frame) of the map setting lists.
  std::vector<int32_t> TileImageListC;
  std::vector<int32_t> TileImageListD;
  int32_t SystemValueMap = 0;
  int32_t FilterScreen = -1;
  int32_t FilterActive = 0;

  // Filter pass 1 (the map layer).
  int32_t MapHueMode = 0;
  int32_t MapHue = 0;
  int32_t MapSaturation = 0;
  int32_t MapBrightness = 0;
  int32_t MapHueStart = 0;
  int32_t MapSaturationStart = 0;
  int32_t MapBrightnessStart = 0;
  int32_t MapBlur = 0;
  int32_t MapBlurStart = 0;
  int32_t MapColourFramesLeft = 0;
  int32_t MapColourFramesTotal = 0;
  int32_t MapBlurFramesLeft = 0;
  int32_t MapBlurFramesTotal = 0;
  // Filter pass 2 (over everything).
  int32_t LastHueMode = 0;
  int32_t LastHue = 0;
  int32_t LastSaturation = 0;
  int32_t LastBrightness = 0;
  int32_t LastHueStart = 0;
  int32_t LastSaturationStart = 0;
  int32_t LastBrightnessStart = 0;
  int32_t LastBlur = 0;
  int32_t LastBlurStart = 0;
  int32_t LastColourFramesLeft = 0;
  int32_t LastColourFramesTotal = 0;
  int32_t LastBlurFramesLeft = 0;
  int32_t LastBlurFramesTotal = 0;

  int32_t MapCaptureScreen = -1;
  int32_t FullCaptureScreen = -1;
  int32_t MapCaptureImage = -1;
  int32_t FullCaptureImage = -1;
  int32_t MapCaptureRequest = 0;
  int32_t FullCaptureRequest = 0;
  int32_t FullCaptureTaken = 0;
  int32_t MapCaptureTaken = 0;
  // The map's mask use (1 on, 0 or -1 off), which the tilemap applies while the mask
  // screen exists.
  int32_t SystemValueEffect = 0;
  int32_t ChoiceSpacingX = -999;
  int32_t ChoiceSpacingY = -999;
  std::string SpareText3;
  // The fonts the game asked for: slots 0..3 and 4 for the default font. Each request
  // state is 1 (installed and used), -1 (not installed) or 0 (no request); the default
  // name is the font chosen for slot 4.
  std::vector<std::string> FontSlotNames;
  std::string DefaultFontName;
  std::vector<int32_t> FontSlotFallback;
  int32_t SavedLanguage = -1;
};

class Game_SystemState : public Game_SystemStateRecord {
 public:
  static constexpr int kCaptureMapLayer = 1;
  static constexpr int kCaptureWholeScreen = 2;
  static constexpr int kFilterPassStart = 0;
  static constexpr int kFilterPassMapLayer = 1;
  static constexpr int kFilterPassLast = 2;

  Game_SystemState();
  // Deletes the images this record made, save the two capture images, which pictures
  // may still show. The live global leaves its images to the kit's end.
  ~Game_SystemState();
  // Every field but the kit images, which the copy starts without.
  Game_SystemState(const Game_SystemState& other);
  // Every field but the kit images: this record first drops the images it made (the
  // capture images are left to the pictures that show them) and then holds none.
  Game_SystemState& operator=(const Game_SystemState& other);

  void ResetForScreen();
  void UpdateCounters();
  // Opacity of the flash in this frame, 0 when none shows.
  int32_t FlashAlpha() const;
  // out, when given, receives the darkening brightness (red, green, blue).
  void DrawTone(bool additive_pass, bool reset_only, int* out = nullptr);
  void MakeFilterScreen();
  void DrawFilters(int pass);
  // 1 when a capture was taken.
  int CaptureScreen(int kind);

  // The save block: Save always succeeds; Load is false when the stream ran short.
  bool Save();
  bool Load();

 private:
  void ReleaseOwnedImages();
  void ForgetImages();
};

extern Game_SystemState SystemState;
