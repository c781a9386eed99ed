// The rows of the peers built into the yardsticks, one list over all of them.
#include <vector>

#include "peer_entries.h"

namespace swath::yardsticks {

std::span<const PeerRow> built_peers() {
  static const std::vector<PeerRow> rows = [] {
    std::vector<PeerRow> all;
    for (std::span<const PeerRow> peer : {
#if SWATH_YARDSTICKS_EIGEN
           eigen_peers(),
#endif
#if SWATH_YARDSTICKS_LIBMVEC
               libmvec_peers(),
#endif
               std::span<const PeerRow> {}
         }) {
      all.insert(all.end(), peer.begin(), peer.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace swath::yardsticks
