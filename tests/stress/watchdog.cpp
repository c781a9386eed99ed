/*
 * Job threads post a start time and a description into their slot, and one polling thread compares
 * those times with the limit. The first overdue slot it finds ends the whole process. The threads
 * share only the slots and the stop flag.
 */
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace swath::stress {
namespace {

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Watchdog::Watchdog(int slots, std::chrono::seconds limit)
    : limit_(limit),
      count_(slots),
      slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(slots))) {
  // Started last, because watch() reads the slots and stop_ at once.
  thread_ = std::thread(&Watchdog::watch, this);
}

Watchdog::~Watchdog() {
  stop_ = true;
  // May wait out one 100 ms sleep; the slots must outlive the thread.
  thread_.join();
}

void Watchdog::started(int slot, std::string description) {
  Slot& s = slots_[slot];
  {
    const std::lock_guard<std::mutex> held(s.lock);
    s.description = std::move(description);
  }
  // Stored after the description, so a watcher that sees this time finds the text already written.
  s.since.store(now_ns(), std::memory_order_release);
}

void Watchdog::finished(int slot) { slots_[slot].since.store(0, std::memory_order_release); }

// A hung job is reported and the process aborted: waiting for it would only hang the run.
void Watchdog::watch() {
  const int64_t limit = std::chrono::duration_cast<std::chrono::nanoseconds>(limit_).count();
  while (!stop_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int64_t now = now_ns();
    for (int i = 0; i < count_; ++i) {
      const int64_t since = slots_[i].since.load(std::memory_order_acquire);
      // With a 2 s limit, a job started at 5 s is passed over until now reaches 7 s.
      if (since == 0 || now - since < limit) continue;
      const std::lock_guard<std::mutex> held(slots_[i].lock);
      std::fprintf(stderr, "swath-stress: FAIL: a job on thread %d has run for over %lld s: %s\n",
                   i, static_cast<long long>(limit_.count()), slots_[i].description.c_str());
      std::fflush(stderr);
      std::abort();
    }
  }
}

}  // namespace swath::stress
