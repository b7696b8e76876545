#pragma once
// A variable operation whose range names one number cell for every k repeats one step
// on that cell. When the step is pure (its reads are stored values that nothing but
// the cell's own write changes, it draws no random number, and it writes the cell
// alone, without a report), the cell's value after a step decides all the steps after
// it, so the rest of the range is cut short without changing what it writes:
// - a step that leaves the value as it was: the rest leave it too;
// - a step that brings back the value before the step before it: the rest swing
//   between the two, and only whether their number is odd counts;
// - a step that adds a constant to the cell (the caller knows the step's form, two
//   equal steps show the constant): the rest add it as often, up to the limit the step
//   clamps to.
#include <cstdint>
#include <optional>

class RepeatedCellSteps {
 public:
  // A step whose result is the cell plus a constant, clamped to ±limit.
  struct ConstantSum {
    int64_t limit = 0;
    // The sum is taken as its absolute value: it adds the constant only while the sum
    // is not negative.
    bool absolute = false;
  };

  // `cell` is the value the steps write, null when the step is not pure.
  RepeatedCellSteps(const int32_t* cell, std::optional<ConstantSum> sum);

  void BeforeStep();
  struct Rest {
    // How many of the steps still ahead must run.
    int64_t steps = 0;
    // When set, the cell's value the steps passed over leave: write it, then run the
    // rest.
    std::optional<int32_t> value;
  };
  // After a step with `ahead` steps still to come.
  Rest AfterStep(int64_t ahead);

 private:
  Rest AddAtOnce(int32_t after, int64_t ahead) const;

  const int32_t* cell_;
  std::optional<ConstantSum> sum_;
  int32_t before_ = 0;
  uint64_t reports_before_ = 0;
  // The value before the previous step and what it added, when that step was pure.
  std::optional<int32_t> previous_before_;
  std::optional<int64_t> previous_step_;
};
