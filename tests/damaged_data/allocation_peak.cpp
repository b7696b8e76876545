/*
 * Replaces the global operator new and delete so that heap use can be measured. Take and Give keep
 * a running total of live bytes, and Start marks the level from which Peak is counted.
 */
#include "allocation_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so the counters are ready for allocations made during static
// initialization.
std::atomic<size_t> held{0};
std::atomic<size_t> base{0};
std::atomic<size_t> highest{0};
std::atomic<size_t> allocated{0};

void* Take(size_t size) {
  // malloc(0) may return null, which would look like a failure.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const size_t usable = malloc_usable_size(p);
  allocated += usable;
  const size_t now = held += usable;
  size_t high = highest.load();
  // A failed exchange reloads high, so a larger peak from another thread is kept.
  while (now > high && !highest.compare_exchange_weak(high, now)) {
  }
  return p;
}

void Give(void* p) {
  if (p == nullptr) return;
  // The size must be read before the block is freed.
  held -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

namespace allocation_peak {

void Start() {
  base = held.load();
  highest = base.load();
  allocated = 0;
}

size_t Peak() { return highest.load() - base.load(); }

size_t Allocated() { return allocated.load(); }

}  // namespace allocation_peak

void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
