// Loading sounds by list number and by file name, the loop tags, MIDI detection and
// the release of single sounds.
#include <cstring>

#include "sound/loop_tags.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::SoundListEntry;

TEST(SoundNameTest, MidiEndingAndAnywhereTestsDiffer) {
  struct Row {
    std::string path;
    bool ending;
  };
  const Row rows[] = {
      {"Data/a.mid", true},      {"Data/a.MID", true},  {"Data/a.midx", true},   {"Data/a.mid.ogg", false},
      {".mid", false},           {"x.mid", true},       {"a.Mid", false},        {"Data/a.midxy", false},
      {"Data/a.ogg", false},     {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(EndsWithMidiExtension(row.path), row.ending) << row.path;
}

// Puts one file behind each outcome of LoadEntry. All lists are written in one go, so a test names
// a sound by kind (0 music, 1 background, 2 effects) and by its index in the lists below.
class LoadEntryTest : public SoundTest {
 protected:
  void SetUp() override {
    // Must run first: it sets the data folder path that Lists writes the database to and loads it
    // from.
    SoundTest::SetUp();
    File("bgm.wav", ToneWav(1000));
    File("se.wav", ToneWav(1000));
    File("bgs.wav", ToneWav(1000));
    File("rain.mid.ogg", ToneWav(1000));
    File("boom.MID", ToneWav(1000));
    // The RIFF header is followed by "junk" instead of "WAVE", so the file exists but holds no
    // sound that can be decoded.
    File("noise.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'j', 'u', 'n', 'k'});
    File("empty.wav", {});
    // Six entries, numbers 0 to 5. Lists appends ten empty file-name slots, so number 6 is the
    // first of those. No file is written for missing.ogg, which makes number 1 the missing one.
    std::vector<SoundListEntry> music = {{"bgm.wav"}, {"missing.ogg"}, {""}, {"rain.mid.ogg"}, {"noise.wav"},
                                         {"empty.wav"}};
    std::vector<SoundListEntry> background = {{"bgs.wav"}, {"rain.mid.ogg"}};
    std::vector<SoundListEntry> effects = {{"se.wav"}, {"boom.MID"}};
    Lists({music, background, effects});
  }
};

// The result and the handle are checked apart, because LoadEntry also returns true when it skips a
// load on purpose: a kind switched off by the sound setting, number -1 or a file-name slot.
TEST_F(LoadEntryTest, GatesAndResults) {
  struct Row {
    const char* what;
    int sound_setting, kind, number;
    bool result, loaded;
    std::string report;  // the second line of the report, or empty for none
  };
  // Reports name the list as kind + 1, then the entry number: kind 0, number 1 gives "1-1". The
  // name rain.mid.ogg loads as music but is refused as background, so the MIDI test for background
  // looks beyond the ending.
  const Row rows[] = {
      {"music loads", 3, 0, 0, true, true, ""},
      {"music while only effects play", 1, 0, 0, true, false, ""},
      {"effect while only music plays", 2, 2, 0, true, false, ""},
      {"effect with effects only", 1, 2, 0, true, true, ""},
      {"music with music only", 2, 0, 0, true, true, ""},
      {"number -1", 3, 0, -1, true, false, ""},
      {"number below -1", 3, 0, -2, false, false, ""},
      {"a file-name slot", 3, 0, 6, true, false, ""},
      {"missing file", 3, 0, 1, false, false, "ｼｽﾃﾑDBﾀｲﾌﾟ1-1:" + DataFolderPath + "missing.ogg が見つかりません"},
      {"empty name", 3, 0, 2,  false, false,
       "ｼｽﾃﾑDBﾀｲﾌﾟ1-2 のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。"},
      {"music named x.mid.ogg is no MIDI", 3, 0, 3, true, true, ""},
      {"background named x.mid.ogg", 3, 1, 1, false, false, "rain.mid.ogg"},
      {"effect named x.MID", 3, 2, 1, false, false, "boom.MID"},
      {"undecodable data is reported as missing", 3, 0, 4, false, false,
       "ｼｽﾃﾑDBﾀｲﾌﾟ1-4:" + DataFolderPath + "noise.wav が見つかりません"},
      {"an empty file is refused like undecodable data", 3, 0, 5, false, false,
       "ｼｽﾃﾑDBﾀｲﾌﾟ1-5:" + DataFolderPath + "empty.wav が見つかりません"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Several rows load the same entry. Without a fresh start the second row would still find the
    // handle that the first one loaded.
    StartTitle();
    SEandBGM = row.sound_setting;
    EXPECT_EQ(Sound.LoadEntry(row.kind, row.number), row.result);
    // Rows with number -1 and -2 look up a handle too, so a number that was never loaded has to
    // read as 0.
    EXPECT_EQ(Handle(row.kind, row.number) > 0, row.loaded);
    const auto reports = TakeReportedErrorsForTest();
    if (row.report.empty()) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].second, row.report);
    }
  }
}

TEST_F(LoadEntryTest, ReportHeadlinesAndLoadSettings) {
  Sound.LoadEntry(1, 1);
  Sound.LoadEntry(2, 1);
  Sound.LoadEntry(0, 1);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].first, "音声ファイル読み込みエラー  BGSにMIDIが設定されています");
  EXPECT_EQ(reports[1].first, "音声ファイル読み込みエラー　SEにMIDIが設定されています");
  EXPECT_EQ(reports[2].first, "音声ファイル読み込みエラー");

  // Effects ignore loop tags.
  File("tagged.wav", test_support::MakeWav(kRate, 1, 16, Ramp(100), {{"LIST", "LOOPSTART=10"}}));
  // The effects list has 2 entries and 10 slots, so the slot base is 12 - 10 = 2. The first file
  // played by name takes slot 2, and the handle is read from that slot below.
  EXPECT_EQ(Sound.PlayByFileName(2, 0, 0, 100, 100, 0, "tagged.wav"), 2);
  EXPECT_EQ(Sound.loopStartSample.count(Sound.entryHandles[2][2]), 0u);
  ASSERT_TRUE(Sound.LoadEntry(2, 0));
  EXPECT_EQ(Sound.baseFrequency[Handle(2, 0)], kRate);
}

