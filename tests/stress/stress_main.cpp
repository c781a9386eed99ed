// swath-stress: random jobs from many threads at once, each judged against the same library on
// one thread (bit for bit, NaNs included) and against the scalar library by the kernel's class;
// packing jobs made to fail must end with the exact result their failure gives. A watchdog fails
// a job that hangs. CTest runs it for about a minute; by hand: `swath-stress --minutes 30`.
//
//   swath-stress [--seconds N | --minutes N] [--threads N] [--seed S] [--watchdog SECONDS]
//   swath-stress --job SEED    runs the one job of that seed (as a failure names it) and says why
#include <mpfr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "stress_check.h"
#include "stress_job.h"
#include "support/test_support.h"
#include "swath/engine.h"
#include "watchdog.h"

namespace swath::stress {
namespace {

constexpr int kEngineThreads = 8;     // each shared engine's
constexpr int kClassSamples = 32;     // steps-class results judged per job
constexpr int64_t kLargeJob = 65536;  // longer jobs run at most two at a time (memory)

struct Settings {
  double seconds = 60;
  int threads = 16;
  uint64_t seed = 0;
  int watchdogSeconds = 120;
  bool oneJob = false;
  uint64_t jobSeed = 0;
};

// The libraries a run uses, with one shared engine each; index 0 is the scalar library.
struct Libraries {
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<Library>> libraries;
  std::vector<std::unique_ptr<Engine>> shared;
  std::vector<std::vector<bool>> built;  // [variant][table row]
};

Libraries load_libraries() {
  Libraries l;
  l.paths.push_back(test::library_path("libswath-scalar.so"));
#if defined(__aarch64__)
  l.paths.push_back(test::library_path("libswath.so"));
#else
  if (test::cpu_has_avx2()) l.paths.push_back(test::library_path("libswath-avx2.so"));
  if (test::cpu_has_avx512()) l.paths.push_back(test::library_path("libswath.so"));
#endif
  for (const std::string& path : l.paths) {
    l.libraries.push_back(std::make_unique<Library>(Library::open(path)));
    l.shared.push_back(
        std::make_unique<Engine>(*l.libraries.back(), EngineOptions{kEngineThreads}));
    std::vector<bool> built;
    for (const KernelInfo& k : kernel_table()) built.push_back(l.libraries.back()->built(k));
    l.built.push_back(std::move(built));
  }
  return l;
}

struct Counts {
  std::atomic<uint64_t> jobs{0}, completed{0}, elements{0}, failedAsPlanned{0}, engines{0};
  std::atomic<uint64_t> failures{0};
  std::mutex lock;
  std::vector<std::string> firstFailures;

  void fail(const JobPlan& plan, const std::string& why) {
    ++failures;
    const std::lock_guard<std::mutex> held(lock);
    if (firstFailures.size() < 20) firstFailures.push_back(plan.describe() + ": " + why);
  }
};

// What one stress thread owns: an engine of one thread on each library, for the references.
class Worker {
 public:
  Worker(const Libraries& libs, Counts& counts) : libs_(libs), counts_(counts) {
    for (const auto& lib : libs.libraries)
      alone_.push_back(std::make_unique<Engine>(*lib, EngineOptions{1}));
  }

