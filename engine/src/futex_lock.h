// A mutex of one futex word: one atomic exchange to take it and one to give it back when no one
// waits, where a pthread mutex costs a call and its type checks on each side.
#pragma once

#include <atomic>
#include <cstdint>

#include "futex.h"

namespace swath::internal {

class FutexLock {
 public:
  void lock() {
    if (state_.exchange(kLocked, std::memory_order_acquire) == kFree) return;
    // Contended: mark the lock as waited for, and block until it is handed back.
    while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree)
      futex_wait(state_, kWaitedFor);
  }
  // Whether some thread holds the lock (a snapshot).
  bool held() const { return state_.load(std::memory_order_acquire) != kFree; }
  void unlock() {
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) futex_wake_one(state_);
  }

 private:
  static constexpr uint32_t kFree = 0, kLocked = 1, kWaitedFor = 2;
  std::atomic<uint32_t> state_{kFree};
};

}  // namespace swath::internal
