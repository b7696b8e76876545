// Drawing the keyboard string-input field that the string command opens: in the
// colours of the written colour code's list and the field's own font type and place.
#include <algorithm>
#include <array>
#include <cstdint>

#include "base/start_up_values.h"
#include "data/database.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character_math.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "state/game_system_state.h"

namespace {

// System database type 12 lists the colours of the written colour code.
constexpr int32_t kColourType = 12;
constexpr int32_t kRedField = 0;
constexpr int32_t kGreenField = 1;
constexpr int32_t kBlueField = 2;
// The entries of the field's text, cursor and the input method's parts, in the kit's
// order: text, cursor, composition background, composition cursor, conversion line,
// selected candidate, input-mode text.
constexpr std::array<int32_t, 7> kColourEntries = {10, 10, 11, 10, 12, 10, 12};
// Kit font types by the field's font setting 0..3.
constexpr std::array<int, 4> kFontTypes = {platform::kFontTypeNormal, platform::kFontTypeAntialiasing8x8,
                                           platform::kFontTypeEdge, platform::kFontTypeAntialiasingEdge8x8};

// The field whose missing colour was reported: each field reports it once, not in
// every frame it is drawn.
int32_t reported_field = 0;

bool CellMissing(int32_t d, int32_t f) { return SystemDatabase.GetIntCellPointer(kColourType, d, f) == nullptr; }

// A cell as the database reads it, without a report.
int32_t QuietInt(int32_t d, int32_t f) {
  if (const int32_t* cell = SystemDatabase.GetIntCellPointer(kColourType, d, f)) return *cell;
  const bool item_missing = kColourType < static_cast<int32_t>(SystemDatabase.types.size()) &&
                            d >= static_cast<int32_t>(SystemDatabase.types[kColourType].items.size());
  if (item_missing && kColourType < static_cast<int32_t>(SystemDatabase.definitions.size())) {
    return SystemDatabase.definitions[kColourType].DefaultAt(f);
  }
  return 0;
}

void ReportMissingColourOnce(int32_t field) {
  if (field == reported_field) return;
  for (int32_t d : kColourEntries) {
    for (int32_t f : {kRedField, kGreenField, kBlueField}) {
      if (!CellMissing(d, f)) continue;
      reported_field = field;
      // The report is the database's own; the interpreter must not take it for one of
      // its commands.
      const int32_t flag = DatabaseErrorFlag;
      SystemDatabase.GetInt(kColourType, d, f);
      DatabaseErrorFlag = flag;
      return;
    }
  }
}

uint32_t Channel(int32_t d, int32_t f) {
  const int32_t v = QuietInt(d, f);
  return static_cast<uint32_t>(std::clamp(v, 0, 255));
}

uint32_t Colour(int32_t d) { return Channel(d, kRedField) << 16 | Channel(d, kGreenField) << 8 | Channel(d, kBlueField); }

platform::KeyInputColors FieldColours() {
  platform::KeyInputColors colours;
  colours.text = Colour(kColourEntries[0]);
  colours.cursor = Colour(kColourEntries[1]);
  colours.composition_background = Colour(kColourEntries[2]);
  colours.composition_cursor = Colour(kColourEntries[3]);
  colours.conversion_line = Colour(kColourEntries[4]);
  colours.selected_candidate = Colour(kColourEntries[5]);
  colours.ime_mode_text = Colour(kColourEntries[6]);
  colours.text_edge = colours.selected_candidate_edge = colours.ime_mode_text_edge = 0;
  return colours;
}

}  // namespace

void Game_EventInterpreter::DrawStringInput() {
  // Only the script that runs now, the deepest called one, owns the open field.
  const Game_EventInterpreter* deepest = this;
  while (!deepest->Children.empty()) deepest = &deepest->Children[0];
  const int32_t handle = deepest->TextInput.handle;
  if (handle == 0) return;

  ReportMissingColourOnce(handle);
  platform::SetKeyInputColors(FieldColours());
  const int32_t font = std::clamp(SystemState.SystemValue42, 0, static_cast<int32_t>(kFontTypes.size()) - 1);
  platform::SetDefaultFontType(kFontTypes[static_cast<size_t>(font)]);
  // A script may set the field anywhere.
  const int x = ClampToInt32(int64_t{SystemState.StringInputX} * ScreenScale);
  const int y = ClampToInt32(int64_t{SystemState.StringInputY} * ScreenScale);
  // The input method's candidate list opens where the field is.
  platform::SetKeyInputPosition(handle, x, y);
  platform::DrawKeyInputString(x, y, handle);
}
