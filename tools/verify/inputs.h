// The inputs a kernel is verified on: every binary32 bit pattern, or the default sample of
// special values, dense windows around the thresholds of the kernel's steps and random bit
// patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swath/engine.h"
#include "verify/kernel_steps.h"

namespace swath::verify {

class InputSet {
 public:
  virtual ~InputSet() = default;
  virtual uint64_t size() const = 0;
  // Inputs first .. first + n - 1, as bit patterns.
  virtual void fill(uint64_t first, std::size_t n, uint32_t* out) const = 0;
};

// All 2^32 bit patterns, in order.
class AllInputs final : public InputSet {
 public:
  uint64_t size() const override { return uint64_t{1} << 32; }
  void fill(uint64_t first, std::size_t n, uint32_t* out) const override;
};

class SampledInputs final : public InputSet {
 public:
  explicit SampledInputs(std::vector<uint32_t> bits) : bits_(std::move(bits)) {}
  uint64_t size() const override { return bits_.size(); }
  void fill(uint64_t first, std::size_t n, uint32_t* out) const override;
  const std::vector<uint32_t>& bits() const { return bits_; }

 private:
  std::vector<uint32_t> bits_;
};

struct SampleOptions {
  std::size_t random = std::size_t{2} << 20;  // random bit patterns per kernel
  std::size_t maxThresholds = 192;            // windows around thresholds, at most
  uint32_t window = 1024;  // bit patterns beyond each end of a scan interval with a threshold
};

struct Sample {
  SampledInputs inputs{{}};
  std::size_t specials = 0, thresholds = 0, thresholdInputs = 0, random = 0;
};

// Special values (signed zeros, subnormal and normal edges, integers and halves, powers of two
// to the largest floats, infinities, NaNs of both signs and kinds, the kernel's parameters),
// windows around each input where a scan of the kernel's steps sees them change course (the
// result starting or ceasing to rest on a SLEEF value, or the kind of result changing: NaN,
// infinity, zero, subnormal, the input itself, the same value as the previous scan point),
// and random bit patterns from a
// seed taken from the kernel's identifier. `record` carries the parameters.
Sample default_sample(const KernelInfo& kernel, const KernelSteps& steps, const void* record,
                      const SampleOptions& options = {});

}  // namespace swath::verify
