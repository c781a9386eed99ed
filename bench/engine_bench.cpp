// What the engine adds to a kernel: per-job cost against the kernel's entry called directly,
// the cost of a job spread over N workers, how Neg and Exp scale with the worker count, and a
// range-size sweep against the engine's own choice. One timed iteration is one job, except in
// the paired benchmarks, which alternate the cases they compare within each iteration.
//
//   swath-bench-engine [--benchmark_filter=...] [--benchmark_format=json]
//   SWATH_BENCH_LIBRARY, SWATH_BENCH_THREADS   as for swath-bench-kernels
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// The median of `v`, which is not empty.
double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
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
  // Every arithmetic kernel in cache, against its own entry called directly.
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

// A job of one 16-element range per worker: what starting and finishing N workers costs.
void register_worker_costs() {
  for (int w : worker_counts()) {
    add(
        "WorkerCost/Neg/" + std::to_string(w) + "threads",
        [w](benchmark::State& s) {
          engine_job(s, "NegKernel", 16 * w, {.threads = w, .rangeSize = 16});
        },
        true);
  }
}

// The wall time of one job in milliseconds, or a negative value when it did not complete.
double timed_ms(Engine& engine, const KernelInfo& info, std::byte* record, int64_t length,
                const RunOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  if (!engine.run(info, record, length, options).ok()) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// `kernel` over `length` elements on `workers` workers and on one, alternating within each
// iteration on the same buffers, so that both see the same machine. Reports the median time of
// each, the speedup (one worker's time over the workers') and the efficiency per thread (the
// speedup over the worker count).
void scaling_job(benchmark::State& state, std::string_view kernel, int64_t length, int workers) {
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, length, record);
  if (!info) return;
  Engine& engine = *harness().engine;
  std::vector<double> one, several;
  bool oneFirst = false;
  for (auto _ : state) {
    oneFirst = !oneFirst;
    for (bool single : {oneFirst, !oneFirst}) {
      const double ms = timed_ms(engine, *info, record, length, {.threads = single ? 1 : workers});
      if (ms < 0) {
        state.SkipWithError("job did not complete");
        return;
      }
      (single ? one : several).push_back(ms);
    }
  }
  const double oneMs = median(one), ms = median(several);
  state.counters["one_thread_ms"] = oneMs;
  state.counters["ms"] = ms;
  state.counters["speedup"] = oneMs / ms;
  state.counters["efficiency"] = oneMs / ms / workers;
  count(state, 2 * length);
  state.SetLabel(std::to_string(workers) + " threads");
}

// Neg (memory-bound) by length, and Exp (compute-bound) at 16M, on 2, 4, 8 and all threads.
void register_scaling() {
  struct Case {
    const char* kernel;
    int64_t length;
  } cases[] = {{"NegKernel", int64_t{64} << 10},
               {"NegKernel", int64_t{1} << 20},
               {"NegKernel", int64_t{16} << 20},
               {"ExpKernel", int64_t{16} << 20}};
  for (const Case& c : cases) {
    const std::string_view kernel = c.kernel;
    for (int w : worker_counts()) {
      const std::string name = "Scaling/" + std::string(kernel.substr(0, kernel.size() - 6)) + "/" +
                               size_name(c.length) + "/" + std::to_string(w) + "threads";
      add(
          name, [=](benchmark::State& s) { scaling_job(s, kernel, c.length, w); }, true)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// `kernel` at 64M on all threads with each fixed range size and with the engine's own choice
// (size 0), every size once per iteration in an order that rotates, on the same buffers. Reports
// each size's median time (`<size>_ms`), the best fixed size, and `ratio`: the best fixed time
// over the engine's choice, so 1.0 means the engine's choice is as fast as the best fixed size.
void range_sweep(benchmark::State& state, std::string_view kernel) {
  const std::vector<int32_t> sizes = {16 << 10,  32 << 10, 64 << 10, 128 << 10, 256 << 10,
                                      512 << 10, 1 << 20,  4 << 20,  0};
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, kLarge, record);
  if (!info) return;
  Engine& engine = *harness().engine;
  std::vector<std::vector<double>> times(sizes.size());
  std::size_t first = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const std::size_t i = (first + k) % sizes.size();
      const double ms = timed_ms(engine, *info, record, kLarge,
                                 {.threads = all_threads(), .rangeSize = sizes[i]});
      if (ms < 0) {
        state.SkipWithError("job did not complete");
        return;
      }
      times[i].push_back(ms);
    }
    first = (first + 1) % sizes.size();
  }
  double best = 0, chosen = 0;
  int32_t bestSize = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const double ms = median(times[i]);
    if (sizes[i] == 0) {
      chosen = ms;
      state.counters["default_ms"] = ms;
      continue;
    }
    state.counters[size_name(sizes[i]) + "_ms"] = ms;
    if (best == 0 || ms < best) best = ms, bestSize = sizes[i];
  }
  state.counters["best_fixed"] = bestSize;
  state.counters["ratio"] = best / chosen;
  count(state, static_cast<int64_t>(sizes.size()) * kLarge);
}

