// Fails a job that hangs: each stress thread says when it starts and finishes a job, and a
// thread of its own ends the process, naming the job, once one has run longer than the limit.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace swath::stress {

class Watchdog {
 public:
  Watchdog(int slots, std::chrono::seconds limit);
  ~Watchdog();  // stops the watching thread
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void started(int slot, std::string description);
  void finished(int slot);

 private:
  struct Slot {
    std::atomic<int64_t> since{0};  // steady-clock nanoseconds when the job started; 0: idle
    std::mutex lock;                // guards description
    std::string description;
  };
  void watch();

  std::chrono::seconds limit_;
  int count_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace swath::stress
