// A reference for every row of the kernel table, written apart from the kernels: plain C++ on
// float, double and integers, each step of a kernel spelled out from its definition. Exact and
// steps rows have their steps here; the steps call SLEEF through SleefValues, which hands back
// whichever value the caller is judging with (correctly rounded, one chosen within the bound,
// moved by a unit). SLEEF and ULP rows are judged against the true function their accuracy
// column names (reference.h), taken from the kernel table.
//
// Nothing here includes the kernels, the exports, the host binding or the engine: the records
// are read as the public ABI lays them out (swath/abi.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "accuracy/float_bits.h"
#include "accuracy/reference.h"

namespace swath::accuracy {

// The value a kernel's steps get for one SLEEF call: the function, its accuracy bound and the
// argument the steps hand it.
class SleefValues {
 public:
  virtual float value(Fn fn, double boundUlp, float arg) = 0;

 protected:
  ~SleefValues() = default;
};

// SleefValues that are the correctly rounded values of the functions.
SleefValues& correctly_rounded_values();

// One element of a row's steps. `in` holds the elements at `index` of the arrays the kernel
// reads, `out` receives those of the arrays it writes, both in the table's array order (an
// array both read and written is in both), as raw bits zero-extended to 64. `record` is the
// kernel's JobData, for its parameters; a generator computes from `index` alone.
using ElementSteps = void (*)(const std::byte* record, int32_t index, const uint64_t* in,
                              uint64_t* out, SleefValues& sleef);

struct KernelReference {
  // A row judged by its steps, and where they change course.
  KernelReference(std::string_view name, ElementSteps rowSteps, std::span<const float> at = {})
      : kernel(name), steps(rowSteps), edges(at) {}
  // A row judged by its true function.
  KernelReference(std::string_view name, Fn trueFunction) : kernel(name), function(trueFunction) {}

  std::string_view kernel;  // the table row's name, "NegKernel"
  // The row's steps (exact and steps classes); nullptr for a row judged by its function.
  ElementSteps steps = nullptr;
  // The true function (SLEEF and ULP classes).
  std::optional<Fn> function;
  // Inputs where the steps change course, besides the parameters: series thresholds, the
  // first input with a nonzero result, ... Tests put them (and their neighbours) among the
  // inputs they draw.
  std::span<const float> edges;
};

// Every reference, one per kernel of the table.
std::span<const KernelReference> kernel_references();
// The reference of the kernel named so, or nullptr.
const KernelReference* reference_for(std::string_view kernel);

// The one float result of `steps` for float input x (a kernel of one float array read and one
// float array written).
inline float float_steps(ElementSteps steps, const std::byte* record, float x, SleefValues& sleef) {
  const uint64_t in = bits_of(x);
  uint64_t out = 0;
  steps(record, 0, &in, &out, sleef);
  return float_of(static_cast<uint32_t>(out));
}

}  // namespace swath::accuracy
