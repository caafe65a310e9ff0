// The player's music program: what it is playing and the system's media keys. On Windows the
// track is read from the title of Spotify's main window (the window walk below, fed by the
// platform's window enumeration) and the keys are synthesised; on Linux both go through the
// players' MPRIS interface on the session bus. The native side sits behind MediaController; where
// it is not available the absent controller reports "no player" and presses nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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
  bool operator==(const MediaInfo&) const = default;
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

// One top-level window as the walk sees it: its title, and the full path of its process's image
// (nullopt when the process could not be opened).
struct WindowRecord {
  std::string title;
  std::optional<std::string> imagePath;
};

// The walk over the desktop's windows, one window at a time in the system's order, as a fold:
// visitWindow() takes the state so far and the next window and gives the next state; once `done`
// is set the remaining windows change nothing.
struct MediaWalk {
  std::string title;
  std::string artist;
  bool found = false;
  bool playing = false;
  bool done = false;
};

// Windows the walk never looks at (system helpers: "MSCTLS_...", "Default IME", "GDI+ Window"),
// by title; lets the enumerator skip opening their processes.
bool isHelperWindowTitle(std::string_view title);
MediaWalk visitWindow(MediaWalk walk, const WindowRecord& window);
MediaInfo mediaInfoFromWalk(const MediaWalk& walk);
MediaInfo mediaInfoFromWindows(std::span<const WindowRecord> windows);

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
