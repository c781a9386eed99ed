// What the engine adds to a kernel: per-job cost against the kernel's entry called directly,
// the cost of a job spread over N workers, Neg's throughput by length and worker count, and a
// range-size sweep against the engine's own choice. One timed iteration is one job.
//
//   swath-bench-engine [--benchmark_filter=...] [--benchmark_format=json]
//   SWATH_BENCH_LIBRARY, SWATH_BENCH_THREADS   as for swath-bench-kernels
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "direct_call.h"
#include "paired.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

constexpr int64_t kSmall = int64_t{16} << 10;
constexpr int64_t kLarge = int64_t{64} << 20;

DirectCalls* direct_calls(benchmark::State& state) {
  static std::string error;
  static const std::unique_ptr<DirectCalls> calls = []() -> std::unique_ptr<DirectCalls> {
    try {
      return std::make_unique<DirectCalls>(library_path());
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
  }();
  if (!calls) state.SkipWithError(("no direct calls: " + error).c_str());
  return calls.get();
}

int all_threads() { return harness().engine ? harness().engine->threads() : 1; }

// A kernel's record over its benchmark buffers, or nullptr (and the benchmark skipped).
const KernelInfo* prepare(benchmark::State& state, std::string_view kernel, int64_t length,
                          std::byte (&record)[256]) {
  if (!harness().engine) {
    state.SkipWithError(("no engine: " + harness().error).c_str());
    return nullptr;
  }
  const KernelInfo* info = find_kernel(kernel);
  if (!info || !harness().library->built(*info)) {
    state.SkipWithError("kernel not built by this library");
    return nullptr;
  }
  // A zero-length job still gets real addresses, as a caller's would.
  const int64_t allocated = std::max<int64_t>(length, 16);
  if (std::string e = fill_record(*info, allocated, record); !e.empty()) {
    state.SkipWithError(e.c_str());
    return nullptr;
  }
  return info;
}

void count(benchmark::State& state, int64_t length) {
  state.SetItemsProcessed(state.iterations() * length);
  state.SetBytesProcessed(state.iterations() * length * int64_t{2 * sizeof(float)});
}

enum class By { info, name };

// `kernel` over `length` elements as engine jobs.
void engine_job(benchmark::State& state, std::string_view kernel, int64_t length,
                RunOptions options, By by = By::info) {
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, length, record);
  if (!info) return;
  Engine& engine = *harness().engine;
  for (auto _ : state) {
    const JobResult r = by == By::info ? engine.run(*info, record, length, options)
                                       : engine.run(kernel, record, length, options);
    if (!r.ok()) {
      state.SkipWithError(("job did not complete: " + r.describe()).c_str());
      return;
    }
  }
  count(state, length);
  state.SetLabel(std::to_string(options.threads ? options.threads : engine.threads()) + " threads");
}

// The same kernel's entry called directly on the calling thread.
void direct_job(benchmark::State& state, std::string_view kernel, int64_t length) {
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, length, record);
  DirectCalls* calls = info ? direct_calls(state) : nullptr;
  if (!calls) return;
  const KernelEntry entry = calls->entry(*info);
  for (auto _ : state) {
    DirectCalls::run(entry, record, length);
    benchmark::ClobberMemory();
  }
  count(state, length);
}

// Engine jobs and direct calls of the same kernel, paired (paired.h). Reports each one's median
// time per call over the batches and `ratio`, direct time over engine time.
void paired_job(benchmark::State& state, std::string_view kernel, int64_t length) {
  // Batches of a few microseconds at least, so that reading the clock costs little beside them.
  const int batchSize = length >= 1024 ? 16 : 256;
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, length, record);
  DirectCalls* calls = info ? direct_calls(state) : nullptr;
  if (!calls) return;
  const KernelEntry entry = calls->entry(*info);
  Engine& engine = *harness().engine;
  const RunOptions options{.threads = 1};
  const PairedTimes times = time_paired(
      state, batchSize,
      [&] {
        DirectCalls::run(entry, record, length);
        benchmark::ClobberMemory();
        return true;
      },
      [&] { return engine.run(*info, record, length, options).ok(); });
  if (times.first == 0) return;
  const double direct = times.first, viaEngine = times.second;
  state.counters["direct_ns"] = direct;
  state.counters["engine_ns"] = viaEngine;
  state.counters["ratio"] = direct / viaEngine;
  count(state, 2 * batchSize * length);
}

