// The map's music and background sound through the sound manager.
#include "map_list_fixture.h"

namespace map_test {
namespace {

// The music list's file-name slots begin after its two entries.
constexpr int32_t kFirstMusicSlot = 2;
constexpr int32_t kFirstBackgroundSlot = 1;

class MapSoundsTest : public MapListTest {
 protected:
  // Map 1 of a list with `fields` fields, entered while music 1 (b.ogg) and background
  // sound 0 (a.ogg) play.
  void Enter(const test_support::MapListRow& row, int32_t fields = test_support::kMapListFields) {
    MapList({{}, row}, fields);
    Sound.Play(kSoundKindMusic, 1, 0, 0, -1);
    Sound.Play(kSoundKindBackground, 0, 0, 0, -1);
    Screen.LastFileSoundVolume = 90;
    Map.CurrentMapNumber = 1;
  }
};

TEST_F(MapSoundsTest, MusicByNumberOrFileAndTheVolumeStep) {
  struct Case {
    const char* name;
    int32_t music;
    std::string file;
    int32_t fields;
    int32_t current, entry_volume;
    bool playing_by_file = false;  // b.ogg plays from the first file-name slot
  };
  const Case cases[] = {
      {"a list entry", 0, "", 8, 0, 80},
      {"-1 stops", -1, "", 8, -1, 100},
      {"-2 leaves it", -2, "", 8, 1, 100},
      {"by file name", -3, "a.ogg\n60", 8, kFirstMusicSlot, 60},
      {"by file name without the field", -3, "a.ogg\n60", 5, 1, 100},
      {"the file already playing", -3, "b.ogg\n70", 8, kFirstMusicSlot, 70, true},
      // Nothing is registered: the last file volume stands.
      {"INITIALIZE", -3, "INITIALIZE", 8, -1, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::MapListRow row;
    row.music = c.music;
    row.music_file = c.file;
    Enter(row, c.fields);
    if (c.playing_by_file) {
      Sound.Play(kSoundKindMusic, Sound.PlayByFileName(kSoundKindMusic, 0, 0, 100, 100, 0, "b.ogg"), 0, 0,
                 -1);
      ASSERT_EQ(SystemState.CurrentBgm, kFirstMusicSlot);
    }
    SystemState.BgmMasterVolume = 50;
    Map.PlaySounds();
    EXPECT_EQ(SystemState.CurrentBgm, c.current);
    EXPECT_EQ(Screen.BgmEntryVolume, c.entry_volume);
    EXPECT_EQ(SystemState.CurrentBgmVolume, c.entry_volume);
    EXPECT_EQ(Sound.bgmVolume, c.entry_volume / 2);
    // The map's volume holds from the next update on.
    EXPECT_EQ(Sound.bgmFadeLeft, 0);
    EXPECT_EQ(Sound.bgmFadeTotal, 1);
  }
}

TEST_F(MapSoundsTest, BackgroundSoundByFileAndItsNothingToPlayRule) {
  test_support::MapListRow row;
  row.background = -3;
  row.background_file = "b.ogg";
  Enter(row);
  Map.PlaySounds();
  EXPECT_EQ(SystemState.CurrentBgs, kFirstBackgroundSlot);
  EXPECT_EQ(Screen.BgsEntryVolume, 100);
  EXPECT_EQ(SystemState.CurrentBgsVolume, 100);
  EXPECT_EQ(Sound.bgsFadeLeft, 0);

  // Too few fields: nothing is started, the volume step still runs.
  Enter(row, 6);
  Screen.BgsEntryVolume = 30;
  Map.PlaySounds();
  EXPECT_EQ(SystemState.CurrentBgs, 0);
  EXPECT_EQ(Sound.bgsVolume, 30);

  // Naming the sound that already plays gives nothing to play; that result is still
  // played (and stops the sound) unless the current number is -3.
  row.background_file = "a.ogg";
  for (int32_t current : {kFirstBackgroundSlot, -3}) {
    SCOPED_TRACE(current);
    Enter(row);
    const int32_t slot = Sound.PlayByFileName(kSoundKindBackground, 0, 0, 100, 100, 0, "a.ogg");
    Sound.Play(kSoundKindBackground, slot, 0, 0, -1);
    ASSERT_EQ(SystemState.CurrentBgs, kFirstBackgroundSlot);
    SystemState.CurrentBgs = current;
    Map.PlaySounds();
    EXPECT_EQ(SystemState.CurrentBgs, current == -3 ? -3 : -1);
  }
}

}  // namespace
}  // namespace map_test
