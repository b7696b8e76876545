// Game_Scene::UpdateFrame: one frame of the map scene. The pending map change and
// reset, the updates in the order of the game's data version, the pending saves, and
// the drawing in its fixed order.
#include <algorithm>
#include <string>

#include "base/data_folder.h"
#include "base/debug_text.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "platform/graphics.h"
#include "save/deferred_load.h"
#include "shell/game_scene.h"
#include "shell/scene_frame_services.h"
#include "sound/game_sound.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// Games made with a newer data version than this run the newer update order.
constexpr int16_t kOlderOrderLastDataVersion = 230;
constexpr int32_t kCounterWrap = 10'000'000;
constexpr int32_t kResetFadeFrames = 20;
// A music or background-sound number that stands for a sound played by file name.
constexpr int32_t kPlayedByFileName = -3;
// So that the reset's play calls start both sounds afresh.
constexpr int32_t kNoCurrentSound = -100;
constexpr int32_t kSoundFileSlots = 10;
constexpr int32_t kMusicListType = 1;
constexpr int32_t kBackgroundListType = 2;
constexpr int32_t kNumberClassLower = 0;
constexpr int32_t kNumberClassUpper = 1;
constexpr const char* kMapScreenshotSource = "<MAP_SCREENSHOT>";

// What one kind of sound played by file name keeps in the system state.
struct FileSound {
  int32_t kind;
  int32_t list_type;
  const std::string& file;
  int32_t volume;
  int32_t pitch;
  int32_t extra;
};

// A sound that played by file name goes on the kind's first file slot again, with its
// list entry written anew; one with no file recorded stops.
int32_t RegisterFileSound(int32_t number, const FileSound& sound, SceneFrameServices& s) {
  const int32_t slot = Screen.SoundFileSlotBase[sound.kind];
  if (number != kPlayedByFileName && number < slot) return number;
  if (sound.file.empty()) return -1;
  SystemDatabase.SetString(sound.list_type, slot, 0, sound.file);
  SystemDatabase.SetInt(sound.list_type, slot, 1, sound.volume);
  SystemDatabase.SetInt(sound.list_type, slot, 2, sound.pitch);
  SystemDatabase.SetInt(sound.list_type, slot, 3, sound.extra);
  s.LoadSoundByName(sound.kind, slot, sound.file);
  s.TakeSoundHandleOfName(sound.kind, slot, DataFolder + sound.file);
  // The ten file slots are used in turn, as the sound manager itself uses them.
  int32_t& next = Screen.SoundFileSlotNext[sound.kind];
  next = (next + 1) % kSoundFileSlots;
  return slot;
}

void RestartSounds(SceneFrameServices& s) {
  int32_t music = SystemState.CurrentBgm;
  int32_t background = SystemState.CurrentBgs;
  Screen.ResetPending = 0;
  SaveLoadedByEvent = 0;
  SystemState.CurrentBgm = kNoCurrentSound;
  SystemState.CurrentBgs = kNoCurrentSound;
  const Game_SystemState& st = SystemState;
  music = RegisterFileSound(music,
                            {kSoundKindMusic, kMusicListType, st.CurrentBgmFile, st.CurrentBgmVolume,
                             st.CurrentBgmPitch, st.CurrentBgmExtra},
                            s);
  background = RegisterFileSound(background,
                                 {kSoundKindBackground, kBackgroundListType, st.CurrentBgsFile,
                                  st.CurrentBgsVolume, st.CurrentBgsPitch, st.CurrentBgsExtra},
                                 s);
  s.PlaySound(kSoundKindMusic, music, kResetFadeFrames, 0);
  s.PlaySound(kSoundKindBackground, background, kResetFadeFrames, 0);
}

void ReloadCommonEvents(SceneFrameServices& s) {
  s.LoadCommonEvents();
  s.PrepareCommonEventJumps();
}

void UpdateInterpreters(SceneFrameServices& s) {
  s.UpdateInterpreter(MainInterpreter);
  // A script may add or remove slots while it runs.
  for (size_t n = 0; n < Map.ParallelSlots.size(); ++n) s.RunParallelSlot(Map.ParallelSlots[n]);
  // Now that no script runs, a load a script asked for may replace them all.
  if (EventLoadPending()) s.ApplyEventLoad();
}

