// XNNPACK's f32 ELU operator as the peer of EluKernel (alpha 1, the benchmarks' usual value):
// one operator, set up for each claimed range and run on the calling thread.
#include "xnnpack_peers.h"

#include <xnnpack.h>

namespace swath::bench {
namespace {

using yardsticks::peer_entry;
using yardsticks::PeerRow;

bool library_ready() {
  static const bool ready = xnn_initialize(nullptr) == xnn_status_success;
  return ready;
}

// One operator per thread (the all-cores cases run ranges on every worker), set up per range.
void elu(const float* in, float* out, int64_t n) {
  thread_local const xnn_operator_t op = [] {
    xnn_operator_t created = nullptr;
    if (xnn_create_elu_nc_f32(1, 1, 1, 1.0f, 0, &created) != xnn_status_success) return created;
    return created;
  }();
  if (op &&
      xnn_setup_elu_nc_f32(op, static_cast<size_t>(n), in, out, nullptr) == xnn_status_success)
    xnn_run_operator(op, nullptr);
}

}  // namespace

std::span<const PeerRow> xnnpack_peers() {
  static const PeerRow rows[] = {
      {"XNNPACK", "EluKernel", library_ready() ? peer_entry<elu> : nullptr,
       "8.4e6 ulp (at 1.2e-38)"},
  };
  return rows;
}

}  // namespace swath::bench
