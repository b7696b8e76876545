#include "catalogue/result_ring.h"

#include <mutex>
#include <vector>

namespace {

// Rings outlive the threads that used them: a thread that ends hands its ring back,
// so short-lived workers reuse rings instead of building new ones each time.
struct RingPool {
  std::mutex mutex;
  std::vector<ResultRing*> free;
};

RingPool& Pool() {
  static auto* pool = new RingPool;  // never destroyed: threads may end after exit begins
  return *pool;
}

ResultRing* TakeRing() {
  RingPool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  if (pool.free.empty()) return new ResultRing;
  ResultRing* ring = pool.free.back();
  pool.free.pop_back();
  return ring;
}

void GiveBack(ResultRing* ring) {
  RingPool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  pool.free.push_back(ring);
}

// Returns the thread's ring when the thread ends.
struct Lease {
  ResultRing* ring = nullptr;
  ~Lease();
};

// Plain values, so they can be read at any moment of a thread's life.
thread_local ResultRing* this_thread_ring = nullptr;
thread_local bool lease_ended = false;
thread_local Lease lease;

Lease::~Lease() {
  lease_ended = true;
  if (ring) GiveBack(ring);
  this_thread_ring = nullptr;
}

}  // namespace

ResultRing& ResultRing::ForThisThread() {
  if (this_thread_ring) return *this_thread_ring;
  this_thread_ring = TakeRing();
  // A lookup from a destructor after the lease has ended keeps its ring for the
  // rest of the process: that happens only while the process exits.
  if (!lease_ended) lease.ring = this_thread_ring;
  return *this_thread_ring;
}

const char* ResultRing::Store(std::string_view text) {
  index_ = (index_ + 1) % kSlotCount;
  slots_[index_].assign(text);
  return slots_[index_].c_str();
}
