/*
 * Serialises samples into a 44-byte header plus 16-bit data, each number written lowest byte first
 * whatever the host's byte order.
 */
#include "game/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace tw::audio {

namespace {

void put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

bool writeWav(const std::string& path, std::span<const float> interleaved, int channels,
              int sampleRate) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36: 100 samples give 200 data
  // bytes and 236 here.
  put(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, static_cast<uint32_t>(channels), 2);
  put(out, static_cast<uint32_t>(sampleRate), 4);
  put(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
  put(out, static_cast<uint32_t>(channels * 2), 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, dataBytes, 4);
  for (float sample : interleaved) {
    // Clamping first keeps the product inside int16_t: 1.5 is stored as 32767, not wrapped.
    const auto pcm = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    put(out, static_cast<uint16_t>(pcm), 2);
  }
  // Flushing here lets a late write error reach the result.
  return static_cast<bool>(out.flush());
}

}  // namespace tw::audio
