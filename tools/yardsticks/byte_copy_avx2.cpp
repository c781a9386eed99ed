// The byte-matched copies in 32-byte vectors. Compiled with AVX2 enabled; called only where the
// CPU has it.
#include <immintrin.h>

#include "byte_copy.h"

namespace swath::yardsticks {

using Bytes32 = long long __attribute__((vector_size(32)));

namespace {

struct Stream32 {
  static void put(std::byte* p, const Bytes32& v) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), reinterpret_cast<const __m256i&>(v));
  }
  static void fence() { _mm_sfence(); }
};

}  // namespace

JobRangeFn byte_copy_avx2(CopyShape shape, CopyStores stores) {
  return pick_copy_bytes<Bytes32, Stream32>(shape, stores);
}

}  // namespace swath::yardsticks
