// Sounds named by file: the text, the ten slots, updates in place.
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::SoundListEntry;

// Registers sounds through Sound.PlayByFileName and reads the outcome back from SystemDatabase,
// where the type is the sound kind plus one and fields 0 to 3 hold name, volume, pitch and loop. A
// positive result is a slot number that the caller must still hand to Sound.Play; -1 marks text
// that was refused, and -10 means there is nothing new to play. Slots follow the listed entries,
// so the one-entry lists set up here make the first slot 1.
class FileNameTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("a.ogg", ToneWav(1000));
    File("b.ogg", ToneWav(1000));
    std::vector<SoundListEntry> list = {{"a.ogg"}};  // slots 1 .. 10
    Lists({list, list, list});
  }
};

TEST_F(FileNameTest, TextsAndResults) {
  struct Row {
    std::string text;
    int32_t result;
    std::string file;
    int32_t volume, pitch, loop, last_volume;
  };
  // The lines after the name replace the volume, pitch and loop arguments in that order. The last
  // row shows how loosely they are read: " -8x" gives -8, "+9" gives 9, and the fifth line is
  // ignored.
  const Row rows[] = {
      {"", -1, "", 0, 0, 0, 90},
      {"\nx", -1, "", 0, 0, 0, 90},
      {"a\nb", -1, "", 0, 0, 0, 90},
      {"b.ogg", 1, "b.ogg", 90, 70, 5, 90},
      {"b.ogg\r\n80\r\n120\r\n3000", 1, "b.ogg", 80, 120, 3000, 80},
      {"b.ogg\n -8x\n+9\n12\n34", 1, "b.ogg", -8, 9, 12, -8},
  };
  for (const Row& row : rows) {
    // Every accepted row expects slot 1, which holds only if the slot counter starts over for each
    // row.
    StartTitle();
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Sound.PlayByFileName(0, 0, 5, 90, 70, 0, row.text), row.result);
    // The volume is recorded even when the text is refused: those rows expect the argument, 90.
    EXPECT_EQ(Screen.LastFileSoundVolume, row.last_volume);
    if (row.result < 0) continue;
    EXPECT_EQ(SystemDatabase.GetString(1, 1, 0), row.file);
    EXPECT_EQ(SystemDatabase.GetInt(1, 1, 1), row.volume);
    EXPECT_EQ(SystemDatabase.GetInt(1, 1, 2), row.pitch);
    EXPECT_EQ(SystemDatabase.GetInt(1, 1, 3), row.loop);
  }
}

TEST_F(FileNameTest, InitializeStopsAndResets) {
  Sound.Play(0, 0, 0, 0, 0);
  // Other volumes in this fixture scale by 2.5, so finding 1.0 afterwards shows that the field was
  // left alone and not set again.
  Sound.volumeMultiplier = 1.0;
  EXPECT_EQ(Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "INITIALIZE"), -10);
  EXPECT_EQ(SystemState.CurrentBgm, -1);
  EXPECT_EQ(Sound.bgmHandle, 0);
  EXPECT_FALSE(Sound.initialised);
  EXPECT_EQ(Sound.volumeMultiplier, 1.0);  // a reset keeps it
  EXPECT_EQ(Handle(0, 0), 0);
}

TEST_F(FileNameTest, TheEleventhFileReusesTheFirstSlot) {
  std::vector<int32_t> slots;
  // Even turns register b.ogg, so the first and the eleventh call (i = 0 and i = 10) both name it,
  // and slot 1 ends up holding b.ogg.
  for (int i = 0; i < 11; ++i) slots.push_back(Sound.PlayByFileName(2, 0, 0, 100, 100, 0, i % 2 ? "a.ogg" : "b.ogg"));
  EXPECT_EQ(slots, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
  // Each registration empties the name of the slot used before it.
  for (int slot = 2; slot <= 10; ++slot) EXPECT_EQ(SystemDatabase.GetString(3, slot, 0), "") << slot;
  EXPECT_EQ(SystemDatabase.GetString(3, 1, 0), "b.ogg");
  // The counter holds the slot handed out last, not the one to come.
  EXPECT_EQ(Screen.SoundFileSlotNext[2], 1);
}

TEST_F(FileNameTest, SlotsBeyondTheListGrowIt) {
  SystemDatabase.ResizeType(1, 5);
  EXPECT_EQ(SystemDatabase.GetDataCount(1), 5);
  // With 8 as the last slot the next is 9, beyond the five rows left. The list must grow to ten
  // rows, 0 to 9, before the name can be stored.
  Screen.SoundFileSlotNext[0] = 8;
  EXPECT_EQ(Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "b.ogg"), 9);
  EXPECT_EQ(SystemDatabase.GetDataCount(1), 10);
  EXPECT_EQ(SystemDatabase.GetString(1, 9, 0), "b.ogg");
}

