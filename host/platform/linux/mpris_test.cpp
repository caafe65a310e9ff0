// The Linux media controller: what the players on the bus mean for the record, and the real
// sd-bus calls against fake players on a session bus of the test's own.
#include "host/platform/linux/mpris.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fake_mpris_player.h"

namespace tw::host::platform {
namespace {

constexpr const char* kSpotify = "org.mpris.MediaPlayer2.spotify";
constexpr const char* kVlc = "org.mpris.MediaPlayer2.vlc";

// Drives mediaInfoFromPlayers with hand-built lists, so no bus is needed; a case's name is printed
// when its record differs.
TEST(MprisRecord, OnlySpotifyIsShownAndItsStatusPicksTheTexts) {
  // Paused and stopped share this record even when a track is known; `open` is for a Spotify that
  // runs but gives no usable status or title.
  const MediaInfo paused{true, false, "Pausado", "Spotify", "Spotify"};
  const MediaInfo open{true, false, "Spotify Aberto", "Aguardando Música...", "Spotify"};
  struct Case {
    const char* name;
    std::vector<MprisPlayer> players;
    MediaInfo info;
  };
  const std::vector<Case> cases = {
      {"no players", {}, MediaInfo::notFound()},
      {"another player playing", {{kVlc, "Playing", "Song", "Band"}}, MediaInfo::notFound()},
      {"a name that only begins like Spotify",
       {{"org.mpris.MediaPlayer2.spotifyd", "Playing", "Song", "Band"}},
       MediaInfo::notFound()},
      {"playing",
       {{kVlc, "Playing", "Other", "Band"}, {kSpotify, "Playing", "Envolver", "Anitta"}},
       {true, true, "Envolver", "Anitta", "Spotify"}},
      {"a second instance's name",
       {{"org.mpris.MediaPlayer2.spotify.instance42", "Playing", "Envolver", "Anitta"}},
       {true, true, "Envolver", "Anitta", "Spotify"}},
      {"playing without an artist",
       {{kSpotify, "Playing", "Podcast", ""}},
       {true, true, "Podcast", "Aguardando Música...", "Spotify"}},
      {"paused with a track", {{kSpotify, "Paused", "Envolver", "Anitta"}}, paused},
      {"stopped", {{kSpotify, "Stopped", "", ""}}, paused},
      {"playing but nothing readable", {{kSpotify, "Playing", "", ""}}, open},
      {"no status", {{kSpotify, "", "", ""}}, open},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mediaInfoFromPlayers(c.players), c.info) << c.name;
  }
}

TEST(MprisRecord, KeysGoToSpotifyElseThePlayingPlayerElseTheFirst) {
  const MprisPlayer spotify{kSpotify, "Paused", "", ""};
  const MprisPlayer vlcPaused{kVlc, "Paused", "", ""};
  const MprisPlayer mpvPlaying{"org.mpris.MediaPlayer2.mpv", "Playing", "", ""};
  // Spotify stands last and is paused, yet index 2 wins over the playing one at 1.
  EXPECT_EQ(controlTarget(std::vector{vlcPaused, mpvPlaying, spotify}), 2u);
  EXPECT_EQ(controlTarget(std::vector{vlcPaused, mpvPlaying}), 1u);
  EXPECT_EQ(controlTarget(std::vector{vlcPaused}), 0u);
  // For an empty list 0 is also its size, which means no player.
  EXPECT_EQ(controlTarget({}), 0u);
}

class MprisBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the daemon reports
    // skipped tests, not failures.
    if (!bus_.available()) GTEST_SKIP() << "dbus-daemon is not installed";
  }
  test::SessionBus bus_;
};

TEST_F(MprisBus, ReadsSpotifyThroughTheBus) {
  // Made before any player exists and used throughout: the later results show that each call looks
  // at the bus afresh.
  auto media = makeMprisMediaController(bus_.address());
  EXPECT_EQ(media->currentTrack(), MediaInfo::notFound());

  test::FakeMprisPlayer vlc(bus_.address(), "vlc", "Playing", "Other", {"Band"});
  test::FakeMprisPlayer spotify(bus_.address(), "spotify", "Playing", "Envolver",
                                {"Anitta", "Papatinho"});
  EXPECT_EQ(media->currentTrack(),
            (MediaInfo{true, true, "Envolver", "Anitta, Papatinho", "Spotify"}));
  spotify.setStatus("Paused");
  EXPECT_EQ(media->currentTrack(), (MediaInfo{true, false, "Pausado", "Spotify", "Spotify"}));
}

TEST_F(MprisBus, KeysCallThePlayerAndChangeItsVolume) {
  test::FakeMprisPlayer vlc(bus_.address(), "vlc", "Playing", "Other", {"Band"});
  auto media = makeMprisMediaController(bus_.address());
  media->press(MediaKey::NextTrack);
  EXPECT_EQ(vlc.state().calls, std::vector<std::string>{"Next"});

  // From here the keys move to Spotify, although it is paused and the other player is playing; the
  // count of 1 below shows that vlc got nothing more.
  test::FakeMprisPlayer spotify(bus_.address(), "spotify", "Paused");
  for (MediaKey key : {MediaKey::PlayPause, MediaKey::PrevTrack, MediaKey::Stop}) {
    media->press(key);
  }
  EXPECT_EQ(spotify.state().calls, (std::vector<std::string>{"PlayPause", "Previous", "Stop"}));
  EXPECT_EQ(vlc.state().calls.size(), 1u);

  media->press(MediaKey::VolumeUp);
  // One step of 0.1 reaching 0.6 means that the fake player starts at 0.5.
  EXPECT_DOUBLE_EQ(spotify.state().volume, 0.6);
  media->press(MediaKey::VolumeMute);
  EXPECT_DOUBLE_EQ(spotify.state().volume, 0.0);
  // The level comes back from the controller's own memory, as the player itself only reports 0 by
  // now.
  media->press(MediaKey::VolumeMute);
  EXPECT_DOUBLE_EQ(spotify.state().volume, 0.6);
  // Six steps would bring 0.6 down to about 0, give or take rounding; the further two show that
  // the lower limit holds at exactly 0 instead of -0.2.
  for (int i = 0; i < 8; ++i) media->press(MediaKey::VolumeDown);
  EXPECT_DOUBLE_EQ(spotify.state().volume, 0.0);
}

}  // namespace
}  // namespace tw::host::platform
