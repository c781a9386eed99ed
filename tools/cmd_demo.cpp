// swath demo: every kernel the library builds, as a multi-threaded job over generated data,
// timed, and checked against the scalar library on one thread by the kernel's accuracy class:
// bit for bit where the steps are exact; within twice the bound where a SLEEF value or a ULP
// bound decides (each path is within the bound of the true value); for the kernels whose exact
// steps compose SLEEF values the distance is shown, not judged (a cancelling subtraction
// magnifies a last-bit difference of the SLEEF value).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "demo_data.h"
#include "element_bits.h"
#include "job_record.h"
#include "library_paths.h"
#include "memory_budget.h"
#include "output_file.h"
#include "progress_line.h"
#include "swath/engine.h"

namespace swath::tools {

namespace {

constexpr int kRepeats = 3;                // timed runs per kernel; the best one counts
constexpr std::byte kFastFill{0xa5};       // output sentinels: an element neither run writes
constexpr std::byte kReferenceFill{0x5a};  // still differs between the two

struct DemoOptions {
  int threads = 0;  // 0: all hardware threads
  int64_t length = int64_t{4} << 20;
  std::string json;  // --json FILE, empty for none
};

// One array field of a kernel's record: the generated source (inputs and in-place arrays) and
// the buffers each run writes (outputs and in-place arrays).
struct Buffer {
  const ArrayInfo* info = nullptr;
  ElemType type = ElemType::none;
  ArrayRole role = ArrayRole::in;
  const std::vector<std::byte>* source = nullptr;
  std::vector<std::byte> fast, reference;
};

// Generated arrays, shared by every kernel that reads the same type with the same seed.
class DataCache {
 public:
  explicit DataCache(std::size_t length) : length_(length) {}
  const std::vector<std::byte>& get(ElemType type, uint64_t seed) {
    auto [it, added] = data_.try_emplace({type, seed});
    if (added) it->second = make_demo_data(type, length_, seed);
    return it->second;
  }

 private:
  std::size_t length_;
  std::map<std::pair<ElemType, uint64_t>, std::vector<std::byte>> data_;
};

struct Outcome {
  const KernelInfo* kernel = nullptr;
  double seconds = 0;   // the best timed run
  std::string failure;  // why the kernel did not run to the end; empty when it did
  uint64_t mismatches = 0;
  uint64_t maxUlp = 0;     // the largest distance of a float result from the scalar path's
  std::string firstArray;  // where the first mismatch is, and both bit patterns
  std::size_t firstIndex = 0;
  std::string actual, expected;

