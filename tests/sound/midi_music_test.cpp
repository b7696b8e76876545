// MIDI music through the player's entry points: a recording player shows the calls,
// the real one (when a soundfont is installed) the notes.
#include <gmock/gmock.h>

#include <cstring>

#include "platform/midi.h"
#include "sound/midi_binding.h"
#include "sound/midi_volume.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using test_support::MidiTrack;
using test_support::SoundListEntry;
using Calls = std::vector<std::string>;

// The recorder's lambdas capture nothing, so they can reach their log only at namespace scope. It
// outlives the single test, which is why SetUp clears it.
Calls calls;

// Stands in for the MIDI player: the control calls log their arguments in call order and report 0,
// while the two query calls fill in fixed records and log nothing. Value initialisation leaves any
// entry not assigned below null.
platform::MidiEntryPoints RecordingPlayer() {
  platform::MidiEntryPoints p{};
  p.open_device = [](int device, int reserved) {
    calls.push_back("open " + std::to_string(device) + " " + std::to_string(reserved));
    return 0;
  };
  // The data pointer is ignored, so the tests tell songs apart by length and key only.
  p.add_list_from_memory = [](const void*, int length, int option, int key) {
    calls.push_back("add " + std::to_string(length) + " " + std::to_string(option) + " " + std::to_string(key));
    return 0;
  };
  p.delete_list_item = [](int key) {
    calls.push_back("delete " + std::to_string(key));
    return 0;
  };
  p.clear_list = [] {
    calls.push_back("clear");
    return 0;
  };
  p.play = [](int option, int key, int start, int fade, int shift) {
    calls.push_back("play " + std::to_string(option) + " " + std::to_string(key) + " " + std::to_string(start) + " " +
                    std::to_string(fade) + " " + std::to_string(shift));
    return 0;
  };
  p.stop = [](int fade) {
    calls.push_back("stop " + std::to_string(fade));
    return 0;
  };
  p.pause = [] {
    calls.push_back("pause");
    return 0;
  };
  p.restart = [] {
    calls.push_back("restart");
    return 0;
  };
  p.set_master_volume = [](int v) {
    calls.push_back("volume " + std::to_string(v));
    return 0;
  };
  // %g drops trailing zeros, so the expected texts read "tempo 1.5" and "tempo 1".
  p.set_master_tempo = [](float t) {
    char text[32];
    std::snprintf(text, sizeof text, "tempo %g", t);
    calls.push_back(text);
    return 0;
  };
  // The third field, 4321, is the one MidiPlayPosition returns. The copy is limited to the 20
  // bytes of the array, however large a size the caller passes.
  p.get_player_status = [](void* record, int size) {
    int32_t fields[5] = {1, 2, 4321, 0, 0};
    std::memcpy(record, fields, static_cast<size_t>(std::min(size, 20)));
    return 0;
  };
  // The second field is the length. Building it from the key shows that the caller's key arrives:
  // key 7 gives 1007.
  p.get_smf_information = [](void* record, int size, int key) {
    int32_t fields[9] = {480, 1000 + key, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(record, fields, static_cast<size_t>(std::min(size, 36)));
    return 0;
  };
  return p;
}

// Eight notes in a row on one key. At 500000 microseconds per quarter note and 480 ticks, 240
// ticks last 250 ms, so the song takes two seconds; the real-player test counts on this.
std::vector<uint8_t> Song(int key = 60) {
  MidiTrack notes;
  notes.Tempo(0, 500000).Program(0, 0, 0);
  for (int i = 0; i < 8; ++i) notes.NoteOn(0, 0, key, 100).NoteOff(240, 0, key);
  notes.End(0);
  return test_support::MakeMidiFile(480, {notes});
}

// Replaces the MIDI player by the recorder, so that the tests can compare the exact calls the
// sound code makes.
class MidiMusicTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    player_ = RecordingPlayer();
    MidiPlayer = &player_;
    calls.clear();
    File("song.mid", Song());
    File("kit.wav", ToneWav());
    // The numbers after a name are volume, tempo in percent and key shift. Volume 0 plays at 100
    // and tempo 0 at normal speed. The shifts of 30 and -30 lie outside the range of 24 either way
    // on purpose, and gone.mid is not created.
    std::vector<SoundListEntry> music = {{"song.mid", 0, 150, 30}, {"kit.wav"}, {"gone.mid"}, {"song.mid", 50, 0, -30}};
    Lists({music, {{"kit.wav"}}, {{"kit.wav"}}});
    calls.clear();
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture, so it must be cleared before the fixture
    // goes away.
    MidiPlayer = nullptr;
    SoundTest::TearDown();
  }
  // Empties the log as it returns it, so each check sees only the calls made since the last one.
  static Calls Take() {
    Calls out;
    out.swap(calls);
    return out;
  }

  platform::MidiEntryPoints player_{};
};

