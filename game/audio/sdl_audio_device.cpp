/*
 * Opens the default SDL output and lets SDL's audio thread pull frames from the engine through
 * callback(). The engine is held by reference, so it must outlive the device.
 */
#include "game/audio/sdl_audio_device.h"

#include <SDL.h>

#include <string>

#include "common/log.h"

namespace tw::audio {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(AudioEngine& engine) {
  auto warn = [] {
    tw::log::warn(std::string("[AudioSystem] Áudio indisponível, o jogo segue sem som: ") +
                  SDL_GetError());
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warn();
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(engine));
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &SdlAudioDevice::callback;
  want.userdata = device.get();
  // With no changes allowed, SDL converts for the hardware itself, so the callback still deals in
  // stereo float at kSampleRate.
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device->device_ == 0) {
    warn();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens devices paused; without this the callback does not run.
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  // A stereo float frame is 8 bytes, so 4096 bytes make 512 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  device->engine_.render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace tw::audio
