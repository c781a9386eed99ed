// The engines the Python module runs jobs on: the kernel library found beside the module, the
// module's own engine (one per process, made on first use) and engines callers make themselves.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "swath/engine.h"

namespace swath::python {

// An engine and the process it was made in. Worker threads do not survive a fork, so the
// module replaces its engines in a child forked after they were made (an engine made before a
// fork refuses every job in the child).
class EngineBox {
 public:
  EngineBox(const Library& library, int threads);
  EngineBox(const EngineBox&) = delete;
  EngineBox& operator=(const EngineBox&) = delete;

  // True in the process that made the engine; false in a child forked after it was made.
  bool current() const;
  pid_t pid() const { return pid_; }
  Engine& engine() { return *engine_; }
  const std::string& library_path() const { return libraryPath_; }

 private:
  std::unique_ptr<Engine> engine_;
  unsigned forkGeneration_;
  pid_t pid_;
  std::string libraryPath_;
};

// The kernel library at `path`, or when `path` is empty: $SWATH_LIBRARY when set, else
// libswath.so found relative to the module (the build tree's and the installed layout). Each
// file is opened once per process and kept for its life. Throws swath::Error when nothing loads.
const Library& kernel_library(const std::string& path);

// The module's engine, made on first use and again in a process forked since it was made. Its
// thread count is the one set_module_threads() last gave, else $SWATH_THREADS, else the CPUs
// this process may run on. Call with the GIL held.
std::shared_ptr<EngineBox> module_engine();
// The calling thread's one-thread engine, for jobs of one thread: they run on the calling thread
// anyway, so Python threads that each run such jobs (Dask's threaded scheduler) need not wait
// for one another. Call with the GIL held.
std::shared_ptr<EngineBox> thread_engine();
// Replaces the module's engine by one of `threads` threads on its next use (0: the default).
void set_module_threads(int threads);

// Counts forks (pthread_atfork), so that an engine can tell it was made before one without a
// system call per job.
void watch_forks();

}  // namespace swath::python
