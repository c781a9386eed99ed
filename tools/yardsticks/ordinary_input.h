// The ordinary inputs every benchmark of one float input runs on, by the kernel's domain.
#pragma once

#include "swath/kernel_table.h"

namespace swath::yardsticks {

// An ordinary float of a kernel's domain from u in [0, 1), for benchmark inputs: [-8, 8) for
// any, [2^-10, 1024 + 2^-10) for positive, [-1, 1) for unit and [-1 + 2^-10, 7 + 2^-10) above -1.
// No huge or out-of-domain arguments, whose slow paths would measure something else.
inline float ordinary_input(Domain domain, float u) {
  switch (domain) {
    case Domain::positive:
      return 0x1p-10f + u * 1024.0f;
    case Domain::unit:
      return (u - 0.5f) * 2.0f;
    case Domain::above_minus_one:
      return (0x1p-10f - 1.0f) + u * 8.0f;
    case Domain::any:
      break;
  }
  return (u - 0.5f) * 16.0f;
}

}  // namespace swath::yardsticks
