// Copies that move the bytes a kernel moves: per element, kIn0 (and kIn1) bytes read from one
// (two) input arrays and kOut0 (and kOut1) bytes written to one (two) output arrays, with nothing
// but the data movement. The loop body is written once over a vector type and compiled in one
// unit per instruction set (byte_copy_avx512.cpp, byte_copy_avx2.cpp, reference_loops.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "reference_loops.h"
#include "swath/kernel_table.h"

namespace swath::yardsticks {

// Bytes per element of each array; 0 for an array the kernel does not have.
struct CopyShape {
  int in0 = 0, in1 = 0, out0 = 0, out1 = 0;
  friend bool operator==(const CopyShape&, const CopyShape&) = default;
};

// The byte-matched copies that exist: the element sizes of the kernel table other than 4 -> 4.
inline constexpr CopyShape kCopyShapes[] = {
    {0, 0, 4, 0}, {1, 0, 4, 0}, {2, 0, 4, 0}, {8, 0, 4, 0},
    {4, 0, 1, 0}, {4, 0, 2, 0}, {4, 4, 4, 0}, {4, 0, 4, 4},
};

// The bytes a kernel reads and writes per element: its first two read arrays and its first two
// written arrays, by element size.
inline CopyShape copy_shape(const KernelInfo& info) {
  CopyShape shape;
  int reads = 0, writes = 0;
  for (const ArrayInfo& array : info.arrays) {
    const auto size = static_cast<int>(elem_type_size(array.type));
    if (array.read()) (reads++ ? shape.in1 : shape.in0) = size;
    if (array.written()) (writes++ ? shape.out1 : shape.out0) = size;
  }
  return shape;
}

inline int bytes_per_element(const CopyShape& s) { return s.in0 + s.in1 + s.out0 + s.out1; }

// The record of a byte-matched copy (unused arrays stay null).
struct ByteCopyJob {
  const std::byte* in[2];
  std::byte* out[2];
};

// The copy of `shape` over a ByteCopyJob through the engine, in the widest width the CPU has;
// null for a shape not in kCopyShapes.
KernelEntry byte_copy_entry(CopyShape shape);

// Its loop in each width (null for a shape not in kCopyShapes).
JobRangeFn byte_copy_avx512(CopyShape shape);
JobRangeFn byte_copy_avx2(CopyShape shape);

namespace {

// Elements [begin, end): per step of sizeof(V) elements, every load of the step (s vectors from
// an array of s-byte elements), then every store. With fewer loads than stores the loaded
// vectors are stored again; with more, the extra ones are folded in with one xor each; a
// generator's stores write zeros. The last partial step stores
// byte by byte.
template <class V, CopyShape kS>
void copy_bytes(const void* record, int64_t begin, int64_t end) {
  const ByteCopyJob job = *static_cast<const ByteCopyJob*>(record);
  constexpr int64_t kStep = sizeof(V);
  constexpr int kLoads = kS.in0 + kS.in1;
  constexpr int kStores = kS.out0 + kS.out1;
  const std::byte* in0 = job.in[0] + begin * kS.in0;
  const std::byte* in1 = job.in[1] + begin * kS.in1;
  std::byte* out0 = job.out[0] + begin * kS.out0;
  std::byte* out1 = job.out[1] + begin * kS.out1;
  const int64_t n = end - begin;
  int64_t i = 0;
  constexpr int kKept = kLoads > 0 ? kLoads : 1;
  for (; i + kStep <= n; i += kStep) {
    V v[kKept];
    if constexpr (kLoads == 0) v[0] = V{};
#pragma GCC unroll 16
    for (int k = 0; k < kS.in0; ++k) __builtin_memcpy(&v[k], in0 + i * kS.in0 + k * kStep, kStep);
#pragma GCC unroll 16
    for (int k = 0; k < kS.in1; ++k)
      __builtin_memcpy(&v[kS.in0 + k], in1 + i * kS.in1 + k * kStep, kStep);
#pragma GCC unroll 16
    for (int k = kStores; k < kLoads; ++k) v[k % kStores] ^= v[k];
#pragma GCC unroll 16
    for (int k = 0; k < kS.out0; ++k)
      __builtin_memcpy(out0 + i * kS.out0 + k * kStep, &v[k % kKept], kStep);
#pragma GCC unroll 16
    for (int k = 0; k < kS.out1; ++k)
      __builtin_memcpy(out1 + i * kS.out1 + k * kStep, &v[(kS.out0 + k) % kKept], kStep);
  }
  for (; i < n; ++i) {
    for (int k = 0; k < kS.out0; ++k)
      out0[i * kS.out0 + k] = kS.in0 ? in0[i * kS.in0] : std::byte{};
    for (int k = 0; k < kS.out1; ++k)
      out1[i * kS.out1 + k] = kS.in0 ? in0[i * kS.in0] : std::byte{};
  }
}

template <class V, std::size_t... k>
JobRangeFn pick_copy_bytes(CopyShape shape, std::index_sequence<k...>) {
  JobRangeFn fn = nullptr;
  ((shape == kCopyShapes[k] ? (fn = copy_bytes<V, kCopyShapes[k]>) : fn), ...);
  return fn;
}

template <class V>
JobRangeFn pick_copy_bytes(CopyShape shape) {
  return pick_copy_bytes<V>(shape, std::make_index_sequence<std::size(kCopyShapes)>{});
}

}  // namespace
}  // namespace swath::yardsticks
