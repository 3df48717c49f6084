// Open-source readers the benchmark compares with, each decoding the same
// in-memory images, restricted to the symbology under test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/image.h"

namespace symbench {

class Peer {
public:
    virtual ~Peer() = default;
    virtual std::string Name() const = 0;
    // Whether it reads the symbology with this key (see families/*.cpp).
    virtual bool Supports(const std::string& key) const = 0;
    // The texts of the symbols found (the image may be changed).
    virtual std::vector<std::string> Decode(symtest::Image& image, const std::string& key) = 0;
};

// The peers found at configure time (possibly none).
std::vector<std::unique_ptr<Peer>> BuiltPeers();

std::unique_ptr<Peer> MakeZxingPeer();
std::unique_ptr<Peer> MakeZbarPeer();
std::unique_ptr<Peer> MakeDmtxPeer();

}  // namespace symbench
