// Swath's own host engine: loads libswath.so, answers its resolver, and runs kernels as
// parallel-for jobs on a persistent worker pool.
//
//   swath::Library lib = swath::Library::open("build/libswath.so");   // throws swath::Error
//   swath::Engine engine(lib, {.threads = 8});
//   swath::UnaryF32Job job{in, out};
//   swath::JobResult r = engine.run("SqrtKernel", &job, n);
//   if (!r.ok()) std::cerr << r.describe() << '\n';
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "swath/abi.h"
#include "swath/kernel_table.h"
#include "swath/version.h"

// What this header declares is the engine library's interface, and all that it exports.
#define SWATH_ENGINE_API __attribute__((visibility("default")))

namespace swath {
namespace internal {
struct KernelPlan;
struct JobRequest;
}  // namespace internal

// The engine's version, SWATH_VERSION_STRING of the headers it was built with ("0.2.0").
extern "C" SWATH_ENGINE_API const char* swath_version(void);

// ---- The kernel table (swath/kernel_table.h) -----------------------------------------------

// Every row of the kernel table, in table order: the engine's own copy, which run() recognises
// without a lookup (table::rows() of another shared object is served too, by identifier).
SWATH_ENGINE_API std::span<const KernelInfo> kernel_table();
// By descriptive name ("SqrtKernel", also accepted without the "Kernel" suffix, any case) or
// by identifier; nullptr when unknown.
SWATH_ENGINE_API const KernelInfo* find_kernel(std::string_view nameOrId);

// ---- Errors ---------------------------------------------------------------------------------

// Bad use of the engine API (a library that does not load, an unknown kernel, ...).
class SWATH_ENGINE_API Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Host functions -------------------------------------------------------------------------

// The engine's answer to the library's resolver: the host function with that name, or nullptr
// for a name the engine does not know. Exposed so tests can wrap it.
SWATH_ENGINE_API HostFunction host_function(const char* name);
// The engine's FrameChainAccessor: the calling thread's frame-chain head slot.
SWATH_ENGINE_API AbortFrame** frame_chain_slot();

// Exact binary16 conversions (F16C when the CPU has it, FCVT on AArch64); the same functions the
// library gets.
SWATH_ENGINE_API float half_to_float(uint16_t half);
SWATH_ENGINE_API uint16_t float_to_half(float value);  // round to nearest even; NaN stays NaN

namespace detail {
// The portable conversions, always available; the public ones above agree with them bit for
// bit whether or not they use F16C. half_conversions_use_f16c() is true where the public ones
// are the CPU's own instructions: F16C on x86-64, FCVT on AArch64.
SWATH_ENGINE_API float half_to_float_software(uint16_t half);
SWATH_ENGINE_API uint16_t float_to_half_software(float value);
SWATH_ENGINE_API bool half_conversions_use_f16c();
}  // namespace detail

// Safety version words, as the engine's check functions read them. Bits 3 and up are the
// generation; the low bits take away permissions. Bit 2 is a mark that both quick tests
// ignore.
inline constexpr uint32_t kSafetyNoRead = 1u << 0;
inline constexpr uint32_t kSafetyNoWrite = 1u << 1;
inline constexpr uint32_t kSafetyMark = 1u << 2;
// Generation 1 with no permission taken away: a version word (and the version a handle
// expects of it) that grants every access.
inline constexpr uint32_t kSafetyGrantsAll = 1u << 3;

// ---- Library --------------------------------------------------------------------------------

// A loaded kernel library. Engines share its state, so a Library may go before its engines (or
// be a temporary): the last of them frees it.
class Library {
 public:
  // dlopen()s the library. With freshImage the library is loaded as a separate image
  // (dlmopen(LM_ID_NEWLM)), so its host-function table starts unbound even if the same file is
  // already loaded. Throws Error naming the path and the loader's message.
  SWATH_ENGINE_API static Library open(const std::string& path, bool freshImage = false);

  SWATH_ENGINE_API Library(Library&&) noexcept;
  SWATH_ENGINE_API Library& operator=(Library&&) noexcept;
  SWATH_ENGINE_API ~Library();  // never dlclose()s: the image stays for the life of the process

  SWATH_ENGINE_API const std::string& path() const;
  // Each accessor throws Error on a moved-from library.
  // Any exported symbol, nullptr if absent.
  SWATH_ENGINE_API void* symbol(const std::string& name) const;
  // The kernel's exported entry, nullptr when the library does not build that kernel.
  SWATH_ENGINE_API KernelEntry entry(const KernelInfo& kernel) const;
  bool built(const KernelInfo& kernel) const { return entry(kernel) != nullptr; }

 private:
  struct State;
  explicit Library(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;  // shared with the engines that use it
  friend class Engine;
};

// ---- Engine ---------------------------------------------------------------------------------

// The most threads an engine may have; more is an Error, before any thread starts.
inline constexpr int kMaxEngineThreads = 1024;
// The deepest jobs nest on one thread (a job started from a hook, or from a custom entry, runs
// inside the job that called it): a job started inside kMaxJobNesting running jobs is
// rejected, well before the nesting could overflow a thread's stack.
inline constexpr int kMaxJobNesting = 256;

// The CPUs this process may run on (its affinity mask, so `taskset` narrows it), at least 1 and
// at most kMaxEngineThreads: the default size of an engine's pool.
SWATH_ENGINE_API int hardware_threads();

struct EngineOptions {
  int threads = hardware_threads();  // worker threads, 1 to kMaxEngineThreads
};

struct RunOptions {
  int threads = 0;  // workers for this job; 0 = the engine's; at most the engine's
  // Elements per handed-out range; 0 lets the engine choose from the length, the element size
  // and the worker count (one range on one worker).
  int32_t rangeSize = 0;
  // Explicit schedule: worker w is handed schedule[w] in order, then nothing. The worker count
  // is schedule.size(). Empty and reversed ranges are handed out as they stand; non-empty ranges
  // must lie in [0, length) and must not overlap (each index is handed out once).
  std::vector<std::vector<ElementRange>> schedule{};
  // Test hooks, called on the worker thread. onClaim runs inside "host.jobs.claim_range" before
  // it answers (a nested job started from it runs on the same thread); onPatch inside
  // "host.jobs.patch_range_windows".
  std::function<void(int32_t jobIndex)> onClaim{};
  std::function<void(int32_t jobIndex, int32_t begin, int32_t count)> onPatch{};
};

struct JobResult {
  enum class Status { completed, aborted, rejected };
  Status status = Status::completed;
  std::string exceptionType;  // aborted: the type name the library passed ("IndexOutOfRange")
  std::string message;        // aborted: the library's message; rejected: what was wrong