TEST_F(FileNameTest, PlayingMusicIsRampedInPlace) {
  const int32_t slot = Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "b.ogg");
  Sound.Play(0, slot, 0, 0, 0);
  // The first update leaves the music at its fade-in volume and the second brings it to the
  // target, so the ramp below starts from full volume.
  Sound.Update();
  Sound.Update();
  const int h = Sound.bgmHandle;
  Log();
  EXPECT_EQ(Sound.PlayByFileName(0, -5, 0, 40, 150, 0, "b.ogg"), -10);
  EXPECT_EQ(Sound.bgmFadeLeft, 1);  // at least one frame
  EXPECT_EQ(Sound.bgmVolume, 40);
  EXPECT_EQ(SystemState.CurrentBgmVolume, 40);
  EXPECT_EQ(SystemState.CurrentBgmPitch, 150);
  // Pitch changes at once, 44100 * 150 / 100 = 66150, while the volume waits for the updates. The
  // exact match also proves that nothing was reloaded or restarted.
  EXPECT_EQ(Log(), (std::vector<std::string>{"frequency " + std::to_string(h) + " 66150"}));
  Sound.Update();
  Sound.Update();
  // The ramp starts at the old level, 100 * 2.5 = 250, and ends at 40 * 2.5 = 100.
  EXPECT_EQ(Volumes(Log(), h), (std::vector<int>{250, 100}));

  // A start position loads the file afresh: a new sound, played as a new slot.
  const int32_t again = Sound.PlayByFileName(0, 0, 0, 100, 100, 2000, "b.ogg");
  EXPECT_EQ(again, slot + 1);
  EXPECT_NE(musicNameCache.at("Data/b.ogg"), h);
  EXPECT_TRUE(Has(Log(), "delete " + std::to_string(h) + " 0"));
}

// The record of a sound changed in place keeps its percent, so that playing it again
// from the record, as a load or a reset does, is heard at the same volume.
TEST_F(FileNameTest, ARampInPlaceRecordsThePercentNotTheScaledVolume) {
  SystemState.BgmMasterVolume = 50;
  SystemState.BgsMasterVolume = 50;
  for (int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Sound.Play(kind, Sound.PlayByFileName(kind, 0, 0, 100, 100, 0, "b.ogg"), 0, 0, 0);
    Sound.Update();
    int32_t percent = 80;
    // Each turn feeds the recorded percent back in. 80 % under a master volume of 50 is 40 every
    // time; had 40 been recorded, the second turn would give 20.
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(Sound.PlayByFileName(kind, 0, 0, percent, 100, 0, "b.ogg"), -10);
      EXPECT_EQ(kind == 0 ? Sound.bgmVolume : Sound.bgsVolume, 40);
      percent = kind == 0 ? SystemState.CurrentBgmVolume : SystemState.CurrentBgsVolume;
      EXPECT_EQ(percent, 80);
    }
  }
}

TEST_F(FileNameTest, MissingBackgroundWhileNoneSoundsCountsAsTheSame) {
  // Kind 1 answers -10 for a file that does not exist, whereas music in the next test gets a slot
  // for the same name.
  EXPECT_EQ(Sound.PlayByFileName(1, 0, 0, 100, 100, 0, "none.ogg"), -10);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(SystemDatabase.GetString(2, 1, 0), "");  // nothing registered
}

TEST_F(FileNameTest, MissingMusicSlotIsReportedAndStops) {
  const int32_t slot = Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "none.ogg");
  // Drops what the registration reported, so that the single report counted below comes from Play.
  TakeReportedErrorsForTest();
  Sound.Play(0, slot, 0, 0, 0);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "サウンドデータを正常に読み込めませんでした");
  EXPECT_EQ(reports[0].second, "none.ogg");
  EXPECT_EQ(SystemState.CurrentBgm, -1);
  EXPECT_EQ(Screen.BgmEntryVolume, 0);
}

TEST_F(FileNameTest, StillSoundingEffectsOfAReusedSlotAreStoppedByStopAll) {
  const int32_t slot = Sound.PlayByFileName(2, 0, 0, 100, 100, 0, "a.ogg");
  Sound.Play(2, slot, 0, 0, 0);
  Sound.Update();
  const int first = Handle(2, slot);
  // These ten calls take slots 2 to 10 and then 1, the slot whose effect is still sounding. Its
  // handle has to move to detachedSeHandles, or nothing would lead back to it.
  for (int i = 0; i < 10; ++i) Sound.PlayByFileName(2, 0, 0, 100, 100, 0, "b.ogg");
  EXPECT_EQ(Sound.detachedSeHandles, (std::vector<int32_t>{first}));
  // With the ordinary queue emptied, StopSe can reach the sound only through detachedSeHandles.
  Sound.seHandles.clear();
  Sound.seDelays.clear();
  Sound.seTags.clear();
  Sound.StopSe(-1);
  EXPECT_EQ(platform::CheckSoundPlaying(first), 0);
  EXPECT_TRUE(Sound.detachedSeHandles.empty());
}

}  // namespace
}  // namespace sound_test