TEST_F(LoadEntryTest, AlreadyLoadedAndMidiEntriesLoadNothing) {
  ASSERT_TRUE(Sound.LoadEntry(0, 0));
  const int handle = Handle(0, 0);
  // Taking the log empties it, so the loop below sees only what the second LoadEntry did.
  Log();
  EXPECT_TRUE(Sound.LoadEntry(0, 0));
  EXPECT_EQ(Handle(0, 0), handle);
  for (const auto& line : Log()) EXPECT_EQ(line.rfind("load", 0), std::string::npos) << line;
  // The file bgm.wav is still there and loaded a moment ago. With the handle set back to 0, only
  // the MIDI state can make this load fail.
  Sound.SetMidiState(0, 1);
  Sound.entryHandles[0][0] = 0;
  EXPECT_FALSE(Sound.LoadEntry(0, 0));
  EXPECT_EQ(Handle(0, 0), 0);
}

TEST(LoopTagTest, ScanWindowAndValues) {
  // Builds an image of 'x' bytes with the tag at the offset. By default the image ends with the
  // tag's last byte, so digits run right up to the end of the data.
  auto at = [](size_t offset, const std::string& tag, size_t size = 0) {
    std::vector<uint8_t> image(std::max(size, offset + tag.size()), 'x');
    std::memcpy(image.data() + offset, tag.data(), tag.size());
    return image;
  };
  struct Row {
    const char* what;
    std::vector<uint8_t> image;
    int32_t start, length;
  };
  std::string both = "LOOPSTART=44100 LOOPLENGTH=88200";
  // A tag has to begin before byte 1000, but its digits may lie beyond. At 995 the ten characters
  // of "LOOPSTART=" reach byte 1004, and the number is read from 1005 on. A value that is absent
  // or has no digits stays 0.
  const Row rows[] = {
      {"both tags", at(20, both), 44100, 88200},
      {"length only", at(0, "LOOPLENGTH=1000"), 0, 1000},
      {"tag at 995, digits past 1000", at(995, "LOOPSTART=1234567"), 1234567, 0},
      {"tag at 1000 is outside", at(1000, "LOOPSTART=5"), 0, 0},
      {"tag cut at the image's end", at(0, "LOOPSTART"), 0, 0},
      {"tag with no digits", at(0, "LOOPSTART="), 0, 0},
      {"digits at the last byte", at(3, "LOOPLENGTH=7"), 0, 7},
      {"30 digits saturate", at(0, "LOOPSTART=" + std::string(30, '9')), INT32_MAX, 0},
      {"a later tag replaces", at(0, "LOOPSTART=5 LOOPSTART=9"), 9, 0},
  };
  for (const Row& row : rows) {
    // An exact-size copy, so that a read past its end is caught by the sanitizer.
    auto* exact = new uint8_t[row.image.size()];
    std::memcpy(exact, row.image.data(), row.image.size());
    // The tags are compared after the image is deleted, so they must hold plain values and no
    // pointer into it.
    const LoopTags tags = FindLoopTags(exact, row.image.size());
    delete[] exact;
    EXPECT_EQ(tags.start, row.start) << row.what;
    EXPECT_EQ(tags.length, row.length) << row.what;
  }
  EXPECT_EQ(FindLoopTags(nullptr, 0).start, 0);
}

