// XNNPACK's rows of the peer table (tools/yardsticks/peer_entries.h), built where CMake finds
// XNNPACK: a benchmark-only peer, since it is a library the command does not link.
#pragma once

#include <span>

#include "peer_entries.h"

namespace swath::bench {

std::span<const yardsticks::PeerRow> xnnpack_peers();

}  // namespace swath::bench
