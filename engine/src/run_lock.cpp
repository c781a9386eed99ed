// The run lock's slow path: giving the bias, revoking it, and the futex lock behind it.
#include "run_lock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "futex.h"

namespace swath::internal {
namespace {

long membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

// Registers the process for expedited private membarriers, and says whether it may use them.
// In a process with several threads the registration waits for the scheduler to pass through
// every CPU (20-30 ms measured), so it is made when the library is loaded and where an engine
// is made, before its workers start, never on a job's path; and it is a plain call, with no
// once-flag or lock that a fork from another thread could leave taken in the child (a child's
// engine registers afresh, which costs nothing once the process is registered).
bool register_barriers() {
  const long commands = membarrier(MEMBARRIER_CMD_QUERY);
  return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
         membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

// Also when the engine library is loaded: a process usually has one thread then, and the call
// returns at once; an engine made later finds the process registered.
[[gnu::constructor]] void register_at_load() { register_barriers(); }

}  // namespace

constinit thread_local char RunLock::t_token = 0;

RunLock::RunLock() : barriersRegistered_(register_barriers()) {}

void RunLock::lock_slowly(const void* self) {
  futexLock_.lock();
  const void* owner = owner_.load(std::memory_order_relaxed);
  if (owner == nullptr) {
    if (!revoked_.load(std::memory_order_relaxed) && barriersRegistered_)
      owner_.store(self, std::memory_order_relaxed);
    return;
  }
  // Another thread has the bias (this one's own fast path would have succeeded). After the
  // barrier, the owner either shows that it is inside or sees that it has lost the bias.
  owner_.store(nullptr, std::memory_order_relaxed);
  revoked_.store(true, std::memory_order_relaxed);
  // The expedited barrier was registered before the bias was given (when the lock was made);
  // should it fail all the same, the global one does the same job, slowly.
  if (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 && membarrier(MEMBARRIER_CMD_GLOBAL) != 0)
    std::abort();
  while (ownerInside_.load(std::memory_order_acquire) != 0) futex_wait(ownerInside_, 1);
}

void RunLock::wake_revoker() { futex_wake(ownerInside_); }

}  // namespace swath::internal