bool FrameEndsEarly() { return SaveLoadedByEvent || Screen.ResetPending || Screen.SceneState == -1; }

}  // namespace

// The frame's own steps, in the order they run.
class SceneFrame {
 public:
  SceneFrame(Game_Scene& scene, SceneFrameServices& services) : scene_(scene), s_(services) {}

  void Run() {
    if (Map.CurrentMapNumber == -1) s_.ChangeMap(scene_);
    if (Screen.SceneState == -1 || !UpdateGame()) {
      StoreUpdateTime();
      return;
    }
    if (!RunTail()) return;
    Draw();
  }

 private:
  // False when the frame ended early.
  bool UpdateGame() {
    if (Screen.ResetPending) ResetScene();
    // Scripts may write any value into the counter; the step must not overflow.
    SystemState.FrameCounter = static_cast<int32_t>((int64_t{SystemState.FrameCounter} + 1) % kCounterWrap);
    if (Screen.TilemapRefresh) {
      Screen.TilemapRefresh = 0;
      s_.RefreshTilemap(scene_);
      if (SystemState.CustomTileImages == 1) s_.LoadTileset(scene_);
    }
    if (Game_Settings::GetValue(kSettingValueDataVersion) > kOlderOrderLastDataVersion)
      return UpdateNewerOrder();
    return UpdateOlderOrder();
  }

  void ResetScene() {
    Screen.StringInputActive = 0;
    SystemState.StringInputState = -1;
    s_.CloseChoiceWindow(scene_);
    s_.ClearGraphicCache();
    s_.ResetScene(scene_);
    s_.LoadChoiceSkin(scene_);
    s_.CloseMessageWindow(scene_);
    s_.LoadCursorImage(scene_);
    RestartSounds(s_);
    s_.LinkDatabases();
    ReloadCommonEvents(s_);
    if (Screen.MapTilesReload) s_.ReloadMapTiles(Map.CurrentMapNumber);
    s_.ResetMainInterpreter();
    KeepEventLooks = 1;
    s_.UpdateMap();
    KeepEventLooks = 0;
    if (Screen.ClearAfterReset) {
      platform::ClearDrawTarget();
      platform::ScreenFlip();
      Screen.ClearAfterReset = 0;
    }
  }

  bool UpdateNewerOrder() {
    s_.UpdateMap();
    s_.UpdatePlayer(0, 1);
    s_.UpdatePanorama(scene_);
    s_.UpdateFog(scene_);
    s_.PollDownload();
    UpdateInterpreters(s_);
    if (FrameEndsEarly()) return false;
    s_.UpdatePlayer(1, 0);
    UpdateAfterHero();
    return true;
  }

  bool UpdateOlderOrder() {
    s_.UpdateMap();
    UpdateInterpreters(s_);
    if (FrameEndsEarly()) return false;
    s_.UpdatePlayer(1, 1);
    UpdateAfterHero();
    s_.UpdatePanorama(scene_);
    s_.UpdateFog(scene_);
    s_.PollDownload();
    return true;
  }

  // Map change, windows, pictures, sound, countdowns: the same in both orders.
  void UpdateAfterHero() {
    if (Screen.MapChangeRequested) s_.ChangeMap(scene_);
    s_.UpdateChoiceWindow(scene_);
    s_.UpdateMessageWindow(scene_);
    s_.UpdatePictures();
    s_.UpdateSound();
    s_.CountDownTransition();
    if (s_.WindowActive()) s_.ClipCursor();
    s_.UpdateCounters();
  }

  // Entry 0 holds the frame's start until here, then the frame's update time.
  void StoreUpdateTime() { Screen.UpdateTimes[0] = s_.NowUs() - Screen.UpdateTimes[0]; }

  // False when the frame does not draw.
  bool RunTail() {
    s_.FlushPendingSaves();
    StoreUpdateTime();
    // Quarter pixels to pixels, truncating toward zero.
    scene_.Tilemap.TilemapViewX = Map.ScrollX / 4;
    scene_.Tilemap.TilemapViewY = Map.ScrollY / 4;
    if (Screen.SpritesRefresh) RefreshEventChips();
    scene_.FlipPending = 0;
    return scene_.DrawThisFrame && !Screen.ScreenHeld;
  }

