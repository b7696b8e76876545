/*
 * Hands each call of the map scene's frame on to whatever does the work: the scene's own windows
 * and layers, the global sound, map, player, picture, screen and save objects, or a free function.
 * The class holds no state and enforces no order, so the code that runs the frame decides when and
 * how often a step happens. Methods that take a scene, interpreter, slot or sprite act on the
 * object given, while the others reach for a global. Fixed arguments are filled in here, so the
 * frame never sees them.
 */
#include "shell/scene_frame_services.h"

#include "data/database_name_maps.h"
#include "data/graphic_cache.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "net/game_download.h"
#include "pictures/game_picture_list.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "shell/game_scene.h"
#include "sound/game_sound.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/debug_overlay.h"
#include "testplay/debug_window.h"

void SceneFrameServices::ChangeMap(Game_Scene& scene) { scene.ChangeMap(); }
void SceneFrameServices::RefreshTilemap(Game_Scene& scene) { scene.Tilemap.Refresh(); }
void SceneFrameServices::LoadTileset(Game_Scene& scene) { scene.Tilemap.LoadTileset(); }

void SceneFrameServices::CloseChoiceWindow(Game_Scene& scene) { scene.ChoiceWindow.Close(); }
// The leading :: picks the free function. Without it the name would be found in the class first,
// and the method would call itself without end.
void SceneFrameServices::ClearGraphicCache() { ::ClearGraphicCache(); }
void SceneFrameServices::ResetScene(Game_Scene& scene) { scene.Reset(); }
void SceneFrameServices::LoadChoiceSkin(Game_Scene& scene) { scene.ChoiceWindow.LoadSkin(); }
void SceneFrameServices::CloseMessageWindow(Game_Scene& scene) { scene.MessageWindow.Close(); }
void SceneFrameServices::LoadCursorImage(Game_Scene& scene) { scene.MessageWindow.LoadCursorImage(); }
void SceneFrameServices::LoadSoundByName(int32_t kind, int32_t number, const std::string& file_name) {
  Sound.LoadByName(kind, number, file_name);
}
void SceneFrameServices::TakeSoundHandleOfName(int32_t kind, int32_t number, const std::string& name) {
  // This loads nothing. The name must already be in the sound object's cache for that kind, or the
  // entry ends up with handle 0.
  Sound.TakeHandleOfName(kind, number, name);
}
void SceneFrameServices::PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start) {
  // The fifth argument is always 0 on this path, while PlaySe and the title start's ResetSounds
  // pass -1.
  Sound.Play(kind, number, fade, start, 0);
}
void SceneFrameServices::LinkDatabases() { ::LinkDatabases(); }
// Takes another route than the title start, which empties the name maps and calls
// LoadCommonEventFile itself. The method returns nothing, so its caller gets no result to test.
void SceneFrameServices::LoadCommonEvents() { ReloadCommonEventTable(); }
void SceneFrameServices::PrepareCommonEventJumps() { ::PrepareCommonEventJumps(); }
void SceneFrameServices::ReloadMapTiles(int32_t map_number) { Map.ReloadTiles(map_number); }
// Gives Reset the same argument as the title start does, so both take the same path through it.
void SceneFrameServices::ResetMainInterpreter() { MainInterpreter.Reset(1); }

void SceneFrameServices::UpdateMap() { Map.Update(); }
void SceneFrameServices::UpdatePlayer(int32_t input_part, int32_t movement_part) {
  Player.Update(input_part, movement_part);
}
void SceneFrameServices::UpdatePanorama(Game_Scene& scene) { scene.Panorama.UpdateScroll(); }
void SceneFrameServices::UpdateFog(Game_Scene& scene) { scene.Fog.UpdateScroll(); }
void SceneFrameServices::PollDownload() { Download.Poll(); }
// The caller chooses the interpreter, unlike ResetMainInterpreter, which is tied to the global
// one, so a frame can call this for several interpreters in turn.
void SceneFrameServices::UpdateInterpreter(Game_EventInterpreter& interpreter) { interpreter.Update(); }
void SceneFrameServices::RunParallelSlot(Game_ParallelCommonEventSlot& slot) { slot.RunFrame(); }
void SceneFrameServices::ApplyEventLoad() { ::ApplyEventLoad(); }
void SceneFrameServices::UpdateChoiceWindow(Game_Scene& scene) { scene.ChoiceWindow.Update(); }
void SceneFrameServices::UpdateMessageWindow(Game_Scene& scene) { scene.MessageWindow.Update(); }
void SceneFrameServices::UpdatePictures() { PictureList.Update(); }
void SceneFrameServices::UpdateSound() { Sound.Update(); }
void SceneFrameServices::CountDownTransition() { Screen.CountDownTransition(); }
bool SceneFrameServices::WindowActive() { return platform::IsWindowActive(); }
void SceneFrameServices::ClipCursor() { Screen.ClipCursor(-1); }
void SceneFrameServices::UpdateCounters() { SystemState.UpdateCounters(); }

void SceneFrameServices::FlushPendingSaves() { SaveManager.FlushPending(); }
// The platform's counter is passed on unscaled, so the unit in the method's name is the platform
// function's own.
int64_t SceneFrameServices::NowUs() { return platform::GetNowHiPerformanceCount(); }
void SceneFrameServices::LoadChip(Game_CharacterSprite& sprite) { sprite.LoadChip(); }

void SceneFrameServices::DrawFilters(int pass) { SystemState.DrawFilters(pass); }
void SceneFrameServices::DrawTransition() { Screen.DrawTransition(); }
void SceneFrameServices::DrawMap(Game_Scene& scene) { scene.DrawMap(); }
void SceneFrameServices::DrawPositiveTone() { SystemState.DrawTone(true, false); }
int SceneFrameServices::CaptureMapLayer() {
  return SystemState.CaptureScreen(Game_SystemState::kCaptureMapLayer);
}
void SceneFrameServices::ReloadPictureImage(const std::string& image_name) {
  PictureList.ReloadImage(image_name);
}
// One call draws one class only. What appears between two classes of pictures is settled by the
// order in which the frame makes its calls.
void SceneFrameServices::DrawPictureLayer(int32_t number_class) { PictureList.DrawLayer(number_class); }
void SceneFrameServices::DrawMessageWindow(Game_Scene& scene) { scene.MessageWindow.Draw(); }
void SceneFrameServices::DrawChoiceWindow(Game_Scene& scene) { scene.ChoiceWindow.Draw(); }
void SceneFrameServices::DrawStringInput(Game_EventInterpreter& interpreter) {
  interpreter.DrawStringInput();
}
void SceneFrameServices::DrawDebugOverlay() { ::DrawDebugOverlay(); }
void SceneFrameServices::RefreshDebugWindow() { ::RefreshDebugWindow(); }
