// The lock that lets one top-level job run on an engine at a time.
#pragma once

#include <atomic>
#include <cstdint>

#include "futex_lock.h"

namespace swath::internal {

// A futex lock with a fast path for the one thread that uses an engine, which is the usual
// case: the first thread to take the lock is given it (the bias), and from then on takes and
// gives it back with plain stores and loads, with no atomic read-modify-write; that is a full
// barrier, and it costs a job in cache about half a percent. The first other thread to take the
// lock revokes the bias, once and for good: it has every thread of the process pass a memory
// barrier (membarrier), which makes the owner's plain stores visible, waits for the owner to
// leave, and from then on every thread takes the futex lock. Where membarrier is missing the
// bias is never given. The process registers for the barrier when the engine library is loaded
// and again (at no cost once registered) when a lock is made.
class RunLock {
 public:
  // Registers the process for the barrier the revocation uses (see run_lock.cpp).
  RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // True when the lock was taken by the fast path; pass it to unlock.
  bool lock() {
    const void* self = thread_token();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ownerInside_.store(1, std::memory_order_relaxed);
      // Only the compiler is held back here: a revoker's membarrier orders the processor.
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (owner_.load(std::memory_order_relaxed) == self) return true;
      unlock(true);
    }
    lock_slowly(self);
    return false;
  }
  void unlock(bool fast) {
    if (fast) {
      ownerInside_.store(0, std::memory_order_release);
      // A revoker may be waiting: it set `revoked_` before its barrier, so this load sees it.
      if (revoked_.load(std::memory_order_relaxed)) [[unlikely]]
        wake_revoker();
    } else {
      futexLock_.unlock();
    }
  }

  // Whether some thread holds the lock, by either path (a snapshot, for the engine's
  // destructor).
  bool held() const {
    return ownerInside_.load(std::memory_order_acquire) != 0 || futexLock_.held();
  }

  // Holds the lock for a scope.
  class Held {
   public:
    explicit Held(RunLock& lock) : lock_(lock), fast_(lock.lock()) {}
    ~Held() { lock_.unlock(fast_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    RunLock& lock_;
    bool fast_;
  };

 private:
  // A thread's identity: the address of a thread-local of its own.
  static const void* thread_token() { return &t_token; }
  void lock_slowly(const void* self);
  void wake_revoker();

  // constinit: it needs no initialization, so reaching it calls no thread-local init function.
  __attribute__((tls_model("initial-exec"))) static constinit thread_local char t_token;

  FutexLock futexLock_;
  std::atomic<const void*> owner_{nullptr};  // the thread with the bias; nullptr: none
  std::atomic<uint32_t> ownerInside_{0};     // 1 while the owner holds the lock by the fast path
  std::atomic<bool> revoked_{false};
  const bool barriersRegistered_;  // the bias is given only where the barrier is available
};

}  // namespace swath::internal
