#pragma once
// CopyableAtomic: a value that a worker thread reads or writes while the record that
// holds it is still copied and moved as plain data on the main thread. Copies read
// and write the value whole; no ordering with other fields is promised.

#include <atomic>

template <class T>
class CopyableAtomic {
 public:
  CopyableAtomic(T value = T()) : value_(value) {}
  CopyableAtomic(const CopyableAtomic& other) : value_(other.load()) {}
  CopyableAtomic& operator=(const CopyableAtomic& other) {
    store(other.load());
    return *this;
  }
  CopyableAtomic& operator=(T value) {
    store(value);
    return *this;
  }
  operator T() const { return load(); }

  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }
  T operator+=(T delta) { return value_.fetch_add(delta, std::memory_order_relaxed) + delta; }

 private:
  std::atomic<T> value_;
};
