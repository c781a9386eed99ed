/*
 * Runs a kernel over an input set on several paths at once and tallies how the results compare
 * with the judge's reference, the true function and the first path. The constructor builds the
 * workers, each with its own runners and buffers, and verify starts one thread per worker. The
 * threads claim chunks from a shared atomic counter, compute a chunk on all paths, then judge it
 * element by element into private tallies. These are merged under a mutex at the end, by rules
 * that do not depend on which thread finishes first. Workers are reused between calls, so a
 * Verifier must run one verify at a time.
 */
#include "verify/verifier.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "job_record.h"
#include "verify/judge.h"
#include "verify/kernel_steps.h"

namespace swath::verify {

namespace {

// Elements per claimed chunk, 65536, which also fixes the buffer sizes: the input buffer takes 256
// KiB per worker.
constexpr std::size_t kChunk = std::size_t{1} << 16;

// The engine gets one thread because the verifier already spreads the chunks over its own workers.
// A failed job becomes an exception, which the worker catches and verify rethrows.
class LibraryRunner final : public PathRunner {
 public:
  explicit LibraryRunner(const Library& library) : engine_(library, {.threads = 1}) {}
  void run(const KernelInfo& kernel, void* record, int64_t n) override {
    const JobResult r = engine_.run(kernel, record, n);
    if (!r.ok()) throw std::runtime_error(std::string(kernel.name) + ": " + r.describe());
  }

