#pragma once
// The title (re)start sequence: puts the whole game state into its starting
// condition. It runs once right after start-up and again whenever the scene state
// becomes 0 (a return to the title).

#include <cstdint>
#include <string>
#include <string_view>

class Game_Scene;

// 1 until the first title start has passed its database step.
extern uint8_t FirstTitleStart;

// What the sequence calls outside the shell's own records. The default runs the real
// subsystems; tests log the calls to check the order.
class TitleStartServices {
 public:
  virtual ~TitleStartServices() = default;
  // Step 1.
  virtual void SetBackScreenAsTarget();
  virtual void ClearGraphicCache();
  virtual void DeleteAllImages();
  virtual void ClearMaskScreen();
  virtual void MakeTransitionBuffers();
  virtual void ClearPictures();
  virtual void RecreateScreens(Game_Scene& scene);
  // Steps 2 and 4: 1 when Game.dat was read.
  virtual int LoadGameSettings(std::string_view path, bool report_missing);
  virtual void ApplyKitSettings(bool keep_running_inactive, bool mouse_cursor_visible);
  // Step 5: 0 when the file could not be read.
  virtual int LoadCommonEvents();
  // After step 5 failed: the game cannot run, and the exit says so by its status.
  // Never returns in the program; tests only note it.
  virtual void ExitGame();
  virtual void UpdateWindowCaption(int step);
  // Step 8.
  virtual void PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t flag);
  virtual void UpdateSound();
  virtual void DeleteAllSounds();
  virtual void RenewSoundManager();
  // Step 10.
  virtual void SeedRandom(uint32_t seed);
  // Steps 11 and 12.
  virtual void LoadDatabases();
  virtual void ChooseDefaultFonts();
  virtual void LoadIcons();
  // Step 15.
  virtual void LoadChangeableDatabase();
  virtual void SetHeroGraphic(const std::string& file_name);
  // Steps 16 to 18.
  virtual void ResetInputControl();
  virtual void SetSystemVariable(int32_t n, int32_t value);
  virtual void ApplyHeroSettings();
  // Steps 22 to 26.
  virtual void LoadTileSets();
  virtual void BuildDatabaseNameMaps();
  virtual void PrepareCommonEventJumps();
  virtual void ResetMainInterpreter();
  virtual void LinkDatabases();
};

// The game-settings file beside the data folder's BasicData, and beside the program.
inline constexpr const char* kGameDatName = "Game.dat";
// System database type and item that give the map and tile where a new game starts.
inline constexpr int32_t kStartPositionType = 7;

// Runs the sequence. False when the common events could not be read, after the exit
// routine was called (which in the program does not return).
bool RunTitleStart(Game_Scene& scene, TitleStartServices& services);
bool RunTitleStart(Game_Scene& scene);
