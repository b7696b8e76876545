// The key-state table, kept from key events so that injected keys work headless.

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/input.h"
#include "platform/internal/input_devices.h"

namespace platform {
namespace {

std::array<uint8_t, kKeyCount>& Keys() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}

}  // namespace

int ReadKeyboard(uint8_t* out) {
  internal::EnsureInputHooked();
  std::memcpy(out, Keys().data(), kKeyCount);
  return 0;
}

bool IsKeyHeld(int code) {
  internal::EnsureInputHooked();
  return code >= 0 && code < kKeyCount && Keys()[code] != 0;
}

namespace internal {

void HandleKeyboardEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  int code = KitKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
  if (code == 0) return;
  ApplyKey(code, e.type == SDL_KEYDOWN, e.key.repeat != 0);
}

void ApplyKey(int code, bool down, bool repeat) {
  if (code <= 0 || code >= kKeyCount) return;
  Keys()[code] = down ? 1 : 0;
  if (down) TextEntryKey(code, repeat);
}

void ReleaseAllKeys() { Keys().fill(0); }

bool AnyKeyHeld() {
  for (uint8_t k : Keys()) {
    if (k) return true;
  }
  return false;
}

void ResetKeyboard() { ReleaseAllKeys(); }

}  // namespace internal
}  // namespace platform
