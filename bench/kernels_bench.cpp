// Kernel throughput as engine jobs, beside a plain vector copy, a bare square-root loop and bare
// loops of the SLEEF functions some kernels call, run through the same engine and range
// hand-out. One timed iteration is one job.
//
//   swath-bench-kernels [--benchmark_filter=...] [--benchmark_format=json]
//   SWATH_BENCH_LIBRARY=path/libswath.so   measure another build of the library
//   SWATH_BENCH_THREADS=N                  all-cores cases use N workers (default: all)
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "reference_loops.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

constexpr int64_t kSmall = int64_t{16} << 10;  // fits in L2 with its output
constexpr int64_t kLarge = int64_t{64} << 20;  // 256 MiB per array: memory bound
constexpr int32_t kSharedRange = 64 << 10;     // elements per range when all cores share a job

// ---- What runs ------------------------------------------------------------------------------

struct Shape {
  const char* tag;
  int64_t length;
  bool allCores;  // the engine's workers share the job; otherwise one range on the caller
};

constexpr Shape kSmallOne{"16K/1thread", kSmall, false};
constexpr Shape kShapes[] = {
    kSmallOne, {"64M/1thread", kLarge, false}, {"64M/allcores", kLarge, true}};

RunOptions run_options(const Shape& shape) {
  RunOptions options;
  options.threads = shape.allCores ? 0 : 1;
  options.rangeSize = shape.allCores ? kSharedRange : static_cast<int32_t>(shape.length);
  return options;
}

// ---- Benchmark bodies -----------------------------------------------------------------------

void count(benchmark::State& state, int64_t length) {
  state.SetItemsProcessed(state.iterations() * length);
  state.SetBytesProcessed(state.iterations() * length *
                          int64_t{2 * sizeof(float)});  // read + write
}

// Runs `job` once per iteration; false (and the benchmark skipped) when a job does not complete.
template <class Job>
void time_jobs(benchmark::State& state, const Shape& shape, Job&& job) {
  for (auto _ : state) {
    const JobResult r = job();
    if (!r.ok()) {
      state.SkipWithError(("job did not complete: " + r.describe()).c_str());
      return;
    }
  }
  count(state, shape.length);
  if (shape.allCores) state.SetLabel(std::to_string(harness().engine->threads()) + " threads");
}

bool have_engine(benchmark::State& state) {
  if (harness().engine) return true;
  state.SkipWithError(("no engine: " + harness().error).c_str());
  return false;
}

void bench_kernel(benchmark::State& state, const KernelInfo& info, const Shape& shape,
                  int32_t rangeSize = 0) {
  if (!have_engine(state)) return;
  alignas(64) std::byte record[256];
  if (std::string e = fill_record(info, shape.length, record); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  RunOptions options = run_options(shape);
  if (rangeSize > 0) options.rangeSize = rangeSize;
  time_jobs(state, shape,
            [&] { return harness().engine->run(info, record, shape.length, options); });
}

void bench_reference(benchmark::State& state, KernelEntry entry, Inputs inputs,
                     const Shape& shape) {
  if (!have_engine(state)) return;
  UnaryF32Job job{input(shape.length, inputs), output(shape.length)};
  const RunOptions options = run_options(shape);
  time_jobs(state, shape, [&] {
    return harness().engine->run_entry(entry, &job, sizeof job, shape.length, options);
  });
  state.SetLabel(reference_width());
}

// The loop alone, no engine: shows what one job costs on top of its work.
void bench_plain(benchmark::State& state, void (*loop)(const float*, float*, int64_t),
                 Inputs inputs, const Shape& shape) {
  const float* in = input(shape.length, inputs);
  float* out = output(shape.length);
  for (auto _ : state) {
    loop(in, out, shape.length);
    benchmark::ClobberMemory();
  }
  count(state, shape.length);
  state.SetLabel(reference_width());
}

// ---- Registration ---------------------------------------------------------------------------

template <class Fn>
void add(const std::string& name, const Shape& shape, Fn&& fn) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark((name + "/" + shape.tag).c_str(), std::forward<Fn>(fn));
  if (shape.length >= kLarge) {
    b->MinTime(0.5)->Unit(benchmark::kMillisecond);
  } else {
    b->Unit(benchmark::kMicrosecond);
  }
  if (shape.allCores) b->UseRealTime();
}

void register_all() {
  for (const Shape& shape : kShapes) {
    for (const KernelInfo& k : kernel_table()) {
      if (harness().library && !harness().library->built(k)) continue;
      add(std::string(k.name), shape,
          [&k, &shape](benchmark::State& s) { bench_kernel(s, k, shape); });
    }
    add("Copy", shape,
        [&shape](benchmark::State& s) { bench_reference(s, copy_entry(), Inputs::mixed, shape); });
  }
  // What short ranges cost: every range's last elements go through the vector form too.
  for (std::string_view name : {"ExpKernel", "SinKernel", "GeluKernel"}) {
    const KernelInfo* k = find_kernel(name);
    if (!k || (harness().library && !harness().library->built(*k))) continue;
    for (int32_t size : {7, 63, 64, 1024, static_cast<int32_t>(kSmall)}) {
      add("RangeSize/" + std::string(name) + "/" + std::to_string(size), kSmallOne,
          [k, size](benchmark::State& s) { bench_kernel(s, *k, kSmallOne, size); });
    }
  }
  const std::pair<const char*, SleefLoop> sleefLoops[] = {{"SleefSin", SleefLoop::sin},
                                                          {"SleefAtan", SleefLoop::atan},
                                                          {"SleefSinh", SleefLoop::sinh},
                                                          {"SleefAsinh", SleefLoop::asinh}};
  for (const auto& [name, fn] : sleefLoops) {
    for (const Shape* shape : {&kShapes[0], &kShapes[2]}) {
      add(name, *shape, [fn, shape](benchmark::State& s) {
        bench_reference(s, sleef_entry(fn), Inputs::mixed, *shape);
      });
    }
  }
  add("SqrtLoop", kSmallOne,
      [](benchmark::State& s) { bench_reference(s, sqrt_entry(), Inputs::positive, kSmallOne); });
  add("CopyPlain", kSmallOne,
      [](benchmark::State& s) { bench_plain(s, copy_loop, Inputs::mixed, kSmallOne); });
  add("SqrtLoopPlain", kSmallOne,
      [](benchmark::State& s) { bench_plain(s, sqrt_loop, Inputs::positive, kSmallOne); });
}

}  // namespace
}  // namespace swath::bench

int main(int argc, char** argv) {
  swath::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("swath_library", swath::bench::library_path());
  benchmark::AddCustomContext("reference_width", swath::bench::reference_width());
  if (swath::bench::harness().engine) {
    benchmark::AddCustomContext("engine_threads",
                                std::to_string(swath::bench::harness().engine->threads()));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
