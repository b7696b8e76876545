// Binding the MIDI player and its twelve entry points.

#include "platform/internal/synth_library.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/midi.h"
#include "platform/internal/midi_player.h"
#include "platform/internal/mixer.h"
#include "platform/sound_testing.h"
#include "platform/system.h"

namespace platform {
namespace {

using midi_internal::MidiPlayer;
using sound_internal::Mixer;
using sound_internal::TheMixer;

// The soundfonts of Debian's packages, the small one that scripts/setup installs last.
const char* const kSystemSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// tried and present keep the answer of BindMidiLibrary, including a failed search, until Unbind
// clears them.
struct Binding {
  bool tried = false;
  bool present = false;
  std::unique_ptr<MidiPlayer> player;  // touched under the mixer lock
  bool search_overridden = false;
  std::vector<std::string> search_paths;
};
Binding& B() {
  static Binding* b = new Binding;  // the audio thread may render after statics die
  return *b;
}

// Lists paths in order of preference without checking that they exist; BindMidiLibrary does that.
// An override replaces the whole list, system paths included.
std::vector<std::string> SoundFontCandidates() {
  if (B().search_overridden) return B().search_paths;
  std::vector<std::string> found;
  std::string folder = ExecutableFolder();
  FindData data;
  int search = FindFirst(folder + "*.sf2", &data);
  if (search >= 1) {
    // FindFirst has already filled data with the first match, so the body runs before FindNext.
    // Folders are passed over, and the break still reaches FindClose.
    do {
      if (!data.is_folder) {
        found.push_back(folder + data.name);
        break;
      }
    } while (FindNext(search, &data));
    FindClose(search);
  }
  for (const char* path : kSystemSoundFonts) found.push_back(path);
  return found;
}

// Runs f on the player under the mixer lock; -1 when there is none.
template <class F>
int WithPlayer(F&& f) {
  // The lock is held while f runs and std::mutex is not recursive, so f must not call WithPlayer
  // or another entry point.
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  if (!B().player) return -1;
  return f(*B().player);
}

int OpenDevice(int, int) {
  return WithPlayer([](MidiPlayer&) { return 0; });
}

int AddListFromMemory(const void* image, int length, int, int key) {
  std::shared_ptr<const midi_internal::MidiSong> song;
  // Parsing happens before the lock is taken, so a long song does not hold up the mixer. A null
  // image or a length below 1 leaves song null and is treated like a failed parse.
  if (image && length > 0) song = midi_internal::ParseMidiSong(static_cast<const uint8_t*>(image), length);
  return WithPlayer([&](MidiPlayer& p) {
    // A file that does not parse must not leave an older song playing under its key.
    if (!song) {
      p.Delete(key);
      return -1;
    }
    p.Add(key, song);
    return 0;
  });
}

int DeleteListItem(int key) {
  return WithPlayer([&](MidiPlayer& p) { return p.Delete(key) ? 0 : -1; });
}

int ClearList() {
  return WithPlayer([](MidiPlayer& p) {
    p.Clear();
    return 0;
  });
}

int Play(int option, int key, int start_ms, int, int key_shift) {
  // Only bit 0 counts: option 3 loops, option 2 does not. The player itself limits the start time
  // and key shift.
  return WithPlayer([&](MidiPlayer& p) { return p.Play(key, start_ms, key_shift, option & 1) ? 0 : -1; });
}

// Notes are released rather than cut, so their tails can still be rendered after this returns.
int Stop(int) {
  return WithPlayer([](MidiPlayer& p) {
    p.Stop();
    return 0;
  });
}

int Pause() {
  return WithPlayer([](MidiPlayer& p) {
    p.Pause();
    return 0;
  });
}

// Only a paused song resumes; in any other state nothing changes, yet the result is still 0.
int Restart() {
  return WithPlayer([](MidiPlayer& p) {
    p.Restart();
    return 0;
  });
}

int SetMasterVolume(int volume) {
  return WithPlayer([&](MidiPlayer& p) {
    p.SetVolume(volume);
    return 0;
  });
}

// The player ignores a tempo that is zero, negative or not finite and keeps the old one; the
// result is 0 even then.
int SetMasterTempo(float tempo) {
  return WithPlayer([&](MidiPlayer& p) {
    p.SetTempo(tempo);
    return 0;
  });
}

int GetPlayerStatus(void* record, int size) {
  if (!record || size <= 0) return -1;
  return WithPlayer([&](MidiPlayer& p) {
    MidiPlayerStatus status = p.Status();
    // A short record gets only the leading fields: 8 bytes hold state and key. In a longer one the
    // bytes past the structure stay untouched.
    std::memcpy(record, &status, std::min<size_t>(size, sizeof status));
    return 0;
  });
}

int GetSmfInformation(void* record, int size, int key) {
  if (!record || size <= 0) return -1;
  return WithPlayer([&](MidiPlayer& p) {
    const midi_internal::MidiSong* song = p.Find(key);
    if (!song) return -1;
    MidiSongInformation info;
    info.division = song->division;
    // Capped before the cast, because converting a double outside the int32_t range is undefined.
    info.length_ms = static_cast<int32_t>(std::min(song->length_ms, 2147483647.0));
    info.total_ticks = static_cast<int32_t>(std::min<int64_t>(song->total_ticks, INT32_MAX));
    info.format = song->format;
    info.tracks = song->tracks;
    std::memcpy(record, &info, std::min<size_t>(size, sizeof info));
    return 0;
  });
}

// Filled by position, so the order must match MidiEntryPoints. Several members share a signature,
// for example delete_list_item, stop and set_master_volume, and the compiler would not notice a
// swap.
constexpr MidiEntryPoints kEntryPoints = {
    OpenDevice, AddListFromMemory, DeleteListItem, ClearList, Play, Stop, Pause, Restart,
    SetMasterVolume, SetMasterTempo, GetPlayerStatus, GetSmfInformation,
};

// The player is moved into old, which outlives the inner block, so it is destroyed after the lock
// is released. The next BindMidiLibrary searches again.
void Unbind() {
  Mixer& m = TheMixer();
  std::unique_ptr<MidiPlayer> old;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    old = std::move(B().player);
    B().tried = false;
    B().present = false;
  }
}

}  // namespace

