// Linux: the music players' MPRIS interface (org.mpris.MediaPlayer2.Player) on the session bus,
// through sd-bus. The track shown is Spotify's, as on Windows; the keys go to Spotify when it runs,
// else to the player that is playing, else to the first player on the bus.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/media_controller.h"

namespace tw::host::platform {

struct MprisPlayer {
  std::string busName;         // org.mpris.MediaPlayer2.<name>
  std::string playbackStatus;  // "Playing", "Paused" or "Stopped"
  std::string title;           // xesam:title
  std::string artist;          // xesam:artist, the names joined with ", "
};

bool isSpotifyBusName(const std::string& busName);
// The record of get_media_info from the players on the bus.
MediaInfo mediaInfoFromPlayers(std::span<const MprisPlayer> players);
// The player the keys go to; players.size() when there is none.
size_t controlTarget(std::span<const MprisPlayer> players);

// A controller on the bus at `address` (a D-Bus address), or on the user's session bus when it is
// empty. Each call connects anew and every bus call gives up after a second, so a hung player
// costs at most that.
std::unique_ptr<MediaController> makeMprisMediaController(std::string address = {});

}  // namespace tw::host::platform
