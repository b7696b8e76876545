// The demo game run in this process for 180 frames without a sound device: its music
// sounds and loops without a gap, and an effect starts, as read back from the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_settings.h"
#include "interpreter/common_events.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/sound_testing.h"
#include "shell/demo_game_fixture.h"
#include "shell/game_scene.h"
#include "shell/scene_frame_services.h"
#include "shell/title_start.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/demo_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFrames = 180;
constexpr int kMixPerFrame = 44100 / 60;
// The map plays its music with a fade of 5 frames.
constexpr int kMapMusicFade = 5;

class DemoGameSoundTest : public shell_test::DemoGameTest {
 protected:
  void TearDown() override {
    if (MidiPlayer) {
      // The synthesiser's echoes would sound on into the next test's mix.
      MidiPlayer->set_master_volume(-127);
      platform::testing::MixSound(44100 * 3);
    }
    MidiPlayer = nullptr;
    MidiAllowed = 0;
    Sound = Game_Sound();
    platform::testing::ResetSound();
    DemoGameTest::TearDown();
  }
  void StartSoundDemo(Game_Scene& scene) {
    platform::testing::ResetSound();
    StartDemo(scene);
    platform::testing::TakeSoundLog();
  }
  // Runs frames of the map scene, mixing a frame's worth of sound after each; the
  // note-ons the MIDI player sent meanwhile.
  static int RunFrames(Game_Scene& scene, int frames) {
    SceneFrameServices services;
    int notes = 0;
    for (int frame = 0; frame < frames; ++frame) {
      scene.DrawThisFrame = 0;
      scene.UpdateFrame(services);
      platform::testing::MixSound(kMixPerFrame);
      for (const auto& e : platform::testing::TakeMidiNoteLog()) notes += e.velocity > 0;
    }
    return notes;
  }
};

TEST_F(DemoGameSoundTest, MusicLoopsWithoutAGapAndTheEffectStarts) {
  Game_Scene scene;
  StartSoundDemo(scene);

  // What the map's music will call; the bell's move route rings the effect.
  Sound.Play(kSoundKindMusic, 0, kMapMusicFade, 0, -1);
  const int music = Sound.bgmHandle;
  ASSERT_GT(music, 0);
  std::vector<double> levels;
  std::vector<float> after_fade;
  std::vector<std::string> log;
  SceneFrameServices services;
  for (int frame = 0; frame < kFrames; ++frame) {
    scene.DrawThisFrame = 0;
    scene.UpdateFrame(services);
    const std::vector<float> mix = platform::testing::MixSound(kMixPerFrame);
    double sum = 0;
    for (int i = 0; i < kMixPerFrame; ++i) sum += double{mix[2 * static_cast<size_t>(i)]} * mix[2 * static_cast<size_t>(i)];
    levels.push_back(std::sqrt(sum / kMixPerFrame));
    if (frame > kMapMusicFade + 2) {
      for (int i = 0; i < kMixPerFrame; ++i) after_fade.push_back(mix[2 * static_cast<size_t>(i)]);
    }
    for (auto& line : platform::testing::TakeSoundLog()) log.push_back(line);
  }

  // Audible from the end of the fade-in on, in every frame.
  const double quietest = *std::min_element(levels.begin() + kMapMusicFade + 3, levels.end());
  EXPECT_GT(quietest, 0.05);
  // Three seconds of a 1.5 s tune: it has looped, and no stretch of silence shows where
  // it jumped back (a sine of this level crosses zero within a sample or two).
  size_t run = 0, longest = 0;
  for (float s : after_fade) {
    run = std::abs(s) < 1e-3f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 4u);
  EXPECT_EQ(platform::CheckSoundPlaying(music), 1);
  EXPECT_LT(platform::GetSoundPositionMs(music), 1500);
  EXPECT_NE(std::find(log.begin(), log.end(), "loop-start " + std::to_string(music) + " 16537"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "loop-end " + std::to_string(music) + " 66148"), log.end());

  const int effect = Sound.entryHandles[kSoundKindEffect][0];
  ASSERT_GT(effect, 0);
  // The effect plays on a copy of the loaded sound.
  const std::string duplicated = "duplicate " + std::to_string(effect) + " ";
  const auto copy = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(duplicated, 0) == 0; });
  ASSERT_NE(copy, log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "play-once " + copy->substr(duplicated.size()) + " start"), log.end());
}

// The music switches from the Ogg tune to the MIDI march and back, with fades, as an
// event's sound command will.
TEST_F(DemoGameSoundTest, MidiMarchSoundsWhileItIsTheMusic) {
  MidiPlayer = platform::BindMidiLibrary();
  if (!MidiPlayer) GTEST_SKIP() << "no General MIDI soundfont installed";
  MidiAllowed = 1;
  Game_Scene scene;
  StartSoundDemo(scene);
  Sound.Play(kSoundKindMusic, 0, kMapMusicFade, 0, -1);
  EXPECT_EQ(RunFrames(scene, 30), 0);
  Sound.Play(kSoundKindMusic, 1, 20, 0, -1);
  EXPECT_TRUE(Sound.midiPlaying);
  EXPECT_GE(RunFrames(scene, 90), 4);  // eight notes in two seconds
  Sound.Play(kSoundKindMusic, 0, 20, 0, -1);
  RunFrames(scene, 25);  // the march fades out and stops
  EXPECT_EQ(RunFrames(scene, 90), 0);
  EXPECT_GT(Sound.bgmHandle, 0);
  EXPECT_EQ(platform::CheckSoundPlaying(Sound.bgmHandle), 1);
}

}  // namespace
