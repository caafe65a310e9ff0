// Writes interleaved float samples as a 16-bit PCM WAV file.
#pragma once

#include <span>
#include <string>

namespace tw::audio {

// Returns false when the file cannot be written.
bool writeWav(const std::string& path, std::span<const float> interleaved, int channels,
              int sampleRate);

}  // namespace tw::audio
