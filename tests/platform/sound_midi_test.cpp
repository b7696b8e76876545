/*
 * Drives the MIDI library through its table of entry points: a small song is added under a key,
 * played by that key, and checked through the player's status, a log of the notes sent and the
 * mixed sound. Song time moves only while frames are mixed, so tests step it in exact
 * milliseconds. The fixture adds the song anew for each test, and skips the test where no
 * soundfont is installed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/midi.h"
#include "platform/sound_testing.h"
#include "support/sound_files.h"

namespace {

using platform::testing::MidiNoteEvent;
using platform::testing::MixSound;
using test_support::MidiTrack;

constexpr int kRate = 44100;
// The song's key in the list; kKey + 1 serves as a key with no song.
constexpr int kKey = 4;

// 480 ticks per quarter at 120 bpm: a quarter lasts 500 ms until tick 960, then the
// tempo doubles and the last 960 ticks take 500 ms: 1,500 ms in all.
std::vector<uint8_t> TinySong() {
  // The tempo changes sit in a track of their own but govern the notes in the other one too.
  MidiTrack conductor;
  conductor.Tempo(0, 500000).Tempo(960, 250000).End(960);
  MidiTrack notes;
  // The first argument counts ticks from the previous event, so the last note is at tick 480 + 960
  // = 1440. Channel 9 is the drum channel.
  notes.Program(0, 0, 0)
      .NoteOn(0, 0, 60, 100)
      .NoteOn(0, 9, 36, 100)
      .NoteOff(480, 0, 60)
      .NoteOff(0, 9, 36)
      .NoteOn(960, 0, 62, 90)  // at 1,250 ms
      .End(480);
  return test_support::MakeMidiFile(480, {conductor, notes});
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetSound();
    midi_ = platform::BindMidiLibrary();
    // Skipping in SetUp also skips the test body, so the tests can use midi_ without checking it.
    if (!midi_) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto song = TinySong();
    ASSERT_EQ(midi_->add_list_from_memory(song.data(), static_cast<int>(song.size()), 1, kKey), 0);
    // Empties the log, so that each test sees only notes it caused itself.
    platform::testing::TakeMidiNoteLog();
  }
  void TearDown() override { platform::testing::ResetSound(); }

  platform::MidiPlayerStatus Status() {
    platform::MidiPlayerStatus s;
    midi_->get_player_status(&s, sizeof s);
    return s;
  }
  // The product must fit an int, which limits one call to about 48 seconds. The sound itself is
  // dropped.
  static void MixMs(int ms) { MixSound(kRate * ms / 1000); }

  const platform::MidiEntryPoints* midi_ = nullptr;
};

TEST_F(MidiTest, LengthComesFromTheSongsTempoMap) {
  platform::MidiSongInformation info;
  ASSERT_EQ(midi_->get_smf_information(&info, sizeof info, kKey), 0);
  EXPECT_EQ(info.length_ms, 1500);
  EXPECT_EQ(info.division, 480);
  // Read as plain integers to pin the byte layout, which callers with their own structure depend
  // on.
  int32_t raw[9];
  midi_->get_smf_information(raw, sizeof raw, kKey);
  EXPECT_EQ(raw[1], 1500);  // the length sits at byte 4
  EXPECT_EQ(midi_->get_smf_information(&info, sizeof info, kKey + 1), -1);
}

TEST_F(MidiTest, PlayTransposesEveryChannelButTheDrums) {
  struct Case {
    int shift;
    int melody_key;
  } cases[] = {{3, 63}, {0, 60}, {30, 84}, {-30, 36}};
  // Shifts are held to two octaves: 30 acts as 24 and gives 84, -30 gives 36. The drum note stays
  // 36, since there a key picks an instrument and not a pitch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    ASSERT_EQ(midi_->play(1, kKey, 0, 0, c.shift), 0);
    // 10 ms reaches only the two notes at tick 0.
    MixMs(10);
    EXPECT_THAT(platform::testing::TakeMidiNoteLog(),
                ::testing::ElementsAre(MidiNoteEvent{0, c.melody_key, 100}, MidiNoteEvent{9, 36, 100}));
  }
  EXPECT_EQ(midi_->play(1, kKey + 1, 0, 0, 0), -1);  // nothing under that key
}

TEST_F(MidiTest, PositionFollowsTheTempoRate) {
  midi_->play(0, kKey, 0, 0, 0);
  MixMs(500);
  EXPECT_NEAR(Status().position_ms, 500, 1);
  midi_->set_master_tempo(2.0f);
  MixMs(250);
  // The position is in song time: 250 ms of output at double tempo add 500 ms.
  EXPECT_NEAR(Status().position_ms, 1000, 1);
  midi_->set_master_tempo(1.0f);
  MixMs(100);
  EXPECT_NEAR(Status().position_ms, 1100, 1);
  int32_t raw[5];
  midi_->get_player_status(raw, sizeof raw);
  EXPECT_EQ(raw[2], Status().position_ms);  // the position sits at byte 8
  // Played once, the song stops at its end.
  MixMs(500);
  // 1,100 + 500 ms passes the song's end at 1,500.
  EXPECT_EQ(Status().state, 0);
}

TEST_F(MidiTest, StartPositionSkipsNotesAndLoopingWraps) {
  midi_->play(1, kKey, 1200, 0, 0);
  MixMs(100);
  // The notes at tick 0 lie before the start and must not sound; the one at 1,250 ms falls within
  // the first 100 ms.
  EXPECT_THAT(platform::testing::TakeMidiNoteLog(), ::testing::ElementsAre(MidiNoteEvent{0, 62, 90}));
  MixMs(300);
  EXPECT_EQ(Status().state, 1);
  // 1,200 + 400 = 1,600 ms, which is 100 ms into the second round.
  EXPECT_NEAR(Status().position_ms, 100, 1);
  EXPECT_THAT(platform::testing::TakeMidiNoteLog(), ::testing::Contains(MidiNoteEvent{0, 60, 100}));
}

TEST_F(MidiTest, PauseHoldsThePositionAndRestartGoesOn) {
  midi_->play(1, kKey, 0, 0, 0);
  MixMs(100);
  midi_->pause();
  MixMs(300);
  // The states are 0 for stopped, 1 for playing and 2 for paused.
  EXPECT_EQ(Status().state, 2);
  EXPECT_NEAR(Status().position_ms, 100, 1);
  midi_->restart();
  MixMs(100);
  EXPECT_EQ(Status().state, 1);
  EXPECT_NEAR(Status().position_ms, 200, 1);
  midi_->stop(0);
  EXPECT_EQ(Status().state, 0);
}

TEST_F(MidiTest, PlayingAKeyWithoutASongStopsWhatPlays) {
  // A song whose file failed to load must not leave the previous one to be faded in.
  midi_->play(1, kKey, 0, 0, 0);
  MixMs(100);
  EXPECT_EQ(midi_->play(1, kKey + 1, 0, 0, 0), -1);
  EXPECT_EQ(Status().state, 0);
  platform::testing::TakeMidiNoteLog();
  // As long as the whole song, so a player still running would log at least one note.
  MixMs(1500);
  EXPECT_THAT(platform::testing::TakeMidiNoteLog(), ::testing::IsEmpty());
}

TEST_F(MidiTest, VolumeScalesTheSynthesiserOutput) {
  // The largest absolute sample, left or right.
  auto peak = [](const std::vector<float>& mix) {
    float p = 0;
    for (float v : mix) p = std::max(p, std::fabs(v));
    return p;
  };
  midi_->set_master_volume(0);
  midi_->play(1, kKey, 0, 0, 0);
  float full = peak(MixSound(kRate / 5));
  EXPECT_GT(full, 0.001f);
  midi_->set_master_volume(-127);
  EXPECT_EQ(peak(MixSound(kRate / 5)), 0.0f);
  // The callers' full volume, -12, is a little below unity.
  midi_->set_master_volume(-12);
  // Started again from the top, so both peaks are measured over the same 200 ms of music.
  midi_->play(1, kKey, 0, 0, 0);
  float near_full = peak(MixSound(kRate / 5));
  EXPECT_GT(near_full, 0.0f);
  EXPECT_LT(near_full, full);
}

TEST_F(MidiTest, DamagedFilesAreRefusedAndDropTheirKey) {
  std::vector<uint8_t> garbage = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0};  // division 0
  EXPECT_EQ(midi_->add_list_from_memory(garbage.data(), static_cast<int>(garbage.size()), 1, kKey), -1);
  platform::MidiSongInformation info;
  // The failed add has also removed the good song that SetUp put under this key.
  EXPECT_EQ(midi_->get_smf_information(&info, sizeof info, kKey), -1);
  EXPECT_EQ(midi_->add_list_from_memory(nullptr, 10, 1, kKey), -1);

  // A track cut short keeps the events before the cut.
  auto song = TinySong();
  song.resize(song.size() - 8);
  ASSERT_EQ(midi_->add_list_from_memory(song.data(), static_cast<int>(song.size()), 1, kKey), 0);
  ASSERT_EQ(midi_->get_smf_information(&info, sizeof info, kKey), 0);
  // The cut hits the end of the notes track; the tempo track, listed first, still ends at tick
  // 1920, so the length stays.
  EXPECT_EQ(info.length_ms, 1500);
  EXPECT_EQ(midi_->delete_list_item(kKey), 0);
  EXPECT_EQ(midi_->play(1, kKey, 0, 0, 0), -1);
  EXPECT_EQ(midi_->clear_list(), 0);
}

TEST(MidiBindingTest, NotPresentWithoutASoundfont) {
  platform::testing::SetSoundFontSearchPaths({"/nonexistent/gm.sf2"});
  EXPECT_EQ(platform::BindMidiLibrary(), nullptr);
  // Asked twice, so that a failed first search does not pass for a loaded library later.
  EXPECT_EQ(platform::BindMidiLibrary(), nullptr);
  platform::testing::SetSoundFontSearchPaths({});
}

}  // namespace