TEST_F(SoundTest, LoopTagsReachTheHandleMaps) {
  Game_Sound sound;
  std::string big = "LOOPSTART=2000000000 LOOPLENGTH=2000000000";
  // The handle is only a map key here; no sound needs to be loaded under 7 or 8. The end is start
  // plus length, and 2000000000 + 2000000000 does not fit in 32 bits.
  sound.ScanLoopTags(7, std::vector<uint8_t>(big.begin(), big.end()));
  EXPECT_EQ(sound.loopStartSample[7], 2000000000);
  EXPECT_EQ(sound.loopEndSample[7], INT32_MAX);  // the end is clamped, not wrapped
  std::string length_only = "LOOPLENGTH=1000";
  sound.ScanLoopTags(8, std::vector<uint8_t>(length_only.begin(), length_only.end()));
  // Without a start tag no start is stored, and the end is 0 + 1000. count is used because []
  // would add the key it asks for.
  EXPECT_EQ(sound.loopStartSample.count(8), 0u);
  EXPECT_EQ(sound.loopEndSample[8], 1000);
}

class LoadByNameTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    File("town.wav", ToneWav(1000));
    File("tagged.wav", test_support::MakeWav(kRate, 1, 16, Ramp(100), {{"LIST", "LOOPSTART=10 LOOPLENGTH=20"}}));
    // Each list has one entry, so its ten file-name slots start at number 1. The three named files
    // are not written here; a test that plays them writes them first.
    Lists({{{"a.wav"}}, {{"b.wav"}}, {{"c.wav"}}});
  }
};

TEST_F(LoadByNameTest, CachesOnceAndWarnsOnImageNames) {
  Sound.LoadByName(0, 5, "town.wav");
  // Two slots asking for one name share one handle. at throws if the first call cached nothing,
  // where [] would quietly add a 0.
  const int handle = musicNameCache.at("Data/town.wav");
  Sound.LoadByName(0, 6, "town.wav");
  EXPECT_EQ(musicNameCache.at("Data/town.wav"), handle);
  EXPECT_TRUE(Sound.entryHandles[0].empty());  // the caller maps the slot

  // The warning about the name comes first and does not stop the load, which then fails because
  // the file does not exist. Hence two reports, in this order.
  Sound.LoadByName(2, 3, "picture.png");
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "音声ファイル読み込みエラー　強制終了の可能性があります");
  EXPECT_EQ(reports[0].second, "ｻｳﾝﾄﾞ:ﾌｧｲﾙ「Data/picture.png」は画像ファイルの可能性があります");
  EXPECT_EQ(reports[1].first, "音声ファイル読み込みエラー");
  EXPECT_EQ(reports[1].second, "ｻｳﾝﾄﾞ:ﾌｧｲﾙ「Data/picture.png」が見つかりません\n");
  EXPECT_EQ(reports[1].third, "");

  // An image-like name is only a warning: a sound that loads is cached.
  File("sound.png.wav", ToneWav(100));
  Sound.LoadByName(2, 3, "sound.png.wav");
  EXPECT_GT(seNameCache["Data/sound.png.wav"], 0);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

