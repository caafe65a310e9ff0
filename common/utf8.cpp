/*
 * Converts between UTF-8 and code points, with decodeAt as the single decoder behind decoding,
 * counting, cutting and validation. Each of those loops relies on it moving pos forward by at
 * least one byte.
 */
#include "common/utf8.h"

namespace tw::utf8 {

// Requires pos < s.size(), as the first byte is read unchecked. Every error path advances by one
// byte, so decoding resumes at the very next one.
char32_t decodeAt(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra;
  char32_t cp;
  // Smallest code point that needs this sequence length; a lower result is an overlong form. For
  // example C0 80 decodes to 0, below 0x80, and is rejected.
  char32_t minimum;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // The last byte needed is at pos + extra. A text ending in E2 82 lacks its third byte, so it
  // gives two U+FFFD, one per byte.
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return cp;
}

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) out.push_back(decodeAt(s, pos));
  return out;
}

void append(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no valid UTF-8 form, so the replacement
  // character is written instead.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) append(out, cp);
  return out;
}

size_t length(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) decodeAt(s, pos);
  return n;
}

// Cuts the original bytes instead of encoding again, so malformed bytes inside the range are
// copied unchanged, each counting as one code point.
std::string substr(std::string_view s, size_t start, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < start && pos < s.size(); ++i) decodeAt(s, pos);
  const size_t from = pos;
  for (size_t i = 0; i < count && pos < s.size(); ++i) decodeAt(s, pos);
  return std::string(s.substr(from, pos - from));
}

bool isValid(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    const size_t before = pos;
    if (decodeAt(s, pos) == 0xFFFD) {
      // A literal U+FFFD is three bytes; a decoding error consumes exactly one.
      if (pos - before == 1) return false;
    }
  }
  return true;
}

}  // namespace tw::utf8