  bool ok() const { return status == Status::completed; }
  bool aborted() const { return status == Status::aborted; }
  SWATH_ENGINE_API std::string describe()
      const;  // one line: "completed", "IndexOutOfRange: ...", "error: ..."
};

// Misuse the engine does not survive, and what it does instead where that is cheap:
// - Destroying an engine while a job runs on it, from another thread or from inside the job (a
//   hook, or a custom entry), ends the process with std::terminate after a line on stderr
//   naming the case; it does not wait. A call on an engine that starts while, or after, it is
//   destroyed is undefined.
// - After fork(), an engine made before it refuses every job in the child (its workers are the
//   parent's and did not follow), with a rejected result that says so; destroying it there frees
//   nothing of the pool. A child makes an Engine of its own (on the same Library if it likes).
// - Undefined: a KernelInfo other than a row of kernel_table(); arrays shorter than the job, or
//   arrays of different element sizes that overlap (kernel_table() rows list the sizes); a
//   safety handle whose version word is not readable memory; changing a job's record or its
//   arrays while the job runs (a version word may change: every access reads it afresh); a
//   thread stack too small for the nesting it is given below kMaxJobNesting levels.
class Engine {
 public:
  // Binds the library: swath_initialize with the engine's resolver, then swath_setup_abort.
  // A library is bound once per image; a second Engine on the same image reuses that binding.
  // Throws Error for a thread count outside 1..kMaxEngineThreads, a worker thread the system
  // cannot start, a library that does not export the two binding functions, or a moved-from
  // library. The engine shares the library's state, so the Library object may go first. The
  // worker threads run with every asynchronous signal blocked (all but SIGSEGV, SIGBUS, SIGFPE,
  // SIGILL, SIGTRAP and SIGSYS), so the process's signal handlers never run on them.
  SWATH_ENGINE_API Engine(const Library& library, EngineOptions options = {});
  // An engine without a kernel library: run() rejects every kernel, run_entry() works.
  SWATH_ENGINE_API explicit Engine(EngineOptions options = {});
  SWATH_ENGINE_API ~Engine();  // joins the workers; see above for a job still running
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  SWATH_ENGINE_API int threads() const;

  // Runs one job of `length` elements. `job` points to the kernel's JobData. Each worker of a
  // job with several workers, hooks or checked windows gets its own copy (checked windows are
  // narrowed per range on that copy); a one-worker job of any other kind reads the caller's
  // record in place, which the library only reads. Bad calls (unknown or unbuilt kernel, null
  // array for a non-empty job, a checked buffer of a non-empty job whose window [minIndex,
  // maxIndex] is not inside [0, length - 1] of its own length, negative length, bad options,
  // nesting deeper than kMaxJobNesting, an engine made before a fork) return status rejected
  // with a message; nothing runs. A job started while another runs on this engine waits for
  // it, except a job started from inside a job (a hook), which runs on the calling thread.
  SWATH_ENGINE_API JobResult run(std::string_view kernel, void* job, int64_t length,
                                 const RunOptions& options = {});
  SWATH_ENGINE_API JobResult run(const KernelInfo& kernel, void* job, int64_t length,
                                 const RunOptions& options = {});
  // Runs any entry of the KernelEntry shape through the same pool and range hand-out, with a
  // job record of jobSize bytes (no array checks). For benchmarks' reference loops and tests.
  SWATH_ENGINE_API JobResult run_entry(KernelEntry entry, void* job, std::size_t jobSize,
                                       int64_t length, const RunOptions& options = {});
  // Runs any entry with a kernel's job layout: the record is kernel.jobSize bytes, its arrays
  // are checked like run()'s and its checked windows are narrowed per range. For wrapping or
  // standing in for a kernel's entry.
  SWATH_ENGINE_API JobResult run_entry(KernelEntry entry, const KernelInfo& kernel, void* job,
                                       int64_t length, const RunOptions& options = {});

 private:
  struct Pool;
  JobResult run_checked(const KernelInfo& kernel, void* job, int64_t length,
                        const RunOptions& options);
  // Adds the engine to those a forked child marks as the parent's.
  void enlist();
  // Marks every engine of the process as made before a fork; run in the child.
  static void disown_after_fork();
  // Runs a request that passed its checks, as a solo or a general job.
  JobResult start(internal::JobRequest request, const RunOptions& options);
  // What a job reads of the engine is here, together: the kernel table, the kernels' plans (by
  // table index; in the library's state, which the engine shares) and the thread count.
  std::shared_ptr<const Library::State> library_;
  std::span<const KernelInfo> table_ = kernel_table();
  const internal::KernelPlan* plans_ = nullptr;
  int threads_;
  std::unique_ptr<Pool> pool_;
  bool forkedAway_ = false;  // made before a fork, in the child: refuses every job
};

}  // namespace swath
