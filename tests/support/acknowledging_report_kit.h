#pragma once
// The player's part of an error report in tests: decide is pressed at once, so a report
// never waits, and nothing is drawn or flipped.

#include "base/error_report.h"
#include "state/game_input.h"

namespace test_support {

class AcknowledgingReportKit : public ErrorReportKit {
 public:
  void FlushPendingSaves() override {}
  bool WindowAskedToClose() override { return false; }
  void Flip() override {}
  void ModalTick() override {}
  int ProcessMessages() override { return 0; }
  void UpdateInput() override {
    Input.Buttons[kButtonDecide] = true;
    Input.ButtonsPressed[kButtonDecide] = true;
  }
  void WaitMs(int) override {}
};

}  // namespace test_support
