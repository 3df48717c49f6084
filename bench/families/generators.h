// Random test data for the symbologies' character sets.
#pragma once

#include <string>

#include "support/random.h"

namespace symbench {

inline constexpr const char* kDigits = "0123456789";
inline constexpr const char* kUpperAlphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Printable ASCII without the backslash (libzint's escape character in some modes).
inline constexpr const char* kPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// `length` characters drawn uniformly from `alphabet`.
std::string RandomString(symtest::Random& random, const std::string& alphabet, int length);
// A length drawn uniformly from [low, high], then the string.
std::string RandomString(symtest::Random& random, const std::string& alphabet, int low, int high);
// The GS1 mod-10 check digit of a digit string (weights 3, 1, ... from the right).
char Gs1CheckDigit(const std::string& digits);

}  // namespace symbench
