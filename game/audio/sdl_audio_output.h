// The synthesiser's output in the client: an audio context rendered by the SDL sound device,
// opened on first use. Without a device the synthesiser stays silent.
#pragma once

#include <memory>

#include "game/audio/audio_context.h"
#include "game/audio/audio_system.h"
#include "game/audio/sdl_audio_device.h"

namespace tw::audio {

class SdlAudioOutput final : public AudioOutput {
 public:
  AudioGraph* open() override;
  void flush() override { context_.flush(); }

 private:
  AudioContext context_;
  std::unique_ptr<SdlAudioDevice> device_;
};

}  // namespace tw::audio
