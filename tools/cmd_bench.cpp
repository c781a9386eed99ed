// swath bench: each kernel's throughput through the engine, in cache on one thread and from
// memory on all threads, beside its yardsticks run in the same process, interleaved with it on
// the same buffers: the copy moving the same bytes (the memory limit; from memory the fastest of
// a copy through the cache, one with non-temporal stores and memcpy), the bare 16-lane loop of
// the SLEEF function that dominates it (the compute limit) and the bare loop of its own steps,
// where it has them, and in cache the other libraries' forms of its function built into the
// yardsticks (tools/yardsticks/peer_entries.h), the fastest of them counting. Each figure is the
// median over several rounds; in each round every subject runs one batch, in an order that rotates,
// so a busy machine disturbs all of them alike.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accuracy/split_mix64.h"
#include "bench_chart.h"
#include "bench_options.h"
#include "byte_copy.h"
#include "cli_error.h"
#include "commands.h"
#include "job_record.h"
#include "kernel_yardsticks.h"
#include "library_paths.h"
#include "memory_budget.h"
#include "output_file.h"
#include "progress_line.h"
#include "reference_loops.h"
#include "suggestion.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

using namespace swath::yardsticks;

constexpr int64_t kInCache = int64_t{16} << 10;  // fits in L2 with its output
constexpr int kRounds = 11;                      // batches per subject; the median counts
constexpr double kBatchSeconds = 2e-3;           // in cache, a batch lasts about this long

// One measured configuration of a kernel: its rate and each yardstick's ratio (the kernel's
// speed over the yardstick's); a ratio is absent where the kernel has no such yardstick.
struct Figures {
  double elementsPerSecond = 0;
  double bytesPerSecond = 0;
  std::optional<double> vsCopy, vsSleef, vsSteps, vsPeer;
  CopyStores copyStores = CopyStores::cached;  // how the fastest copy wrote
  const PeerRow* peer = nullptr;               // the fastest peer, where vsPeer is measured
};

struct Row {
  const KernelInfo* kernel = nullptr;
  KernelYardsticks yardsticks;
  Figures inCache, memory;
  std::string failure;  // why it was not measured; empty when it was
};

// Benchmark inputs: ordinary floats of the kernel's domain (yardsticks::ordinary_input), unlike
// the demo's awkward ones; other types random bits.
std::vector<std::byte> bench_data(ElemType type, std::size_t count, Domain domain) {
  const std::size_t size = elem_type_size(type);
  std::vector<std::byte> data = allocate_bytes(count * size, "a benchmark input");
  accuracy::SplitMix64 random(1);
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t state = random.next();
    if (type == ElemType::f32) {
      const float u = static_cast<float>(state >> 40) * 0x1p-24f;  // [0, 1)
      const float x = yardsticks::ordinary_input(domain, u);
      std::memcpy(data.data() + i * 4, &x, 4);
    } else {
      const uint64_t bits = state >> 11;
      std::memcpy(data.data() + i * size, &bits, size);
    }
  }
  return data;
}

// The arrays of one length: generated inputs by type and domain, and output slots large enough
// for any element type, all allocated once and shared by every kernel.
class Buffers {
 public:
  explicit Buffers(int64_t length) : length_(static_cast<std::size_t>(length)) {}
  std::byte* input(ElemType type, Domain domain) {
    auto [it, added] = inputs_.try_emplace({type, domain});
    if (added) it->second = bench_data(type, length_, domain);
    return it->second.data();
  }
  std::byte* output(int slot) {
    auto [it, added] = outputs_.try_emplace(slot);
    if (added) it->second = allocate_bytes(length_ * 8, "a benchmark output");
    return it->second.data();
  }

 private:
  std::size_t length_;
  std::map<std::pair<ElemType, Domain>, std::vector<std::byte>> inputs_;
  std::map<int, std::vector<std::byte>> outputs_;
};

// What one configuration runs: the kernel's record over the buffers, and its yardsticks over
// the same first input and output.
struct Subjects {
  JobRecord record;
  const std::byte* in[2] = {nullptr, nullptr};
  std::byte* out[2] = {nullptr, nullptr};
  explicit Subjects(const KernelInfo& k) : record(k) {}
};

