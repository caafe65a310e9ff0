// Number formatting as the Brazilian Portuguese interface shows it: "1.250", "3,5", "-12.000,75".
#pragma once

#include <cstdint>
#include <string>

namespace tw::fmt {

// Integer with "." thousands separators.
std::string ptBr(int64_t value);
// Number with "." thousands separators and "," decimals, between minFraction and maxFraction
// fraction digits (trailing zeros beyond minFraction dropped, halves rounded away from zero).
std::string ptBr(double value, int minFraction = 0, int maxFraction = 3);
// Fixed number of decimals with "." as separator, like Number.prototype.toFixed.
std::string fixed(double value, int decimals);

}  // namespace tw::fmt