// Keys are the list number plus one: entries 0 and 3 register as 1 and 4. MidiState is 1 for a
// registered file, 0 for music that is not MIDI and -1 for a missing file.
TEST_F(MidiMusicTest, InitializeRegistersEntriesAndReportsMissingFiles) {
  Sound.Initialize();
  const auto song = std::to_string(Song().size());
  EXPECT_EQ(Take(), (Calls{"add " + song + " 1 1", "add " + song + " 1 4"}));
  EXPECT_EQ(Sound.MidiState(0), 1);
  EXPECT_EQ(Sound.MidiState(1), 0);
  EXPECT_EQ(Sound.MidiState(2), -1);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "MIDI読み込みエラー");
  EXPECT_EQ(reports[0].second, "[初期化]MIDIファイル Type1-2:gone.mid が見つかりません\n");
  EXPECT_EQ(reports[0].third, "");
  // A missing file plays nothing and changes nothing but the number.
  Sound.Play(0, 2, 0, 0, 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(SystemState.CurrentBgm, 2);
  EXPECT_FALSE(Sound.midiPlaying);
}

// A start sets the lowest volume and the tempo before it plays, so the music cannot be heard at
// the previous level. At master volume 0 it still starts, but is paused straight away.
TEST_F(MidiMusicTest, StartCallsAndRecords) {
  struct Row {
    int number, master;
    Calls expected;
    bool paused;
  };
  const Row rows[] = {
      {0, 100, {"volume -127", "tempo 1.5", "play 1 1 0 0 24"}, false},
      {3, 100, {"volume -127", "tempo 1", "play 1 4 0 0 -24"}, false},
      {0, 0, {"volume -127", "tempo 1.5", "play 1 1 0 0 24", "pause"}, true},
  };
  for (const Row& row : rows) {
    StartTitle();
    SystemState.BgmMasterVolume = row.master;
    Sound.Initialize();
    Take();
    Sound.Play(0, row.number, 10, 0, 0);
    EXPECT_EQ(Take(), row.expected) << row.number;
    EXPECT_EQ(Screen.MidiPaused, row.paused ? 1 : 0);
    EXPECT_TRUE(Sound.midiPlaying);
    EXPECT_EQ(Sound.bgmHandle, 0);
    EXPECT_EQ(Sound.midiKey, row.number + 1);
    // The counter begins one above the requested fade of 10, so that a fade of 0 still has one
    // step to run.
    EXPECT_EQ(Sound.bgmFadeLeft, 11);
    EXPECT_EQ(SystemState.CurrentBgmExtra, 0);  // the key shift is not recorded
    EXPECT_EQ(SystemState.CurrentBgmFile, "song.mid");
  }
  // Changes the first entry's key shift from 30 to 5, a value within the range, which must arrive
  // unchanged.
  SystemDatabase.SetInt(1, 0, 3, 5);
  StartTitle();
  Sound.Play(0, 0, 0, 0, 0);
  EXPECT_EQ(Take().back(), "play 1 1 0 0 5");
  // The same music with a start position jumps there, without its key shift.
  Sound.Play(0, 0, 0, 5000, 0);
  EXPECT_EQ(Take(), (Calls{"stop 0", "play 1 1 5000 0 0"}));
}