TEST_F(LoadByNameTest, OnlyMusicTakesLoopTags) {
  Sound.LoadByName(0, 0, "tagged.wav");
  // Background shares the cache with music and gets the handle loaded above, so the tags checked
  // below come from the music load: start 10, end 10 + 20 = 30.
  Sound.LoadByName(1, 0, "tagged.wav");  // already in the shared music cache
  const int music = musicNameCache.at("Data/tagged.wav");
  EXPECT_EQ(Sound.loopStartSample[music], 10);
  EXPECT_EQ(Sound.loopEndSample[music], 30);
  // Emptying the cache makes the background call load the file itself. The starts are cleared too,
  // so that the entry left by the music load cannot be mistaken for a new one.
  musicNameCache.clear();
  Sound.loopStartSample.clear();
  Sound.LoadByName(1, 0, "tagged.wav");
  EXPECT_EQ(Sound.loopStartSample.count(musicNameCache.at("Data/tagged.wav")), 0u);
}

TEST_F(LoadByNameTest, ReleasesKeepThePlayingMusic) {
  File("a.wav", ToneWav(1000));
  File("b.wav", ToneWav(1000));
  File("c.wav", ToneWav(1000));
  Sound.Play(0, 0, 0, 0, 0);
  const int music = Handle(0, 0);
  ASSERT_GT(music, 0);
  EXPECT_FALSE(Sound.ReleaseEntry(0, 0));
  EXPECT_FALSE(Sound.ReleaseEntry(2, -1));
  EXPECT_FALSE(Sound.ReleaseEntry(2, 0));  // not loaded
  ASSERT_TRUE(Sound.LoadEntry(2, 0));
  const int effect = Handle(2, 0);
  // The playing music's handle is kept whatever kind names it.
  Sound.entryHandles[2][0] = music;
  EXPECT_FALSE(Sound.ReleaseEntry(2, 0));
  Sound.entryHandles[2][0] = effect;
  Log();
  EXPECT_TRUE(Sound.ReleaseEntry(2, 0));
  EXPECT_EQ(Handle(2, 0), 0);
  EXPECT_TRUE(Has(Log(), "delete " + std::to_string(effect) + " 0"));

  // ReleaseHandle always drops the first cache entry holding the handle.
  musicNameCache["Data/x.wav"] = 4242;
  Sound.ReleaseHandle(0, 4242);
  EXPECT_FALSE(musicNameCache.contains("Data/x.wav"));
  Sound.ReleaseHandle(0, music);  // the playing music stays
  EXPECT_EQ(Handle(0, 0), music);
}

TEST_F(SoundTest, MissingMusicListGivesNegativeSlotsSafely) {
  File("town.wav", ToneWav(1000));
  Lists({{}, {{"b.wav"}}, {{"c.wav"}}});
  // Cleared after Lists, which needs a complete database to load. StartTitle then has to run again
  // to take the slot bases from the new counts.
  SystemDatabase.types[1].items.clear();  // no music list at all
  StartTitle();
  // The base is the item count less 10, so -11 means that a type without items reports a count of
  // -1.
  EXPECT_EQ(Screen.SoundFileSlotBase[0], -11);
  EXPECT_EQ(Sound.bgmMidiState.size(), 19u);
  // Slots -11 .. -2: every access to the MIDI states stays inside the list.
  for (int i = 0; i < 11; ++i) {
    const int32_t slot = Sound.PlayByFileName(0, 0, 0, 100, 100, 0, i % 2 ? "town.wav" : "song.mid");
    Sound.Play(0, slot, 0, 0, 0);
    Sound.Update();
  }
  EXPECT_EQ(Sound.MidiState(-5), 0);
  EXPECT_FALSE(Sound.LoadEntry(0, -11));
}

}  // namespace
}  // namespace sound_test
