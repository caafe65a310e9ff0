/*
 * Reuses an open device; after a failure the next call retries.
 */
#include "game/audio/sdl_audio_output.h"

namespace tw::audio {

AudioGraph* SdlAudioOutput::open() {
  if (!device_) device_ = SdlAudioDevice::open(context_.engine());
  return device_ ? &context_.graph() : nullptr;
}

}  // namespace tw::audio
