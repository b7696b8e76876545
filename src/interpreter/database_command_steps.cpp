/*
 * Holds the steps that database commands share: picking the database, turning names into numbers
 * and applying an operation to a value. CmdDatabase picks the database by number, lets
 * ResolveNames replace the numbers it has read, and only then reads or writes. The prepared form
 * picks by kind and skips the names. Both end number transfers in ApplyOperation.
 */
#include "interpreter/database_command_steps.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_name_maps.h"
#include "interpreter/wrapping_arithmetic.h"

namespace database_command {

namespace {

// String 0 is the text a write may store; strings 1, 2 and 3 name the type, data and field, so a
// name lookup needs four.
constexpr size_t kNameStrings = 4;

// Leaves d as it was when the type is out of range or the name is absent.
bool LookUpData(const DatabaseNameMap& names, const std::string& name, int32_t t, int32_t& d) {
  if (t < 0 || static_cast<size_t>(t) >= names.data.size()) return false;
  const auto it = names.data[t].find(name);
  if (it == names.data[t].end()) return false;
  d = it->second;
  return true;
}

}  // namespace

Game_Database* DatabaseOfNumber(int32_t number) {
  switch (number) {
    case kChangeableNameMaps:
      return &ChangeableDatabase;
    case kSystemNameMaps:
      return &SystemDatabase;
    case kUserNameMaps:
      return &UserDatabase;
    default:
      return nullptr;
  }
}

Game_Database* DatabaseOfKind(int32_t kind) {
  switch (kind) {
    case Game_Database::kUser:
      return &UserDatabase;
    case Game_Database::kChangeable:
      return &ChangeableDatabase;
    case Game_Database::kSystem:
      return &SystemDatabase;
    default:
      return nullptr;
  }
}

// True means go on, also when no name flag is set or the strings are too few, and the numbers then
// stay as passed. False comes after a report, and t or d may already be replaced. A null f skips
// the field name.
bool ResolveNames(const Game_EventCommand& c, int32_t number, int32_t& t, int32_t& d, int32_t* f) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  if ((flags & kAnyByName) == 0 || c.Strings.size() < kNameStrings) return true;
  if (number < 0 || number > kUserNameMaps) return true;
  const DatabaseNameMap& names = DatabaseNameMaps[number];
  // The type goes first because the data and field lookups below search within t.
  if (flags & kTypeByName) {
    const int32_t found = names.FindType(c.Strings[1]);
    if (found < 0) {
      ReportError(Localize("【DB操作】 以下のタイプ名は存在しません"), c.Strings[1], FormatEventLocation());
      return false;
    }
    t = found;
  }
  if ((flags & kDataByName) && !LookUpData(names, c.Strings[2], t, d)) {
    ReportError(FormatText(Localize("【DB操作】 タイプ%d  には以下のデータ名は存在しません"), t), c.Strings[2],
                FormatEventLocation());
    return false;
  }
  if (f != nullptr && (flags & kFieldByName)) {
    const int32_t found = names.FindField(t, c.Strings[3]);
    if (found < 0) {
      ReportError(FormatText(Localize("【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"), t, d),
                  c.Strings[3], FormatEventLocation());
      return false;
    }
    *f = found;
  }
  return true;
}

// For data number 2147483647 the caller passes 2147483648, which is held at 2147483647; a plain
// narrowing would turn it negative.
int32_t ResizeCount(int64_t n) {
  return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// False leaves target untouched, and callers then store nothing.
bool ApplyOperation(int32_t operation, int32_t& target, int32_t value) {
  switch (operation) {
    case 0:
      target = value;
      return true;
    case 1:
      target = WrapAdd(target, value);
      return true;
    case 2:
      target = WrapSub(target, value);
      return true;
    case 3:
      target = WrapMul(target, value);
      return true;
    case 4:
      target = WrapDiv(target, value);
      return true;
    case 5:
      target = WrapMod(target, value);
      return true;
    case 6:
      // Keeps the larger: target 3 with value 5 becomes 5.
      target = std::max(target, value);
      return true;
    case 7:
      target = std::min(target, value);
      return true;
    default:
      return false;
  }
}

}  // namespace database_command
