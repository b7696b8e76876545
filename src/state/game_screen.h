#pragma once
// Game_Screen: the screen state. One global record through which the frame loop, the
// scene, the interpreters, the message and choice windows, the map drawing, the sound
// manager and the test-play tools hand requests and running state to each other: the
// scene state, the reset and map-change requests, the screen transition, the cursor
// lock and the hand-over fields. Main thread only, except `DownloadStatus`.
//
// The fields live in Game_ScreenRecord so that the move assignment can take them over
// whole while the record keeps ownership of its kit images straight.

#include <array>
#include <cstdint>
#include <string>

#include "base/copyable_atomic.h"

class Game_EventInterpreter;
class Game_Tilemap;
class Game_Panorama;
class Game_Fog;

// What the text renderer needs of the system's version record.
struct OsVersionInfo {
  static constexpr uint32_t kRecordSize = 148;
  uint32_t Size = kRecordSize;
  // Below 2 selects the font-size rule of old platforms.
  int32_t PlatformId = 0;
};

// Information modes: what the window caption shows.
inline constexpr int32_t kInfoModePlain = 0;           // the title with key hints
inline constexpr int32_t kInfoModeRates = 1;           // the frame rates
inline constexpr int32_t kInfoModeRebuildPlain = -10;  // the plain caption again at the next draw

struct Game_ScreenRecord {
  static constexpr int kChoiceTextCount = 10;
  static constexpr int kTimeSlots = 5;
  static constexpr int kSoundKinds = 3;
  static constexpr int kMapDrawCacheSize = 6;
  static constexpr int32_t kMapDrawCacheInvalid = -99999;
  // Index of the visible range's first row in MapDrawCache.
  static constexpr int kFirstRowOfRange = 2;
  // The countdown never goes below this, whether or not a transition runs.
  static constexpr int32_t kCountdownFloor = -10;
  // Width of the soft band of a pattern transition.
  static constexpr int kPatternThresholdRange = 64;

  int32_t SceneState = 0;
  std::string PendingMessageText;
  std::string TransitionFileName;
  std::string PendingChoiceText;
  int32_t MessageWaitMode = -1;
  int32_t ChoiceCount = 0;
  int32_t ChoiceCancelIndex = 0;
  int32_t ChoiceFlags = 0;
  int32_t ChoiceResultSlot = -1;
  int32_t ReservedCommonEvent = -1;
  uint8_t WindowOpen = 0;
  uint8_t MapChangeRequested = 0;
  uint8_t TransitionRunning = 0;
  int32_t MapChangeTarget = 0;
  int32_t MapChangeX = 0;
  int32_t MapChangeY = 0;
  Game_EventInterpreter* MessageInterpreter = nullptr;
  Game_EventInterpreter* ChoiceInterpreter = nullptr;
  uint8_t ChoiceWithMessage = 0;
  uint8_t CloseMessageAfterChoice = 0;
  uint8_t ScreenHeld = 0;
  uint8_t TransitionWait = 0;
  uint8_t TransitionNoPattern = 1;
  int32_t TransitionCountdown = 20;
  int32_t TransitionDuration = 20;
  // Pattern image; 0 none, -1 a pattern that failed to load.
  int32_t TransitionPattern = 0;
  // -1 until MakeTransitionBuffers makes it, so a fresh record names no image.
  int32_t TransitionScreen = -1;
  uint8_t TransitionBlackout = 0;
  uint8_t ResetPending = 0;
  int32_t StillScreen = -1;
  int32_t MessageShown = 0;
  uint8_t MessageComplete = 0;
  uint8_t MessageCloseRequest = 0;
  int32_t InfoMode = kInfoModePlain;
  int32_t ChoiceCursor = -1;
  uint8_t ChoiceCloseRequest = 0;
  uint8_t TilemapRefresh = 0;
  std::array<int64_t, kTimeSlots> UpdateTimes{};
  std::array<int64_t, kTimeSlots> DrawTimes{};
  OsVersionInfo OsVersion;
  std::string LastMessageText;
  uint8_t SpritesRefresh = 0;
  std::array<std::string, kChoiceTextCount> ChoiceTexts;
  int32_t StringInputActive = 0;
  uint8_t MidiPaused = 0;
  int32_t TimeMode = 0;
  int32_t TimeOffset = 0;
  // How the game last went back to the title: 1 by the reset key, 2 by the title
  // command, 0 otherwise. The title start keeps it, so the game can tell afterwards.
  int32_t TitleReturnKind = 0;
  std::array<int32_t, kSoundKinds> SoundFileSlotBase{};
  std::array<int32_t, kSoundKinds> SoundFileSlotNext{};
  uint8_t PanoramaRefresh = 0;
  uint8_t FogRefresh = 0;
  int32_t BgmEntryVolume = 0;
  int32_t BgsEntryVolume = 0;
  int32_t CommandCounter = 0;
  int32_t OldTextLayout = 0;
  int32_t LastFileSoundVolume = 0;
  int32_t CursorLock = 1;
  int32_t CursorLockAllowed = 0;
  // Written by the download worker thread.
  CopyableAtomic<int32_t> DownloadStatus{0};
  uint8_t MapTilesReload = 0;
  std::string ErrorText;
  uint8_t TilemapRedraw = 1;
  Game_EventInterpreter* RunningInterpreter = nullptr;
  Game_Tilemap* SceneTilemap = nullptr;
  int32_t FrameCredit = 0;
  std::array<int32_t, kMapDrawCacheSize> MapDrawCache{kMapDrawCacheInvalid, kMapDrawCacheInvalid,
                                                      kMapDrawCacheInvalid, kMapDrawCacheInvalid,
                                                      kMapDrawCacheInvalid, kMapDrawCacheInvalid};
  int32_t PlayTimeSecondStart = 0;
  // 1 plain fade, 0 pattern, -1 none.
  int32_t TransitionMode = -1;
  int32_t TransitionBlendImage = -1;
  int32_t TransitionProgress = -1;
  int32_t TransitionTotal = -1;
  int32_t ClearAfterReset = 0;
  Game_Panorama* PanoramaRef = nullptr;
  Game_Fog* FogRef = nullptr;
};

