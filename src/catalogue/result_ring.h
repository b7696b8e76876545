#pragma once
// The ring that holds the results of `Localize`, one per thread: a result stays
// intact while its thread makes 29 further successful lookups, whatever other
// threads look up meanwhile.

#include <array>
#include <string>
#include <string_view>

class ResultRing {
 public:
  static constexpr int kSlotCount = 30;

  // The calling thread's ring.
  static ResultRing& ForThisThread();

  // Copies the text into the next slot and returns that slot's text. Slots keep their
  // storage, so a lookup allocates only when a text outgrows its slot.
  const char* Store(std::string_view text);

 private:
  std::array<std::string, kSlotCount> slots_;
  int index_ = 0;
};
