/*
 * Plays generated music on a real audio device in wall-clock time: first a looping compressed
 * sound through a sound handle, then a short MIDI song through the bound library. Each part starts
 * playback, sleeps, and asks the player where it is, so the checks are loose bounds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/midi.h"
#include "platform/sound.h"
#include "platform/sound_testing.h"
#include "support/sound_files.h"

namespace {

// Runs only where a real audio device exists; elsewhere it is skipped.
TEST(SoundDeviceTest, PlaysALoopingOggAndAMidiSongOnTheDevice) {
  platform::testing::ResetSound();
  if (!platform::testing::OpenRealAudioDevice()) GTEST_SKIP() << "no audio device";
  platform::SetSoundStorage(platform::SoundStorage::kCompressed);
  auto ogg = test_support::MakeOggVorbis(44100, 2, test_support::SineWave(44100, 2, 44100 / 2, 440, 0.2f));
  int h = platform::LoadSoundFromMemory(ogg.data(), ogg.size());
  ASSERT_GT(h, 0);
  platform::SetSoundVolume(h, 160);
  // The tone is 22,050 frames, 500 ms, so later rounds last 400 ms and the position stays at 100
  // ms or above once the first round is over.
  platform::SetSoundLoopStartMs(h, 100);
  platform::PlaySound(h, platform::SoundPlayType::kLoop, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(platform::CheckSoundPlaying(h), 1);  // past its 500 ms end, still looping
  EXPECT_GE(platform::GetSoundPositionMs(h), 100);
  platform::DeleteSound(h);

  if (const platform::MidiEntryPoints* midi = platform::BindMidiLibrary()) {
    test_support::MidiTrack track;
    track.NoteOn(0, 0, 64, 90).NoteOff(480, 0, 64).NoteOn(0, 0, 67, 90).NoteOff(480, 0, 67).End(0);
    auto song = test_support::MakeMidiFile(480, {track});
    midi->add_list_from_memory(song.data(), static_cast<int>(song.size()), 1, 1);
    midi->set_master_volume(-20);
    midi->play(1, 1, 0, 0, 0);
    // Without a tempo event MIDI runs at 120 bpm, so the song lasts 1,000 ms and still plays here.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    platform::MidiPlayerStatus status;
    midi->get_player_status(&status, sizeof status);
    EXPECT_EQ(status.state, 1);
    EXPECT_GT(status.position_ms, 200);
  }
  platform::testing::ResetSound();
}

}  // namespace
