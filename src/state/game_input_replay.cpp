#include "state/game_input_replay.h"

#include <string>

#include "base/error_report.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "data/random.h"

uint8_t ReplayPlaybackActive = 0;
uint8_t ReplayPlaybackEnded = 0;

namespace {

// Smallest stored entry: a code byte and a one-byte value.
constexpr int32_t kSmallestStoredEntry = 2;

// Set while the playback's own report waits. The report's wait loop runs input steps,
// and a step that played on would meet the same end or the same seed check and
// report again, without end.
bool g_report_waiting = false;
void (*g_report_for_test)(const char* text) = nullptr;

}  // namespace


Game_InputReplay::Game_InputReplay() {
  Flush();
  Append(kReplaySeedEntry, static_cast<int32_t>(Random(kRandomState)));
}

void Game_InputReplay::Append(uint8_t code, int32_t value) {
  Codes.push_back(code);
  Values.push_back(value);
}

void Game_InputReplay::Flush() {
  if (RunLength != 0) Append(static_cast<uint8_t>(RunLength), CurrentState);
  CurrentState = 0;
  RunLength = 0;
}

void Game_InputReplay::Record(uint8_t state) {
  if (state == CurrentState) {
    ++RunLength;
    if (RunLength >= kReplayLongestRun) {
      Append(kReplayLongestRun, CurrentState);
      RunLength = 0;
    }
    return;
  }
  if (RunLength != 0) Append(static_cast<uint8_t>(RunLength), CurrentState);
  CurrentState = state;
  RunLength = 1;
}

void Game_InputReplay::Report(const char* text) {
  g_report_waiting = true;
  if (g_report_for_test) {
    g_report_for_test(text);
  } else {
    ReportError(text);
  }
  g_report_waiting = false;
}

void SetReplayReportForTest(void (*report)(const char* text)) { g_report_for_test = report; }

bool Game_InputReplay::ReportWaiting() { return g_report_waiting; }

void Game_InputReplay::PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right, uint8_t& decide,
                                 uint8_t& cancel, uint8_t& sub, uint8_t& fourth) {
  uint8_t* targets[8] = {&up, &down, &left, &right, &decide, &cancel, &sub, &fourth};
  for (uint8_t* t : targets) *t = 0;
  // A step run from inside the playback's own report leaves the recording alone.
  if (g_report_waiting) return;

  while (PlayPosition < Codes.size()) {
    uint8_t code = Codes[PlayPosition];
    if (code >= kReplaySeedEntry) {
      int32_t saved = Values[PlayPosition];
      // Advance first, so that the check is passed whatever the report's wait does.
      uint32_t position = PlayPosition++;
      if (code == kReplaySeedCheck && position >= kReplayFirstCheckedPosition) {
        int32_t now = static_cast<int32_t>(Random(kRandomState));
        if (now != saved) {
          Report(FormatText(Localize("乱数シードが違います 保存=%d 現在=%d"), saved, now).c_str());
        }
      }
      continue;
    }
    if (code == 0) {
      ++PlayPosition;
      continue;
    }
    int32_t state = Values[PlayPosition];
    for (int bit = 0; bit < 8; ++bit) *targets[bit] = (state >> bit) & 1;
    Codes[PlayPosition] = static_cast<uint8_t>(code - 1);
    ++PlayedFrames;
    return;
  }

  Report(Localize("リプレイデータが終了しました"));
  ReplayPlaybackEnded = 1;
  ++PlayedFrames;
}

bool Game_InputReplay::Load() {
  Game_SaveStream& s = SaveStream;
  uint8_t present = 0;
  if (!s.ReadByte(&present)) return false;
  if (present != 1) return true;
  // The count is checked against the bytes left before anything is sized, so a
  // damaged count cannot make us reserve more than the file could fill.
  int32_t count = 0;
  if (!s.ReadCount(&count, kSmallestStoredEntry)) return false;
  Codes.assign(static_cast<size_t>(count), 0);
  Values.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t code = 0;
    if (!s.ReadByte(&code)) return false;
    Codes[i] = code;
    if (code < kReplaySeedEntry) {
      uint8_t small = 0;
      if (!s.ReadByte(&small)) return false;
      Values[i] = small;
    } else {
      int32_t value = 0;
      if (!s.ReadInt32(&value)) return false;
      Values[i] = value;
    }
  }
  return true;
}

void Game_InputReplay::ApplyStartSeed() const {
  if (Values.empty()) return;
  Random(kRandomSeed, static_cast<uint32_t>(Values.front()));
}
