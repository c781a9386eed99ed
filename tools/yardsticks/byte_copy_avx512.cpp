// The byte-matched copies in 64-byte vectors. Compiled with AVX-512 enabled; called only where
// the CPU has it.
#include <immintrin.h>

#include "byte_copy.h"

namespace swath::yardsticks {

using Bytes64 = long long __attribute__((vector_size(64)));

namespace {

struct Stream64 {
  static void put(std::byte* p, const Bytes64& v) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(p), reinterpret_cast<const __m512i&>(v));
  }
  static void fence() { _mm_sfence(); }
};

}  // namespace

JobRangeFn byte_copy_avx512(CopyShape shape, CopyStores stores) {
  return pick_copy_bytes<Bytes64, Stream64>(shape, stores);
}

}  // namespace swath::yardsticks
