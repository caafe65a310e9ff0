/*
 * Works out what Spotify is playing from a list of window titles, and maps action names to media
 * keys. Each window is folded into a MediaWalk by visitWindow until a playing title sets done;
 * mediaInfoFromWalk then fills the gaps with placeholder texts. The window code makes no system
 * calls, so plain records are enough to drive it.
 */
#include "host/media_controller.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "common/utf8.h"

namespace tw::host {
namespace {

// Titles and image paths are compared in lower case; every text the walk compares with is ASCII.
std::string lowerAscii(std::string_view text) {
  // Bytes outside A-Z stay as they are, so multi-byte UTF-8 characters survive intact.
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Without the white space (Unicode's, not only ASCII's) at both ends.
std::string trim(std::string_view text) {
  // Decoding first lets multi-byte spaces such as NBSP be tested as one code point, and no
  // character is cut in half.
  const std::vector<char32_t> cps = utf8::decode(text);
  size_t begin = 0;
  size_t end = cps.size();
  while (begin < end && isWhiteSpace(cps[begin])) ++begin;
  while (end > begin && isWhiteSpace(cps[end - 1])) --end;
  return utf8::encode({cps.begin() + static_cast<std::ptrdiff_t>(begin),
                       cps.begin() + static_cast<std::ptrdiff_t>(end)});
}

}  // namespace

bool isHelperWindowTitle(std::string_view title) {
  const std::string lower = lowerAscii(title);
  return lower.starts_with("msctls_") || lower.starts_with("default ime") ||
         lower.starts_with("gdi+ window");
}

// The title checks come before the path check, and found is set only once both pass, so another
// program's window or one without an image path leaves the state unchanged.
MediaWalk visitWindow(MediaWalk walk, const WindowRecord& window) {
  if (walk.done || window.title.empty() || isHelperWindowTitle(window.title)) return walk;
  if (!window.imagePath) return walk;
  const std::string path = lowerAscii(*window.imagePath);
  if (path.size() < 11 || !path.ends_with("spotify.exe")) return walk;
  walk.found = true;

  // Spotify titles its window "Artist - Track" while it plays.
  constexpr std::string_view kSeparator = " - ";
  // The first separator splits, so "A - B - C" gives artist "A" and title "B - C".
  if (const size_t at = window.title.find(kSeparator); at != std::string::npos) {
    walk.artist = trim(std::string_view(window.title).substr(0, at));
    walk.title = trim(std::string_view(window.title).substr(at + kSeparator.size()));
    walk.playing = true;
    walk.done = true;
    return walk;
  }
  // Paused or idle it is "Spotify" or "Spotify Premium" and the like.
  const std::string lower = lowerAscii(window.title);
  // The trailing space in the prefix keeps out longer words that merely begin with "spotify". An
  // idle title leaves done unset, so a later window with a track can still overwrite "Pausado".
  if ((lower == "spotify" || lower.starts_with("spotify ")) && walk.title.empty()) {
    walk.title = "Pausado";
    walk.artist = "Spotify";
    walk.playing = false;
  }
  return walk;
}

MediaInfo mediaInfoFromWalk(const MediaWalk& walk) {
  if (!walk.found) return MediaInfo::notFound();
  // Two cases reach the placeholders: a Spotify window with no recognised title, and a track with
  // one side blank, such as " - Faixa", which keeps playing true.
  return MediaInfo{true, walk.playing, walk.title.empty() ? "Spotify Aberto" : walk.title,
                   walk.artist.empty() ? "Aguardando Música..." : walk.artist, "Spotify"};
}

MediaInfo mediaInfoFromWindows(std::span<const WindowRecord> windows) {
  MediaWalk walk;
  for (const WindowRecord& window : windows) {
    walk = visitWindow(std::move(walk), window);
    if (walk.done) break;
  }
  return mediaInfoFromWalk(walk);
}

MediaInfo MediaInfo::notFound() {
  return MediaInfo{false, false, "Nenhum Player Detectado", "Abra o Spotify no Windows", ""};
}

std::string mediaInfoJson(const MediaInfo& info) {
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the output.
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
    // Several names can share a key: "prev" and "previous" both give PrevTrack. The match is
    // case-sensitive, so "Next" finds nothing.
    if (name == action) return key;
  }
  return std::nullopt;
}

}  // namespace tw::host
