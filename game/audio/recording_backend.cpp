/*
 * Renders the recorded commands as text, one describe() line per command in the order submitted.
 */
#include "game/audio/recording_backend.h"

namespace tw::audio {

std::vector<std::string> RecordingBackend::lines() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const Command& command : commands_) out.push_back(describe(command));
  return out;
}

}  // namespace tw::audio
