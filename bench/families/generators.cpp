/*
 * Draws random strings from a character set and computes the GS1 mod-10 check digit for generated
 * test data.
 */
#include "families/generators.h"

namespace symbench {

std::string RandomString(symtest::Random& random, const std::string& alphabet, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += alphabet[static_cast<size_t>(random.Int(0, static_cast<int>(alphabet.size()) - 1))];
    return out;
}

std::string RandomString(symtest::Random& random, const std::string& alphabet, int low, int high) {
    return RandomString(random, alphabet, random.Int(low, high));
}

char Gs1CheckDigit(const std::string& digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        // Weights alternate 3, 1 from the right: "123" gives 3·3 + 2·1 + 1·3 = 14, so the check is
        // '6'.
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace symbench
