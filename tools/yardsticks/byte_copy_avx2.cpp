// The byte-matched copies in 32-byte vectors. Compiled with AVX2 enabled; called only where the
// CPU has it.
#include "byte_copy.h"

namespace swath::yardsticks {

using Bytes32 = long long __attribute__((vector_size(32)));

JobRangeFn byte_copy_avx2(CopyShape shape) { return pick_copy_bytes<Bytes32>(shape); }

}  // namespace swath::yardsticks
