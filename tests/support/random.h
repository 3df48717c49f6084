// Deterministic random numbers for test scenes: std::mt19937 is specified
// bit for bit by the standard, the distributions of the standard library are
// not, so the few distributions needed are built here from its raw output.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace symtest {

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}

    uint32_t Next() { return static_cast<uint32_t>(engine_()); }

    // Uniform in [0, 1).
    double Uniform() { return Next() * (1.0 / 4294967296.0); }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }

    // Uniform integer in [low, high] (both inclusive).
    int Int(int low, int high) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1);
        return static_cast<int>(low + static_cast<int64_t>((Next() * span) >> 32));
    }

    bool Chance(double probability) { return Uniform() < probability; }

    // Standard normal (Box-Muller; the second value of each pair is kept).
    double Normal() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const double u1 = (Next() + 1.0) * (1.0 / 4294967297.0);  // (0, 1): log stays finite
        const double u2 = Uniform();
        const double radius = std::sqrt(-2.0 * std::log(u1));
        const double angle = 6.283185307179586 * u2;
        spare_ = radius * std::sin(angle);
        hasSpare_ = true;
        return radius * std::cos(angle);
    }

private:
    std::mt19937 engine_;
    double spare_ = 0.0;
    bool hasSpare_ = false;
};

}  // namespace symtest
