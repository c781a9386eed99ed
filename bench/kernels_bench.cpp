// Kernel throughput as engine jobs, beside a plain vector copy and a bare square-root loop run
// through the same engine and range hand-out. One timed iteration is one job.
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
#include <tuple>
#include <utility>
#include <vector>

#include "reference_loops.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

constexpr int64_t kSmall = int64_t{16} << 10;  // fits in L2 with its output
constexpr int64_t kLarge = int64_t{64} << 20;  // 256 MiB per array: memory bound
constexpr int32_t kSharedRange = 64 << 10;     // elements per range when all cores share a job

// ---- What runs ------------------------------------------------------------------------------
// Every kernel the library builds, with its parameters at the kernel table's usual values. Sqrt
// and the reference loops take positive inputs.

enum class Inputs { mixed, positive };

struct Shape {
  const char* tag;
  int64_t length;
  bool allCores;  // the engine's workers share the job; otherwise one range on the caller
};

constexpr Shape kSmallOne{"16K/1thread", kSmall, false};
constexpr Shape kShapes[] = {
    kSmallOne, {"64M/1thread", kLarge, false}, {"64M/allcores", kLarge, true}};

// ---- The library and the engine, once per process -------------------------------------------

std::string library_path() {
  const char* custom = std::getenv("SWATH_BENCH_LIBRARY");
  return custom && *custom ? custom : SWATH_LIBRARY_DIR "/libswath.so";
}

struct Harness {
  std::unique_ptr<Library> library;
  std::unique_ptr<Engine> engine;
  std::string error;  // why there is no engine
};

Harness& harness() {
  static Harness h = [] {
    Harness made;
    try {
      made.library = std::make_unique<Library>(Library::open(library_path()));
      const char* threads = std::getenv("SWATH_BENCH_THREADS");
      made.engine = std::make_unique<Engine>(
          *made.library,
          EngineOptions{.threads = threads ? std::atoi(threads) : hardware_threads()});
    } catch (const std::exception& e) {
      made.error = e.what();
      made.engine.reset();
    }
    return made;
  }();
  return h;
}

RunOptions run_options(const Shape& shape) {
  RunOptions options;
  options.threads = shape.allCores ? 0 : 1;
  options.rangeSize = shape.allCores ? kSharedRange : static_cast<int32_t>(shape.length);
  return options;
}

// ---- Buffers: allocated, filled and paged in once per process, shared by the benchmarks ------

std::byte* allocate_touched(std::size_t bytes) {
  bytes = (bytes + 4095) / 4096 * 4096;
  auto* p = static_cast<std::byte*>(std::aligned_alloc(4096, bytes));
  if (!p) std::abort();
  std::memset(p, 0, bytes);  // every page is faulted in before any timing
  return p;
}

// Floats mixed-sign in [-8, 8) or positive in [2^-10, 1024 + 2^-10); other element types
// random bits.
const std::byte* input(int64_t length, ElemType type, Inputs kind) {
  static std::map<std::tuple<int64_t, ElemType, Inputs>, std::byte*> cache;
  std::byte*& p = cache[{length, type, kind}];
  if (!p) {
    const std::size_t size = elem_type_size(type);
    p = allocate_touched(static_cast<std::size_t>(length) * size);
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (int64_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      if (type == ElemType::f32) {
        const float u = static_cast<float>(state >> 40) * 0x1p-24f;  // [0, 1)
        const float x = kind == Inputs::mixed ? (u - 0.5f) * 16.0f : 0x1p-10f + u * 1024.0f;
        std::memcpy(p + i * 4, &x, 4);
      } else {
        const uint64_t bits = state >> 11;
        std::memcpy(p + static_cast<std::size_t>(i) * size, &bits, size);
      }
    }
  }
  return p;
}
const float* input(int64_t length, Inputs kind) {
  return reinterpret_cast<const float*>(input(length, ElemType::f32, kind));
}

// One output buffer per length and slot, large enough for any element type.
std::byte* output_bytes(int64_t length, int slot = 0) {
  static std::map<std::pair<int64_t, int>, std::byte*> cache;
  std::byte*& p = cache[{length, slot}];
  if (!p) p = allocate_touched(static_cast<std::size_t>(length) * 8);
  return p;
}
float* output(int64_t length) { return reinterpret_cast<float*>(output_bytes(length)); }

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

void bench_kernel(benchmark::State& state, const KernelInfo& info, const Shape& shape) {
  if (!have_engine(state)) return;
  Harness& h = harness();
  alignas(64) std::byte record[256] = {};
  if (info.jobSize > sizeof record) {
    state.SkipWithError("job record larger than expected");
    return;
  }
  const Inputs kind = info.name == "SqrtKernel" ? Inputs::positive : Inputs::mixed;
  int slot = 0;
  // Checked buffers get the whole array as window and a handle that passes every quick test.
  // A second input gets a buffer of its own, so that it is read from memory too.
  static const uint32_t versionWord = 0;
  bool inputTaken = false;
  for (const ArrayInfo& array : info.arrays) {
    const bool sharedInput = array.role == ArrayRole::in && !std::exchange(inputTaken, true);
    void* address = sharedInput ? const_cast<std::byte*>(input(shape.length, array.type, kind))
                                : output_bytes(shape.length, slot++);
    if (array.checked) {
      const auto n = static_cast<int32_t>(shape.length);
      const CheckedBuffer buffer{address, n, 0, n - 1, {&versionWord, 0, 0}, 0};
      std::memcpy(record + array.offset, &buffer, sizeof buffer);
    } else {
      std::memcpy(record + array.offset, &address, sizeof address);
    }
  }
  for (const ParamInfo& param : info.params) {
    const float f = static_cast<float>(param.usual);
    const auto i = static_cast<int32_t>(param.usual);
    const auto b = static_cast<uint8_t>(param.usual);
    if (param.type == ParamType::f32) std::memcpy(record + param.offset, &f, sizeof f);
    if (param.type == ParamType::i32) std::memcpy(record + param.offset, &i, sizeof i);
    if (param.type == ParamType::u8 || param.type == ParamType::b8)
      record[param.offset] = std::byte{b};
  }
  const RunOptions options = run_options(shape);
  time_jobs(state, shape, [&] { return h.engine->run(info, record, shape.length, options); });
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