  // Runs and judges one job; empty when it is as it must be.
  std::string run(const JobPlan& plan) {
    const KernelInfo& k = *plan.kernel;
    const auto v = static_cast<std::size_t>(plan.variant);
    JobArrays job(plan, true, plan.length);
    Engine* engine = libs_.shared[v].get();
    std::unique_ptr<Engine> own;
    if (plan.ownEngineThreads) {
      // Made and destroyed beside the others, half of them from a temporary Library.
      own = plan.seed % 2 ? std::make_unique<Engine>(Library::open(libs_.paths[v]),
                                                     EngineOptions{plan.ownEngineThreads})
                          : std::make_unique<Engine>(*libs_.libraries[v],
                                                     EngineOptions{plan.ownEngineThreads});
      engine = own.get();
      ++counts_.engines;
    }
    const JobResult result = engine->run(k, job.record(), plan.length, plan.options);
    own.reset();
    if (plan.failure != Failure::none) {
      std::string why = is_expected_failure(plan, result);
      if (why.empty()) ++counts_.failedAsPlanned;
      return why;
    }
    if (!result.ok()) return "the job did not complete: " + result.describe();

    const Written got = job.written();
    JobArrays separate(plan, false, plan.length);
    Written expected;
    if (plan.layout == Layout::shifted && plan.shift > 0) {
      expected = {one_at_a_time(plan, separate.array(0))};
    } else {
      if (std::string e = run_alone(v, plan, separate); !e.empty()) return e;
      expected = separate.written();
    }
    if (std::string why = same_bits(k, expected, got); !why.empty()) return why;
    if (plan.variant != 0) {
      // The scalar library on what each element read: with the output ahead, element i read
      // what element i - shift wrote.
      const std::vector<std::byte> reads = what_was_read(plan, separate.array(0), got);
      JobArrays scalar(plan, false, plan.length, reads.empty() ? nullptr : reads.data());
      if (std::string e = run_alone(0, plan, scalar); !e.empty()) return e;
      const std::string why =
          agrees_by_class(k, scalar.written(), got, separate.record_bytes(),
                          reads.empty() ? separate.array(0) : reads.data(), kClassSamples);
      if (!why.empty()) return why;
    }
    ++counts_.completed;
    counts_.elements += got.size() * static_cast<uint64_t>(plan.length);
    return {};
  }

 private:
  // The plan's job on separate arrays, on library `variant` on one thread.
  std::string run_alone(std::size_t variant, const JobPlan& plan, JobArrays& arrays) {
    const JobResult r =
        alone_[variant]->run(*plan.kernel, arrays.record(), plan.length, {.threads = 1});
    return r.ok() ? std::string() : "a reference run did not complete: " + r.describe();
  }

  // The elements of the first input each index read, when the output ran ahead of it; empty
  // when they are the input as generated.
  static std::vector<std::byte> what_was_read(const JobPlan& plan, const std::byte* input,
                                              const Written& got) {
    if (plan.layout != Layout::shifted || plan.shift <= 0) return {};
    const auto size = static_cast<int64_t>(elem_type_size(plan.kernel->arrays[0].type));
    const int64_t fresh = std::min(plan.shift, plan.length);
    std::vector<std::byte> reads(input, input + fresh * size);
    reads.insert(reads.end(), got[0].begin(), got[0].begin() + (plan.length - fresh) * size);
    return reads;
  }

  // What ascending evaluation gives with the output `shift` elements ahead of the input, where
  // element i reads what element i - shift wrote: the library on separate arrays, `shift`
  // elements at a time, each part reading the part before it.
  std::vector<std::byte> one_at_a_time(const JobPlan& plan, const std::byte* input) {
    const auto size = static_cast<int64_t>(elem_type_size(plan.kernel->arrays[1].type));
    std::vector<std::byte> out;
    for (int64_t at = 0; at < plan.length; at += plan.shift) {
      const int64_t count = std::min(plan.shift, plan.length - at);
      const std::byte* from = at == 0 ? input : out.data() + (at - plan.shift) * size;
      JobArrays part(plan, false, count, from);
      const JobResult r = alone_[static_cast<std::size_t>(plan.variant)]->run(
          *plan.kernel, part.record(), count, {.threads = 1});
      if (!r.ok()) return {};
      const std::vector<std::byte> written = part.written()[0];
      out.insert(out.end(), written.begin(), written.end());
    }
    return out;
  }