 private:
  Engine engine_;
};

// An unset finding has position UINT64_MAX, so it never replaces a set one and loses to any that
// is set.
void keep_lowest(Finding& kept, const Finding& candidate) {
  if (candidate.position < kept.position) kept = candidate;
}

void keep_largest(Finding& kept, const Finding& candidate) {
  if (!candidate.found()) return;
  // Equal distances go to the lower position, which makes the outcome independent of the merge
  // order.
  if (!kept.found() || candidate.distance > kept.distance ||
      (candidate.distance == kept.distance && candidate.position < kept.position))
    kept = candidate;
}

}  // namespace

bool verifiable(const KernelInfo& kernel) {
  if (kernel.arrays.size() != 2) return false;
  const ArrayInfo& in = kernel.arrays[0];
  const ArrayInfo& out = kernel.arrays[1];
  return in.role == ArrayRole::in && in.type == ElemType::f32 && !in.checked &&
         out.role == ArrayRole::out && !out.checked;
}

// The factory captures the library by reference, so it must still exist when a Verifier is built
// from this path.
Path library_path(std::string label, const Library& library) {
  return {std::move(label), [&library] { return std::make_unique<LibraryRunner>(library); }};
}

bool KernelReport::pass() const {
  for (std::size_t p = 0; p < paths.size(); ++p) {
    if (paths[p].outside > 0) return false;
    // Differences are counted for the other classes too, but there they are information and do not
    // fail the kernel.
    if (mustMatchScalar && paths[p].differs > 0) return false;
  }
  return true;
}

namespace {
// The member pointer selects which finding to compare. The strict comparison keeps the earlier
// path on a tie, and null means that no path has such a finding.
const PathReport* largest_of(const std::vector<PathReport>& paths, Finding PathReport::*finding) {
  const PathReport* best = nullptr;
  for (const PathReport& p : paths) {
    if (!(p.*finding).found()) continue;
    if (!best || (p.*finding).distance > (best->*finding).distance) best = &p;
  }
  return best;
}
}  // namespace

const PathReport* KernelReport::largest() const { return largest_of(paths, &PathReport::largest); }
const PathReport* KernelReport::largest_absolute() const {
  return largest_of(paths, &PathReport::largestAbsolute);
}
const PathReport* KernelReport::largest_relative() const {
  return largest_of(paths, &PathReport::largestRelative);
}

// Counts results, not inputs: one input outside the class on three paths adds 3.
uint64_t KernelReport::outside() const {
  uint64_t n = 0;
  for (const PathReport& p : paths) n += p.outside;
  return n;
}

// One worker thread's runners and buffers, kept across kernels.
struct Verifier::Worker {
  // Indexed like paths_, as is out.
  std::vector<std::unique_ptr<PathRunner>> runners;
  std::vector<uint32_t> in = std::vector<uint32_t>(kChunk);
  std::vector<std::vector<std::byte>> out;  // per path
  std::vector<std::byte> steps;
};

Verifier::Verifier(std::vector<Path> paths, int threads) : paths_(std::move(paths)) {
  if (paths_.empty()) throw std::invalid_argument("the verifier needs at least one path");
  for (int t = 0; t < std::max(1, threads); ++t) {
    auto w = std::make_unique<Worker>();
    for (const Path& p : paths_) w->runners.push_back(p.make_runner());
    w->out.resize(paths_.size());
    workers_.push_back(std::move(w));
  }
}

// Defined here, where Worker is complete, because destroying the unique_ptrs needs the full type.
Verifier::~Verifier() = default;

KernelReport Verifier::verify(const KernelInfo& kernel, const InputSet& inputs,
                              const std::function<void(uint64_t, uint64_t)>& progress,
                              double interval) {
  const KernelSteps* steps = kernel_steps(kernel);
  tools::JobRecord usual(kernel);
  usual.set_usual_params(kernel);
  const Judge judge(kernel, usual.data(), steps);
  if (judge.needs_steps() && !steps) {
    throw std::runtime_error(std::string(kernel.name) +
                             ": no reference in accuracy/ to judge it by");
  }
  const ElemType outType = kernel.output;
  const std::size_t outSize = elem_type_size(outType);
  const bool exact = judge.needs_steps();
  const ArrayInfo& inArray = kernel.arrays[0];
  const ArrayInfo& outArray = kernel.arrays[1];

  KernelReport report;
  report.kernel = &kernel;
  report.reference = judge.reference();
  report.trueFormula = judge.true_formula();
  report.distanceJudged = judge.distance_judged();
  report.mustMatchScalar = kernel.accuracy.cls == AccuracyClass::exact;
  report.inputs = inputs.size();
  for (const Path& p : paths_) {
    PathReport r;
    r.label = p.label;
    report.paths.push_back(std::move(r));
  }

  // Rounds up, so 65537 inputs make (65537 + 65535) / 65536 = 2 chunks, the second with one
  // element. An empty set makes none, and the workers finish at once.
  const uint64_t chunks = (inputs.size() + kChunk - 1) / kChunk;
  std::atomic<uint64_t> nextChunk{0}, done{0};
  std::mutex merge;
  std::exception_ptr failure;

  const auto work = [&](Worker& w) {
    // Private to the thread, so judging an element takes no lock.
    std::vector<PathReport> tally(paths_.size());
    std::vector<uint64_t> ys(paths_.size());
    std::vector<Verdict> verdicts(paths_.size());
    try {
      std::vector<tools::JobRecord> jobs(paths_.size(), usual);
      for (std::size_t p = 0; p < paths_.size(); ++p) {
        // Sized before the address is taken, since resize may move the buffer and the output
        // element size changes between kernels.
        w.out[p].resize(kChunk * outSize);
        jobs[p].set_address(inArray, w.in.data());
        jobs[p].set_address(outArray, w.out[p].data());
      }
      tools::JobRecord stepsJob = usual;
      w.steps.resize(kChunk * outSize);
      stepsJob.set_address(inArray, w.in.data());
      stepsJob.set_address(outArray, w.steps.data());

      const auto note = [](PathReport& t, uint64_t position, uint32_t x, uint64_t y, uint64_t s,
                           const Verdict& v) {
        // A worker's claimed chunks come in rising order, so the first result outside the class
        // that it meets is also its lowest.
        if (!v.inClass && t.outside++ == 0) t.firstOutside = {position, x, y, s, v.distance};
        // A NaN distance must not be kept: every later comparison with it would be false, and it
        // would stay as the largest.
        if (!std::isnan(v.distance)) keep_largest(t.largest, {position, x, y, s, v.distance});
      };
      for (uint64_t c; !failure && (c = nextChunk.fetch_add(1)) < chunks;) {
        const uint64_t first = c * kChunk;
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(kChunk, inputs.size() - first));
        inputs.fill(first, n, w.in.data());
        for (std::size_t p = 0; p < paths_.size(); ++p)
          w.runners[p]->run(kernel, jobs[p].data(), static_cast<int64_t>(n));
        if (judge.needs_steps()) steps->evaluate(stepsJob.data(), static_cast<int64_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
          const uint64_t position = first + i;
          const uint32_t xBits = w.in[i];
          float x;
          std::memcpy(&x, &xBits, sizeof x);
          const uint64_t s = judge.needs_steps() ? element_bits(outSize, w.steps.data(), i) : 0;
          const double t = judge.true_value(x);
          // A result equal to an earlier path's has that path's verdict.
          for (std::size_t p = 0; p < paths_.size(); ++p) {
            const uint64_t y = element_bits(outSize, w.out[p].data(), i);
            std::size_t q = 0;
            while (q < p && ys[q] != y) ++q;
            ys[p] = y;
            if (q < p) {
              verdicts[p] = verdicts[q];
            } else if (exact && y == s) {
              verdicts[p] = {true, 0};  // the steps' own bits
            } else {
              verdicts[p] = judge.judge(x, y, s);
            }
            note(tally[p], position, xBits, y, s, verdicts[p]);
            if (!std::isnan(t)) {
              const double value = judge.value_of(y);
              // An infinite result would give an infinite error and hide the largest finite one.
              if (std::isfinite(value)) {
                const double error = std::fabs(value - t);
                keep_largest(tally[p].largestAbsolute, {position, xBits, y, s, error, t});
                // The relative error divides by t: a result of 0.75 where t is 0.5 has error 0.25
                // and relative error 0.5.
                if (t != 0)
                  keep_largest(tally[p].largestRelative,
                               {position, xBits, y, s, error / std::fabs(t), t});
              }
            }
            // Compares with path 0, whose result is already in ys[0]. In firstDifference the steps
            // field holds that result, not the steps' own.
            if (p > 0 && !judge.same(y, ys[0]) && tally[p].differs++ == 0)
              tally[p].firstDifference = {position, xBits, y, ys[0], 0};
          }
        }
        // Relaxed is enough because the count feeds the progress display and publishes no other
        // data.
        done.fetch_add(n, std::memory_order_relaxed);
      }
    } catch (...) {
      const std::lock_guard lock(merge);
      // Keeps the first exception for the calling thread; one that left the thread function would
      // terminate the program.
      if (!failure) failure = std::current_exception();
    }
    const std::lock_guard lock(merge);
    for (std::size_t p = 0; p < paths_.size(); ++p) {
      PathReport& r = report.paths[p];
      r.outside += tally[p].outside;
      keep_lowest(r.firstOutside, tally[p].firstOutside);
      r.differs += tally[p].differs;
      keep_lowest(r.firstDifference, tally[p].firstDifference);
      keep_largest(r.largest, tally[p].largest);
      keep_largest(r.largestAbsolute, tally[p].largestAbsolute);
      keep_largest(r.largestRelative, tally[p].largestRelative);
    }
  };

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  // Set to the full count before any thread starts, so the polling loop cannot see 0 too early.
  std::atomic<std::size_t> running{workers_.size()};
  for (auto& w : workers_) {
    threads.emplace_back([&, worker = w.get()] {
      work(*worker);
      running.fetch_sub(1);
    });
  }
  const auto step = std::chrono::duration<double>(interval);
  auto last = start;
  while (running.load() > 0) {
    // Sleeps at most 50 ms, so the end of the work is noticed soon even with a long interval.
    std::this_thread::sleep_for(std::min(step, std::chrono::duration<double>(0.05)));
    const auto now = std::chrono::steady_clock::now();
    if (progress && now - last >= step) {
      progress(done.load(std::memory_order_relaxed), inputs.size());
      last = now;
    }
  }
  for (std::thread& t : threads) t.join();
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Checked after the joins, when no worker can still write it. The partly filled report is
  // dropped.
  if (failure) std::rethrow_exception(failure);
  if (progress) progress(inputs.size(), inputs.size());

  // The explanation is worked out once per path, for the merged lowest finding, from its stored
  // bits; why stays empty on a path with none.
  for (PathReport& r : report.paths) {
    if (r.firstOutside.found()) {
      float x;
      std::memcpy(&x, &r.firstOutside.input, sizeof x);
      r.why = judge.why(x, r.firstOutside.result, r.firstOutside.steps);
    }
  }
  return report;
}

}  // namespace swath::verify
