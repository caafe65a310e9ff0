#include "server/vehicle_life.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "server/city_server.h"

namespace tw::server {
namespace {

using nlohmann::json;

struct Outboxes final : Outbox {
  std::vector<std::pair<SessionId, std::string>> sent;
  void send(SessionId id, const SharedText& text) override { sent.emplace_back(id, *text); }
  void disconnect(SessionId) override {}
  std::vector<json> to(SessionId id, std::string_view type) const {
    std::vector<json> out;
    for (const auto& [sid, text] : sent) {
      json m = json::parse(text);
      if (sid == id && m["type"] == type) out.push_back(std::move(m));
    }
    return out;
  }
};

VehicleSeats parked(std::string id, std::string type, double x, double y, double angle = 0) {
  VehicleSeats v;
  v.state.vehicleId = std::move(id);
  v.state.uniqueId = "u_" + v.state.vehicleId;
  v.state.vehicleType = std::move(type);
  v.state.x = x;
  v.state.y = y;
  v.state.angle = angle;
  v.maxPassengers = 1;
  v.reach = 40;
  return v;
}

// 64 x 64 tiles of 16 px around the origin; water over x in [0, 256), everywhere else dry.
WaterMap sea() {
  std::vector<bool> water(64 * 64);
  for (int ty = 0; ty < 64; ++ty) {
    for (int tx = 32; tx < 48; ++tx) water[ty * 64 + tx] = true;
  }
  return WaterMap(64, 64, 16, std::move(water));
}

// Ana (session 1) and Beto (session 2) in a city with a sedan on the shore, one in the water, a
// boat in the water and a sedan the map parks in the water, with a respawn time of 3 s.
struct City {
  City() {
    city.vehicleLife().setWater(sea());
    VehicleSeats drowned = parked("drowned", "classic-sedan", 100, 40, 180);
    drowned.respawnTime = 3;
    city.setMap(
        "{}", {parked("shore", "classic-sedan", -40, 0, 90), parked("wet", "classic-sedan", 40, 0),
               parked("boat", "speed-boat", 60, 0), drowned});
    for (SessionId s : {1, 2}) {
      city.open(s);
      city.message(s, net::buildProfile({s == 1 ? "Ana" : "Beto", "#123456", {}, {}, {}}));
      net::PlayerUpdate u;
      u.x = s == 1 ? -40 : 40;
      u.y = 10;
      city.message(s, net::buildUpdate(u));
    }
  }
  void board(SessionId s, const std::string& vehicle, const std::string& role = "driver") {
    city.message(s, net::buildVehicleEnter({vehicle, "", role, 0, 0, 0}));
  }
  // Whether Beto hears of it.
  bool report(SessionId s, const std::string& vehicle) {
    const size_t before = out.to(2, "vehicle_destroyed").size();
    city.message(s, json{{"type", "vehicle_destroyed"},
                         {"vehicleId", vehicle},
                         {"vehicleType", "classic-sedan"},
                         {"x", 1.25},
                         {"y", 2},
                         {"cause", "sunken"},
                         {"isSunken", true}}
                        .dump());
    return out.to(2, "vehicle_destroyed").size() > before;
  }
  // The vehicles a player joining now is told of.
  std::vector<std::string> welcomed() {
    city.open(9);
    city.message(9, net::buildProfile({"Caio", "#123456", {}, {}, {}}));
    std::vector<std::string> ids;
    const json welcome = out.to(9, "welcome").back();
    for (const json& v : welcome["vehicles"]) ids.push_back(v["vehicleId"]);
    city.close(9);
    return ids;
  }
  void wait(double ms) {
    clock.advance(ms);
    city.tick();
  }