// The level on a scale of 0 to 100 becomes (level - 110) x 1.27, cut towards zero. Data version
// 200 then halves negative results; version 211 halves only the part below -110. For level 0 that
// is -139, then -69 or -125.
TEST(MidiVolumeTest, FadeValuesAndAdjustments) {
  struct Row {
    bool fade_in;
    int left, total, volume, from, data_version, expected;
  };
  const Row rows[] = {
      {false, 0, 1, 0, 100, 211, -125},  // -139 - (-29 / 2)
      {false, 0, 1, 0, 100, 200, -69},   // -139 / 2
      {false, 1, 1, 0, 100, 211, -12},
      {false, 1, 2, 0, 100, 200, -38},  // -76 / 2
      {true, 0, 1, 100, 0, 211, -12},
      {true, 0, 1, 100, 0, 200, -6},
      {true, 1, 1, 100, 0, 211, -125},  // -139.7 -> -139 -> -125
      {true, 3, 4, 100, 40, 211, -69},  // (25 + 120 div 4 - 110) x 1.27 = -69.85
      {true, 0, 1, 110, 0, 200, 0},
      {true, 0, 1, 120, 0, 200, 12},  // positive values are kept
      {true, 0, 1, 23, 0, 211, -110},  // -110.49 -> -110: not below -110
      {true, 0, 1, 22, 0, 211, -111},  // -111.76 -> -111 -> -111 - (-1 / 2) = -111
      {true, 0, 1, 21, 0, 211, -112},  // -113.03 -> -113 -> -113 - (-3 / 2) = -112
  };
  for (const Row& row : rows) {
    // FadeOut takes no target volume, so the volume column is 0 in its rows. FadeIn moves from the
    // old volume to the new one: with 3 of 4 steps left, 40 to 100 gives 25 + 30 = 55.
    const int v = row.fade_in ? midi_volume::FadeIn(row.left, row.total, row.volume, row.from, row.data_version)
                              : midi_volume::FadeOut(row.left, row.total, row.from, row.data_version);
    EXPECT_EQ(v, row.expected) << row.fade_in << " L" << row.left << " T" << row.total << " v" << row.volume
                               << " from" << row.from << " " << row.data_version;
  }
}

// MidiPaused remembers that the pause was sent, which keeps later updates from sending it again
// and tells the update that hears music again to restart it.
TEST_F(MidiMusicTest, SilentMusicPausesOnceAndRestartsWhenHeard) {
  SystemState.BgmMasterVolume = 0;
  Sound.Play(0, 0, 0, 0, 0);
  ASSERT_EQ(Screen.MidiPaused, 1);
  Take();
  Sound.Update();  // L 1: the fade-in volume is set
  Sound.Update();  // L 0 at volume 0: already paused, nothing more
  Sound.Update();
  EXPECT_EQ(Take(), (Calls{"volume -125"}));
  // The master volume written as the system variable does: counter 0, total 1.
  SystemState.BgmMasterVolume = 100;
  Sound.bgmVolume = Screen.BgmEntryVolume * 100 / 100;
  // Counter 0 of total 1 makes the next Update apply the final volume at once: (100 - 110) x 1.27
  // is -12.
  Sound.bgmFadeLeft = 0;
  Sound.bgmFadeTotal = 1;
  Sound.Update();
  EXPECT_EQ(Take(), (Calls{"restart", "volume -12"}));
  EXPECT_EQ(Screen.MidiPaused, 0);
}

