#pragma once
// What one frame of the map scene calls outside the shell's own records and the kit's
// draw context. The default runs the real subsystems; tests log the calls to check
// the frame's order.

#include <cstdint>
#include <string>

class Game_Scene;
class Game_EventInterpreter;
class Game_CharacterSprite;
struct Game_ParallelCommonEventSlot;

class SceneFrameServices {
 public:
  virtual ~SceneFrameServices() = default;

  // Start of the frame.
  virtual void ChangeMap(Game_Scene& scene);
  virtual void RefreshTilemap(Game_Scene& scene);
  virtual void LoadTileset(Game_Scene& scene);

  // The scene reset.
  virtual void CloseChoiceWindow(Game_Scene& scene);
  virtual void ClearGraphicCache();
  virtual void ResetScene(Game_Scene& scene);
  virtual void LoadChoiceSkin(Game_Scene& scene);
  virtual void CloseMessageWindow(Game_Scene& scene);
  virtual void LoadCursorImage(Game_Scene& scene);
  virtual void LoadSoundByName(int32_t kind, int32_t number, const std::string& file_name);
  virtual void TakeSoundHandleOfName(int32_t kind, int32_t number, const std::string& name);
  virtual void PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start);
  virtual void LinkDatabases();
  virtual void LoadCommonEvents();
  virtual void PrepareCommonEventJumps();
  virtual void ReloadMapTiles(int32_t map_number);
  virtual void ResetMainInterpreter();

  // The updates.
  virtual void UpdateMap();
  virtual void UpdatePlayer(int32_t input_part, int32_t movement_part);
  virtual void UpdatePanorama(Game_Scene& scene);
  virtual void UpdateFog(Game_Scene& scene);
  virtual void PollDownload();
  virtual void UpdateInterpreter(Game_EventInterpreter& interpreter);
  virtual void RunParallelSlot(Game_ParallelCommonEventSlot& slot);
  // The load a script asked for, after every interpreter of the frame has run.
  virtual void ApplyEventLoad();
  virtual void UpdateChoiceWindow(Game_Scene& scene);
  virtual void UpdateMessageWindow(Game_Scene& scene);
  virtual void UpdatePictures();
  virtual void UpdateSound();
  virtual void CountDownTransition();
  virtual bool WindowActive();
  virtual void ClipCursor();
  virtual void UpdateCounters();

  // The tail.
  virtual void FlushPendingSaves();
  virtual int64_t NowUs();
  virtual void LoadChip(Game_CharacterSprite& sprite);

  // The draw.
  virtual void DrawFilters(int pass);
  virtual void DrawTransition();
  virtual void DrawMap(Game_Scene& scene);
  virtual void DrawPositiveTone();
  // 1 when a new capture of the map layer was taken.
  virtual int CaptureMapLayer();
  virtual void ReloadPictureImage(const std::string& image_name);
  virtual void DrawPictureLayer(int32_t number_class);
  virtual void DrawMessageWindow(Game_Scene& scene);
  virtual void DrawChoiceWindow(Game_Scene& scene);
  virtual void DrawStringInput(Game_EventInterpreter& interpreter);
  virtual void DrawDebugOverlay();
  virtual void RefreshDebugWindow();
};
