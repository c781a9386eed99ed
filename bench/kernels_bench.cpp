// Kernel throughput as engine jobs, beside a plain vector copy (and, for kernels whose element
// sizes are not 4 -> 4, a copy moving the same bytes), a bare square-root loop, bare loops of the
// SLEEF functions some kernels call and of some kernels' own steps, run through the same engine
// and range hand-out. One timed iteration is one job. Paired/<kernel>/... time the SLEEF kernels
// and Range and RangeInt against their yardsticks side by side in one benchmark (paired.h): in
// cache against the bare loop of their SLEEF function or steps, from memory against the copy
// moving their bytes; bench/ratios.py prints their `ratio` counters. The run's context says what
// each kernel is judged by (describe_kernels() and the peer table), from the kernel table and
// the yardsticks, so that ratios.py keeps no list of kernels.
//
//   swath-bench-kernels [--benchmark_filter=...] [--benchmark_format=json]
//   SWATH_BENCH_LIBRARY=path/libswath.so   measure another build of the library
//   SWATH_BENCH_THREADS=N                  all-cores cases use N workers (default: all)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "byte_copy.h"
#include "paired.h"
#include "peer_entries.h"
#if SWATH_BENCH_XNNPACK
#include "xnnpack_peers.h"
#endif
#if SWATH_BENCH_DNNL
#include "dnnl_eltwise.h"
#endif
#include "kernel_yardsticks.h"
#include "reference_loops.h"
#include "step_loops.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

using namespace swath::yardsticks;  // the reference loops, shared with `swath bench`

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

constexpr CopyShape kFloatCopy{4, 0, 4, 0};

// The reference moving a kernel's bytes: Copy for 4 -> 4, else e.g. CopyBytes1to4, CopyBytes4+4to4.
std::string copy_name(const CopyShape& s) {
  if (s == kFloatCopy) return "Copy";
  const auto sizes = [](int a, int b) {
    std::string text = std::to_string(a);
    if (b) text += '+' + std::to_string(b);
    return text;
  };
  return "CopyBytes" + sizes(s.in0, s.in1) + "to" + sizes(s.out0, s.out1);
}

void count(benchmark::State& state, int64_t length, int bytesPerElement = 2 * sizeof(float)) {
  state.SetItemsProcessed(state.iterations() * length);
  state.SetBytesProcessed(state.iterations() * length * bytesPerElement);  // read + write
}

// Runs `job` once per iteration; false (and the benchmark skipped) when a job does not complete.
template <class Job>
void time_jobs(benchmark::State& state, const Shape& shape, Job&& job,
               int bytesPerElement = 2 * sizeof(float)) {
  for (auto _ : state) {
    const JobResult r = job();
    if (!r.ok()) {
      state.SkipWithError(("job did not complete: " + r.describe()).c_str());
      return;
    }
  }
  count(state, shape.length, bytesPerElement);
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
  time_jobs(
      state, shape, [&] { return harness().engine->run(info, record, shape.length, options); },
      bytes_per_element(copy_shape(info)));
}

