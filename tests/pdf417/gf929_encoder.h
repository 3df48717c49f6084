// Test-side PDF417 error-correction encoder over GF(929).
#pragma once

#include <vector>

namespace pdf417test {

// The k check codewords of `data` (reading order), such that data followed
// by them is a multiple of (x - 3)(x - 3^2) ... (x - 3^k).
inline std::vector<int> CheckCodewords(const std::vector<int>& data, int k) {
    constexpr int p = 929;
    std::vector<int> g{1};  // highest degree first
    int root = 1;
    for (int i = 1; i <= k; ++i) {
        root = root * 3 % p;
        std::vector<int> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] = (next[j] + g[j]) % p;
            next[j + 1] = ((next[j + 1] - g[j] * root) % p + p) % p;
        }
        g = next;
    }
    std::vector<int> work(data);
    work.resize(data.size() + static_cast<size_t>(k), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int c = work[i];
        for (int j = 1; j <= k && c != 0; ++j) work[i + j] = ((work[i + j] - c * g[j]) % p + p) % p;
    }
    std::vector<int> check;
    for (size_t i = data.size(); i < work.size(); ++i) check.push_back((p - work[i]) % p);
    return check;
}

}  // namespace pdf417test
