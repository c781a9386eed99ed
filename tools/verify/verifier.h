// Runs one kernel over a set of inputs on every path (the library variants, each through an
// engine of its own on each worker thread), judges every result by the kernel's class and
// tallies, per path, the results outside the class, the largest distance and the inputs where
// a vector path's result differs from the scalar library's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swath/engine.h"
#include "verify/inputs.h"

namespace swath::verify {

// A kernel of one plain f32 input array and one plain output array: what verify judges.
bool verifiable(const KernelInfo& kernel);

// One way of computing a kernel's outputs; each worker thread has its own.
class PathRunner {
 public:
  virtual ~PathRunner() = default;
  // Runs the kernel on `n` elements of the arrays `record` points to; throws on a failed job.
  virtual void run(const KernelInfo& kernel, void* record, int64_t n) = 0;
};

struct Path {
  std::string label;  // "scalar", "avx2", "avx512"
  std::function<std::unique_ptr<PathRunner>()> make_runner;
};

// A library variant, run through an engine of one thread (the worker's own).
Path library_path(std::string label, const Library& library);

// An input where something was found; the lowest position in the input set is kept, so the
// report does not depend on the threads' timing.
struct Finding {
  uint64_t position = UINT64_MAX;
  uint32_t input = 0;
  uint64_t result = 0, steps = 0;  // the path's result; the steps' result (exact class)
  double distance = 0;
  double trueValue = 0;  // the true function there (the absolute and relative errors)

  bool found() const { return position != UINT64_MAX; }
};

struct PathReport {
  std::string label;
  uint64_t outside = 0;  // results outside the kernel's class
  Finding firstOutside;
  std::string why;       // about firstOutside
  uint64_t differs = 0;  // results not the scalar library's (every path but the first)
  Finding firstDifference;
  Finding largest;  // the largest distance (position unset when there is none)
  // The largest |result - true| and |result - true| / |true| over the finite results where the
  // true function is finite (and not 0, for the relative one); unset when there is none.
  Finding largestAbsolute, largestRelative;
};

struct KernelReport {
  const KernelInfo* kernel = nullptr;
  std::string reference;         // what the results were judged against
  std::string trueFormula;       // what the absolute and relative errors are from; may be empty
  bool distanceJudged = true;    // false for the steps class: the distance is information only
  bool mustMatchScalar = false;  // exact class: every path gives the scalar library's bits
  uint64_t inputs = 0;
  double seconds = 0;
  std::vector<PathReport> paths;  // paths[0] is the scalar library

  bool pass() const;
  // Over every path: the largest distance, and which path had it (nullptr when none).
  const PathReport* largest() const;
  // The same for the absolute and the relative error.
  const PathReport* largest_absolute() const;
  const PathReport* largest_relative() const;
  uint64_t outside() const;
};

class Verifier {
 public:
  // paths[0] is the reference for "differs from the scalar library". `threads` workers.
  Verifier(std::vector<Path> paths, int threads);
  ~Verifier();

  // Calls progress(done, total) from the calling thread about every `interval` seconds while
  // the workers run. Throws when a path's job fails.
  KernelReport verify(const KernelInfo& kernel, const InputSet& inputs,
                      const std::function<void(uint64_t done, uint64_t total)>& progress = {},
                      double interval = 0.25);

 private:
  struct Worker;
  std::vector<Path> paths_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace swath::verify
