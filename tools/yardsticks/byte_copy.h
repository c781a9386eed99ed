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

// The byte-matched copies that exist: the element sizes of the kernel table other than 4 -> 4,
// which the float copy (copy_entry) moves through the cache, then 4 -> 4 itself, for the copies
// that write otherwise.
inline constexpr CopyShape kCopyShapes[] = {
    {0, 0, 4, 0}, {1, 0, 4, 0}, {2, 0, 4, 0}, {8, 0, 4, 0}, {4, 0, 1, 0},
    {4, 0, 2, 0}, {4, 4, 4, 0}, {4, 0, 4, 4}, {4, 0, 4, 0},
};

// How a copy writes its outputs: through the cache; with non-temporal stores (each line goes
// to memory without being read into the cache first), from where every output is aligned to
// the vector, the elements before through the cache and a store fence after; or by the C
// library's memcpy, which picks its own stores by size (4 -> 4 only). From memory the fastest
// of them is the memory limit.
enum class CopyStores { cached, streamed, memcpy };
inline constexpr CopyStores kCopyStores[] = {CopyStores::cached, CopyStores::streamed,
                                             CopyStores::memcpy};
const char* copy_stores_name(CopyStores stores);  // "cached", "streamed", "memcpy"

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

// The copy of `shape` over a ByteCopyJob through the engine, in the widest width the CPU has,
// writing by `stores`; null for a shape not in kCopyShapes, for 4 -> 4 through the cache (the
// float copy is that one) and for memcpy of any other shape.
KernelEntry byte_copy_entry(CopyShape shape, CopyStores stores = CopyStores::cached);

// Its loop in each width (null where byte_copy_entry is).
JobRangeFn byte_copy_avx512(CopyShape shape, CopyStores stores);
JobRangeFn byte_copy_avx2(CopyShape shape, CopyStores stores);

namespace {

// A vector store through the cache.
struct CachedStore {
  template <class V>
  static void put(std::byte* p, const V& v) {
    __builtin_memcpy(p, &v, sizeof v);
  }
};

// Elements [begin, end): per step of sizeof(V) elements, every load of the step (s vectors from
// an array of s-byte elements), then every store, by Store::put. With fewer loads than stores
// the loaded vectors are stored again; with more, the extra ones are folded in with one xor
// each; a generator's stores write zeros. The last partial step stores byte by byte.
template <class V, CopyShape kS, class Store = CachedStore>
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
    for (int k = 0; k < kS.out0; ++k) Store::put(out0 + i * kS.out0 + k * kStep, v[k % kKept]);
#pragma GCC unroll 16
    for (int k = 0; k < kS.out1; ++k)
      Store::put(out1 + i * kS.out1 + k * kStep, v[(kS.out0 + k) % kKept]);
  }
  for (; i < n; ++i) {
    for (int k = 0; k < kS.out0; ++k)
      out0[i * kS.out0 + k] = kS.in0 ? in0[i * kS.in0] : std::byte{};
    for (int k = 0; k < kS.out1; ++k)
      out1[i * kS.out1 + k] = kS.in0 ? in0[i * kS.in0] : std::byte{};
  }
}

// The same with non-temporal stores (Stream::put, a vector at an address aligned to its size)
// from where every output is aligned to sizeof(V), then a store fence (Stream::fence); through
// the cache throughout where the outputs cannot be aligned alike.
template <class V, CopyShape kS, class Stream>
void stream_bytes(const void* record, int64_t begin, int64_t end) {
  const ByteCopyJob& job = *static_cast<const ByteCopyJob*>(record);
  constexpr auto kAlign = static_cast<int64_t>(sizeof(V));
  const auto head_of = [&](const std::byte* base, int size) -> int64_t {
    if (!size) return 0;
    const auto at = static_cast<int64_t>(reinterpret_cast<uintptr_t>(base + begin * size) % kAlign);
    const int64_t bytes = (kAlign - at) % kAlign;
    return bytes % size ? -1 : bytes / size;
  };
  const int64_t head = head_of(job.out[0], kS.out0);
  const int64_t head1 = head_of(job.out[1], kS.out1);
  if (head < 0 || head1 < 0 || (kS.out1 && head1 != head) || begin + head >= end) {
    copy_bytes<V, kS>(record, begin, end);
    return;
  }
  copy_bytes<V, kS>(record, begin, begin + head);
  copy_bytes<V, kS, Stream>(record, begin + head, end);
  Stream::fence();
}

// 4 -> 4 streamed as bytes: one vector loaded and stored per step, the shape of the library's
// loop, which is faster from memory than every load of a wider step before every store.
template <class V, class Stream>
void stream_words(const void* record, int64_t begin, int64_t end) {
  stream_bytes<V, CopyShape{1, 0, 1, 0}, Stream>(record, begin * 4, end * 4);
}

template <class V, class Stream, std::size_t... k>
JobRangeFn pick_copy_bytes(CopyShape shape, CopyStores stores, std::index_sequence<k...>) {
  JobRangeFn fn = nullptr;
  const auto one = [&]<CopyShape kS>() {
    if (shape != kS) return;
    if (stores == CopyStores::cached && kS != CopyShape{4, 0, 4, 0}) fn = copy_bytes<V, kS>;
    if (stores == CopyStores::streamed) {
      fn = kS == CopyShape{4, 0, 4, 0} ? stream_words<V, Stream> : stream_bytes<V, kS, Stream>;
    }
  };
  (one.template operator()<kCopyShapes[k]>(), ...);
  return fn;
}

// The copy of `shape` in vectors V writing by `stores` (memcpy is not one of them).
template <class V, class Stream>
JobRangeFn pick_copy_bytes(CopyShape shape, CopyStores stores) {
  return pick_copy_bytes<V, Stream>(shape, stores,
                                    std::make_index_sequence<std::size(kCopyShapes)>{});
}

}  // namespace
}  // namespace swath::yardsticks
