#pragma once
// A game folder whose system database holds a map list and the sound lists, with the
// sound manager started as a title start leaves it, for the map's load and sounds.

#include <vector>

#include "data/database.h"
#include "interpreter/common_events.h"
#include "map/game_map.h"
#include "sound/sound_fixture.h"
#include "support/map_list_writer.h"

namespace map_test {

class MapListTest : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("a.ogg", sound_test::ToneWav(1000));
    File("b.ogg", sound_test::ToneWav(1000));
    Map = Game_Map();
  }
  void TearDown() override {
    Map = Game_Map();
    CommonEventTable.assign(1, Game_CommonEvent());
    SoundTest::TearDown();
  }

  // Writes and loads the system database: the map list with `fields` fields, then
  // music a.ogg at 80 % and b.ogg, background sound a.ogg, each list followed by its
  // ten file-name slots.
  void MapList(const std::vector<test_support::MapListRow>& rows,
               int32_t fields = test_support::kMapListFields) {
    using test_support::SoundListType;
    std::vector<database_writer::StoredType> types = {
        test_support::MapListType(rows, fields),
        SoundListType({{"a.ogg", 80}, {"b.ogg"}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}),
        SoundListType({{"a.ogg"}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}),
        SoundListType(std::vector<test_support::SoundListEntry>(10))};
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(
        DataFolderPath, "BasicData/SysDataBase", database_writer::DatFile(types),
        database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size()))));
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    ASSERT_EQ(SystemDatabase.Load(kSystemDatabaseBase), 1);
    StartTitle();
  }
};

}  // namespace map_test