class Game_Screen : public Game_ScreenRecord {
 public:
  Game_Screen();
  // Releases no kit image: the global outlives the kit.
  ~Game_Screen() = default;
  Game_Screen(const Game_Screen&) = delete;
  Game_Screen& operator=(const Game_Screen&) = delete;
  // Takes every field over, texts moved. The images this record made are released
  // first and the source keeps none, so a title start neither loses nor shares them.
  Game_Screen& operator=(Game_Screen&& other) noexcept;

  // (Re)makes the two screen-size images for transitions and the still screen.
  void MakeTransitionBuffers();
  // number >= 0 loads pattern `number` of the system database; -2 reloads the current
  // pattern file and changes nothing else; another negative number clears the pattern.
  void LoadTransition(int32_t number, int32_t frames, uint8_t wait);
  void DrawTransition();
  // -1 keeps the setting; otherwise it is limited to 0..1. Then applies the lock.
  void ClipCursor(int32_t setting);

  // ---- The transition protocol that commands and the frame carry out ----
  // Copies the drawn screen into TransitionScreen.
  void CaptureTransitionScreen();
  // Hold command: false while it must wait for an open window or a running transition.
  bool HoldScreen();
  // Run command: holds (when the screen is not held and no window is open), then
  // starts the transition; false while it must wait.
  bool RunTransition();
  // Move-to-place command: false while it must wait. Kind 1 is a plain transition,
  // kind 2 goes through black; a transition starts only when no window is open and
  // none runs, otherwise the map changes without one.
  bool RequestMapChange(int32_t target, int32_t x, int32_t y, int32_t transition_kind);
  // The transition of a move, kind 1 or 2 as above, under the same conditions; other
  // kinds start nothing.
  void StartMoveTransition(int32_t transition_kind);
  void StartTransition();
  // Once per frame after the sound update, whether or not a transition runs.
  void CountDownTransition();
  // While true every interpreter waits before running commands and the hero takes no
  // input: a transition runs that scripts wait for or that goes through black.
  bool ScriptsWaitForTransition() const;
  // A stop request of an interpreter: ends a transition that scripts wait for or that
  // goes through black. True when one ended.
  bool StopTransition();

  // The first row of the visible range, relative to the scroll, that the tilemap drew;
  // characters wrap below it in the extended-top drawing mode.
  int32_t FirstDrawnMapRow() const { return MapDrawCache[kFirstRowOfRange]; }

 private:
  void ReleaseBlendImageUnlessPattern();
  void EndTransition();
  void ReleaseOwnedImages();
};

extern Game_Screen Screen;