void register_range_sweep() {
  for (std::string_view kernel : {"NegKernel", "ExpKernel"}) {
    add(
        "RangeSweep/" + std::string(kernel.substr(0, kernel.size() - 6)) + "/64M/paired",
        [kernel](benchmark::State& s) { range_sweep(s, kernel); }, true)
        ->MinTime(2)
        ->Unit(benchmark::kMillisecond);
  }
}

// What the first job after an idle spell costs: `kernel` at 64M on all threads, run after the
// pool has been idle for `idleMs` (its helpers parked), then again at once (the helpers awake),
// each iteration. Reports the median time of each, `ratio` (the warm job's time over the first
// one's: 1.0 when the first job is as fast as a warm one), and where the first job's time goes:
// how long after the job began its helpers made their first claim (median and latest over the
// helpers) and the share of its claims the calling thread made, for both jobs.
void idle_job(benchmark::State& state, std::string_view kernel, int idleMs) {
  alignas(64) std::byte record[256];
  const KernelInfo* info = prepare(state, kernel, kLarge, record);
  if (!info) return;
  Engine& engine = *harness().engine;
  const int workers = all_threads();
  using Clock = std::chrono::steady_clock;
  struct Trace {
    std::vector<std::atomic<int64_t>> firstClaimNs;
    std::atomic<int> claims{0}, callerClaims{0};
    Clock::time_point start;
    explicit Trace(int n) : firstClaimNs(static_cast<std::size_t>(n)) {}
  };
  struct Figures {
    std::vector<double> ms, medianStartUs, lastStartUs, callerShare;
  } cold, warm;
  const auto run = [&](Figures& f, bool traced) {
    Trace trace(workers);
    for (auto& t : trace.firstClaimNs) t.store(-1);
    RunOptions options{.threads = workers};
    if (traced) {
      options.onClaim = [&trace](int32_t jobIndex) {
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - trace.start)
                .count();
        int64_t unset = -1;
        trace.firstClaimNs[static_cast<std::size_t>(jobIndex)].compare_exchange_strong(unset, ns);
        trace.claims.fetch_add(1, std::memory_order_relaxed);
        if (jobIndex == 0) trace.callerClaims.fetch_add(1, std::memory_order_relaxed);
      };
    }
    trace.start = Clock::now();
    if (!engine.run(*info, record, kLarge, options).ok()) return false;
    f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - trace.start).count());
    if (traced) {
      std::vector<double> starts;
      for (std::size_t w = 1; w < trace.firstClaimNs.size(); ++w) {
        const int64_t ns = trace.firstClaimNs[w].load();
        starts.push_back(ns < 0 ? f.ms.back() * 1e3 : static_cast<double>(ns) / 1e3);
      }
      if (!starts.empty()) {
        f.lastStartUs.push_back(*std::max_element(starts.begin(), starts.end()));
        f.medianStartUs.push_back(median(starts));
      }
      f.callerShare.push_back(static_cast<double>(trace.callerClaims.load()) /
                              std::max(1, trace.claims.load()));
    }
    return true;
  };
  bool traced = false;
  for (auto _ : state) {
    // Timed and traced jobs alternate, so that the hook's cost stays out of the times.
    traced = !traced;
    std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    if (!run(cold, traced) || !run(warm, traced)) {
      state.SkipWithError("job did not complete");
      return;
    }
  }
  // The timed jobs are the untraced ones; the traced ones give where the time goes.
  const auto untraced = [](const std::vector<double>& all) {
    std::vector<double> kept;
    for (std::size_t i = 1; i < all.size(); i += 2) kept.push_back(all[i]);
    return kept.empty() ? all : kept;
  };
  const double coldMs = median(untraced(cold.ms)), warmMs = median(untraced(warm.ms));
  state.counters["first_ms"] = coldMs;
  state.counters["warm_ms"] = warmMs;
  state.counters["ratio"] = warmMs / coldMs;
  for (auto [name, f] : {std::pair{"first", &cold}, std::pair{"warm", &warm}}) {
    if (f->medianStartUs.empty()) continue;
    state.counters[std::string(name) + "_helper_start_us"] = median(f->medianStartUs);
    state.counters[std::string(name) + "_last_helper_start_us"] = median(f->lastStartUs);
    state.counters[std::string(name) + "_caller_share"] = median(f->callerShare);
  }
  count(state, 2 * kLarge);
  state.SetLabel(std::to_string(workers) + " threads");
}

void register_idle() {
  for (int idleMs : {1, 10, 100}) {
    add(
        "AfterIdle/Neg/64M/" + std::to_string(idleMs) + "ms",
        [idleMs](benchmark::State& s) { idle_job(s, "NegKernel", idleMs); }, true)
        ->Iterations(idleMs >= 100 ? 10 : 20)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace swath::bench

int main(int argc, char** argv) {
  swath::bench::register_job_costs();
  swath::bench::register_worker_costs();
  swath::bench::register_scaling();
  swath::bench::register_range_sweep();
  swath::bench::register_idle();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("swath_library", swath::bench::library_path());
  benchmark::AddCustomContext("engine_threads", std::to_string(swath::bench::all_threads()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