  bool ok() const { return failure.empty() && mismatches == 0; }
};

std::string hex_bits(const std::byte* element, std::size_t size) {
  uint64_t bits = 0;
  std::memcpy(&bits, element, size);  // little-endian
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(2 * size),
                static_cast<unsigned long long>(bits));
  return text;
}

// How many ulps a float result may lie from the scalar path's, by the kernel's class; 0 for
// bit equality. The steps class is not judged here.
uint64_t allowed_ulps(const Accuracy& a) {
  switch (a.cls) {
    case AccuracyClass::exact:
      return 0;
    case AccuracyClass::sleef:
    case AccuracyClass::ulp:
      return static_cast<uint64_t>(2 * a.boundUlp + 1);
    case AccuracyClass::steps:
      return std::numeric_limits<uint64_t>::max();
  }
  return 0;
}

// Counts the elements that differ by more than the kernel's class allows: in their bits, except
// a NaN against a NaN where the NaN's bits are not fixed.
void compare(const Buffer& buffer, const Accuracy& accuracy, Outcome& outcome) {
  if (buffer.fast == buffer.reference) return;
  const std::size_t size = elem_type_size(buffer.type);
  const uint64_t allowed = buffer.type == ElemType::f32 ? allowed_ulps(accuracy) : 0;
  for (std::size_t i = 0; i < buffer.fast.size() / size; ++i) {
    const std::byte* a = buffer.fast.data() + i * size;
    const std::byte* e = buffer.reference.data() + i * size;
    if (std::memcmp(a, e, size) == 0) continue;
    const bool nanA = is_nan_element(buffer.type, a), nanE = is_nan_element(buffer.type, e);
    if (nanA && nanE && !accuracy.nanBitsFixed) continue;
    if (allowed > 0 && !nanA && !nanE) {
      const uint64_t d = float_ulp_distance(a, e);
      outcome.maxUlp = std::max(outcome.maxUlp, d);
      if (d <= allowed) continue;
    }
    if (outcome.mismatches++ == 0) {
      outcome.firstArray = buffer.info->name;
      outcome.firstIndex = i;
      outcome.actual = hex_bits(a, size);
      outcome.expected = hex_bits(e, size);
    }
  }
}

std::string failure_text(const JobResult& result) {
  return (result.aborted() ? "aborted: " : "rejected: ") + result.describe();
}

Outcome run_one(const KernelInfo& kernel, Engine& fastEngine, Engine& referenceEngine,
                const Library& reference, std::size_t length, DataCache& cache) {
  Outcome outcome;
  outcome.kernel = &kernel;
  if (!reference.built(kernel)) {
    outcome.failure = "not built by " + reference.path();
    return outcome;
  }
  JobRecord fastJob(kernel), referenceJob(kernel);
  fastJob.set_usual_params(kernel);
  referenceJob.set_usual_params(kernel);

  std::vector<Buffer> buffers;
  uint64_t seed = 1;
  for (const ArrayInfo& array : kernel.arrays) {
    const ArrayRole role = array.role;
    Buffer& b = buffers.emplace_back();
    b.info = &array;
    b.type = array.type;
    b.role = role;
    if (b.type == ElemType::none) {
      outcome.failure = "array " + std::string(array.name) + " has no element type";
      return outcome;
    }
    const std::size_t bytes = length * elem_type_size(b.type);
    const std::string what = std::string(kernel.name) + "'s array " + std::string(array.name);
    if (array.read()) {
      try {
        b.source = &cache.get(b.type, seed++);
      } catch (const std::bad_alloc&) {
        throw_out_of_memory(bytes, "the generated data of " + what);
      }
    }
    if (array.written()) {
      b.fast = allocate_bytes(bytes, what);
      b.reference = allocate_bytes(bytes, what + " (the scalar run's copy)");
      std::fill(b.fast.begin(), b.fast.end(), kFastFill);
      std::fill(b.reference.begin(), b.reference.end(), kReferenceFill);
    }
  }
  const auto bind = [&](JobRecord& job, bool fast) {
    for (Buffer& b : buffers) {
      void* elements = b.role == ArrayRole::in ? const_cast<std::byte*>(b.source->data())
                       : fast                  ? b.fast.data()
                                               : b.reference.data();
      if (!b.info->checked) {
        job.set_address(*b.info, elements);
        continue;
      }
      // Whole-array windows; the engine narrows them per range.
      job.set_checked(*b.info, whole_array_buffer(elements, static_cast<int32_t>(length)));
    }
  };
  bind(fastJob, true);
  bind(referenceJob, false);
  // In-place arrays start from the generated data on every run.
  const auto restore = [&](bool fast) {
    for (Buffer& b : buffers) {
      // Copied into place: the records hold these buffers' addresses.
      if (b.role == ArrayRole::inout)
        std::copy(b.source->begin(), b.source->end(), (fast ? b.fast : b.reference).begin());
    }
  };

  double best = std::numeric_limits<double>::infinity();
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    restore(true);
    const auto start = std::chrono::steady_clock::now();
    const JobResult result = fastEngine.run(kernel, fastJob.data(), static_cast<int64_t>(length));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.ok()) {
      outcome.failure = failure_text(result);
      return outcome;
    }
    best = std::min(best, elapsed.count());
  }
  outcome.seconds = best;
  restore(false);
  const JobResult result =
      referenceEngine.run(kernel, referenceJob.data(), static_cast<int64_t>(length));
  if (!result.ok()) {
    outcome.failure = "scalar run " + failure_text(result);
    return outcome;
  }
  for (const Buffer& b : buffers) {
    if (b.role != ArrayRole::in) compare(b, kernel.accuracy, outcome);
  }
  return outcome;
}

double gelem_per_second(const Outcome& o, std::size_t length) {
  return o.seconds > 0 ? static_cast<double>(length) / o.seconds / 1e9 : 0;
}

std::string result_text(const Outcome& o) {
  if (!o.failure.empty()) return o.failure;
  const Accuracy& a = o.kernel->accuracy;
  if (o.mismatches == 0 && a.cls == AccuracyClass::exact) return "ok";
  if (o.mismatches == 0) {
    std::string text = "ok, " + describe_accuracy(a) + ": max " + std::to_string(o.maxUlp) +
                       " ulp from the scalar path";
    if (a.cls == AccuracyClass::steps) text += " (not judged)";
    return text;
  }
  return std::to_string(o.mismatches) + (o.mismatches == 1 ? " mismatch" : " mismatches") +
         " (first " + o.firstArray + "[" + std::to_string(o.firstIndex) + "]: " + o.actual +
         ", scalar " + o.expected + ")";
}

