// The player's music program: what it is playing (read from its window title) and the system's
// media keys. The native side sits behind MediaController; where it is not available the absent
// controller reports "no player" and presses nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::host {

struct MediaInfo {
  bool isAvailable = false;
  bool isPlaying = false;
  std::string title;
  std::string artist;
  std::string playerName;

  // The record when no player was found.
  static MediaInfo notFound();
};

// {"is_available","is_playing","title","artist","player_name"}, in that order.
std::string mediaInfoJson(const MediaInfo& info);

// Windows virtual-key codes of the media keys.
enum class MediaKey : uint8_t {
  VolumeMute = 0xAD,
  VolumeDown = 0xAE,
  VolumeUp = 0xAF,
  NextTrack = 0xB0,
  PrevTrack = 0xB1,
  Stop = 0xB2,
  PlayPause = 0xB3,
};

// The key of a `send_media_control` action (compared exactly); nullopt presses nothing.
std::optional<MediaKey> mediaKeyForAction(std::string_view action);

class MediaController {
 public:
  virtual ~MediaController() = default;
  // Blocking: walks the desktop's windows.
  virtual MediaInfo currentTrack() = 0;
  // Blocking: a key-down followed at once by its key-up.
  virtual void press(MediaKey key) = 0;
};

class AbsentMediaController final : public MediaController {
 public:
  MediaInfo currentTrack() override { return MediaInfo::notFound(); }
  void press(MediaKey) override {}
};

}  // namespace tw::host
