#include "host/media_controller.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace tw::host {

MediaInfo MediaInfo::notFound() {
  return MediaInfo{false, false, "Nenhum Player Detectado", "Abra o Spotify no Windows", ""};
}

std::string mediaInfoJson(const MediaInfo& info) {
  nlohmann::ordered_json record;
  record["is_available"] = info.isAvailable;
  record["is_playing"] = info.isPlaying;
  record["title"] = info.title;
  record["artist"] = info.artist;
  record["player_name"] = info.playerName;
  return record.dump();
}

std::optional<MediaKey> mediaKeyForAction(std::string_view action) {
  static constexpr std::array<std::pair<std::string_view, MediaKey>, 9> kKeys{{
      {"play_pause", MediaKey::PlayPause},
      {"toggle", MediaKey::PlayPause},
      {"next", MediaKey::NextTrack},
      {"prev", MediaKey::PrevTrack},
      {"previous", MediaKey::PrevTrack},
      {"stop", MediaKey::Stop},
      {"vol_up", MediaKey::VolumeUp},
      {"vol_down", MediaKey::VolumeDown},
      {"mute", MediaKey::VolumeMute},
  }};
  for (const auto& [name, key] : kKeys) {
    if (name == action) return key;
  }
  return std::nullopt;
}

}  // namespace tw::host