// The two kinds of music fade on separate paths, so during a change both sound together, one
// falling while the other rises.
TEST_F(MidiMusicTest, ChangesBetweenMidiAndKitMusic) {
  Sound.Play(0, 1, 0, 0, 0);  // kit music
  Sound.Update();
  Sound.Update();
  const int kit = Sound.bgmHandle;
  Log();
  Take();
  // A fade of 2 has three steps. The levels 0, 33, 66 and 100 give the MIDI volumes -125, -97, -55
  // and -12; the kit music runs through 100, 66, 33 and 0 percent of 250.
  Sound.Play(0, 0, 2, 0, 0);  // to MIDI: the kit music fades out on its own path
  std::vector<int> kit_volumes;
  for (int i = 0; i < 4; ++i) {
    Sound.Update();
    for (int v : Volumes(Log(), kit)) kit_volumes.push_back(v);
  }
  EXPECT_EQ(kit_volumes, (std::vector<int>{250, 165, 82, 0}));
  EXPECT_EQ(Take(), (Calls{"volume -127", "tempo 1.5", "play 1 1 0 0 24", "volume -125", "volume -97", "volume -55",
                           "volume -12"}));

  Sound.Play(0, 1, 1, 0, 0);  // back to kit music: the MIDI music fades out
  // Marks MIDI music that is no longer current but still fading. Its end is seen below as the
  // lowest volume followed by a stop.
  EXPECT_TRUE(Sound.midiWasPlaying);
  EXPECT_FALSE(Sound.midiPlaying);
  for (int i = 0; i < 3; ++i) Sound.Update();
  EXPECT_EQ(Take(), (Calls{"volume -12", "volume -76", "volume -125", "stop 0"}));
  // The next change after a MIDI-to-kit change stops the MIDI music first.
  Sound.Play(0, 3, 0, 0, 0);
  EXPECT_EQ(Take().front(), "stop 0");
}

// Files played by name get numbers behind the list: with entries 0 to 3 taken, the first slot is 4
// and its key 5.
TEST_F(MidiMusicTest, FileNameSlotsRegisterUnderSlotKeys) {
  const int32_t slot = Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "song.mid");
  EXPECT_EQ(slot, 4);
  EXPECT_EQ(Take().back(), "add " + std::to_string(Song().size()) + " 1 5");
  EXPECT_EQ(Sound.MidiState(slot), 1);
  EXPECT_TRUE(musicNameCache.empty());
  Sound.Play(0, slot, 0, 0, 0);
  EXPECT_EQ(Take().back(), "play 1 5 0 0 0");
  // Naming the playing MIDI music again changes its tempo and position in place.
  EXPECT_EQ(Sound.PlayByFileName(0, 0, 0, 100, 80, 300, "song.mid"), -10);
  EXPECT_EQ(Take(), (Calls{"add " + std::to_string(Song().size()) + " 1 6", "tempo 0.8", "stop 0", "play 1 5 300 0 0"}));
  // A slot that named a MIDI file and now names another drops its registration.
  Screen.SoundFileSlotNext[0] = 0;
  Sound.PlayByFileName(0, 0, 0, 100, 100, 0, "kit.wav");
  EXPECT_EQ(Take(), (Calls{"delete 5"}));
  EXPECT_EQ(Sound.MidiState(slot), 0);
}

