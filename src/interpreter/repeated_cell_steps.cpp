#include "interpreter/repeated_cell_steps.h"

#include <algorithm>
#include <cstdlib>

#include "base/error_report.h"

namespace {

// Beyond any limit from any value: sums are taken no further.
constexpr int64_t kLargestUsefulSum = 4'000'000'000;

}  // namespace

RepeatedCellSteps::RepeatedCellSteps(const int32_t* cell, std::optional<ConstantSum> sum) : cell_(cell), sum_(sum) {}

void RepeatedCellSteps::BeforeStep() {
  if (cell_ == nullptr) return;
  before_ = *cell_;
  reports_before_ = ErrorReportsMade();
}

RepeatedCellSteps::Rest RepeatedCellSteps::AfterStep(int64_t ahead) {
  if (cell_ == nullptr) return Rest{ahead, std::nullopt};
  if (ErrorReportsMade() != reports_before_) {
    previous_before_.reset();
    previous_step_.reset();
    return Rest{ahead, std::nullopt};
  }
  const int32_t after = *cell_;
  if (after == before_) return Rest{0, std::nullopt};
  if (previous_before_ == after) return Rest{ahead % 2, std::nullopt};
  const int64_t step = int64_t{after} - before_;
  // Two equal steps, the second not clamped, tell the constant (the first may have
  // come from outside the limits, or taken an absolute value of a negative sum).
  const bool adds = sum_ && previous_step_ == step && after > -sum_->limit && after < sum_->limit;
  previous_before_ = before_;
  previous_step_ = step;
  if (!adds || ahead == 0) return Rest{ahead, std::nullopt};
  // The steps passed over leave nothing to compare with.
  previous_before_.reset();
  previous_step_.reset();
  return AddAtOnce(after, ahead);
}

RepeatedCellSteps::Rest RepeatedCellSteps::AddAtOnce(int32_t after, int64_t ahead) const {
  const int64_t step = int64_t{after} - before_;
  int64_t steps = std::min(ahead, kLargestUsefulSum / std::abs(step) + 1);
  // An absolute value adds a negative constant only down to 0; the steps near it are run.
  if (sum_->absolute && step < 0) steps = std::min(steps, after / -step);
  const int64_t value = std::clamp(after + step * steps, -sum_->limit, sum_->limit);
  return Rest{ahead - steps, static_cast<int32_t>(value)};
}