void print_table(std::FILE* out, const std::vector<Outcome>& outcomes, std::size_t length) {
  std::size_t nameWidth = 6;
  for (const Outcome& o : outcomes) nameWidth = std::max(nameWidth, o.kernel->name.size());
  std::fprintf(out, "%-*s  %8s  %s\n", static_cast<int>(nameWidth), "kernel", "Gelem/s", "result");
  for (const Outcome& o : outcomes) {
    const std::string name(o.kernel->name);
    char rate[32] = "-";
    if (o.failure.empty()) std::snprintf(rate, sizeof rate, "%.2f", gelem_per_second(o, length));
    std::fprintf(out, "%-*s  %8s  %s\n", static_cast<int>(nameWidth), name.c_str(), rate,
                 result_text(o).c_str());
  }
}

void write_json(const std::string& path, const std::vector<Outcome>& outcomes, bool ok,
                const Library& fast, const Library& reference, int threads, std::size_t length) {
  nlohmann::ordered_json kernels = nlohmann::ordered_json::array();
  for (const Outcome& o : outcomes) {
    nlohmann::ordered_json row{{"name", o.kernel->name},
                               {"id", o.kernel->id},
                               {"result", !o.failure.empty() ? "failed"
                                          : o.mismatches     ? "mismatch"
                                                             : "ok"},
                               {"mismatches", o.mismatches}};
    if (o.failure.empty()) {
      row["seconds"] = o.seconds;
      row["gelemPerSecond"] = gelem_per_second(o, length);
    } else {
      row["message"] = o.failure;
    }
    if (o.mismatches > 0) {
      row["firstMismatch"] = {{"array", o.firstArray},
                              {"index", o.firstIndex},
                              {"actual", o.actual},
                              {"expected", o.expected}};
    }
    kernels.push_back(std::move(row));
  }
  const nlohmann::ordered_json report{{"library", fast.path()}, {"reference", reference.path()},
                                      {"threads", threads},     {"length", length},
                                      {"repeats", kRepeats},    {"ok", ok},
                                      {"kernels", kernels}};
  write_output_file(path, {report.dump(2), "\n"});
}

int run_demo(const DemoOptions& options, const GlobalOptions& global) {
  if (!options.json.empty()) check_output_paths({options.json});
  const Library fast = open_kernel_library(kernel_library_path(global.library));
  const Library reference = open_kernel_library(reference_library_path(fast.path()));
  std::vector<const KernelInfo*> kernels;
  for (const KernelInfo& k : kernel_table()) {
    if (fast.built(k)) kernels.push_back(&k);
  }
  if (kernels.empty()) throw std::runtime_error(fast.path() + " builds no kernels");

  const int threads = options.threads > 0 ? options.threads : swath::hardware_threads();
  const auto length = static_cast<std::size_t>(options.length);
  Engine fastEngine(fast, {.threads = threads});
  Engine referenceEngine(reference, {.threads = 1});
  DataCache cache(length);
  ProgressLine progress(kernels.size());
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    progress.show(i, kernels[i]->name);
    outcomes.push_back(run_one(*kernels[i], fastEngine, referenceEngine, reference, length, cache));
  }
  progress.clear();

  const bool ok =
      std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.ok(); });
  // With the JSON on standard output, the table goes to standard error.
  std::FILE* out = !options.json.empty() && names_standard_output(options.json) ? stderr : stdout;
  std::fprintf(out, "%s (%d threads) against %s (1 thread), %zu elements, best of %d\n",
               fast.path().c_str(), threads, reference.path().c_str(), length, kRepeats);
  print_table(out, outcomes, length);
  std::fprintf(out, "%zu of %zu kernels built; %s\n", kernels.size(), kernel_table().size(),
               ok ? "all match the scalar path" : "FAILURES above");
  std::fflush(out);
  if (!options.json.empty())
    write_json(options.json, outcomes, ok, fast, reference, threads, length);
  return ok ? 0 : 1;
}

}  // namespace

Command add_demo_command(CLI::App& parent, const GlobalOptions& global) {
  CLI::App* app = parent.add_subcommand(
      "demo",
      "Run every built kernel on generated data, timed, and check it against the scalar path");
  auto options = std::make_shared<DemoOptions>();
  add_threads_option(*app, options->threads);
  app->add_option("--length,--n", options->length, "Elements per job")
      ->type_name("N")
      ->check(CLI::Range(int64_t{1}, int64_t{std::numeric_limits<int32_t>::max()}))
      ->capture_default_str();
  add_json_option(*app, options->json);
  app->footer(
      "Examples:\n"
      "  swath demo\n"
      "  swath demo --length 100000 --threads 4\n"
      "  swath demo --json - > demo.json      (the table goes to standard error)\n"
      "\n"
      "Exit status: 0 when every kernel matches the scalar path; 1 when one does not or a\n"
      "library cannot be loaded; 2 for a bad command line.");
  return {app, [options, &global] { return run_demo(*options, global); }};
}

}  // namespace swath::tools
