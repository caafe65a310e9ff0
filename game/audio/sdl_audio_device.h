// The sound card: an SDL audio device whose callback renders the engine at 48 kHz stereo float.
#pragma once

#include <cstdint>
#include <memory>

#include "game/audio/audio_engine.h"

namespace tw::audio {

class SdlAudioDevice {
 public:
  // Opens and starts the default output device; on failure logs one warning and returns null,
  // and the caller runs without sound.
  static std::unique_ptr<SdlAudioDevice> open(AudioEngine& engine);
  ~SdlAudioDevice();

  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

 private:
  SdlAudioDevice(AudioEngine& engine) : engine_(engine) {}
  static void callback(void* self, uint8_t* stream, int bytes);

  AudioEngine& engine_;
  uint32_t device_ = 0;
};

}  // namespace tw::audio
