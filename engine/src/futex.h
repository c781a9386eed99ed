// Thin wrappers over the futex calls the worker pool blocks and wakes with.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>

namespace swath::internal {

inline uint32_t* futex_word(std::atomic<uint32_t>& word) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return reinterpret_cast<uint32_t*>(&word);
}

// Blocks while `word` holds `expected`, until a wake names one of the bits in `bits`. May return
// early (a signal, a stale wake); callers check their condition again.
inline void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, uint32_t bits = ~0u) {
  syscall(SYS_futex, futex_word(word), FUTEX_WAIT_BITSET_PRIVATE, expected, nullptr, nullptr, bits);
}

// Wakes every thread blocked on `word` whose wait names one of `bits`, in one call.
inline void futex_wake(std::atomic<uint32_t>& word, uint32_t bits = ~0u) {
  syscall(SYS_futex, futex_word(word), FUTEX_WAKE_BITSET_PRIVATE, INT_MAX, nullptr, nullptr, bits);
}

// Wakes one thread blocked on `word`.
inline void futex_wake_one(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, futex_word(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace swath::internal