  // Sprites are bound at the last reset, events may have come or gone since.
  void RefreshEventChips() {
    const size_t count = std::min(Map.Events.size(), scene_.EventSprites.size());
    for (size_t i = 0; i < count; ++i) s_.LoadChip(scene_.EventSprites[i]);
  }

  void Draw() {
    scene_.FlipPending = 1;
    const int64_t start = s_.NowUs();
    s_.DrawFilters(Game_SystemState::kFilterPassStart);
    platform::ClearDrawTarget();
    scene_.DrawAccumulator = 0.0f;
    platform::SetDrawMode(platform::kDrawNearest);
    if (Screen.TransitionBlackout) {
      s_.DrawTransition();
    } else {
      DrawScene();
    }
    s_.DrawDebugOverlay();
    s_.DrawFilters(Game_SystemState::kFilterPassLast);
    if (DebugTextChanged) {
      DebugTextChanged = false;
      s_.RefreshDebugWindow();
    }
    Screen.SpritesRefresh = 0;
    Screen.DrawTimes[0] = s_.NowUs() - start;
  }

  // Draw steps 5 to 16: everything but a blackout's transition.
  void DrawScene() {
    SetToneBrightness();
    if (SystemState.MapVisible) {
      s_.DrawMap(scene_);
    } else {
      platform::SetBlendMode(platform::kBlendNone, 255);
      platform::DrawImage(0, 0, Screen.StillScreen, false);
    }
    s_.DrawPositiveTone();
    platform::SetDrawBrightness(255, 255, 255);
    platform::SetDrawMode(SmoothScaling);
    s_.DrawFilters(Game_SystemState::kFilterPassMapLayer);
    if (s_.CaptureMapLayer() == 1) s_.ReloadPictureImage(kMapScreenshotSource);
    s_.DrawPictureLayer(kNumberClassLower);
    platform::SetDrawBrightness(255, 255, 255);
    s_.DrawMessageWindow(scene_);
    s_.DrawChoiceWindow(scene_);
    s_.DrawPictureLayer(kNumberClassUpper);
    platform::SetDrawMode(platform::kDrawNearest);
    DrawFlash();
    s_.DrawTransition();
    DrawStringInputs();
  }

  // The darkening part of the tone: a negative component dims its colour.
  static void SetToneBrightness() {
    const auto& tone = SystemState.ToneCurrent;
    if (tone[0] > 0 && tone[1] > 0 && tone[2] > 0) return;
    auto dimmed = [](int16_t part) { return part <= 0 ? 255 + part : 255; };
    platform::SetDrawBrightness(dimmed(tone[0]), dimmed(tone[1]), dimmed(tone[2]));
  }

  static void DrawFlash() {
    if (SystemState.FlashFramesLeft <= 0) return;
    // A total below 1 counts as 1 and the alpha stays within 0..255.
    platform::SetBlendMode(platform::kBlendAlpha, SystemState.FlashAlpha());
    platform::SetDrawBrightness(255, 255, 255);
    const auto& colour = SystemState.FlashColour;
    platform::DrawBox(0, 0, ScreenWidth, ScreenHeight, platform::ColorOf(colour[0], colour[1], colour[2]),
                      true);
  }

  void DrawStringInputs() {
    s_.DrawStringInput(MainInterpreter);
    for (Game_Event& event : Map.Events) {
      if (!event.Interpreters.empty()) s_.DrawStringInput(event.Interpreters.front());
    }
    for (Game_ParallelCommonEventSlot& slot : Map.ParallelSlots) {
      if (slot.Interpreter) s_.DrawStringInput(*slot.Interpreter);
    }
  }

  Game_Scene& scene_;
  SceneFrameServices& s_;
};

void Game_Scene::UpdateFrame(SceneFrameServices& services) { SceneFrame(*this, services).Run(); }

void Game_Scene::UpdateFrame() {
  SceneFrameServices services;
  UpdateFrame(services);
}