const MidiEntryPoints* BindMidiLibrary() {
  Binding& b = B();
  if (b.tried) return b.present ? &kEntryPoints : nullptr;
  // Set before the work starts, so each early return below is remembered as a failure.
  b.tried = true;
  const midi_internal::SynthLibrary* synth = midi_internal::Synth();
  if (!synth) return nullptr;
  // The synthesiser's chatter about soundfont details is of no use to players.
  synth->fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  synth->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  synth->fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  std::unique_ptr<MidiPlayer> player;
  for (const std::string& path : SoundFontCandidates()) {
    if (!FileExists(path) || IsFolder(path)) continue;
    // Create gives null for a soundfont that does not load, and the next candidate is tried. This
    // runs without the lock, which is needed only to install the finished player.
    player = MidiPlayer::Create(path, sound_internal::kMixRate);
    if (player) break;
  }
  if (!player) return nullptr;
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  b.player = std::move(player);
  b.player->note_log_on = m.logging;
  b.present = true;
  // Looks the player up on each call instead of capturing it, so it stays valid after Unbind. It
  // takes no lock itself: the mixer must already hold it.
  m.extra_source = [](float* out, int frames) {
    if (B().player) B().player->Render(out, frames);
  };
  return &kEntryPoints;
}

namespace midi_internal {

// The caller must hold the mixer lock; going through WithPlayer here would lock it twice. The
// player stays bound but loses its songs.
void ResetPlayerLocked() {
  if (B().player) B().player->Reset();
}

}  // namespace midi_internal

namespace testing {

void SetSoundFontSearchPaths(const std::vector<std::string>& paths) {
  // Dropping the player and the kept answer makes the next bind use the new paths. An empty list
  // brings back the usual search.
  Unbind();
  B().search_overridden = !paths.empty();
  B().search_paths = paths;
}

std::vector<MidiNoteEvent> TakeMidiNoteLog() {
  std::vector<MidiNoteEvent> notes;
  WithPlayer([&](MidiPlayer& p) {
    // The log is flat, three numbers to a note: channel, key, velocity. Six entries give two
    // events.
    for (size_t i = 0; i + 2 < p.note_log.size(); i += 3) notes.push_back({p.note_log[i], p.note_log[i + 1], p.note_log[i + 2]});
    // Emptying the log also makes room, as the player stops recording at a fixed size.
    p.note_log.clear();
    return 0;
  });
  return notes;
}

}  // namespace testing
}  // namespace platform
