#pragma once
// Integer handles for kit objects (images, sounds, fonts, masks ...).
//
// A handle is never 0 or negative, and a deleted handle's number comes back only
// after its slot has been reused 2,048 times: callers compare old and new handles
// to notice a re-creation, so numbers must not repeat soon.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class T>
class HandleTable {
 public:
  static constexpr int kSlotBits = 20;
  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr uint32_t kSerialMask = 0x7FF;  // keeps handles positive as int32

  // Stores the object and returns its handle, or -1 when the table is full.
  int Add(std::unique_ptr<T> object) {
    uint32_t slot;
    if (free_.size() > kMinFreeBeforeReuse || (!free_.empty() && slots_.size() >= kSlotMask)) {
      slot = free_.PopFront();
    } else if (slots_.size() < kSlotMask) {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return -1;
    }
    Slot& s = slots_[slot];
    s.serial = (s.serial + 1) & kSerialMask;
    s.object = std::move(object);
    ++live_;
    return static_cast<int>((s.serial << kSlotBits) | (slot + 1));
  }

  // The object behind a handle, or nullptr for a bad, deleted or -1 handle.
  T* Get(int handle) const {
    if (handle <= 0) return nullptr;
    uint32_t h = static_cast<uint32_t>(handle);
    uint32_t slot = (h & kSlotMask);
    if (slot == 0 || slot > slots_.size()) return nullptr;
    const Slot& s = slots_[slot - 1];
    if (!s.object || s.serial != (h >> kSlotBits)) return nullptr;
    return s.object.get();
  }

  // Removes the object; returns it so the caller decides when it dies.
  std::unique_ptr<T> Remove(int handle) {
    if (!Get(handle)) return nullptr;
    uint32_t slot = (static_cast<uint32_t>(handle) & kSlotMask) - 1;
    --live_;
    free_.PushBack(slot);
    return std::move(slots_[slot].object);
  }

  // Calls f(handle, object) for every live object.
  template <class F>
  void ForEach(F&& f) const {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      const Slot& s = slots_[i];
      if (s.object) f(static_cast<int>((s.serial << kSlotBits) | (i + 1)), *s.object);
    }
  }

  void Clear() {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) {
        slots_[i].object.reset();
        free_.PushBack(i);
      }
    }
    live_ = 0;
  }

  size_t Count() const { return live_; }

 private:
  // Freed slots wait in line before they are used again, which spreads reuse.
  static constexpr size_t kMinFreeBeforeReuse = 64;
  struct Slot {
    uint32_t serial = 0;
    std::unique_ptr<T> object;
  };
  // A ring that only grows: a queue that allocated and freed a block every 128 turns
  // made a steady create-and-delete of images allocate now and then, which the fuzz
  // builds take for a leak and answer with a scan of the whole heap.
  class SlotQueue {
   public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void PushBack(uint32_t slot) {
      if (count_ == ring_.size()) Grow();
      ring_[(head_ + count_) % ring_.size()] = slot;
      ++count_;
    }
    uint32_t PopFront() {
      const uint32_t slot = ring_[head_];
      head_ = (head_ + 1) % ring_.size();
      --count_;
      return slot;
    }

   private:
    void Grow() {
      std::vector<uint32_t> wider(std::max<size_t>(2 * ring_.size(), 128));
      for (size_t i = 0; i < count_; ++i) wider[i] = ring_[(head_ + i) % ring_.size()];
      ring_.swap(wider);
      head_ = 0;
    }
    std::vector<uint32_t> ring_;
    size_t head_ = 0, count_ = 0;
  };
  std::vector<Slot> slots_;
  SlotQueue free_;
  size_t live_ = 0;
};

}  // namespace platform
