// A job's outputs as the row's reference steps in accuracy/ give them, and the comparison of
// one element with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

inline uint64_t element_at(const std::byte* array, std::size_t size, std::size_t i) {
  uint64_t v = 0;
  std::memcpy(&v, array + i * size, size);
  return v;
}

// What the reference steps write for `job` (not run: its arrays hold the inputs), every written
// array concatenated as GenericJob::outputs() lays them out, evaluated one element at a time in
// ascending order with correctly rounded SLEEF values. With outputOneAhead (one array read, one
// written, the output one element after the input), element i reads what element i - 1 wrote.
// The arrays' element i is the job's element firstIndex + i (for kernels that use the index).
inline std::vector<std::byte> reference_outputs(const GenericJob& job, const KernelReference& ref,
                                                bool outputOneAhead = false,
                                                int64_t firstIndex = 0) {
  const KernelInfo& k = *job.kernel;
  const auto n = static_cast<std::size_t>(job.length);
  std::vector<std::size_t> reads, writes;
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    if (k.arrays[a].read()) reads.push_back(a);
    if (k.arrays[a].written()) writes.push_back(a);
  }
  std::vector<std::byte> out;
  for (std::size_t a : writes) out.resize(out.size() + n * elem_type_size(k.arrays[a].type));
  std::vector<uint64_t> in(reads.size()), result(writes.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t r = 0; r < reads.size(); ++r) {
      const std::size_t size = elem_type_size(k.arrays[reads[r]].type);
      in[r] = outputOneAhead && i > 0 ? element_at(out.data(), size, i - 1)
                                      : element_at(job.arrays[reads[r]].data(), size, i);
    }
    ref.steps(job.record.data(), static_cast<int32_t>(firstIndex + static_cast<int64_t>(i)),
              in.data(), result.data(), correctly_rounded_values());
    std::size_t base = 0;
    for (std::size_t w = 0; w < writes.size(); ++w) {
      const std::size_t size = elem_type_size(k.arrays[writes[w]].type);
      std::memcpy(out.data() + base + i * size, &result[w], size);
      base += n * size;
    }
  }
  return out;
}

// Whether element bits a and b of `type` are the same result: equal, or both NaN where the row
// leaves NaN bits open.
inline bool same_element(uint64_t a, uint64_t b, ElemType type, bool nanBitsFixed) {
  if (a == b) return true;
  if (nanBitsFixed) return false;
  const auto nan = [type](uint64_t v) {
    switch (type) {
      case ElemType::f16:
        return (v & 0x7FFFu) > 0x7C00u;
      case ElemType::f32:
        return (v & 0x7FFFFFFFu) > 0x7F800000u;
      case ElemType::f64:
        return (v & ~(uint64_t{1} << 63)) > 0x7FF0000000000000u;
      default:
        return false;
    }
  };
  return nan(a) && nan(b);
}

}  // namespace swath::test
