/*
 * Reads the state of the MPRIS players on a D-Bus session bus and sends them playback and volume
 * commands. Each currentTrack or press opens its own connection, lists the player names and reads
 * their properties into MprisPlayer records; plain functions without bus access then choose the
 * record to show or the player to command. A property that cannot be read stays empty, so one bad
 * player does not stop the others from being read. Between calls the controller keeps only the
 * address and, under a mutex, the level that mute restores.
 */
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "host/platform/linux/mpris.h"
#include "host/platform/platform.h"

namespace tw::host::platform {
namespace {

constexpr const char* kPlayerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr uint64_t kCallTimeoutUs = 1'000'000;
constexpr double kVolumeStep = 0.1;

struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// An sd_bus_error freed when it goes out of scope.
struct BusError {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ~BusError() { sd_bus_error_free(&error); }
  sd_bus_error* get() { return &error; }
};

// Takes over an array that sd-bus allocated: each string is copied, then freed, and the array
// itself goes last, so the caller must not touch `strv` again. Null gives an empty list.
std::vector<std::string> takeStrv(char** strv) {
  std::vector<std::string> out;
  if (!strv) return out;
  for (char** s = strv; *s; ++s) {
    out.emplace_back(*s);
    std::free(*s);
  }
  std::free(strv);
  return out;
}

Bus openBus(const std::string& address) {
  sd_bus* raw = nullptr;
  if (address.empty()) {
    if (sd_bus_open_user(&raw) < 0) return nullptr;
    Bus bus(raw);
    sd_bus_set_method_call_timeout(raw, kCallTimeoutUs);
    return bus;
  }
  if (sd_bus_new(&raw) < 0) return nullptr;
  Bus bus(raw);
  // The settings must come before sd_bus_start: being a bus client makes sd-bus send the Hello
  // call that a message bus expects first. On failure `bus` already owns the connection and frees
  // it.
  if (sd_bus_set_address(raw, address.c_str()) < 0 || sd_bus_set_bus_client(raw, 1) < 0 ||
      sd_bus_start(raw) < 0) {
    return nullptr;
  }
  sd_bus_set_method_call_timeout(raw, kCallTimeoutUs);
  return bus;
}

std::vector<std::string> playerNames(sd_bus* bus) {
  BusError error;
  sd_bus_message* raw = nullptr;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListNames", error.get(), &raw, "") < 0) {
    return {};
  }
  Message reply(raw);
  char** strv = nullptr;
  if (sd_bus_message_read_strv(raw, &strv) < 0) return {};
  std::vector<std::string> names = takeStrv(strv);
  std::erase_if(names, [](const std::string& n) { return !n.starts_with(kPlayerPrefix); });
  // ListNames promises no order; sorting keeps the first player, the last resort of controlTarget,
  // the same from call to call: mpv comes before vlc.
  std::sort(names.begin(), names.end());
  return names;
}

// Empty when the call fails, for instance because the player left the bus after ListNames; its
// record then simply has no status.
std::string stringProperty(sd_bus* bus, const std::string& name, const char* property) {
  BusError error;
  char* value = nullptr;
  if (sd_bus_get_property_string(bus, name.c_str(), kObjectPath, kPlayerInterface, property,
                                 error.get(), &value) < 0) {
    return {};
  }
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  // The separator goes in front of a name only once there is text: "Anitta" and "Papatinho" give
  // "Anitta, Papatinho".
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// xesam:title and xesam:artist from the Metadata dictionary; other entries, and entries of an
// unexpected type, are skipped.
void readMetadata(sd_bus* bus, MprisPlayer& player) {
  BusError error;
  sd_bus_message* raw = nullptr;
  if (sd_bus_get_property(bus, player.busName.c_str(), kObjectPath, kPlayerInterface, "Metadata",
                          error.get(), &raw, "a{sv}") < 0) {
    return;
  }
  Message reply(raw);
  if (sd_bus_message_enter_container(raw, 'a', "{sv}") <= 0) return;
  // Zero at the end of the array and a negative error both end the loop; what was read until then
  // stays in `player`.
  while (sd_bus_message_enter_container(raw, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    // Peeking tells the variant's content type without moving the read position, so each branch
    // below can still read or skip the whole value.
    if (sd_bus_message_read(raw, "s", &key) < 0 ||
        sd_bus_message_peek_type(raw, &type, &contents) < 0 || !contents) {
      return;
    }
    const std::string_view k = key ? key : "";
    const std::string_view c = contents;
    if (k == "xesam:title" && c == "s") {
      const char* title = nullptr;
      if (sd_bus_message_read(raw, "v", "s", &title) < 0) return;
      player.title = title ? title : "";
    } else if (k == "xesam:artist" && c == "as") {
      // sd_bus_message_read_strv wants the position on the array itself, so the variant around it
      // is entered and left by hand.
      if (sd_bus_message_enter_container(raw, 'v', "as") < 0) return;
      char** strv = nullptr;
      if (sd_bus_message_read_strv(raw, &strv) < 0) return;
      player.artist = joined(takeStrv(strv));
      if (sd_bus_message_exit_container(raw) < 0) return;
    } else if (sd_bus_message_skip(raw, "v") < 0) {
      return;
    }
    // An entry can only be left once its value is consumed, which is why unwanted values are
    // skipped above and not just ignored.
    if (sd_bus_message_exit_container(raw) < 0) return;
  }
}

std::vector<MprisPlayer> players(sd_bus* bus) {
  std::vector<MprisPlayer> out;
  for (std::string& name : playerNames(bus)) {
    MprisPlayer player;
    player.busName = std::move(name);
    player.playbackStatus = stringProperty(bus, player.busName, "PlaybackStatus");
    readMetadata(bus, player);
    out.push_back(std::move(player));
  }
  return out;
}

class MprisMediaController final : public MediaController {
 public:
  explicit MprisMediaController(std::string address) : address_(std::move(address)) {}

  MediaInfo currentTrack() override {
    Bus bus = openBus(address_);
    if (!bus) return MediaInfo::notFound();
    const std::vector<MprisPlayer> found = players(bus.get());
    return mediaInfoFromPlayers(found);
  }

  void press(MediaKey key) override {
    Bus bus = openBus(address_);
    if (!bus) return;
    const std::vector<MprisPlayer> found = players(bus.get());
    const size_t target = controlTarget(found);
    if (target >= found.size()) return;
    const std::string& name = found[target].busName;
    switch (key) {
      case MediaKey::PlayPause:
        return call(bus.get(), name, "PlayPause");
      case MediaKey::NextTrack:
        return call(bus.get(), name, "Next");
      case MediaKey::PrevTrack:
        return call(bus.get(), name, "Previous");
      case MediaKey::Stop:
        return call(bus.get(), name, "Stop");
      case MediaKey::VolumeUp:
      case MediaKey::VolumeDown:
      case MediaKey::VolumeMute:
        return changeVolume(bus.get(), name, key);
    }
  }

 private:
  static void call(sd_bus* bus, const std::string& name, const char* method) {
    BusError error;
    sd_bus_call_method(bus, name.c_str(), kObjectPath, kPlayerInterface, method, error.get(),
                       nullptr, "");
  }

  // MPRIS has no system volume: the keys change the player's own, and mute remembers the level
  // to come back to.
  void changeVolume(sd_bus* bus, const std::string& name, MediaKey key) {
    BusError error;
    double volume = 0;
    if (sd_bus_get_property_trivial(bus, name.c_str(), kObjectPath, kPlayerInterface, "Volume",
                                    error.get(), 'd', &volume) < 0) {
      return;
    }
    double next = volume;
    // Both steps are held within 0 to 1: 0.95 goes up to 1.0 and 0.05 goes down to 0.
    if (key == MediaKey::VolumeUp) next = std::min(1.0, volume + kVolumeStep);
    if (key == MediaKey::VolumeDown) next = std::max(0.0, volume - kVolumeStep);
    if (key == MediaKey::VolumeMute) {
      std::lock_guard lock(mutex_);
      // Mute toggles on the level the player reports, not on a flag: at 0.6 it stores 0.6 and sets
      // 0, and the next press reads 0 and sets 0.6 again. With nothing stored, a silent player
      // goes to full volume.
      if (volume > 0) {
        unmuted_ = volume;
        next = 0;
      } else {
        next = unmuted_.value_or(1.0);
      }
    }
    BusError setError;
    sd_bus_set_property(bus, name.c_str(), kObjectPath, kPlayerInterface, "Volume", setError.get(),
                        "d", next);
  }

  std::string address_;
  std::mutex mutex_;
  std::optional<double> unmuted_;
};

}  // namespace

// The dot after the name matters: "spotify.instance42" is accepted and "spotifyd" is not.
bool isSpotifyBusName(const std::string& busName) {
  const std::string spotify = std::string(kPlayerPrefix) + "spotify";
  return busName == spotify || busName.starts_with(spotify + ".");
}

MediaInfo mediaInfoFromPlayers(std::span<const MprisPlayer> players) {
  const auto spotify = std::find_if(players.begin(), players.end(), [](const MprisPlayer& p) {
    return isSpotifyBusName(p.busName);
  });
  if (spotify == players.end()) return MediaInfo::notFound();
  // Playing without a title fits neither this nor the next test and ends at the last record, like
  // an unknown or empty status.
  if (spotify->playbackStatus == "Playing" && !spotify->title.empty()) {
    return {true, true, spotify->title,
            spotify->artist.empty() ? "Aguardando Música..." : spotify->artist, "Spotify"};
  }
  if (spotify->playbackStatus == "Paused" || spotify->playbackStatus == "Stopped") {
    return {true, false, "Pausado", "Spotify", "Spotify"};
  }
  return {true, false, "Spotify Aberto", "Aguardando Música...", "Spotify"};
}

// Two passes, so that a paused Spotify at the end of the list still wins over a playing player
// before it.
size_t controlTarget(std::span<const MprisPlayer> players) {
  for (size_t i = 0; i < players.size(); ++i) {
    if (isSpotifyBusName(players[i].busName)) return i;
  }
  for (size_t i = 0; i < players.size(); ++i) {
    if (players[i].playbackStatus == "Playing") return i;
  }
  return players.empty() ? players.size() : 0;
}

std::unique_ptr<MediaController> makeMprisMediaController(std::string address) {
  return std::make_unique<MprisMediaController>(std::move(address));
}

std::unique_ptr<MediaController> makeMediaController() {
  return makeMprisMediaController();
}

}  // namespace tw::host::platform