 private:
  const Libraries& libs_;
  Counts& counts_;
  std::vector<std::unique_ptr<Engine>> alone_;
};

uint64_t mix(uint64_t a, uint64_t b) {
  test::Rng rng(a * 0x9e3779b97f4a7c15ull + b);
  return rng.next();
}

int run(const Settings& settings) {
  const Libraries libs = load_libraries();
  Counts counts;
  if (settings.oneJob) {
    Worker worker(libs, counts);
    const JobPlan plan = plan_job(settings.jobSeed, libs.built, kEngineThreads, true);
    const std::string why = worker.run(plan);
    std::printf("%s: %s\n", plan.describe().c_str(), why.empty() ? "as it must be" : why.c_str());
    return why.empty() ? 0 : 1;
  }
  std::printf("swath-stress: %d threads for %.0f s on %zu libraries, seed 0x%llx\n",
              settings.threads, settings.seconds, libs.paths.size(),
              static_cast<unsigned long long>(settings.seed));
  std::fflush(stdout);
  Watchdog watchdog(settings.threads, std::chrono::seconds(settings.watchdogSeconds));
  std::counting_semaphore<2> largeJobs(2);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(settings.seconds));
  std::vector<std::thread> threads;
  for (int t = 0; t < settings.threads; ++t) {
    threads.emplace_back([&, t] {
      Worker worker(libs, counts);
      for (uint64_t n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
        const bool large = largeJobs.try_acquire();
        const JobPlan plan = plan_job(mix(settings.seed, (uint64_t(t) << 40) + n), libs.built,
                                      kEngineThreads, large);
        if (large && plan.length <= kLargeJob) largeJobs.release();
        watchdog.started(t, plan.describe());
        const std::string why = worker.run(plan);
        watchdog.finished(t);
        if (large && plan.length > kLargeJob) largeJobs.release();
        ++counts.jobs;
        if (!why.empty()) counts.fail(plan, why);
      }
      // The class judges' MPFR constants are cached per thread: freed before the thread ends.
      mpfr_free_cache();
    });
  }
  for (std::thread& t : threads) t.join();
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "swath-stress: %llu jobs in %.1f s: %llu completed and compared (%llu elements), "
      "%llu failed as planned with the exact result, %llu engines made and destroyed "
      "beside the others; %llu wrong\n",
      static_cast<unsigned long long>(counts.jobs.load()), took,
      static_cast<unsigned long long>(counts.completed.load()),
      static_cast<unsigned long long>(counts.elements.load()),
      static_cast<unsigned long long>(counts.failedAsPlanned.load()),
      static_cast<unsigned long long>(counts.engines.load()),
      static_cast<unsigned long long>(counts.failures.load()));
  for (const std::string& f : counts.firstFailures) std::printf("FAIL: %s\n", f.c_str());
  return counts.failures.load() == 0 ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: swath-stress [--seconds N | --minutes N] [--threads N] [--seed S] [--watchdog SECONDS]"
    " | --job SEED\n";

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "swath-stress: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

// A whole unsigned integer (decimal, or hex with 0x), so that a mistyped seed is refused rather
// than read as another job's.
uint64_t whole_number(const std::string& option, const char* value) {
  char* end = nullptr;
  errno = 0;
  const uint64_t number = std::strtoull(value, &end, 0);
  if (end == value || *end || errno == ERANGE || *value == '-')
    usage(option + " takes a whole number, not '" + value + "'");
  return number;
}

Settings parse(int argc, char** argv) {
  Settings s;
  s.seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    const bool known = arg == "--seconds" || arg == "--minutes" || arg == "--threads" ||
                       arg == "--seed" || arg == "--watchdog" || arg == "--job";
    if (!known) usage("unknown option " + arg);
    if (i + 1 >= argc) usage("a value must follow " + arg);
    const char* value = argv[++i];
    if (arg == "--seconds" || arg == "--minutes") {
      char* end = nullptr;
      const double number = std::strtod(value, &end);
      if (end == value || *end || !(number > 0)) usage("the duration must be a positive number");
      s.seconds = arg == "--seconds" ? number : 60 * number;
    } else if (arg == "--threads") {
      const uint64_t threads = whole_number(arg, value);
      if (threads < 1 || threads > 256) usage("--threads must be 1 to 256");
      s.threads = static_cast<int>(threads);
    } else if (arg == "--seed") {
      s.seed = whole_number(arg, value);
    } else if (arg == "--watchdog") {
      const uint64_t seconds = whole_number(arg, value);
      if (seconds < 1 || seconds > 86400) usage("--watchdog must be 1 to 86400 seconds");
      s.watchdogSeconds = static_cast<int>(seconds);
    } else {
      s.oneJob = true;
      s.jobSeed = whole_number(arg, value);
    }
  }
  return s;
}

}  // namespace
}  // namespace swath::stress

int main(int argc, char** argv) { return swath::stress::run(swath::stress::parse(argc, argv)); }
