// A deterministic multi-megabyte file for the compiled-in asset round trip: text runs mixed with
// pseudo-random bytes, so brotli has both easy and incompressible stretches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/js_math.h"

namespace tw::testing {

inline std::vector<uint8_t> bigAssetFixture() {
  constexpr size_t kSize = 3 * 1024 * 1024 + 12345;
  std::vector<uint8_t> out;
  out.reserve(kSize);
  js::Mulberry32 rng(20261215);
  const std::string text = "{\"type\":\"asphalt\",\"x\":-1250.5,\"z\":88},";
  while (out.size() < kSize) {
    if (rng.next() < 0.5) {
      out.insert(out.end(), text.begin(), text.end());
    } else {
      for (int i = 0; i < 64; ++i) out.push_back(static_cast<uint8_t>(rng.next() * 256));
    }
  }
  out.resize(kSize);
  return out;
}

}  // namespace tw::testing
