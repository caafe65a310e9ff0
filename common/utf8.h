// UTF-8 helpers that count and cut text by code point, the way the game's texts are measured.
// Malformed bytes decode as U+FFFD, one per bad byte, so no input can make them loop or overrun.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tw::utf8 {

// Decodes one code point starting at s[pos]; advances pos by the bytes consumed (at least 1).
char32_t decodeAt(std::string_view s, size_t& pos);

std::vector<char32_t> decode(std::string_view s);
void append(std::string& out, char32_t cp);
std::string encode(const std::vector<char32_t>& cps);

size_t length(std::string_view s);
// The code points [start, start + count) as UTF-8; clamps to the text.
std::string substr(std::string_view s, size_t start, size_t count = std::string_view::npos);
// The text cut to at most maxCodePoints code points.
inline std::string truncate(std::string_view s, size_t maxCodePoints) {
  return substr(s, 0, maxCodePoints);
}
bool isValid(std::string_view s);

}  // namespace tw::utf8
