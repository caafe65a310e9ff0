#include "game/render/radar_minimap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"
#include "game/net/client/remote_players.h"
#include "game/render/terrain_painter.h"
#include "game/render/terrain_thumbs.h"

namespace tw::render {
namespace {

using namespace radar;

// Offsets are world px from the player; yaw turns the map so that the camera's up is up.
TEST(RadarBlip, TurnsWithTheCameraAndClampsToTheRim) {
  const double k = 100 * kScale;               // 100 world px on the radar
  const double edge = (kRadius - 6) / kScale;  // world px that land exactly on the player rim
  struct Case {
    double dx, dy, yaw;
    std::optional<double> rim;
    double x, y;
    bool atRim;
  };
  const Case cases[] = {
      {100, 0, 0, {}, kCentre + k, kCentre, false},     // east is right
      {0, -100, 0, {}, kCentre, kCentre - k, false},    // north is up
      {0, -100, 90, {}, kCentre - k, kCentre, false},   // turned 90: north is left
      {100, 0, 90, {}, kCentre, kCentre - k, false},    // ... and east is up
      {0, -100, 180, {}, kCentre, kCentre + k, false},  // turned round: north is down
      {0, -100, -90, {}, kCentre + k, kCentre, false},  // the other way: right
      {400, 0, 0, kRadius - 6, kCentre + kRadius - 6, kCentre, true},  // far: held at the rim
      {0, -400, 90, kRadius - 6, kCentre - (kRadius - 6), kCentre, true},
      {edge, 0, 0, kRadius - 6, kCentre + kRadius - 6, kCentre, false},  // on the rim: kept
      {edge + 0.01, 0, 0, kRadius - 6, kCentre + kRadius - 6, kCentre, true},
      {400, 0, 0, {}, kCentre + 400 * kScale, kCentre, false},  // without a rim nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " yaw " << c.yaw);
    const RadarBlip b = radarBlip(c.dx, c.dy, c.yaw, c.rim);
    EXPECT_NEAR(b.x, c.x, 1e-6);
    EXPECT_NEAR(b.y, c.y, 1e-6);
    EXPECT_EQ(b.atRim, c.atRim);
  }
}

TEST(RadarCompass, LettersFollowTheYaw) {
  const double r = kRadius - 10;
  struct Case {
    double angle, yaw, x, y;
  };
  const Case cases[] = {
      {-90, 0, kCentre, kCentre - r},   // N up
      {0, 0, kCentre + r, kCentre},     // E right
      {-90, 90, kCentre - r, kCentre},  // camera turned 90: N left
      {180, 90, kCentre, kCentre + r},  // ... W down
      {90, 90, kCentre + r, kCentre},   // ... S right
  };
  for (const Case& c : cases) {
    const PixelPoint p = cardinalPosition(c.angle, c.yaw);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.angle << " yaw " << c.yaw;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.angle << " yaw " << c.yaw;
  }
}

TEST(RadarMarks, EntityTypesByKind) {
  struct Case {
    const char* type;
    const char* id;
    RadarMark mark;
  };
  const Case cases[] = {
      {"cyber-building", "", RadarMark::Building},
      {"l-mansion-roof", "", RadarMark::Building},
      {"anything", "condo-12", RadarMark::Building},
      {"anything", "x-condo-12", RadarMark::None},
      {"soccer-field", "", RadarMark::Field},
      {"grand-church", "", RadarMark::Landmark},
      {"tidewell-customs-garage", "", RadarMark::Landmark},
      {"tuning-sedan", "", RadarMark::ParkedVehicle},
      {"military-cargo-plane", "", RadarMark::ParkedVehicle},
      {"police-cruiser", "", RadarMark::None},  // not among the parked blips
      {"pine-tree", "", RadarMark::None},
  };
  for (const Case& c : cases) EXPECT_EQ(radarMarkFor(c.type, c.id), c.mark) << c.type;
}

uint32_t rgbOf(uint32_t p) {
  return p & 0xFFFFFF;
}

class RadarFrameTest : public ::testing::Test, public actors::testing::TestWorld {
 protected:
  RadarFrameTest() {
    player.setPosition(0, 0, 0);
    radar.inputs.player = &player;
    radar.inputs.world = &world;
    radar.inputs.remotePlayers = &remotes;
  }
  world::Entity& parked(std::string_view type, double x, double y) {
    if (!world.getModel(type)) {
      models::ModelMetadata meta;
      meta.category = "vehicle";
      world.registerModel(type, actors::testing::solidBlock(8, 8, 4), meta);
    }
    return world.addEntity(type, x, y);
  }
  net::RemotePlayer& remote(std::string id, double x, double y) {
    net::RemotePlayer& rp = remotes[id];
    rp.id = id;
    rp.x = x;
    rp.y = y;
    rp.color = "#112233";
    return rp;
  }
  uint32_t at(double x, double y) const {
    return radar.image().at(static_cast<int>(x), static_cast<int>(y));
  }