std::string size_name(int64_t n) {
  if (n >= (1 << 20) && n % (1 << 20) == 0) return std::to_string(n >> 20) + "M";
  if (n >= (1 << 10) && n % (1 << 10) == 0) return std::to_string(n >> 10) + "K";
  return std::to_string(n);
}

// Jobs on one thread are timed by CPU time, which a busy machine disturbs less; jobs on several
// by the wall clock, which includes waiting for the other workers.
template <class Fn>
benchmark::internal::Benchmark* add(const std::string& name, Fn&& fn, bool severalThreads) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn));
  if (severalThreads) b->UseRealTime();
  return b;
}

void register_job_costs() {
  const int all = all_threads();
  for (int64_t length : {int64_t{0}, int64_t{16}, kSmall}) {
    const std::string tag = "JobCost/Neg/" + size_name(length);
    add(
        tag + "/direct", [=](benchmark::State& s) { direct_job(s, "NegKernel", length); }, false);
    add(
        tag + "/1thread",
        [=](benchmark::State& s) { engine_job(s, "NegKernel", length, {.threads = 1}); }, false);
    add(
        tag + "/allthreads",
        [=](benchmark::State& s) { engine_job(s, "NegKernel", length, {.threads = all}); }, true);
    if (length < kSmall) {  // InCache/Neg/16K/paired below
      add(
          tag + "/paired", [=](benchmark::State& s) { paired_job(s, "NegKernel", length); }, false);
    }
  }
  add(
      "JobCost/Neg/16/1thread/byname",
      [](benchmark::State& s) { engine_job(s, "NegKernel", 16, {.threads = 1}, By::name); }, false);
  // Every float kernel in cache, against its own entry called directly.
  for (std::string_view kernel : arithmetic_kernels()) {
    const std::string name(kernel.substr(0, kernel.size() - 6));  // without "Kernel"
    add(
        "InCache/" + name + "/16K/direct",
        [kernel](benchmark::State& s) { direct_job(s, kernel, kSmall); }, false);
    add(
        "InCache/" + name + "/16K/1thread",
        [kernel](benchmark::State& s) { engine_job(s, kernel, kSmall, {.threads = 1}); }, false);
    add(
        "InCache/" + name + "/16K/paired",
        [kernel](benchmark::State& s) { paired_job(s, kernel, kSmall); }, false);
  }
}

std::vector<int> worker_counts() {
  std::vector<int> counts;
  for (int w : {2, 4, 8}) {
    if (w < all_threads()) counts.push_back(w);
  }
  counts.push_back(all_threads());
  return counts;
}

// A job of one 16-element range per worker: what starting and finishing N workers costs. Then
// Neg's throughput by length and worker count, with the engine's range size.
void register_worker_costs() {
  for (int w : worker_counts()) {
    add(
        "WorkerCost/Neg/" + std::to_string(w) + "threads",
        [w](benchmark::State& s) {
          engine_job(s, "NegKernel", 16 * w, {.threads = w, .rangeSize = 16});
        },
        true);
  }
  for (int64_t length : {int64_t{64} << 10, int64_t{1} << 20, int64_t{16} << 20}) {
    std::vector<int> counts = worker_counts();
    counts.insert(counts.begin(), 1);
    for (int w : counts) {
      const std::string name =
          "Scaling/Neg/" + size_name(length) + "/" + std::to_string(w) + "threads";
      add(
          name, [=](benchmark::State& s) { engine_job(s, "NegKernel", length, {.threads = w}); },
          w > 1)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

// Neg at 64M on all cores: fixed range sizes, and the engine's choice.
void register_range_sweep() {
  for (int32_t size :
       {16 << 10, 32 << 10, 64 << 10, 128 << 10, 256 << 10, 512 << 10, 1 << 20, 4 << 20, 0}) {
    add(
        "RangeSweep/Neg/64M/" + (size ? size_name(size) : std::string("default")),
        [=](benchmark::State& s) {
          engine_job(s, "NegKernel", kLarge, {.threads = all_threads(), .rangeSize = size});
        },
        true)
        ->MinTime(0.5)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace swath::bench

int main(int argc, char** argv) {
  swath::bench::register_job_costs();
  swath::bench::register_worker_costs();
  swath::bench::register_range_sweep();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("swath_library", swath::bench::library_path());
  benchmark::AddCustomContext("engine_threads", std::to_string(swath::bench::all_threads()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
