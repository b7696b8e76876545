// Text-entry fields by handle, the active field, the input method and SDL's text
// events.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/handle_table.h"
#include "platform/input.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"
#include "platform/system.h"
#include "platform/text_entry.h"

namespace platform {
namespace {

// The state the handle functions share. The active field is kept as a handle, not a pointer, and
// goes back to -1 when that field is deleted, so the field is looked up when it is needed.
struct FieldTable {
  HandleTable<TextEntryField> fields;
  int active = -1;
  bool ime_enabled = true;
  KeyInputColors colors;
};
// Never destroyed: globals that own a field (an interpreter waiting for typed text)
// delete it from their destructors, which run after function-local statics are gone.
FieldTable& Entries() {
  static FieldTable* s = new FieldTable;
  return *s;
}

TextEntryField* ActiveField() { return Entries().fields.Get(Entries().active); }

// Places the input method's candidate window at the active field, in window
// coordinates (the frame is scaled and letterboxed into the window).
void PlaceCandidateWindow() {
  SDL_Window* window = internal::MainWindow();
  TextEntryField* f = ActiveField();
  // The screen sizes are divisors below, so sizes of zero must be turned away first.
  if (!window || !f || ScreenWidth() <= 0 || ScreenHeight() <= 0) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  // The smaller ratio makes the whole frame fit, and the rest is split into equal borders. A
  // 640x480 frame in a 1280x1024 window has scale 2, left 0 and top 32, so a field at (100, 200)
  // lands at (200, 432).
  double scale = std::min(static_cast<double>(ww) / ScreenWidth(), static_cast<double>(wh) / ScreenHeight());
  double left = (ww - ScreenWidth() * scale) / 2, top = (wh - ScreenHeight() * scale) / 2;
  SDL_Rect r{static_cast<int>(std::lround(left + f->x * scale)),
             static_cast<int>(std::lround(top + f->y * scale)), 1, static_cast<int>(std::lround(16 * scale))};
  SDL_SetTextInputRect(&r);
}

// Brings SDL's text input into line with whether a field is active, so it belongs after a change
// of the active handle. Without video it does nothing; KeepTextInputState makes up for that once
// video runs.
void UpdateSdlTextInput() {
  if (!internal::VideoRunning()) return;
  if (ActiveField()) {
    SDL_StartTextInput();
    PlaceCandidateWindow();
  } else {
    SDL_StopTextInput();
  }
}

// SDL counts the composition cursor in characters; the field counts bytes.
int CharsToBytes(std::string_view utf8, int chars) {
  size_t pos = 0;
  // Stops at the end of the text when the count runs past it, and a negative count gives 0. For a
  // 3-byte and then a 1-byte character, 1 gives 3 and 2 gives 4.
  for (int i = 0; i < chars && pos < utf8.size(); ++i) pos += Utf8CharLength(utf8, pos);
  return static_cast<int>(pos);
}

}  // namespace

int MakeKeyInput(int max_bytes, bool cancel_allowed) {
  internal::EnsureInputHooked();
  // The limit is refused here because the constructor would quietly raise it to 1.
  if (max_bytes < 1) return -1;
  return Entries().fields.Add(std::make_unique<TextEntryField>(max_bytes, cancel_allowed));
}

int DeleteKeyInput(int handle) {
  if (!Entries().fields.Remove(handle)) return -1;
  if (Entries().active == handle) {
    Entries().active = -1;
    UpdateSdlTextInput();
  }
  return 0;
}

void DeleteAllKeyInputs() {
  Entries().fields.Clear();
  Entries().active = -1;
  UpdateSdlTextInput();
}

// The handle -1 leaves no field active, while an unknown handle fails and changes nothing.
// Activating a completed or cancelled field sets it running again with its text and cursor as they
// were.
int SetActiveKeyInput(int handle) {
  TextEntryField* f = Entries().fields.Get(handle);
  if (handle != -1 && !f) return -1;
  Entries().active = f ? handle : -1;
  if (f) f->Restart();
  UpdateSdlTextInput();
  return 0;
}

// Goes through the lookup, so a handle that reaches no field reads as -1.
int ActiveKeyInput() { return ActiveField() ? Entries().active : -1; }

int SetKeyInputString(int handle, std::string_view utf8) {
  TextEntryField* f = Entries().fields.Get(handle);
  if (!f) return -1;
  f->SetText(utf8);
  return 0;
}

// An unknown handle gives the same result as an empty field; CheckKeyInput tells the two apart.
std::string GetKeyInputString(int handle) {
  TextEntryField* f = Entries().fields.Get(handle);
  return f ? f->text() : std::string();
}

int CheckKeyInput(int handle) {
  TextEntryField* f = Entries().fields.Get(handle);
  return f ? static_cast<int>(f->state()) : -1;
}

int GetKeyInputCursorPosition(int handle) {
  TextEntryField* f = Entries().fields.Get(handle);
  return f ? f->cursor() : -1;
}

KeyInputComposition GetKeyInputComposition(int handle) {
  TextEntryField* f = Entries().fields.Get(handle);
  return f ? f->composition() : KeyInputComposition{};
}

int SetKeyInputPosition(int handle, int x, int y) {
  TextEntryField* f = Entries().fields.Get(handle);
  if (!f) return -1;
  f->x = x;
  f->y = y;
  // The candidate window belongs to the active field alone. Another field's position is taken up
  // when it is made active.
  if (handle == Entries().active && internal::VideoRunning()) PlaceCandidateWindow();
  return 0;
}

void SetImeEnabled(bool on) {
  Entries().ime_enabled = on;
  if (!on) {
    // Updates are refused from now on, so a composition left in the field could not be emptied by
    // the input method and would keep blocking its keys.
    if (TextEntryField* f = ActiveField()) f->SetComposition("", 0);
  }
}

bool IsImeEnabled() { return Entries().ime_enabled; }

void SetKeyInputColors(const KeyInputColors& colors) { Entries().colors = colors; }
const KeyInputColors& GetKeyInputColors() { return Entries().colors; }

namespace internal {

void HandleTextEvent(const SDL_Event& e) {
  if (e.type == SDL_TEXTINPUT) {
    CommitText(e.text.text);
  } else if (e.type == SDL_TEXTEDITING) {
    SetComposition(e.edit.text, CharsToBytes(e.edit.text, e.edit.start));
  }
}

void TextEntryKey(int code, bool repeat) {
  if (TextEntryField* f = ActiveField()) f->Key(code, repeat);
}

void KeepTextInputState() {
  // SDL turns text input on when it opens a window.
  if (internal::VideoRunning() && (SDL_IsTextInputActive() == SDL_TRUE) != (ActiveField() != nullptr)) {
    UpdateSdlTextInput();
  }
}

// Does not look at ime_enabled: that switch holds back compositions, not finished text.
void CommitText(std::string_view utf8) {
  if (TextEntryField* f = ActiveField()) f->Insert(utf8);
}

void SetComposition(std::string_view utf8, int cursor) {
  if (!Entries().ime_enabled) return;
  if (TextEntryField* f = ActiveField()) f->SetComposition(utf8, cursor);
}

// Unlike DeleteAllKeyInputs, this also restores the input-method switch and the colours, and it
// makes no SDL call; KeepTextInputState later turns off text input that is still on.
void ResetTextEntry() {
  Entries().fields.Clear();
  Entries().active = -1;
  Entries().ime_enabled = true;
  Entries().colors = KeyInputColors{};
}

}  // namespace internal
}  // namespace platform
