/*
 * Gathers one peer for each reader library enabled at build time; with none enabled the returned
 * list is empty.
 */
#include "peers/peer.h"

namespace symbench {

std::vector<std::unique_ptr<Peer>> BuiltPeers() {
    std::vector<std::unique_ptr<Peer>> peers;
#ifdef SYMBENCH_WITH_ZXING
    peers.push_back(MakeZxingPeer());
#endif
#ifdef SYMBENCH_WITH_ZBAR
    peers.push_back(MakeZbarPeer());
#endif
#ifdef SYMBENCH_WITH_DMTX
    peers.push_back(MakeDmtxPeer());
#endif
    return peers;
}

}  // namespace symbench