Subjects bind(const KernelInfo& kernel, Buffers& buffers, int64_t length) {
  Subjects s(kernel);
  s.record.set_usual_params(kernel);
  int reads = 0, writes = 0, slot = 0;
  for (const ArrayInfo& array : kernel.arrays) {
    // The first read array comes from the generated data; a second one, or an in-place one,
    // gets an output slot of its own so that it is read from memory too.
    std::byte* elements = array.role == ArrayRole::in && reads == 0
                              ? buffers.input(array.type, kernel.domain)
                              : buffers.output(slot++);
    if (array.role == ArrayRole::inout)
      std::copy_n(buffers.input(array.type, kernel.domain), length * elem_type_size(array.type),
                  elements);
    if (array.read() && reads < 2) s.in[reads++] = elements;
    if (array.written() && writes < 2) s.out[writes++] = elements;
    if (array.checked) {
      s.record.set_checked(array, whole_array_buffer(elements, static_cast<int32_t>(length)));
    } else {
      s.record.set_address(array, elements);
    }
  }
  return s;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Runs every subject kRounds times, one batch each per round in a rotating order, and returns
// each one's median seconds per job; throws when a job does not complete.
std::vector<double> time_interleaved(const std::vector<std::function<JobResult()>>& subjects,
                                     int64_t length, const std::string& kernelName) {
  using Clock = std::chrono::steady_clock;
  const auto once = [&](std::size_t i) {
    const Clock::time_point start = Clock::now();
    const JobResult r = subjects[i]();
    if (!r.ok()) {
      throw std::runtime_error(kernelName + ": " + (i == 0 ? "the job" : "a yardstick's job") +
                               " did not complete: " + r.describe());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  // Batches of about kBatchSeconds of the slowest subject in cache; one job each from memory.
  int batch = 1;
  if (length <= kInCache) {
    double slowest = 0;
    for (std::size_t i = 0; i < subjects.size(); ++i) slowest = std::max(slowest, once(i));
    batch = static_cast<int>(std::clamp(kBatchSeconds / std::max(slowest, 1e-9), 1.0, 10000.0));
  }
  std::vector<std::vector<double>> times(subjects.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < subjects.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(round)) % subjects.size();
      const Clock::time_point start = Clock::now();
      for (int b = 0; b < batch; ++b) once(i);
      times[i].push_back(std::chrono::duration<double>(Clock::now() - start).count() / batch);
    }
  }
  std::vector<double> medians;
  for (const std::vector<double>& t : times) medians.push_back(median(t));
  return medians;
}

// The peers built for a kernel's function whose instruction sets this CPU has.
std::vector<const PeerRow*> peers_of(const KernelInfo& k) {
  std::vector<const PeerRow*> found;
  for (const PeerRow& row : built_peers())
    if (row.kernel == k.name && row.entry) found.push_back(&row);
  return found;
}

// In cache (fastestCopy false) the kernel also runs beside its peers.
Figures measure(const KernelInfo& kernel, const KernelYardsticks& y, Engine& engine,
                Buffers& buffers, int64_t length, int threads, bool fastestCopy) {
  Subjects s = bind(kernel, buffers, length);
  const CopyShape shape = copy_shape(kernel);
  RunOptions options{.threads = threads};
  if (threads == 1) options.rangeSize = static_cast<int32_t>(length);  // one range
  UnaryF32Job unary{reinterpret_cast<const float*>(s.in[0]), reinterpret_cast<float*>(s.out[0])};
  ByteCopyJob copyJob{{s.in[0], s.in[1]}, {s.out[0], s.out[1]}};

  std::vector<std::function<JobResult()>> subjects{
      [&] { return engine.run(kernel, s.record.data(), length, options); }};
  int sleefAt = -1, stepsAt = -1;
  // The copies: through the cache; for the large job also with non-temporal stores and by
  // memcpy, the fastest of them counting, so that from memory 1.0 is the memory limit.
  std::vector<std::pair<int, CopyStores>> copies;
  const KernelEntry floatCopy = copy_entry();
  for (CopyStores stores : kCopyStores) {
    if (stores != CopyStores::cached && !fastestCopy) continue;
    const KernelEntry byteCopy = byte_copy_entry(shape, stores);
    if (byteCopy) {
      copies.emplace_back(static_cast<int>(subjects.size()), stores);
      subjects.push_back([&, byteCopy] {
        return engine.run_entry(byteCopy, &copyJob, sizeof copyJob, length, options);
      });
    } else if (stores == CopyStores::cached && shape == CopyShape{4, 0, 4, 0}) {
      copies.emplace_back(static_cast<int>(subjects.size()), stores);
      subjects.push_back(
          [&] { return engine.run_entry(floatCopy, &unary, sizeof unary, length, options); });
    }
  }
  const KernelEntry sleef = y.sleef ? sleef_entry(*y.sleef) : nullptr;
  if (sleef) {
    sleefAt = static_cast<int>(subjects.size());
    subjects.push_back(
        [&] { return engine.run_entry(sleef, &unary, sizeof unary, length, options); });
  }
  const KernelEntry steps = y.steps ? step_entry(*y.steps) : nullptr;
  if (steps) {
    stepsAt = static_cast<int>(subjects.size());
    subjects.push_back(
        [&] { return engine.run_entry(steps, kernel, s.record.data(), length, options); });
  }
  const std::vector<const PeerRow*> peers =
      fastestCopy ? std::vector<const PeerRow*>{} : peers_of(kernel);
  const int peersAt = static_cast<int>(subjects.size());
  for (const PeerRow* peer : peers) {
    subjects.push_back(
        [&, peer] { return engine.run_entry(peer->entry, &unary, sizeof unary, length, options); });
  }
  const std::vector<double> t = time_interleaved(subjects, length, std::string(kernel.name));
  Figures f;
  f.elementsPerSecond = static_cast<double>(length) / t[0];
  f.bytesPerSecond = f.elementsPerSecond * bytes_per_element(shape);
  for (const auto& [at, stores] : copies) {
    if (!f.vsCopy || t[at] / t[0] < *f.vsCopy) {
      f.vsCopy = t[at] / t[0];
      f.copyStores = stores;
    }
  }
  if (sleefAt >= 0) f.vsSleef = t[sleefAt] / t[0];
  if (stepsAt >= 0) f.vsSteps = t[stepsAt] / t[0];
  for (std::size_t i = 0; i < peers.size(); ++i) {
    const double ratio = t[peersAt + i] / t[0];
    if (!f.vsPeer || ratio < *f.vsPeer) {
      f.vsPeer = ratio;
      f.peer = peers[i];
    }
  }
  return f;
}

std::vector<const KernelInfo*> select_kernels(const BenchOptions& options, const Library& lib) {
  std::vector<const KernelInfo*> out;
  if (options.kernels.empty()) {
    for (const KernelInfo& k : kernel_table())
      if (lib.built(k)) out.push_back(&k);
    if (out.empty()) throw std::runtime_error(lib.path() + " builds no kernels");
    return out;
  }
  for (const std::string& name : options.kernels) {
    const KernelInfo* k = find_kernel(name);
    if (!k) throw UsageError(unknown_kernel_message(name));
    if (!lib.built(*k)) throw UsageError(std::string(k->name) + " is not built in " + lib.path());
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  }
  return out;
}

// The load average over the last minute, as /proc/loadavg gives it; negative where unknown.
double load_average() {
  std::ifstream file("/proc/loadavg");
  double load = -1;
  file >> load;
  return file ? load : -1;
}

std::string ratio_text(const std::optional<double>& r) {
  if (!r) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", *r);
  return text;
}

// The fastest peer of an in-cache run and its measured error, and whether it is looser than the
// kernel's bound: "libmvec (2.52 ulp; looser than ours)"; empty where none ran.
std::string peer_text(const Row& r) {
  const PeerRow* peer = r.inCache.peer;
  if (!peer) return "";
  return std::string(peer->peer) + " (" + peer->error +
         (peer_is_looser(*peer, *r.kernel) ? "; looser than ours)" : ")");
}

void print_table(std::FILE* out, const std::vector<Row>& rows, int64_t length, int threads) {
  std::size_t nameWidth = 6;
  for (const Row& r : rows) nameWidth = std::max(nameWidth, r.kernel->name.size());
  const int w = static_cast<int>(nameWidth);
  std::fprintf(
      out, "%-*s  %-39s   %-33s   %s\n", w, "", "in cache: 16K elements, 1 thread",
      (std::to_string(length) + " elements, " + std::to_string(threads) + " threads").c_str(),
      "the fastest peer in cache");
  std::fprintf(out, "%-*s  %7s %7s %5s %5s %5s %5s   %7s %7s %5s %5s %5s\n", w, "kernel", "Gelem/s",
               "GB/s", "copy", "sleef", "steps", "peer", "Gelem/s", "GB/s", "copy", "sleef",
               "steps");
  for (const Row& r : rows) {
    const std::string name(r.kernel->name);
    if (!r.failure.empty()) {
      std::fprintf(out, "%-*s  %s\n", w, name.c_str(), r.failure.c_str());
      continue;
    }
    const auto figures = [&](const Figures& f) {
      char text[96];
      std::snprintf(text, sizeof text, "%7.2f %7.1f %5s %5s %5s", f.elementsPerSecond / 1e9,
                    f.bytesPerSecond / 1e9, ratio_text(f.vsCopy).c_str(),
                    ratio_text(f.vsSleef).c_str(), ratio_text(f.vsSteps).c_str());
      return std::string(text);
    };
    const std::string peer = peer_text(r);
    std::fprintf(out, "%-*s  %s %5s   %s%s%s\n", w, name.c_str(), figures(r.inCache).c_str(),
                 ratio_text(r.inCache.vsPeer).c_str(), figures(r.memory).c_str(),
                 peer.empty() ? "" : "   ", peer.c_str());
  }
}

nlohmann::ordered_json figures_json(const Figures& f, const Row& r, int64_t length, int threads) {
  nlohmann::ordered_json j{{"length", length},
                           {"threads", threads},
                           {"elementsPerSecond", f.elementsPerSecond},
                           {"bytesPerSecond", f.bytesPerSecond}};
  nlohmann::ordered_json ratios = nlohmann::ordered_json::object();
  if (f.vsCopy) ratios["copy"] = *f.vsCopy;
  if (f.vsCopy) j["copyStores"] = copy_stores_name(f.copyStores);
  if (f.vsSleef) ratios[sleef_loop_name(*r.yardsticks.sleef)] = *f.vsSleef;
  if (f.vsSteps) ratios["steps"] = *f.vsSteps;
  if (f.vsPeer) ratios["peer"] = *f.vsPeer;
  j["ratios"] = ratios;
  if (f.peer) {
    j["peer"] = {{"name", f.peer->peer},
                 {"error", f.peer->error},
                 {"looser", peer_is_looser(*f.peer, *r.kernel)}};
  }
  return j;
}

std::string json_report(const std::vector<Row>& rows, const Library& lib, int64_t length,
                        int threads, double loadBefore, double loadAfter) {
  nlohmann::ordered_json kernels = nlohmann::ordered_json::array();
  for (const Row& r : rows) {
    nlohmann::ordered_json row{{"name", r.kernel->name}, {"family", r.kernel->family}};
    if (!r.failure.empty()) {
      row["message"] = r.failure;
    } else {
      row["inCache"] = figures_json(r.inCache, r, kInCache, 1);
      row["memory"] = figures_json(r.memory, r, length, threads);
    }
    kernels.push_back(std::move(row));
  }
  std::vector<std::string> peers;  // the peers built in that this CPU runs, each once
  for (const PeerRow& row : built_peers()) {
    if (row.entry && std::find(peers.begin(), peers.end(), row.peer) == peers.end())
      peers.push_back(row.peer);
  }
  const nlohmann::ordered_json report{
      {"library", lib.path()},
      {"width", reference_width()},
      {"peers", peers},
      {"rounds", kRounds},
      {"loadAverage", {{"before", loadBefore}, {"after", loadAfter}}},
      {"kernels", kernels}};
  return report.dump(2) + "\n";
}

// Whether the arrays of a job of `length` elements (at least 4 bytes in and 4 out per element)
// are larger than the last-level cache, so that its figures are those of memory; false where
// the cache's size is unknown.
bool streams_from_memory(int64_t length) {
  long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (cache <= 0) cache = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return cache > 0 && static_cast<double>(length) * 8 > static_cast<double>(cache);
}

// The in-cache bar is the kernel's tightest yardstick: its steps, else its SLEEF function,
// else the copy; the other is the large job's, against the fastest copy; the marker is the
// fastest peer's, in cache.
std::string svg_chart(const std::vector<Row>& rows, int64_t length, int threads, double load) {
  std::vector<ChartBar> bars;
  for (const Row& r : rows) {
    if (!r.failure.empty()) continue;
    const Figures& c = r.inCache;
    bars.push_back({std::string(r.kernel->name.substr(0, r.kernel->name.size() - 6)),
                    std::string(r.kernel->family),
                    c.vsSteps.value_or(c.vsSleef.value_or(c.vsCopy.value_or(0))),
                    r.memory.vsCopy.value_or(0), c.vsPeer.value_or(0), c.peer ? c.peer->peer : "",
                    c.peer && peer_is_looser(*c.peer, *r.kernel)});
  }
  std::stable_sort(bars.begin(), bars.end(),
                   [](const ChartBar& a, const ChartBar& b) { return a.family < b.family; });
  const std::string large = std::to_string(length) + " elements on " + std::to_string(threads) +
                            (threads == 1 ? " thread" : " threads");
  char load_text[32];
  std::snprintf(load_text, sizeof load_text, "%.1f", load);
  ChartText text;
  text.title = "swath bench: kernel speed over its yardstick's (16K elements on 1 thread; " +
               large + "; load average " + load_text + ")";
  text.inCache =
      "in cache, 16K elements on 1 thread, against the bare loop of its steps or SLEEF "
      "function, else the copy";
  text.memory =
      (streams_from_memory(length) ? "from memory, " : "") + large + ", against the fastest copy";
  text.peer =
      "in cache, against the fastest peer built (named after the kernel; hollow and \"looser\" "
      "where that peer is looser than the kernel's bound)";
  return bench_chart_svg(bars, text);
}

int run_bench(const BenchOptions& options, const GlobalOptions& global) {
  std::vector<std::string> outputs;
  for (const std::string* path : {&options.json, &options.svg}) {
    if (!path->empty()) outputs.push_back(*path);
  }
  check_output_paths(outputs);
  const Library lib = open_kernel_library(kernel_library_path(global.library));
  const std::vector<const KernelInfo*> kernels = select_kernels(options, lib);
  const int threads = options.threads > 0 ? options.threads : swath::hardware_threads();
  // Up to four arrays of up to 8-byte elements, plus the generated inputs.
  check_fits_in_memory(static_cast<uint64_t>(options.length) * 8 * 6,
                       "the benchmark's arrays of " + std::to_string(options.length) + " elements");
  Engine engine(lib, {.threads = threads});
  Buffers small(kInCache), large(options.length);
  ProgressLine progress(kernels.size());
  const double loadBefore = load_average();
  std::vector<Row> rows;
  bool ok = true;
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    const KernelInfo& k = *kernels[i];
    progress.show(i, k.name);
    Row& row = rows.emplace_back();
    row.kernel = &k;
    row.yardsticks = yardsticks_of(k);
    try {
      row.inCache = measure(k, row.yardsticks, engine, small, kInCache, 1, false);
      row.memory = measure(k, row.yardsticks, engine, large, options.length, threads, true);
    } catch (const std::runtime_error& e) {
      row.failure = e.what();
      ok = false;
    }
  }
  progress.clear();
  const double loadAfter = load_average();
  // With the JSON or the chart on standard output, the table goes to standard error.
  const bool outputOnStdout = std::any_of(outputs.begin(), outputs.end(), names_standard_output);
  std::FILE* out = outputOnStdout ? stderr : stdout;
  std::fprintf(out,
               "%s, %s yardsticks; medians of %d interleaved rounds; ratios are the kernel's "
               "speed over the yardstick's; load average %.1f before, %.1f after\n",
               lib.path().c_str(), reference_width(), kRounds, loadBefore, loadAfter);
  print_table(out, rows, options.length, threads);
  std::fflush(out);
  // Both files, all or nothing.
  std::vector<std::string> documents;
  documents.reserve(2);  // the files' parts point into them
  std::vector<OutputFile> files;
  if (!options.json.empty()) {
    documents.push_back(json_report(rows, lib, options.length, threads, loadBefore, loadAfter));
    files.push_back({options.json, {documents.back()}});
  }
  if (!options.svg.empty()) {
    documents.push_back(svg_chart(rows, options.length, threads, loadBefore));
    files.push_back({options.svg, {documents.back()}});
  }
  if (!files.empty()) write_output_files(files);
  return ok ? 0 : 1;
}

}  // namespace

