#include "base/error_report.h"

#include <deque>
#include <string_view>

#include "base/debug_text.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace {

constexpr int kPanelFontSize = 11;
constexpr int kPanelFontThickness = 5;
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kEdgeColour = 0;

ErrorReportKit default_kit;
ErrorReportKit* kit = &default_kit;
constinit ErrorReportHooks hooks;
// Set while a report runs, so that a report raised meanwhile (by the save flush, the
// replay or the debug window's save button) cannot open a second wait inside the first.
bool report_running = false;

// Only the newest reports are kept: a game may report the same thing every frame for
// as long as it runs.
std::deque<ReportedError>& Recorded() {
  static std::deque<ReportedError> r;
  return r;
}

uint64_t reports_made = 0;

void Record(const std::string& first, const std::string& second, const std::string& third) {
  ++reports_made;
  if (Recorded().size() >= kReportedErrorsKept) Recorded().pop_front();
  Recorded().push_back({first, second, third});
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// Only the folder's own text goes, so the words before a path stay readable.
void RemoveGameFolder(std::string& first, std::string& second, std::string& third) {
  if (!GameFolder.empty()) {
    const size_t at = first.find(GameFolder);
    if (at != std::string::npos) first.erase(at, GameFolder.size());
  }
  if (StartsWith(second, GameFolder)) second.erase(0, GameFolder.size());
  if (StartsWith(third, GameFolder)) third.erase(0, GameFolder.size());
}

void LogReport(const std::string& first, const std::string& second, const std::string& third) {
  AppendErrorLogLines({first, second, third, kErrorLogSeparator});
}

// The middle byte, moved back to the start of the UTF-8 character it falls in, so
// that neither half draws a broken character.
size_t HalfCut(std::string_view text) {
  size_t cut = text.size() / 2;
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void DrawPanelText(const std::string& text, int y, bool may_split) {
  if (!may_split || platform::GetDefaultStringWidth(text) < ScreenWidth) {
    platform::DrawDefaultString(kErrorTextX, y, text, kTextColour, kEdgeColour);
    return;
  }
  const size_t cut = HalfCut(text);
  platform::DrawDefaultString(kErrorTextX, y, std::string_view(text).substr(0, cut), kTextColour,
                              kEdgeColour);
  platform::DrawDefaultString(kErrorTextX, y + kErrorSecondHalfOffset, std::string_view(text).substr(cut),
                              kTextColour, kEdgeColour);
}

void DrawPanel(const std::string& first, const std::string& second, const std::string& third) {
  // A report raised while a frame draws into another screen (a filtered frame) still
  // shows: the panel goes on the screen that the flip presents.
  const int drawing_into = platform::GetDrawTarget();
  platform::SetDrawTarget(platform::kBackScreen);
  platform::SetDefaultFont(Localize("Meiryo"), platform::kCharSetDefault);
  platform::SetDefaultFontSize(kPanelFontSize);
  platform::SetDefaultFontType(platform::kFontTypeAntialiasing);
  platform::SetDefaultFontThickness(kPanelFontThickness);
  platform::SetBlendMode(platform::kBlendAlpha, kErrorPanelAlpha);
  const int width = ScreenWidth / ScreenScale * ScreenScale;
  platform::DrawBox(0, kErrorPanelTop, width, kErrorPanelBottom, platform::ColorOf(0, 50, 0), true);
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::SetDrawBrightness(255, 255, 255);
  DrawPanelText(first, kErrorFirstTextY, true);
  DrawPanelText(second, kErrorSecondTextY, true);
  DrawPanelText(third, kErrorThirdTextY, false);
  kit->Flip();
  platform::SetDrawTarget(drawing_into);
}

void AppendDebugText(const std::string& first, const std::string& second, const std::string& third) {
  auto append = [](std::string_view utf8) { DebugText += ConvertUtf8ToCodePage(utf8, GameCodePageLocale()); };
  const std::string location = FormatPublishedLocationSuffix();
  append(first);
  append("\r\n");
  append(second);
  append("\r\n");
  append(third);
  append(location);
  append("\r\n");
  DebugTextChanged = true;
}

// Polls until the player acknowledges; false when the game must quit.
bool WaitForAcknowledgement() {
  int held_polls = 0;
  for (;;) {
    kit->ProcessMessages();
    if (kit->ProcessMessages() != 0) return false;
    kit->ModalTick();
    kit->UpdateInput();
    const ErrorPanelInput input = hooks.ReadPanelInput();
    // The keys run in the frame loop, once the code that reported has returned.
    if (input.function_key_held) {
      hooks.NoteFunctionKeysAtPanel();
      return true;
    }
    if (input.decide_pressed) return true;
    if (input.decide_held) {
      if (++held_polls >= kErrorHoldPolls) return true;
    } else {
      held_polls = 0;
    }
    kit->WaitMs(kErrorPollMs);
  }
}

// Steps 2 to 9; false when the game must quit. `logged`: the lines are in the log
// already.
bool ShowReport(std::string first, std::string second, std::string third, bool nested, bool logged) {
  // A report raised by the flush itself must not walk the pending saves a second time.
  if (!nested) kit->FlushPendingSaves();
  RemoveGameFolder(first, second, third);
  if (!logged) LogReport(first, second, third);
  if (kit->WindowAskedToClose() || hooks.GameEnding()) return false;
  if (!nested) DrawPanel(first, second, third);
  AppendDebugText(first, second, third);
  hooks.KeepErrorText(first + "\n" + second + "\n" + third);
  hooks.RefreshDebugWindow();
  return true;
}

// False when the game must quit instead.
bool Report(std::string first, std::string second, std::string third, bool logged) {
  if (report_running) {
    if (ShowReport(std::move(first), std::move(second), std::move(third), true, logged)) return true;
    hooks.QuitGame();
    return false;
  }
  report_running = true;
  const bool acknowledged =
      ShowReport(std::move(first), std::move(second), std::move(third), false, logged) &&
      WaitForAcknowledgement();
  report_running = false;
  if (!acknowledged) {
    hooks.QuitGame();
    return false;
  }
  platform::SetDefaultFontSize(hooks.SystemFontSize());
  return true;
}

}  // namespace

void ErrorReportKit::FlushPendingSaves() { hooks.FlushPendingSaves(); }
bool ErrorReportKit::WindowAskedToClose() { return platform::WindowAskedToClose(); }
void ErrorReportKit::Flip() { platform::ScreenFlip(); }
void ErrorReportKit::ModalTick() { platform::ModalTick(); }
int ErrorReportKit::ProcessMessages() { return platform::ProcessMessages(); }
void ErrorReportKit::UpdateInput() { hooks.UpdateInput(); }
void ErrorReportKit::WaitMs(int ms) { platform::WaitMilliseconds(ms); }

void SetErrorReportKitForTest(ErrorReportKit* test_kit) { kit = test_kit ? test_kit : &default_kit; }

void SetErrorReportHooks(const ErrorReportHooks& installed) { hooks = installed; }

uint64_t ErrorReportsMade() { return reports_made; }

ReportedError LastErrorReport() { return Recorded().empty() ? ReportedError{} : Recorded().back(); }

bool ErrorReportWaiting() { return report_running; }

bool ErrorReportIsSilent() { return hooks.ScreenSilent(); }

void ReportError(std::string first, std::string second, std::string third) {
  Record(first, second, third);
  if (ErrorReportIsSilent()) return;
  Report(std::move(first), std::move(second), std::move(third), false);
}

size_t ReportErrorsTogether(const std::vector<ReportedError>& reports) {
  if (!ErrorReportIsSilent()) {
    for (ReportedError r : reports) {
      RemoveGameFolder(r.first, r.second, r.third);
      LogReport(r.first, r.second, r.third);
    }
  }
  size_t answered = 0;
  for (size_t i = 0; i < reports.size(); ++i) {
    const ReportedError& r = reports[i];
    Record(r.first, r.second, r.third);
    // The first panel may end the game or begin a reset: the rest are then silent, as
    // any report is, but they are in the log.
    const bool shown = !ErrorReportIsSilent() && Report(r.first, r.second, r.third, true);
    if (shown && answered == i) ++answered;
  }
  return answered;
}

void LogErrorReport(ReportedError report) {
  Record(report.first, report.second, report.third);
  RemoveGameFolder(report.first, report.second, report.third);
  LogReport(report.first, report.second, report.third);
}

void ReportErrorAlwaysSeen(const std::string& message) {
  const bool silent = ErrorReportIsSilent();
  ReportError(message, "", "");
  // While reports are silent (start-up and title start, when most data files are
  // read) the player would otherwise never hear of it.
  if (silent) {
    platform::ShowMessageBox(Localize("エラー"), message);
    AppendErrorLog(message + "\n\n\n" + kErrorLogSeparator);
  }
}

std::vector<ReportedError> TakeReportedErrorsForTest() {
  std::vector<ReportedError> r(Recorded().begin(), Recorded().end());
  Recorded().clear();
  return r;
}
