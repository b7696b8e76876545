#pragma once
// ReloadGameData: the test-play reload. The game's creator edits the common events,
// databases, tilesets or maps and sees them at once: the data is read again while the
// variables, the changeable database, the hero, the party, the pictures and the map's
// scroll stay as they are.

#include <cstdint>

// What the reload calls outside the common-event table and the records it puts back.
// The default runs the real subsystems; tests log the calls to check the order.
class ReloadGameDataServices {
 public:
  virtual ~ReloadGameDataServices() = default;
  virtual void LoadCommonEvents();
  // The user and system databases, not the changeable one, and their name maps.
  virtual void LoadDatabases();
  virtual void BuildDatabaseNameMaps();
  virtual void PrepareCommonEventJumps();
  virtual void LoadTileSets();
  virtual void ResetSound();
  virtual void ResetMainInterpreter();
  virtual void LinkDatabases();
  // Builds the map's parallel common events anew too.
  virtual void LoadMap(int32_t map_number);
  virtual void PlayMapSounds();
};

void ReloadGameData(ReloadGameDataServices& services);
void ReloadGameData();
