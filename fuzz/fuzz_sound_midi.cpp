// The MIDI file reader and player: a valid song with fuzz bytes written over it, or the
// raw input, registered and played a little with a key shift and a start position.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_clean_state.h"
#include "platform/midi.h"
#include "platform/sound_testing.h"
#include "platform/testing.h"
#include "support/sound_files.h"

namespace {

std::vector<uint8_t> Seed() {
  test_support::MidiTrack conductor;
  conductor.Tempo(0, 500000).Tempo(480, 300000).End(960);
  test_support::MidiTrack notes;
  notes.Program(0, 0, 5).NoteOn(0, 0, 60, 100).NoteOn(10, 9, 38, 90).NoteOff(240, 0, 60).NoteOff(0, 9, 38).End(10);
  return test_support::MakeMidiFile(96, {conductor, notes});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static const platform::MidiEntryPoints* midi = (platform::testing::PrepareTestProcess(), platform::BindMidiLibrary());
  static const std::vector<uint8_t> seed = Seed();
  if (!midi || size < 2) return 0;
  std::vector<uint8_t> bytes;
  if (data[0] == 0) {
    bytes.assign(data + 1, data + size);
  } else {
    bytes = seed;
    size_t at = ((size_t{data[0]} << 8) | data[1]) % bytes.size();
    if (at + size - 2 > bytes.size()) bytes.resize(at + size - 2);
    for (size_t i = 2; i < size; ++i) bytes[at + i - 2] = data[i];
  }
  if (midi->add_list_from_memory(bytes.data(), static_cast<int>(bytes.size()), 1, 1) != 0) return 0;
  platform::MidiSongInformation info;
  midi->get_smf_information(&info, sizeof info, 1);
  midi->play(1, 1, data[1] * 10, 0, static_cast<int8_t>(data[0]) / 4);
  platform::testing::MixSound(2048);
  midi->set_master_tempo(3.0f);
  platform::testing::MixSound(2048);
  midi->stop(0);
  midi->clear_list();
  platform::testing::TakeMidiNoteLog();
  return 0;
}
