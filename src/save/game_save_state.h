#pragma once
// Game_SaveState: one snapshot of the part of a game that a save file keeps, its parts
// in the order the file stores them. The save manager holds one per save file name;
// it is filled from the live game by a save, from its file by a read, and changed in
// place by the variable writes into save files.
//
// RestoreLive reads a file's blocks from the save stream into the snapshot, or, for a
// load proper, into the live game after resetting what the load replaces.

#include <cstdint>
#include <string>

#include "data/database.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "state/game_input_replay.h"
#include "state/game_system_state.h"

// What a load into the live game calls outside the game-state records it replaces.
// The default runs the real subsystems; tests log the calls to check the order.
class SaveRestoreServices {
 public:
  virtual ~SaveRestoreServices() = default;
  // Steps 1 and 2: no fade; then the graphic cache before every kit image.
  virtual void StopSound(int32_t kind);
  virtual void ClearGraphicCache();
  virtual void DeleteAllImages();
  // Step 3.
  virtual void MakeTransitionBuffers();
  // Step 5.
  virtual void ChooseDefaultFonts();
  virtual void ClearFonts();
  virtual void LoadIcons();
  // Step 6: the live pictures together with every cached picture image.
  virtual void ClearPictures();
  // Step 7, in test play only.
  virtual void ReloadCommonEvents();
  // Step 9: the sound-effect list is forgotten; nothing stops.
  virtual void ForgetSoundEffects();
  // Step 10.
  virtual void LoadDatabases();
  // Steps 13 and 14.
  virtual void LoadTransition(int32_t number, int32_t frames, uint8_t flag);
  virtual void SetSlotFont(int slot, const std::string& name);
};

// Tests put recording stand-ins in place of the real services; nullptr restores them.
void SetSaveRestoreServicesForTest(SaveRestoreServices* services);

class Game_SaveState {
 public:
  // Fresh parts; the store reads the snapshot's own system block; system variable 24
  // is 0; the replay recording holds its seed entry.
  Game_SaveState();
  ~Game_SaveState() = default;
  Game_SaveState(const Game_SaveState& other);
  // The system block is copied (it has no move), every other part moved.
  Game_SaveState& operator=(Game_SaveState&& other);
  // Destroys and frees a snapshot held on the heap.
  static void Delete(Game_SaveState* state);

  // Reads items 4 to 10 of the file in the save stream, positioned after the header:
  // without `live` into this snapshot, with it into the live game. Failures show only
  // in the stream's overrun flag. Always true.
  bool RestoreLive(bool live, bool replay);

  // Copy-assigns the live game into the snapshot (the replay recording stays).
  void CaptureLive();
  // Every part but the replay recording made fresh; system variable 24 is then 0.
  void RenewParts();
  void PointStoreAtOwnSystem();

  Game_Map MapState;
  Game_SystemState System;
  // The main interpreter's copy, taken and renewed with the system block; the save
  // file does not keep it.
  Game_EventInterpreter Interpreter;
  Game_VariableStore Variables;
  Game_Player Hero;
  Game_PictureList Pictures;
  Game_Database Database;
  Game_InputReplay Replay;

 private:
  void ReadIntoSnapshot();
  void ReadIntoLiveGame(SaveRestoreServices& s);
};
