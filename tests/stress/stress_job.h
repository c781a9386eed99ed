// One random job of the stress suite: what was chosen (kernel, library, length, parameters,
// placement, options, and for the packing kernels a failure to provoke), and the arrays and
// record built from it. Everything follows from the job's seed, so a failure names its seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "swath/engine.h"

namespace swath::stress {

enum class Layout {
  separate,  // each array in its own buffer, at a random element offset
  inPlace,   // the output is the input
  shifted,   // the output `shift` elements after (or before) the input, in one buffer
};

// What a job of a packing kernel is made to do wrong; none for every other kernel.
enum class Failure {
  none,
  narrowWindow,   // the caller's window of one buffer leaves out some of the job's indices
  shortBuffer,    // one buffer is shorter than the job, its window the whole buffer
  denied,         // the version word takes away the access the kernel makes
  stale,          // the version word's generation has moved on
  noHandle,       // the safety handle has no version word
  windowOutside,  // the window reaches past the buffer: refused before the job runs
};

struct JobPlan {
  uint64_t seed = 0;
  const KernelInfo* kernel = nullptr;
  int variant = 0;  // index into the stress run's libraries (0 is the scalar one)
  int64_t length = 0;
  int paramSet = 0;           // as test::GenericJob numbers them
  bool randomFloats = false;  // float parameters: random bit patterns instead
  Layout layout = Layout::separate;
  int64_t shift = 0;             // shifted: output minus input, in elements
  std::vector<int64_t> offsets;  // separate: each array's element offset from a 64-byte line
  RunOptions options;            // threads, range size, schedule
  int ownEngineThreads = 0;      // > 0: run on an engine of its own, made and destroyed here
  Failure failure = Failure::none;
  std::size_t failingArray = 0;                          // the checked array that fails
  int32_t minIndex = 0, maxIndex = 0, bufferLength = 0;  // its descriptor, where it fails

  std::string describe() const;
};

// `variants`: which of the run's libraries build each kernel, by variant (built[v][row]).
// `engineThreads`: the shared engines' thread count. `large`: whether the job may be long.
JobPlan plan_job(uint64_t seed, const std::vector<std::vector<bool>>& built, int engineThreads,
                 bool large);

// The arrays and the record of a job, as the plan places them (`placed`), or `length` elements
// on separate arrays from offset 0 with the plan's parameters, for reference runs. The first
// array read may be given (`input`) in place of the generated one. Pinned in memory: the record
// points into it.
class JobArrays {
 public:
  JobArrays(const JobPlan& plan, bool placed, int64_t length, const std::byte* input = nullptr);
  JobArrays(const JobArrays&) = delete;
  JobArrays& operator=(const JobArrays&) = delete;

  void* record() { return record_.data(); }
  const std::byte* record_bytes() const { return record_.data(); }
  // Each array the kernel writes, its `length` elements, in table order.
  std::vector<std::vector<std::byte>> written() const;
  // Element 0 of array `a` as the record has it.
  std::byte* array(std::size_t a) const { return bases_[a]; }

 private:
  const KernelInfo& kernel_;
  int64_t length_;
  std::vector<std::vector<std::byte>> storage_;
  std::vector<std::byte*> bases_;
  std::vector<std::byte> record_;
  std::array<uint32_t, 4> versionWords_{};
};

}  // namespace swath::stress
