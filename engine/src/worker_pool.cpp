// The persistent worker pool: helpers sleep on their own condition variable until handed a
// job, run one entry call, report back and sleep again. No thread is created per job.
#include "worker_pool.h"

namespace swath {

Engine::Pool::Pool(int threads) : threads_(threads) {
  helpers_.reserve(static_cast<std::size_t>(threads - 1));
  try {
    for (int i = 0; i + 1 < threads; ++i) {
      helpers_.push_back(std::make_unique<Helper>());
      Helper* helper = helpers_.back().get();
      helper->thread = std::thread(&Pool::helper_main, this, helper, i + 1);
    }
  } catch (...) {
    stop_helpers();
    throw;
  }
}

Engine::Pool::~Pool() { stop_helpers(); }

void Engine::Pool::stop_helpers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (auto& helper : helpers_) {
    helper->wake.notify_one();
    if (helper->thread.joinable()) helper->thread.join();
  }
}

void Engine::Pool::execute(internal::JobState& job) {
  const int helpers = job.workers - 1;
  if (helpers > 0) {
    std::lock_guard lock(mutex_);
    running_ = helpers;
    for (int i = 0; i < helpers; ++i) helpers_[static_cast<std::size_t>(i)]->job = &job;
  }
  for (int i = 0; i < helpers; ++i) helpers_[static_cast<std::size_t>(i)]->wake.notify_one();

  internal::run_entry_call(job, 0);

  if (helpers > 0) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
  }
}

void Engine::Pool::helper_main(Helper* helper, int32_t worker) {
  Helper& self = *helper;
  std::unique_lock lock(mutex_);
  for (;;) {
    self.wake.wait(lock, [&] { return stopping_ || self.job != nullptr; });
    if (stopping_) return;
    internal::JobState* job = self.job;
    lock.unlock();
    internal::run_entry_call(*job, worker);
    lock.lock();
    self.job = nullptr;
    if (--running_ == 0) done_.notify_one();
  }
}

}  // namespace swath
