// The byte-matched copies in 64-byte vectors. Compiled with AVX-512 enabled; called only where
// the CPU has it.
#include "byte_copy.h"

namespace swath::yardsticks {

using Bytes64 = long long __attribute__((vector_size(64)));

JobRangeFn byte_copy_avx512(CopyShape shape) { return pick_copy_bytes<Bytes64>(shape); }

}  // namespace swath::yardsticks