TEST_F(MidiMusicTest, WithoutAPlayerTheGameRunsSilently) {
  Sound.Play(0, 1, 0, 0, 0);
  const int kit = Sound.bgmHandle;
  Take();
  // With MIDI not allowed, a MIDI entry changes only the recorded music number: no call is made
  // and the kit music plays on.
  MidiAllowed = 0;  // the player could not be bound
  Sound.Play(0, 0, 0, 0, 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(SystemState.CurrentBgm, 0);
  EXPECT_EQ(Sound.bgmHandle, kit);
  EXPECT_FALSE(Sound.midiPlaying);
  for (int i = 0; i < 3; ++i) Sound.Update();
  EXPECT_EQ(platform::CheckSoundPlaying(kit), 1);

  // MIDI not chosen: no entry points, yet states and fades run as usual.
  StartTitle();
  MidiAllowed = 1;
  // Unlike the case above, MIDI counts as allowed here, so the state changes as if the music
  // played and only the calls drop out. The queries answer with fixed values, 15 for opening a
  // device and 0 for the position.
  MidiPlayer = nullptr;
  Sound.Play(0, 0, 2, 0, 0);
  EXPECT_TRUE(Sound.midiPlaying);
  for (int i = 0; i < 4; ++i) Sound.Update();
  Sound.Play(0, -1, 0, 0, 0);
  Sound.Update();
  EXPECT_EQ(OpenMidiDevice(-1), 15);
  EXPECT_EQ(MidiPlayPosition(), 0);

  // One missing entry point is skipped alone.
  MidiPlayer = &player_;
  // Only the pause entry is taken away. The other calls still arrive, and MidiPaused becomes 1
  // although no pause could be sent.
  player_.pause = nullptr;
  StartTitle();
  SystemState.BgmMasterVolume = 0;
  Sound.Initialize();
  Take();
  Sound.Play(0, 0, 0, 0, 0);
  EXPECT_EQ(Take(), (Calls{"volume -127", "tempo 1.5", "play 1 1 0 0 24"}));
  EXPECT_EQ(Screen.MidiPaused, 1);
}

TEST_F(MidiMusicTest, SoundValuesReadThePlayer) {
  EXPECT_EQ(MidiPlayPosition(), 4321);
  EXPECT_EQ(MidiSongLength(7), 1007);
  EXPECT_EQ(OpenMidiDevice(-1100), 0);
  // Set by hand so that the pitch change has playing music to act on: 120 percent reaches the
  // player as tempo 1.2. The position and length queries above leave no trace in the log.
  Sound.midiPlaying = true;
  SetMidiMusicPitch(Sound, 120);
  EXPECT_EQ(Sound.bgmPitch, 120);
  ClearMidiList();
  EXPECT_EQ(Take(), (Calls{"open -1100 0", "tempo 1.2", "clear"}));
}

// With the real player: notes in its log.
class RealMidiTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    MidiPlayer = platform::BindMidiLibrary();
    // Skipping in SetUp leaves out the test body, but TearDown still runs, so it has to check the
    // pointer again.
    if (!MidiPlayer) GTEST_SKIP() << "no General MIDI soundfont installed";
    File("song.mid", Song());
    Lists({{{"song.mid", 0, 0, 12}}, {{"x.wav"}}, {{"x.wav"}}});
  }
  void TearDown() override {
    // The synthesiser's echoes would sound on into the next test's mix.
    if (MidiPlayer) {
      MidiPlayer->stop(0);
      MidiPlayer->set_master_volume(-127);
      platform::testing::MixSound(kRate * 3);
    }
    MidiPlayer = nullptr;
    SoundTest::TearDown();
  }
  // Mixing is what moves the player forward, so the time here is mixed time and not waiting. A
  // note-on with velocity 0 means note-off in MIDI and is left out.
  static std::vector<platform::testing::MidiNoteEvent> NotesOn(int ms) {
    platform::testing::MixSound(kRate * ms / 1000);
    std::vector<platform::testing::MidiNoteEvent> on;
    for (const auto& e : platform::testing::TakeMidiNoteLog()) {
      if (e.velocity > 0) on.push_back(e);
    }
    return on;
  }
};

// Pauses and resumes through the same fields a change of the master volume sets, then judges by
// the notes whether the song went on.
TEST_F(RealMidiTest, KeyShiftPauseAndResume) {
  Sound.Play(0, 0, 0, 0, 0);
  // Two updates use up the fade of a start with fade 0: the counter goes from 1 to 0 and the full
  // volume is set.
  Sound.Update();
  Sound.Update();
  auto notes = NotesOn(100);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].key, 72);  // 12 semitones up
  SystemState.BgmMasterVolume = 0;
  Sound.bgmVolume = 0;
  Sound.bgmFadeLeft = 0;
  Sound.bgmFadeTotal = 1;
  Sound.Update();
  EXPECT_EQ(Screen.MidiPaused, 1);
  // A song still running would start about four notes in this second.
  EXPECT_TRUE(NotesOn(1000).empty());
  SystemState.BgmMasterVolume = 100;
  Sound.bgmVolume = 100;
  Sound.bgmFadeLeft = 0;
  Sound.bgmFadeTotal = 1;
  Sound.Update();
  notes = NotesOn(1000);
  // From where it paused: the song's eight notes of 250 ms are not started afresh.
  ASSERT_FALSE(notes.empty());
  // One second holds four note starts of 250 ms each, so a count below five also shows that the
  // notes of the paused second were not made up for.
  EXPECT_LT(notes.size(), 5u);
  EXPECT_EQ(notes[0].key, 72);
}

}  // namespace
}  // namespace sound_test