Command add_bench_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app = parent.add_subcommand(
      "bench",
      "Measure kernels through the engine beside a copy of the same bytes, bare loops of their "
      "SLEEF functions and steps, and other libraries' forms of their functions");
  auto options = std::make_shared<BenchOptions>();
  add_bench_options(*app, *options);
  app->footer(
      "Each kernel runs at 16K elements on one thread and at N elements on all threads (or\n"
      "--threads T), interleaved with a copy moving the same bytes, the bare 16-lane loop of\n"
      "its dominant SLEEF function and the bare loop of its own steps where it has them,\n"
      "and in cache beside each peer built for its function (glibc's libmvec and Eigen, where\n"
      "the build found them), the fastest one counting (named, with its measured error, and\n"
      "whether it is looser than ours).\n"
      "At N elements the copy is the fastest of three: through the cache, with non-temporal\n"
      "stores, and memcpy (4-byte elements only), so that a ratio of 1.0 is the memory limit.\n"
      "\n"
      "Examples:\n"
      "  swath bench\n"
      "  swath bench ExpKernel SinKernel --n 1000000 --threads 4\n"
      "  swath bench --json - > bench.json      (the table goes to standard error)\n"
      "  swath bench --svg bench.svg\n"
      "\n"
      "Exit status: 0 when every kernel was measured; 1 when a job did not complete or the\n"
      "library cannot be loaded; 2 for a bad command line (unknown kernel or option).");
  return {app, [options, &global] { return run_bench(*options, global); }};
}

}  // namespace swath::tools