// A bare loop of a kernel's steps, over the kernel's own record.
void bench_steps(benchmark::State& state, StepLoop fn, const Shape& shape) {
  if (!have_engine(state)) return;
  const KernelEntry entry = step_entry(fn);
  const KernelInfo* info = find_kernel(step_loop_kernel(fn));
  if (!entry || !info) {
    state.SkipWithError("no 16-lane loop of these steps on this CPU");
    return;
  }
  alignas(64) std::byte record[256];
  if (std::string e = fill_record(*info, shape.length, record); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  const RunOptions options = run_options(shape);
  time_jobs(
      state, shape,
      [&] { return harness().engine->run_entry(entry, *info, record, shape.length, options); },
      bytes_per_element(copy_shape(*info)));
  state.SetLabel("avx512f");
}

// The copy moving the bytes of a kernel of copy shape `s`, over the same kinds of buffers: its
// entry (null for a shape without one) and its record.
struct CopyJob {
  KernelEntry entry;
  ByteCopyJob job;
  JobResult run(const Shape& shape, const RunOptions& options) {
    return harness().engine->run_entry(entry, &job, sizeof job, shape.length, options);
  }
};

CopyJob copy_job(CopyShape s, const Shape& shape) {
  const ElemType firstInput[] = {ElemType::none, ElemType::u8,   ElemType::u16,
                                 ElemType::none, ElemType::u32,  ElemType::none,
                                 ElemType::none, ElemType::none, ElemType::u64};
  return {byte_copy_entry(s),
          {{s.in0 ? input(shape.length, firstInput[s.in0], Inputs::any) : nullptr,
            s.in1 ? output_bytes(shape.length, 2) : nullptr},
           {output_bytes(shape.length, 0), s.out1 ? output_bytes(shape.length, 1) : nullptr}}};
}

void bench_byte_copy(benchmark::State& state, CopyShape s, const Shape& shape) {
  if (!have_engine(state)) return;
  CopyJob copy = copy_job(s, shape);
  if (!copy.entry) {
    state.SkipWithError("no copy of this shape");
    return;
  }
  const RunOptions options = run_options(shape);
  time_jobs(
      state, shape, [&] { return copy.run(shape, options); }, bytes_per_element(s));
  state.SetLabel(reference_width());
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

// A kernel against the bare loop of the SLEEF function it calls or of its steps (in cache), or
// against the copy moving its bytes (from memory), paired (paired.h). Reports each one's median
// time per job and `ratio`, the yardstick's time over the kernel's: the kernel's speed as a
// fraction of its yardstick's. The yardstick a kernel is paired with: a loop over a UnaryF32Job of
// the kernel's first input and output, a loop of its steps over the kernel's own record, or (no
// entry) the copy moving its bytes.
struct Yardstick {
  KernelEntry entry = nullptr;
  bool onKernelRecord = false;
};

void bench_paired(benchmark::State& state, const KernelInfo& info, const Shape& shape,
                  Yardstick yardstick) {
  if (!have_engine(state)) return;
  alignas(64) std::byte record[256];
  if (std::string e = fill_record(info, shape.length, record); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  // The kernel's first input and output are the buffers the yardstick reads and writes.
  UnaryF32Job job{input(shape.length, inputs_for(info)), output(shape.length)};
  CopyJob copy = copy_job(copy_shape(info), shape);
  if (!yardstick.entry && !copy.entry && copy_shape(info) != kFloatCopy) {
    state.SkipWithError("no copy of this shape");
    return;
  }
  if (yardstick.onKernelRecord && !yardstick.entry) {
    state.SkipWithError("no 16-lane loop of these steps on this CPU");
    return;
  }
  const RunOptions options = run_options(shape);
  Engine& engine = *harness().engine;
  // Batches of a few hundred microseconds in cache; one job each from memory.
  const bool fromMemory = shape.length >= kLarge;
  const int batchSize = fromMemory ? 1 : 32;
  std::vector<std::function<bool()>> subjects{
      [&] { return engine.run(info, record, shape.length, options).ok(); }};
  std::vector<std::string> names{"kernel", "yardstick"};  // the yardstick, or the copies
  if (yardstick.onKernelRecord) {
    subjects.push_back([&] {
      return engine.run_entry(yardstick.entry, info, record, shape.length, options).ok();
    });
  } else if (yardstick.entry) {
    subjects.push_back([&] {
      return engine.run_entry(yardstick.entry, &job, sizeof job, shape.length, options).ok();
    });
  } else {
    // The copy: through the cache, and from memory also with non-temporal stores and by
    // memcpy, the fastest of them counting, so that 1.0 is the memory limit.
    names.back() = "copy_cached";
    if (copy.entry) {
      subjects.push_back([&] { return copy.run(shape, options).ok(); });
    } else {
      subjects.push_back([&] {
        return engine.run_entry(copy_entry(), &job, sizeof job, shape.length, options).ok();
      });
    }
    for (CopyStores stores : {CopyStores::streamed, CopyStores::memcpy}) {
      const KernelEntry entry = fromMemory ? byte_copy_entry(copy_shape(info), stores) : nullptr;
      if (!entry) continue;
      names.push_back(std::string("copy_") + copy_stores_name(stores));
      subjects.push_back([&, entry] {
        return engine.run_entry(entry, &copy.job, sizeof copy.job, shape.length, options).ok();
      });
    }
  }
  const std::vector<double> times = time_rotating(state, batchSize, subjects);
  if (times.empty()) return;
  const double kernelNs = times[0];
  const double yardstickNs = *std::min_element(times.begin() + 1, times.end());
  state.counters["kernel_ns"] = kernelNs;
  state.counters["yardstick_ns"] = yardstickNs;
  for (std::size_t i = 1; i < times.size(); ++i) state.counters[names[i] + "_ns"] = times[i];
  state.counters["ratio"] = yardstickNs / kernelNs;
  state.counters["kernel_items_per_second"] = static_cast<double>(shape.length) / kernelNs * 1e9;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(subjects.size()) * batchSize *
                          shape.length);
  state.SetLabel(reference_width());
}

// The benchmark-only builds of the library that decide the stores of a large job alike for every
// kernel (bench/CMakeLists.txt): never streamed, or streamed wherever the sizes allow. Each is
// bound by an engine of its own; its entries then run on the harness's engine like any other.
struct ForcedStores {
  std::unique_ptr<Library> library;
  std::unique_ptr<Engine> binder;
  std::string error;
};

const ForcedStores& forced_stores(bool streamed) {
  static const auto open = [](const char* name) {
    ForcedStores forced;
    try {
      forced.library = std::make_unique<Library>(
          Library::open(std::string(SWATH_BENCH_LIBRARY_DIR) + "/" + name));
      forced.binder = std::make_unique<Engine>(*forced.library, EngineOptions{.threads = 1});
    } catch (const std::exception& e) {
      forced.error = e.what();
    }
    return forced;
  };
  static const ForcedStores cached = open("libswath-cached.so");
  static const ForcedStores streaming = open("libswath-streamed.so");
  return streamed ? streaming : cached;
}

// A kernel of the measured library at 64M beside the same kernel built to write only through
// the cache and built to stream wherever the sizes allow, all three alternating on the same
// buffers in each iteration, in an order that rotates. Reports each one's median time and
// `ratio`, the better forced build's time over the library's: 1.0 when the library's own choice
// of stores is as fast as the better of the two.
void bench_stores(benchmark::State& state, const KernelInfo& info, const Shape& shape) {
  if (!have_engine(state)) return;
  const ForcedStores& cached = forced_stores(false);
  const ForcedStores& streamed = forced_stores(true);
  for (const ForcedStores* f : {&cached, &streamed}) {
    if (!f->binder) {
      state.SkipWithError(("no forced build: " + f->error).c_str());
      return;
    }
  }
  alignas(64) std::byte record[256];
  if (std::string e = fill_record(info, shape.length, record); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  const KernelEntry entries[] = {harness().library->entry(info), cached.library->entry(info),
                                 streamed.library->entry(info)};
  const RunOptions options = run_options(shape);
  Engine& engine = *harness().engine;
  std::vector<std::function<bool()>> subjects;
  for (KernelEntry entry : entries) {
    subjects.push_back(
        [&, entry] { return engine.run_entry(entry, info, record, shape.length, options).ok(); });
  }
  const std::vector<double> times = time_rotating(state, 1, subjects);
  if (times.empty()) return;
  const double own = times[0], cachedNs = times[1], streamedNs = times[2];
  state.counters["kernel_ns"] = own;
  state.counters["cached_ns"] = cachedNs;
  state.counters["streamed_ns"] = streamedNs;
  state.counters["streamed_over_cached"] = cachedNs / streamedNs;
  state.counters["ratio"] = std::min(cachedNs, streamedNs) / own;
  state.SetItemsProcessed(state.iterations() * 3 * shape.length);
  state.SetLabel(shape.allCores ? std::to_string(engine.threads()) + " threads" : "1 thread");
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

bool built(const KernelInfo& k) { return !harness().library || harness().library->built(k); }

// What bench/ratios.py judges each built kernel by, from the kernel table and the yardsticks,
// in the run's context: bare_loop.<kernel> (the loop of its function or steps, where it has
// one), compute_bound.<kernel> (bound by its arithmetic in cache, so not held to the copy's
// speed there) and own_limit.<kernel> (why its own steps keep it below its yardstick).
void describe_kernels() {
  for (const KernelInfo& k : kernel_table()) {
    if (!built(k)) continue;
    const std::string name(k.name);
    const KernelYardsticks y = yardsticks_of(k);
    if (const char* loop = bare_loop_name(y, k))
      benchmark::AddCustomContext("bare_loop." + name, loop);
    if (compute_bound_in_cache(y, k)) benchmark::AddCustomContext("compute_bound." + name, "yes");
    if (const std::string_view why = own_limit(k); !why.empty())
      benchmark::AddCustomContext("own_limit." + name, std::string(why));
  }
}

void register_all() {
  describe_kernels();
  // The byte-matched copies the built kernels need, each kernel's named in the context.
  std::vector<CopyShape> copies;
  for (const KernelInfo& k : kernel_table()) {
    const CopyShape c = copy_shape(k);
    if (!built(k) || c == kFloatCopy) continue;
    benchmark::AddCustomContext("matched_copy." + std::string(k.name), copy_name(c));
    if (std::find(copies.begin(), copies.end(), c) == copies.end()) copies.push_back(c);
  }
  for (const Shape& shape : kShapes) {
    for (const KernelInfo& k : kernel_table()) {
      if (!built(k)) continue;
      add(std::string(k.name), shape,
          [&k, &shape](benchmark::State& s) { bench_kernel(s, k, shape); });
    }
    add("Copy", shape,
        [&shape](benchmark::State& s) { bench_reference(s, copy_entry(), Inputs::any, shape); });
    for (const CopyShape& c : copies) {
      add(copy_name(c), shape, [c, &shape](benchmark::State& s) { bench_byte_copy(s, c, shape); });
    }
  }
  // What short ranges cost: every range's last elements go through the vector form too.
  for (std::string_view name : {"ExpKernel", "SinKernel", "GeluKernel"}) {
    const KernelInfo* k = find_kernel(name);
    if (!k || !built(*k)) continue;
    for (int32_t size : {7, 63, 64, 1024, static_cast<int32_t>(kSmall)}) {
      add("RangeSize/" + std::string(name) + "/" + std::to_string(size), kSmallOne,
          [k, size](benchmark::State& s) { bench_kernel(s, *k, kSmallOne, size); });
    }
  }
  // Sleef_exp_u10, ...: one bare loop for each line of the SLEEF list.
  const std::pair<const char*, SleefLoop> sleefLoops[] = {
#define SWATH_SLEEF_BOUND(fn, bound, form) {"Sleef_" #fn "_" #bound, SleefLoop::fn##_##bound},
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  };
  for (const auto& [name, fn] : sleefLoops) {
    for (const Shape* shape : {&kShapes[0], &kShapes[2]}) {
      add(name, *shape, [fn, shape](benchmark::State& s) {
        bench_reference(s, sleef_entry(fn), Inputs::any, *shape);
      });
    }
  }
  for (StepLoop fn : kStepLoops) {
    for (const Shape* shape : {&kShapes[0], &kShapes[2]}) {
      add(step_loop_name(fn), *shape,
          [fn, shape](benchmark::State& s) { bench_steps(s, fn, *shape); });
    }
  }
#if SWATH_BENCH_DNNL
  // Each primitive, and the kernel computing the same operation (named in the context).
  const struct {
    const char* name;
    DnnlOp op;
    const char* kernel;
  } dnnlOps[] = {{"DnnlExp", DnnlOp::exp, "ExpKernel"},
                 {"DnnlLog", DnnlOp::log, "LogKernel"},
                 {"DnnlGeluErf", DnnlOp::gelu_erf, "GeluKernel"},
                 {"DnnlSoftRelu", DnnlOp::soft_relu, "SoftplusKernel"},
                 {"DnnlElu", DnnlOp::elu, "EluKernel"},
                 {"DnnlHardSwish", DnnlOp::hardswish, "HardSwishKernel"}};
  for (const auto& [name, op, kernel] : dnnlOps) {
    benchmark::AddCustomContext("dnnl." + std::string(kernel), name);
    for (const Shape* shape : {&kShapes[0], &kShapes[2]}) {
      add(name, *shape, [op, shape](benchmark::State& s) {
        const int threads = shape->allCores && harness().engine ? harness().engine->threads() : 1;
        time_dnnl(s, op, input(shape->length, Inputs::any), output(shape->length), shape->length,
                  threads);
        count(s, shape->length);
        if (shape->allCores) s.SetLabel(std::to_string(threads) + " threads");
      });
    }
  }
#endif
  // Paired/<kernel>/16K/1thread against the bare loop of its SLEEF function or of its steps,
  // and Paired/<kernel>/64M/allcores against the copy moving its bytes.
  // `loop` names the bare loop of the in-cache pair in the context; nullptr for the copy.
  const auto add_paired = [&](std::string_view name, const char* loop, auto yardstick) {
    const KernelInfo* k = find_kernel(name);
    if (!k || !built(*k)) return;
    if (loop) benchmark::AddCustomContext("paired_loop." + std::string(name), loop);
    const std::string tag = "Paired/" + std::string(name) + "/";
    benchmark::RegisterBenchmark(
        (tag + kSmallOne.tag).c_str(),
        [k, yardstick](benchmark::State& s) { bench_paired(s, *k, kSmallOne, yardstick()); })
        ->Iterations(200)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((tag + kShapes[2].tag).c_str(),
                                 [k](benchmark::State& s) { bench_paired(s, *k, kShapes[2], {}); })
        ->Iterations(15)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  };
  // The kernels that are one SLEEF call, and our own functions that SLEEF has at their bound,
  // against its bare loop (from the table's accuracy column).
  for (const KernelInfo& k : kernel_table()) {
    const std::optional<SleefLoop> loop = yardsticks_of(k).sleef;
    if (k.accuracy.cls == AccuracyClass::steps || !loop) continue;
    const SleefLoop fn = *loop;
    add_paired(k.name, sleef_loop_name(fn), [fn] { return Yardstick{sleef_entry(fn)}; });
  }
  for (StepLoop fn : {StepLoop::range, StepLoop::range_int}) {
    add_paired(step_loop_kernel(fn), step_loop_name(fn), [fn] {
      return Yardstick{step_entry(fn), true};
    });
  }
  // Every kernel its bytes bound in cache (no loop of its own, no function of our own math,
  // whose peers judge it) against the copy moving its bytes at both sizes: in cache it should
  // run at the copy's speed unless its own steps are slower.
  for (const KernelInfo& k : kernel_table()) {
    if (compute_bound_in_cache(yardsticks_of(k), k)) continue;
    add_paired(k.name, nullptr, [] { return Yardstick{}; });
  }
  // Peer/<peer>/<kernel>/16K/1thread and .../64M/allcores: each kernel against every built
  // peer's form of its function (peer_entries.h), paired like the cases above; `ratio` is the
  // peer's time over the kernel's, and the context names each peer's measured error.
  // The context says which pairs are held to the peer's speed (held_to_peer) and why not.
  std::vector<PeerRow> peers(built_peers().begin(), built_peers().end());
#if SWATH_BENCH_XNNPACK
  peers.insert(peers.end(), xnnpack_peers().begin(), xnnpack_peers().end());
#endif
  for (const PeerRow& row : peers) {
    const KernelInfo* k = find_kernel(row.kernel);
    if (!k || !built(*k)) continue;
    const std::string name = std::string(row.peer) + "/" + std::string(k->name);
    benchmark::AddCustomContext("peer_error." + name, row.error);
    benchmark::AddCustomContext("peer_judgement." + name, held_to_peer(row, *k) ? "held"
                                                          : peer_is_looser(row, *k)
                                                              ? "information: the peer is looser"
                                                              : "information: its own steps");
    for (const Shape* shape : {&kSmallOne, &kShapes[2]}) {
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
          ("Peer/" + name + "/" + shape->tag).c_str(), [k, row, shape](benchmark::State& s) {
            if (!row.entry) {
              s.SkipWithError("the peer's instruction set is missing on this CPU");
              return;
            }
            bench_paired(s, *k, *shape, Yardstick{row.entry});
          });
      if (shape->allCores) {
        b->Iterations(15)->UseRealTime()->Unit(benchmark::kMillisecond);
      } else {
        b->Iterations(200)->Unit(benchmark::kMicrosecond);
      }
    }
  }
  // Stores/<kernel>/64M/1thread and .../64M/allcores: the library's choice of stores against
  // both forced builds, for every vector kernel.
  for (const KernelInfo& k : kernel_table()) {
    if (!built(k)) continue;
    for (const Shape* shape : {&kShapes[1], &kShapes[2]}) {
      benchmark::RegisterBenchmark(("Stores/" + std::string(k.name) + "/" + shape->tag).c_str(),
                                   [&k, shape](benchmark::State& s) { bench_stores(s, k, *shape); })
          ->Iterations(9)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  // Sqrt's bare loop: the square-root instruction alone.
  if (const KernelInfo* sqrt = find_kernel("SqrtKernel"); sqrt && built(*sqrt))
    benchmark::AddCustomContext("bare_loop.SqrtKernel", "SqrtLoop");
  add("SqrtLoop", kSmallOne,
      [](benchmark::State& s) { bench_reference(s, sqrt_entry(), Inputs::positive, kSmallOne); });
  add("CopyPlain", kSmallOne,
      [](benchmark::State& s) { bench_plain(s, copy_loop, Inputs::any, kSmallOne); });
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
