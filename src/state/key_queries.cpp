#include "state/key_queries.h"

#include "state/game_input.h"

namespace {

// The any-key scan covers the main keyboard block: the arrows, Home, End and the
// other keys above it are found only by asking for their own code.
constexpr int kScanFirst = 2;
constexpr int kScanLast = 146;
// Keys the scan never reports: they edit text or change modes rather than answer.
constexpr int kScanSkipped[] = {14, 28, 42, 54, 57, 58, 112};

constexpr int32_t kPadFirstButton = 301;
constexpr int32_t kPadLastButton = 315;
constexpr int32_t kPadLastCode = 320;
constexpr int32_t kPadButtonOneBit = 0x10;

bool Skipped(int k) {
  for (int s : kScanSkipped) {
    if (s == k) return true;
  }
  return false;
}

int32_t PadBit(int32_t pad_code) { return kPadButtonOneBit << (pad_code - kPadFirstButton); }

}  // namespace

int32_t GetPressedKeyCode(uint8_t store, uint8_t edge, int32_t& remembered, int32_t code) {
  if (store) remembered = 0;
  if (code >= kKeyCodeBase && code < kKeyCodeBase + platform::kKeyCount) {
    return Input.KeyState[code - kKeyCodeBase] == 1 ? code : 0;
  }

  for (int key = kScanFirst; key <= kScanLast; ++key) {
    if (Skipped(key) || Input.KeyState[key] != 1) continue;
    if (!store && !edge) return kKeyCodeBase + key;
    if (key != remembered && Input.KeyStateLast[key] == 0) {
      remembered = store ? key : 0;
      return kKeyCodeBase + key;
    }
  }
  remembered = 0;
  return 0;
}

int32_t GetPressedPadCode(uint8_t store, uint8_t edge, int32_t& remembered, int32_t code) {
  if (!store && !edge) remembered = 0;
  int32_t buttons = Input.PadButtons;

  if (code >= kPadCodeBase && code <= kPadLastCode) {
    if (code >= kPadFirstButton && code <= kPadLastButton && (buttons & PadBit(code))) {
      if (code == remembered) return 0;
      remembered = store ? code : 0;
      return code;
    }
    remembered = 0;
    return 0;
  }

  for (int32_t pad = kPadFirstButton; pad <= kPadLastButton; ++pad) {
    if (!(buttons & PadBit(pad))) continue;
    if (pad == remembered) return 0;
    remembered = store ? pad : 0;
    return pad;
  }
  remembered = 0;
  return 0;
}