  FakeClock clock{1000};
  Outboxes out;
  CityServer city{CitySettings{}, nullptr, clock, out};
};

TEST(LostVehicles, WhoMayReportAVehicleLost) {
  struct Case {
    const char* what;
    const char* vehicle;
    const char* anaSeat;  // Ana's seat in it before the report ("" for none)
    SessionId reporter;
    bool accepted;
  } cases[] = {
      {"its driver, on dry land", "shore", "driver", 1, true},
      {"a stranger, on dry land", "shore", "", 2, false},
      {"a passenger, on dry land", "shore", "passenger", 1, false},
      {"a stranger, unattended on water", "wet", "", 2, true},
      {"a stranger, someone else driving it on water", "wet", "driver", 2, false},
      {"a stranger, a boat on water", "boat", "", 2, false},
      {"a stranger, a vehicle the city lacks", "nowhere", "", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    City w;
    if (*c.anaSeat) {
      w.board(1, c.vehicle, c.anaSeat);
      ASSERT_EQ(w.out.to(1, "vehicle_enter_ack").size(), 1u);
    }
    const uint64_t refused = w.city.counters().refused;
    EXPECT_EQ(w.report(c.reporter, c.vehicle), c.accepted);
    const VehicleSeats* v = w.city.vehicle(c.vehicle);
    EXPECT_EQ(v && v->destroyed, c.accepted);
    EXPECT_EQ(w.city.counters().refused, refused + (c.accepted ? 0 : 1));
  }
}

// The driver takes the car under: everyone hears it once with the server's own fields, the seats
// are free, nobody can board it, a joining player is not told of it; 15 s later it is parked where
// the map had it, with a full tank, and listed again.
TEST(LostVehicles, LostOnceThenBackAtTheMapPose) {
  City w;
  w.board(1, "shore");
  w.board(2, "shore", "passenger");
  ASSERT_EQ(w.out.to(2, "vehicle_enter_ack").size(), 1u);
  net::PlayerUpdate drive;
  drive.mode = "vehicle";
  drive.vehicleId = "shore";
  drive.x = -30;
  drive.y = 5;
  drive.fuel = 20;
  w.city.message(1, net::buildUpdate(drive));
  ASSERT_EQ(w.city.vehicle("shore")->state.x, -30);

  ASSERT_TRUE(w.report(1, "shore"));
  EXPECT_FALSE(w.report(1, "shore"));  // once
  EXPECT_FALSE(w.report(2, "shore"));
  for (SessionId s : {1, 2}) {
    const std::vector<json> gone = w.out.to(s, "vehicle_destroyed");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0]["vehicleId"], "shore");
    EXPECT_EQ(gone[0]["uniqueId"], "u_shore");
    EXPECT_EQ(gone[0]["vehicleType"], "classic-sedan");
    EXPECT_EQ(gone[0]["x"], -30);  // where the server last had it, not the claim
    EXPECT_EQ(gone[0]["y"], 5);
    EXPECT_EQ(gone[0]["cause"], "sunken");
    EXPECT_EQ(gone[0]["isSunken"], true);
  }
  const VehicleSeats& v = *w.city.vehicle("shore");
  EXPECT_FALSE(v.state.driverId);
  EXPECT_TRUE(v.state.passengers.empty());
  // Both are on foot for the server: their next moves on foot are taken, a seat claim is not.
  const uint64_t refused = w.city.counters().refused;
  for (SessionId s : {1, 2}) {
    net::PlayerUpdate swim;
    swim.x = -30;
    swim.y = 37;
    swim.isSwimming = true;
    w.city.message(s, net::buildUpdate(swim));
  }
  EXPECT_EQ(w.city.counters().refused, refused);
  EXPECT_EQ(w.city.counters().refusedMoves, 0u);
  w.board(2, "shore");
  EXPECT_EQ(w.out.to(2, "vehicle_enter_denied").size(), 1u);
  const std::vector<std::string> without = w.welcomed();
  EXPECT_EQ(std::count(without.begin(), without.end(), "shore"), 0);

  w.wait(14999);
  EXPECT_TRUE(w.out.to(2, "vehicle_respawn").empty());
  w.wait(1);
  for (SessionId s : {1, 2}) {
    const std::vector<json> back = w.out.to(s, "vehicle_respawn");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]["id"], "shore");
    EXPECT_EQ(back[0]["vehicleId"], "shore");
    EXPECT_EQ(back[0]["uniqueId"], "u_shore");
    EXPECT_EQ(back[0]["vehicleType"], "classic-sedan");
    EXPECT_EQ(back[0]["x"], -40);
    EXPECT_EQ(back[0]["y"], 0);
    EXPECT_EQ(back[0]["angle"], 90);
  }
  EXPECT_FALSE(v.destroyed);
  EXPECT_EQ(v.state.fuel, 100);
  const std::vector<std::string> with = w.welcomed();
  EXPECT_EQ(std::count(with.begin(), with.end(), "shore"), 1);
  w.wait(60000);
  EXPECT_EQ(w.out.to(2, "vehicle_respawn").size(), 1u);
  // Lost again, it comes back again.
  w.board(1, "shore");
  ASSERT_TRUE(w.report(1, "shore"));
}

// A vehicle whose map pose is water comes back on the nearest dry land, after its own respawn
// time; a server setting overrides every vehicle's time.
TEST(LostVehicles, BackOnDryLandAfterItsOwnTime) {
  City w;
  ASSERT_TRUE(w.report(2, "drowned"));
  EXPECT_FALSE(w.report(1, "drowned"));  // every game sees it go under; one report counts
  EXPECT_FALSE(w.report(2, "drowned"));
  w.wait(2999);
  EXPECT_TRUE(w.out.to(2, "vehicle_respawn").empty());
  w.wait(1);
  const std::vector<json> back = w.out.to(2, "vehicle_respawn");
  ASSERT_EQ(back.size(), 1u);
  // From (100, 40) every ring point is water up to 140 px, where due west is the shore.
  EXPECT_EQ(back[0]["x"], -40);
  EXPECT_EQ(back[0]["y"], 40);
  EXPECT_EQ(back[0]["angle"], 180);

  CitySettings quick;
  quick.vehicleRespawnSeconds = 0.5;
  FakeClock clock{1000};
  Outboxes out;
  CityServer city{quick, nullptr, clock, out};
  city.vehicleLife().setWater(sea());
  city.setMap("{}", {parked("wet", "classic-sedan", 40, 0)});
  city.open(1);
  city.message(1, net::buildProfile({"Ana", "#123456", {}, {}, {}}));
  city.message(
      1, json{{"type", "vehicle_destroyed"}, {"vehicleId", "wet"}, {"isSunken", true}}.dump());
  ASSERT_EQ(out.to(1, "vehicle_destroyed").size(), 1u);
  clock.advance(499);
  city.tick();
  EXPECT_TRUE(out.to(1, "vehicle_respawn").empty());
  clock.advance(1);
  city.tick();
  EXPECT_EQ(out.to(1, "vehicle_respawn").size(), 1u);
}

}  // namespace
}  // namespace tw::server
