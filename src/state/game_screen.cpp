/*
 * Runs the screen transition, in which a captured picture of the old scene fades out over the new
 * one, and also handles map-change requests and the cursor lock. LoadTransition sets the pattern
 * and duration; HoldScreen, RunTransition or StartMoveTransition captures the old picture;
 * StartTransition copies the settings into the running state. From then on CountDownTransition
 * lowers the progress and DrawTransition draws it, until EndTransition. The pattern and the blend
 * image may be one and the same handle, so code that deletes either must compare them first.
 */
#include "state/game_screen.h"

#include <algorithm>
#include <utility>

#include "base/data_folder.h"
#include "base/resource_names.h"
#include "base/start_up_values.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/transitions.h"


namespace {

// Data versions up to this one keep the old text layout.
constexpr int kOldTextLayoutDataVersion = 202;
// System database type that lists the transition patterns.
constexpr int32_t kTransitionPatternType = 11;
constexpr int32_t kReloadPattern = -2;
constexpr int32_t kTransitionPlain = 1;
constexpr int32_t kTransitionThroughBlack = 2;

std::string DataFolderPath() { return platform::ExecutableFolder() + DataFolder; }

}  // namespace

Game_Screen::Game_Screen() {
  OsVersion.Size = OsVersionInfo::kRecordSize;
  OsVersion.PlatformId = platform::OsPlatformId();
  // Version 202 still gets the old layout; 203 keeps the default 0.
  if (Game_Settings::GetValue(kSettingValueDataVersion) <= kOldTextLayoutDataVersion) OldTextLayout = 1;
}

Game_Screen& Game_Screen::operator=(Game_Screen&& other) noexcept {
  if (this == &other) return *this;
  // Must come before the base assignment, which overwrites the handles and would leave this
  // record's images with no owner.
  ReleaseOwnedImages();
  Game_ScreenRecord::operator=(std::move(other));
  // A moved-from string holds an unspecified value, so the source's texts are emptied explicitly.
  for (std::string& text : other.ChoiceTexts) text.clear();
  other.PendingMessageText.clear();
  other.TransitionFileName.clear();
  other.PendingChoiceText.clear();
  other.LastMessageText.clear();
  other.ErrorText.clear();
  // Both records hold the same handles at this point; resetting the source's leaves one owner, so
  // no image is deleted twice.
  other.TransitionScreen = -1;
  other.StillScreen = -1;
  other.TransitionPattern = 0;
  other.TransitionBlendImage = -1;
  return *this;
}

void Game_Screen::ReleaseOwnedImages() {
  if (TransitionScreen != -1) platform::DeleteImage(TransitionScreen);
  if (StillScreen != -1) platform::DeleteImage(StillScreen);
  if (TransitionPattern >= 1) platform::DeleteImage(TransitionPattern);
  // When both handles name one image, the line above has already deleted it. The comparison needs
  // the old TransitionPattern, so the resets come after it.
  if (TransitionBlendImage >= 1 && TransitionBlendImage != TransitionPattern)
    platform::DeleteImage(TransitionBlendImage);
  TransitionScreen = -1;
  StillScreen = -1;
  TransitionPattern = 0;
  TransitionBlendImage = -1;
}

void Game_Screen::MakeTransitionBuffers() {
  // Only images this record made are released; a fresh record holds -1.
  if (TransitionScreen != -1) platform::DeleteImage(TransitionScreen);
  if (StillScreen != -1) platform::DeleteImage(StillScreen);
  TransitionScreen = 0;
  StillScreen = 0;
  // Remaking the images also puts ReservedCommonEvent back to its initial -1.
  ReservedCommonEvent = -1;
  int32_t scale = std::max(ScreenScale, 1);
  // Rounds down to a whole multiple of the scale: a ScreenWidth of 641 at scale 2 gives 640. The
  // lower limit of 1 on the scale prevents a division by zero.
  int32_t width = scale * (ScreenWidth / scale);
  int32_t height = scale * (ScreenHeight / scale);
  TransitionScreen = platform::MakeImage(width, height);
  StillScreen = platform::MakeImage(width, height);
}

void Game_Screen::LoadTransition(int32_t number, int32_t frames, uint8_t wait) {
  // A pattern that a running transition still draws with stays until that one ends.
  if (TransitionPattern >= 1 && TransitionPattern != TransitionBlendImage)
    platform::DeleteImage(TransitionPattern);
  // When the old pattern is still the blend image, its handle lives on in TransitionBlendImage,
  // and ReleaseBlendImageUnlessPattern deletes it later.
  TransitionPattern = 0;
  if (number >= 0) {
    const std::string name = SystemDatabase.GetString(kTransitionPatternType, number, 0);
    TransitionFileName = IsGameResourceName(name) ? DataFolderPath() + name : std::string();
    TransitionPattern = TransitionFileName.empty() ? -1 : platform::LoadPatternImage(TransitionFileName);
    TransitionNoPattern = 0;
  } else if (number == kReloadPattern) {
    if (!TransitionFileName.empty()) TransitionPattern = platform::LoadPatternImage(TransitionFileName);
    // Returns early so that a reload keeps the duration and the wait flag; with no file name the
    // pattern stays 0.
    return;
  } else {
    TransitionFileName.clear();
    TransitionNoPattern = 1;
  }
  TransitionDuration = frames;
  TransitionWait = wait != 0 ? 1 : 0;
}

void Game_Screen::CaptureTransitionScreen() {
  platform::CaptureToImage(0, 0, ScreenWidth, ScreenHeight, TransitionScreen);
}

bool Game_Screen::HoldScreen() {
  if (WindowOpen || TransitionRunning) return false;
  ScreenHeld = 1;
  CaptureTransitionScreen();
  return true;
}