  actors::PlayerController player{world, clock, rng};
  std::map<std::string, net::RemotePlayer, std::less<>> remotes;
  RadarMinimap radar;
};

TEST_F(RadarFrameTest, ParkedCarsShowUnlessSomeoneDrivesThem) {
  // Blips off the cross hairs, which tint the pixels under them.
  parked("tuning-sedan", 100, 40);                          // free
  world::Entity& taken = parked("tuning-sedan", -100, 40);  // a remote player drives it
  remote("p2", 0, 150).occupiedEntityId = taken.idText();
  radar.render(0, 0);
  EXPECT_EQ(rgbOf(at(kCentre + 100 * kScale, kCentre + 40 * kScale)), 0x00aaffu);  // #ffaa00
  EXPECT_NE(rgbOf(at(kCentre - 100 * kScale, kCentre + 40 * kScale)), 0x00aaffu);
}

TEST_F(RadarFrameTest, TurnedNinetyDegreesNorthIsLeft) {
  parked("jeep", 30, -100);  // north, a little east
  radar.render(90, 0);
  EXPECT_EQ(rgbOf(at(kCentre - 100 * kScale, kCentre - 30 * kScale)), 0x00aaffu);
  EXPECT_NE(rgbOf(at(kCentre + 30 * kScale, kCentre - 100 * kScale)), 0x00aaffu);
  const auto& labels = radar.labels();
  const auto n =
      std::find_if(labels.begin(), labels.end(), [](const HudLabel& l) { return l.text == "N"; });
  ASSERT_NE(n, labels.end());
  EXPECT_NEAR(n->x, kCentre - (kRadius - 10), 1e-9);
  EXPECT_NEAR(n->y, kCentre, 1e-9);
}

TEST_F(RadarFrameTest, FarPlayerSitsOnTheRimAndAWantedOneIsRingedForOfficers) {
  remote("far", 320, 240);  // 400 px away, direction (0.8, 0.6)
  radar.inputs.wantedLevel = [](std::string_view id) { return id == "far" ? 2 : 0; };
  radar.render(0, 0);
  const double rim = kRadius - 6;
  EXPECT_EQ(rgbOf(at(kCentre + 0.8 * rim, kCentre + 0.6 * rim)), 0x332211u);
  // The ring's radius at clock 0 is 7 px (2 px wide): none off duty, one for an officer.
  const double ring = rim - 7;
  EXPECT_NE(rgbOf(at(kCentre + 0.8 * ring, kCentre + 0.6 * ring)), 0x4444efu);
  player.duty = "police";
  radar.render(0, 0);
  EXPECT_EQ(rgbOf(at(kCentre + 0.8 * ring, kCentre + 0.6 * ring)), 0x4444efu);  // #ef4444
}

TEST_F(RadarFrameTest, NothingWithoutAPlayerAndRedrawEvery55Ms) {
  radar.inputs.player = nullptr;
  EXPECT_TRUE(radar.due(0));
  radar.render(0, 1000);
  EXPECT_EQ(at(kCentre, kCentre), 0u);
  EXPECT_FALSE(radar.due(1054.9));
  EXPECT_TRUE(radar.due(1055));
}

}  // namespace
}  // namespace tw::render

namespace tw::render {
namespace {

// A painted chunk shrinks to one pixel per 4 x 4 (averaged); unpainted chunks read as missing.
TEST(TerrainThumbs, ShrinksChunksAndReadsBackByTerrainPixel) {
  models::Slice chunk(kChunkImagePx, kChunkImagePx);
  std::fill(chunk.pixels.begin(), chunk.pixels.end(), 0xFF102030u);
  for (int y = 4; y < 8; ++y) {
    for (int x = 8; x < 12; ++x) chunk.at(x, y) = (x < 10) ? 0xFF000000u : 0xFF0000FFu;
  }
  TerrainThumbs thumbs;
  thumbs.put(1, 0, chunk);
  EXPECT_EQ(thumbs.at(256 + 3, 5), 0xFF102030u);
  EXPECT_EQ(thumbs.at(256 + 9.5, 7.9), 0xFF000080u);  // half black, half red: averaged
  EXPECT_EQ(thumbs.at(256 + 12, 7.9), 0xFF102030u);   // the next block
  EXPECT_EQ(thumbs.at(255.9, 5), std::nullopt);       // chunk 0 was never painted
  EXPECT_EQ(thumbs.at(512, 5), std::nullopt);
  uint32_t row[3];
  thumbs.sampleRow(250, 5, 4, 0, 3, row);  // 250 (missing), 254 (missing), 258
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[2], 0xFF102030u);
}

}  // namespace
}  // namespace tw::render
