// Game_EventInterpreter::CmdStringOperation: takes a text from a source, applies one
// operation to it (or uses it as a file name or a query) and stores the result.
#include <cstdint>
#include <optional>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/string_operation.h"
#include "interpreter/string_operation_steps.h"
#include "text/message_text_expand.h"

using namespace string_operation;

namespace {

// Integer 2, the flags.
constexpr uint32_t kSourceMask = 0x0F;
// With this bit, integer 1 names a variable whose value is the target's id; without it, integer 1
// is the id itself.
constexpr uint32_t kFlagTargetIndirect = 1u << 4;
constexpr int kOperationShift = 8;
constexpr uint32_t kOperationMask = 0x0F;
// The fifth bit of the operation number lies apart from the low four, so flags of 0x40100 give 1 +
// 16 = 17, cutting the last character.
constexpr uint32_t kFlagOperationHigh = 1u << 18;

enum Source : uint32_t { kLiteral = 0, kVariable = 1, kIndirectVariable = 2, kKeyboard = 3 };
// Codes without a name here, such as 12 and 13, start from an empty current text and reach the
// default case, so they act as an assignment.
enum Operation : uint32_t {
  kAssign = 0,
  kAppend = 1,
  kCopyFirstLine = 2,
  kCutFirstLine = 3,
  kCutFirstCharacter = 4,
  kReadFile = 5,
  kWriteFile = 6,
  kListFolder = 7,
  kRemove = 8,
  kReplace = 9,
  kTextBefore = 10,
  kTextAfter = 11,
  kAppendToo = 15,
  kFileToBase64 = 14,
  kRemoveControlCodes = 16,
  kCutLastCharacter = 17,
};

// Returns a reference, so a missing string argument needs the static empty text, which outlives
// the call.
const std::string& Text(const Game_EventCommand& c, size_t i) {
  static const std::string kEmpty;
  return i < c.Strings.size() ? c.Strings[i] : kEmpty;
}

// Operations listed here work on the text the target already holds, or write it to a file. For the
// others the current text stays empty, so the closing concatenation yields the operand alone.
bool StartsFromTarget(uint32_t operation) {
  switch (operation) {
    case kAppend:
    case kWriteFile:
    case kRemove:
    case kReplace:
    case kTextBefore:
    case kTextAfter:
    case kAppendToo:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Works in four steps: current text, operand, operation, store. An operation leaves its result
// either in the operand or in the current text and empties the other, because the last step joins
// the two; append is the case that keeps both. Returns 0 when a keyboard input cannot start
// because another is running, and 1 on every other path, including those that store nothing.
int32_t Game_EventInterpreter::CmdStringOperation() {
  const Game_EventCommand* command = CurrentCommand();
  if (!command) return 1;
  const Game_EventCommand& c = *command;
  const auto flags = static_cast<uint32_t>(c.IntOrZero(2));
  const uint32_t source = flags & kSourceMask;
  const uint32_t operation =
      ((flags >> kOperationShift) & kOperationMask) + ((flags & kFlagOperationHigh) ? 16u : 0u);
  const int32_t source_id = c.IntOrZero(3);
  // Evaluated at each call, not once: if an earlier step changes the variable that holds the id,
  // the final store goes to the new target.
  auto target_id = [&] { return (flags & kFlagTargetIndirect) ? GetInt(c.IntOrZero(1)) : c.IntOrZero(1); };

  // 1. The current text.
  std::string current = StartsFromTarget(operation) ? GetString(target_id()) : std::string();

  // 2. The operand.
  std::string operand;
  switch (source) {
    case kLiteral:
      operand = MessageText_Expand(Text(c, 0), TextOptions());
      break;
    case kVariable:
      operand = GetString(source_id);
      break;
    case kIndirectVariable:
      // A number variable supplies the id of the text to read. Any other id is read directly, as
      // with a plain variable source.
      operand = VariableId_IsNumber(source_id) ? GetString(GetInt(source_id)) : GetString(source_id);
      break;
    case kKeyboard:
      // The current text goes along as the prefix and is then cleared, so the store below does not
      // write it as well. The input must start before that store, since it may prefill its field
      // from the target's old text.
      if (!StartKeyboardInput(*this, c, target_id(), current)) return 0;
      current.clear();
      break;
    default:
      break;
  }
  // A literal or a keyboard input has no variable that could take the remainder, so a cut then
  // only shapes the result.
  const bool has_source_variable = source == kVariable || source == kIndirectVariable;
  // Where operations 3, 4 and 17 put what they cut off.
  auto rest_target = [&](bool by_error_text) {
    if (source == kVariable) return source_id;
    // Operations 4 and 17 recognise an indirect source by the error text its string read gives,
    // while operation 3 asks about the id itself.
    const bool indirect = by_error_text ? GetString(source_id) == kErrorText : VariableId_IsNumber(source_id);
    return indirect ? GetInt(source_id) : source_id;
  };

  // 3. The operation.
  switch (operation) {
    case kCopyFirstLine:
    case kCutFirstLine: {
      // Carriage returns go first, so "a\r\nb" splits into "a" and "b"; the remainder stored back
      // has lost them too.
      SplitText split = SplitFirstLine(WithoutCarriageReturns(operand));
      operand = std::move(split.first);
      // The remainder is stored before the result, so when source and target are the same variable
      // the cut line is what remains.
      if (operation == kCutFirstLine && has_source_variable) SetString(rest_target(false), std::move(split.rest));
      break;
    }
    case kCutFirstCharacter: {
      bool invalid = false;
      size_t size = LeadingCharacterSize(operand, &invalid);
      if (invalid) {
        ReportError(Localize("【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)"),
                    operand, FormatEventLocation());
        // With no character boundary to trust, the whole text counts as one character: the result
        // is everything and the remainder is empty.
        size = operand.size();
      }
      // The remainder has to be copied out before the resize below drops it from the operand.
      if (has_source_variable) SetString(rest_target(true), operand.substr(size));
      operand.resize(size);
      break;
    }
    case kCutLastCharacter: {
      const size_t last = LastCharacterStart(operand);
      // For "abc" the source variable keeps "ab" and the result is "c".
      if (has_source_variable) SetString(rest_target(true), operand.substr(0, last));
      operand.erase(0, last);
      break;
    }
    case kReadFile: {
      const std::string name = EscapedText_ToSource(operand);
      // Queries come first, so a recognised token is never taken for a file name; text that is no
      // query goes on to the file read.
      std::optional<std::string> read = AnswerQuery(name);
      if (!read) read = ReadTextFile(name, c);
      // Leaving here skips the store, so the target keeps its old text after a refused read.
      if (!read) return 1;
      operand = std::move(*read);
      break;
    }
    case kWriteFile:
      // The operand is the file name and the target's text is the content.
      WriteTextFile(EscapedText_ToSource(operand), EscapedText_ToSource(current), c);
      return 1;
    case kListFolder: {
      std::optional<std::string> list = ListFolder(EscapedText_ToSource(operand));
      if (!list) return 1;
      operand = std::move(*list);
      break;
    }
    case kRemove:
      // The result stays in the current text; the operand is emptied so that the pattern is not
      // appended to it in the store.
      current = RemoveEveryOccurrence(std::move(current), operand);
      operand.clear();
      break;
    case kReplace:
      // The replacement is the command's second string, expanded like a literal operand; when
      // absent it starts from an empty text.
      current = ReplaceEveryOccurrence(std::move(current), operand, MessageText_Expand(Text(c, 1), TextOptions()));
      operand.clear();
      break;
    case kTextBefore:
      current = TextBefore(current, WithoutCarriageReturns(operand));
      operand.clear();
      break;
    case kTextAfter:
      current = TextAfter(current, WithoutCarriageReturns(operand));
      operand.clear();
      break;
    case kFileToBase64: {
      std::optional<std::string> encoded = ReadFileAsBase64(EscapedText_ToSource(operand));
      if (!encoded) return 1;
      operand = std::move(*encoded);
      break;
    }
    case kRemoveControlCodes:
      current.clear();
      operand = EscapedText_ToPlain(operand);
      break;
    default:  // assign, append, and the codes that act as them
      break;
  }

  // 4. The store.
  std::string result = current + MessageText_Expand(std::move(operand), TextOptions());
  const int32_t target = target_id();
  // A number target takes only the leading number of the result, so "12abc" stores 12 and a text
  // without digits stores 0.
  if (VariableId_IsNumber(target)) {
    SetInt(target, LeadingNumber(result));
  } else {
    SetString(target, std::move(result));
  }
  return 1;
}