bool Game_Screen::RunTransition() {
  // A screen that is already held keeps the picture HoldScreen captured, so changes drawn since
  // then show up as part of the new scene.
  if (!ScreenHeld && !WindowOpen) {
    if (TransitionRunning) return false;
    ScreenHeld = 1;
    CaptureTransitionScreen();
  }
  if (TransitionRunning) return false;
  StartTransition();
  return true;
}

bool Game_Screen::RequestMapChange(int32_t target, int32_t x, int32_t y, int32_t transition_kind) {
  // A refused request leaves the earlier target and position untouched, and the caller has to ask
  // again.
  if (MapChangeRequested || TransitionRunning) return false;
  MapChangeRequested = 1;
  MapChangeTarget = target;
  MapChangeX = x;
  MapChangeY = y;
  StartMoveTransition(transition_kind);
  return true;
}

void Game_Screen::StartMoveTransition(int32_t transition_kind) {
  if (transition_kind != kTransitionPlain && transition_kind != kTransitionThroughBlack) return;
  // The blackout is set only for a transition that really starts: set for a refused
  // one, it would leave the frame drawing nothing but a cleared screen.
  if (WindowOpen || TransitionRunning) return;
  // Makes DrawTransition run two phases: the old picture fades first, then the empty screen.
  if (transition_kind == kTransitionThroughBlack) TransitionBlackout = 1;
  CaptureTransitionScreen();
  StartTransition();
}

void Game_Screen::StartTransition() {
  ScreenHeld = 0;
  TransitionRunning = 1;
  TransitionCountdown = TransitionDuration;
  // Has to run before TransitionBlendImage is overwritten, or a replaced pattern left from the
  // last transition would lose its last handle.
  ReleaseBlendImageUnlessPattern();
  TransitionMode = TransitionNoPattern;
  TransitionBlendImage = TransitionPattern;
  // The running transition works from these copies, so a LoadTransition in the middle of it
  // changes the next one and not this one.
  TransitionTotal = TransitionDuration;
  TransitionProgress = TransitionDuration;
}

void Game_Screen::CountDownTransition() {
  TransitionCountdown = std::max(kCountdownFloor, TransitionCountdown - FrameFactor);
  // Progress runs one step ahead of the countdown. With a duration of 20 and a FrameFactor of 1,
  // the first call gives 19 and 18, and the 20th takes progress to -1, where DrawTransition stops
  // fading.
  TransitionProgress = std::max(kCountdownFloor, TransitionCountdown - FrameFactor);
}

void Game_Screen::DrawTransition() {
  if (!TransitionRunning) return;
  platform::SetDrawBrightness(255, 255, 255);
  if (TransitionProgress >= 0 && TransitionTotal > 0) {
    // Falls from near 255 to 0: progress 18 of 20 gives 229. A plain fade uses it as the old
    // picture's opacity, while a pattern takes the rising threshold 255 - 229 = 26. The product is
    // 64-bit, so long durations do not overflow.
    int v = static_cast<int>(static_cast<int64_t>(TransitionProgress) * 255 / TransitionTotal);
    if (TransitionMode != 0) {
      platform::SetBlendMode(platform::kBlendAlpha, v);
      platform::DrawImage(0, 0, TransitionScreen, false);
    } else {
      platform::SetBlendMode(platform::kBlendAlpha, 255);
      platform::DrawImageThroughPattern(0, 0, TransitionScreen, TransitionBlendImage, 255 - v,
                                        kPatternThresholdRange, false);
    }
    return;
  }
  if (TransitionBlackout) {
    // The blackout phase has left an empty screen: fade that away over the new scene.
    CaptureTransitionScreen();
    TransitionBlackout = 0;
    ScreenHeld = 0;
    // The second phase runs for the full duration again with TransitionRunning still set, so going
    // through black takes about twice as long.
    TransitionCountdown = TransitionTotal;
    TransitionProgress = TransitionTotal;
    return;
  }
  EndTransition();
}

bool Game_Screen::ScriptsWaitForTransition() const {
  // The first phase of a blackout holds scripts even without the wait flag; in the second phase
  // the flag alone decides.
  return TransitionRunning && (TransitionWait || TransitionBlackout);
}

bool Game_Screen::StopTransition() {
  if (!ScriptsWaitForTransition()) return false;
  // EndTransition leaves the blackout flag alone; if it stayed set, the next transition would go
  // through black too.
  TransitionBlackout = 0;
  EndTransition();
  return true;
}

void Game_Screen::EndTransition() {
  TransitionRunning = 0;
  TransitionMode = -1;
  ReleaseBlendImageUnlessPattern();
}

void Game_Screen::ReleaseBlendImageUnlessPattern() {
  // An image that is still the current pattern belongs to TransitionPattern and is kept for the
  // next transition; deleting it here would leave that handle dead.
  if (TransitionBlendImage == TransitionPattern) return;
  if (TransitionBlendImage >= 1) platform::DeleteImage(TransitionBlendImage);
  TransitionBlendImage = -1;
}

void Game_Screen::ClipCursor(int32_t setting) {
  // Passing -1 applies the lock again after the window mode or CursorLockAllowed has changed.
  // Other values are limited, so 5 becomes 1 and -3 becomes 0.
  if (setting != -1) CursorLock = std::clamp(setting, 0, 1);
  if (platform::IsWindowMode() && CursorLock != 0 && CursorLockAllowed != 0) {
    // The platform confines in game-screen pixels and follows the window's place and
    // scale itself, so the whole screen is the client area at any window size.
    platform::ConfineCursor(0, 0, ScreenWidth, ScreenHeight);
  } else {
    platform::ReleaseCursor();
  }
}
