/*
 * Locates and opens the kernel library and hands out engines from two caches: one box shared by
 * the process and one per calling thread. A fork handler bumps a counter in the child, and each
 * box remembers the counter's value from when it was made, so comparing the two shows a cached box
 * to be stale and it is made anew. Only forks after watch_forks() has run are counted. Opened
 * libraries sit in a map that is never freed, which keeps the references given out valid.
 */
#include "engines.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

namespace swath::python {
namespace {

namespace fs = std::filesystem;

// Relaxed order is enough: the handler runs in the child, where the forking thread is the only
// one, and no other data is published through the counter.
std::atomic<unsigned> forkGeneration{0};

void count_fork_in_child() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

// Where the module itself was loaded from.
fs::path module_directory() {
  // dladdr maps the address of a function compiled into this module back to the shared object
  // holding it.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&count_fork_in_child), &info) == 0 || !info.dli_fname)
    return {};
  return fs::path(info.dli_fname).parent_path();
}

// libswath.so relative to the module: SWATH_PYTHON_LIBRARY_DIRS lists the directories, relative
// to the module's own, that hold it in the build tree and in an installed prefix.
std::string library_beside_module(std::string& looked) {
  const fs::path here = module_directory();
  std::string_view dirs = SWATH_PYTHON_LIBRARY_DIRS;
  // With the module in /m and the list "a:../b", this tries /m/a/libswath.so, then /b/libswath.so.
  // The first regular file wins; misses are collected in `looked` for the caller's message.
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const fs::path candidate = (here / dirs.substr(0, colon) / "libswath.so").lexically_normal();
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
    looked += looked.empty() ? "" : ", ";
    looked += candidate.string();
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return {};
}

int default_threads() {
  if (const char* text = std::getenv("SWATH_THREADS"); text && *text) {
    char* end = nullptr;
    const long threads = std::strtol(text, &end, 10);
    // "8x" stops the parse at the x and is refused; an empty variable counts as unset.
    if (*end != '\0' || threads < 1 || threads > kMaxEngineThreads) {
      throw Error("SWATH_THREADS=" + std::string(text) + " is not a thread count from 1 to " +
                  std::to_string(kMaxEngineThreads));
    }
    return static_cast<int>(threads);
  }
  return hardware_threads();
}

// Set and read with the GIL held. Never destroyed, so that no engine is joined while the
// interpreter shuts down; the process's end takes its threads.
std::shared_ptr<EngineBox>& module_box() {
  static auto* box = new std::shared_ptr<EngineBox>();
  return *box;
}
int moduleThreads = 0;

}  // namespace

EngineBox::EngineBox(const Library& library, int threads)
    : engine_(std::make_unique<Engine>(library, EngineOptions{.threads = threads})),
      forkGeneration_(forkGeneration.load(std::memory_order_relaxed)),
      pid_(getpid()),
      libraryPath_(library.path()) {}

bool EngineBox::current() const {
  return forkGeneration_ == forkGeneration.load(std::memory_order_relaxed);
}

const Library& kernel_library(const std::string& path) {
  std::string chosen = path;
  if (chosen.empty()) {
    if (const char* env = std::getenv("SWATH_LIBRARY"); env && *env) chosen = env;
  }
  if (chosen.empty()) {
    std::string looked;
    chosen = library_beside_module(looked);
    if (chosen.empty()) {
      throw Error("cannot find libswath.so (looked at " + looked +
                  "); set SWATH_LIBRARY or pass library= to swath.Engine");
    }
  }
  std::error_code error;
  // An absolute key lets a relative and an absolute spelling of one path share an entry. A name
  // that is no regular file goes to Library::open unchanged.
  if (fs::is_regular_file(chosen, error)) chosen = fs::absolute(chosen, error).string();
  static auto* opened = new std::map<std::string, Library>();
  if (auto it = opened->find(chosen); it != opened->end()) return it->second;
  Library library = Library::open(chosen);
  // Checked before the insertion, so a refused library never enters the map.
  if (library.symbol(SWATH_INITIALIZE) == nullptr) {
    throw Error(chosen + " is not a Swath kernel library (it does not export " + SWATH_INITIALIZE +
                ")");
  }
  return opened->emplace(chosen, std::move(library)).first->second;
}

std::shared_ptr<EngineBox> module_engine() {
  std::shared_ptr<EngineBox>& box = module_box();
  if (!box || !box->current()) {
    const int threads = moduleThreads > 0 ? moduleThreads : default_threads();
    // Only the cache's reference is replaced; a call still holding the old box keeps it alive.
    box = std::make_shared<EngineBox>(kernel_library(""), threads);
  }
  return box;
}

std::shared_ptr<EngineBox> thread_engine() {
  thread_local std::shared_ptr<EngineBox> box;
  if (!box || !box->current()) box = std::make_shared<EngineBox>(kernel_library(""), 1);
  return box;
}

void set_module_threads(int threads) {
  if (threads < 0 || threads > kMaxEngineThreads) {
    throw Error("an engine may have 1 to " + std::to_string(kMaxEngineThreads) + " threads, not " +
                std::to_string(threads));
  }
  // Nothing is built here: the next module_engine() finds no box and reads this count, or for 0
  // works out the default again.
  moduleThreads = threads;
  module_box().reset();
}

void watch_forks() {
  // The static's initializer runs once, so repeated calls still register a single handler.
  static const bool registered = pthread_atfork(nullptr, nullptr, count_fork_in_child) == 0;
  (void)registered;
}

}  // namespace swath::python
