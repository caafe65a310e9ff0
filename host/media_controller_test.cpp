// The window walk that reads Spotify's track from the desktop's window titles.
#include "host/media_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw::host {
namespace {

// Mixed case on purpose: the walk must lower the path before it compares the image name.
constexpr const char* kSpotify = "C:\\Users\\Rafa\\AppData\\Roaming\\Spotify\\Spotify.exe";

// Takes the title first, then the artist, the reverse of their order in the window title: "Anitta
// - Envolver" is playing("Envolver", "Anitta").
MediaInfo playing(const char* title, const char* artist) {
  return {true, true, title, artist, "Spotify"};
}

TEST(MediaWindowWalk, ReadsSpotifyFromItsWindowTitles) {
  // Both states are available but not playing. They differ in whether an idle title was recognised
  // (paused) or only the process was (open).
  const MediaInfo paused{true, false, "Pausado", "Spotify", "Spotify"};
  const MediaInfo open{true, false, "Spotify Aberto", "Aguardando Música...", "Spotify"};
  struct Case {
    const char* name;
    std::vector<WindowRecord> windows;
    MediaInfo info;
  };
  // Rows with several windows test the fold. "Spotify Free" sets the paused texts without ending
  // the walk, so "Ludmilla - Cheguei" replaces them; "A - First" ends it, so neither "B - Second"
  // nor "Spotify" is read. "Configurações" marks Spotify as found but leaves the title empty,
  // which is why a following "Spotify" still gives paused. The helper rows carry Spotify's own
  // path, so only the title filter can reject them: without it "Default IME - x" would read as
  // track "x" by "Default IME".
  const std::vector<Case> cases = {
      {"no windows", {}, MediaInfo::notFound()},
      {"playing", {{"Anitta - Envolver", kSpotify}}, playing("Envolver", "Anitta")},
      {"two separators: the first splits",
       {{"Artist - Song - Remastered 2011", kSpotify}},
       playing("Song - Remastered 2011", "Artist")},
      {"white space around the parts, NBSP included",
       {{"  Nação Zumbi\u00a0 -  Maracatu Atômico\t", kSpotify}},
       playing("Maracatu Atômico", "Nação Zumbi")},
      {"paused", {{"Spotify", kSpotify}}, paused},
      {"paused, a premium title", {{"Spotify Premium", kSpotify}}, paused},
      {"a word that only begins like it", {{"Spotifyzinho", kSpotify}}, open},
      {"only other Spotify windows", {{"Configurações", kSpotify}}, open},
      {"a separator in another program's window does not count",
       {{"Song - Artist - Notepad", "C:\\Windows\\notepad.exe"}},
       MediaInfo::notFound()},
      {"a process that could not be opened", {{"A - B", std::nullopt}}, MediaInfo::notFound()},
      {"the image name in any case", {{"A - B", "C:\\SPOTIFY\\SPOTIFY.EXE"}}, playing("B", "A")},
      {"a bare image name", {{"A - B", "spotify.exe"}}, playing("B", "A")},
      {"a path that only ends near it", {{"A - B", "C:\\spotify.exe.bak"}}, MediaInfo::notFound()},
      {"system helper windows are skipped",
       {{"MSCTLS_PROGRESS32 - x", kSpotify},
        {"Default IME - x", kSpotify},
        {"GDI+ Window (Spotify.exe)", kSpotify}},
       MediaInfo::notFound()},
      {"an empty title is skipped", {{"", kSpotify}}, MediaInfo::notFound()},
      {"paused first, then the playing window wins",
       {{"Spotify Free", kSpotify}, {"Ludmilla - Cheguei", kSpotify}},
       playing("Cheguei", "Ludmilla")},
      {"the first track read ends the walk",
       {{"A - First", kSpotify}, {"B - Second", kSpotify}, {"Spotify", kSpotify}},
       playing("First", "A")},
      {"an idle title after another Spotify window still reads as paused",
       {{"Configurações", kSpotify}, {"Spotify", kSpotify}},
       paused},
      {"a separator with nothing before it",
       {{" - Faixa", kSpotify}},
       {true, true, "Faixa", "Aguardando Música...", "Spotify"}},
  };
  // MediaInfo's defaulted operator== compares all five fields, so a wrong placeholder text or
  // player name fails a row as surely as a wrong track.
  for (const Case& c : cases) {
    EXPECT_EQ(mediaInfoFromWindows(c.windows), c.info) << c.name;
  }
}

TEST(MediaWindowWalk, RecordKeysInOrder) {
  // Comparing the whole string pins the key order and the compact form, which a comparison of
  // parsed JSON would miss.
  EXPECT_EQ(mediaInfoJson(MediaInfo::notFound()),
            R"({"is_available":false,"is_playing":false,"title":"Nenhum Player Detectado",)"
            R"("artist":"Abra o Spotify no Windows","player_name":""})");
}

}  // namespace
}  // namespace tw::host
