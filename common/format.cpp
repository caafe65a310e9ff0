/*
 * Turns numbers into text by rounding first and then editing the decimal digits as a string. Both
 * ptBr overloads group the whole part through groupDigits and add the minus sign last, so grouping
 * sees digits alone. fixed works separately, without grouping.
 */
#include "common/format.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace tw::fmt {
namespace {
std::string groupDigits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  const size_t lead = digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Adding 3 before subtracting lead keeps the unsigned sum from wrapping. For "1234567" lead is
    // 1, so dots go before indexes 1 and 4.
    if (i != 0 && (i + 3 - lead) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}
}  // namespace

std::string ptBr(int64_t value) {
  // Work on the unsigned magnitude so INT64_MIN does not overflow.
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : value;
  std::string out = groupDigits(std::to_string(magnitude));
  return negative ? "-" + out : out;
}

std::string ptBr(double value, int minFraction, int maxFraction) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-∞" : "∞";
  if (maxFraction < minFraction) maxFraction = minFraction;
  const bool negative = value < 0;
  const double scale = std::pow(10.0, maxFraction);
  // Round half away from zero at the last shown digit, as toLocaleString does.
  const double scaled = std::round(std::fabs(value) * scale);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", scaled);
  std::string digits = buf;
  // Guarantees at least one whole digit before the split. With 0.05 and three decimals, "50"
  // becomes "0050", which splits into "0" and "050" and ends as "0,05".
  if (digits.size() <= static_cast<size_t>(maxFraction)) {
    digits.insert(0, static_cast<size_t>(maxFraction) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - maxFraction);
  std::string fraction = digits.substr(digits.size() - maxFraction);
  while (fraction.size() > static_cast<size_t>(minFraction) && fraction.back() == '0') {
    fraction.pop_back();
  }
  std::string out = groupDigits(whole);
  if (!fraction.empty()) out += "," + fraction;
  // A negative that rounds to nothing, such as -0.0001, must not show as "-0".
  const bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return negative && !isZero ? "-" + out : out;
}

std::string fixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  char buf[64];
  // Comparing with 0 also catches negative zero: -0.04 at one decimal rounds to -0.0 and prints as
  // "0.0".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded == 0 ? 0.0 : rounded);
  return buf;
}

}  // namespace tw::fmt
