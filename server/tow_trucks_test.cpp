/*
 * Drives the tow trucks through a whole CityServer, the way a client would: sessions join, send
 * updates and ask for trucks as protocol messages. FakeOutbox records what the server sends back
 * and FakeClock moves only when a test advances it, so cooldowns and expiry can be checked to the
 * millisecond. A player must join and send an update before asking, since the server places trucks
 * by the position it last accepted. Results are read both from the recorded answers and from the
 * city's own vehicle table.
 */
#include "server/tow_trucks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "game/actors/vehicle_catalog.h"
#include "server/city_server.h"

namespace tw::server {
namespace {

using nlohmann::json;

// Keeps every message in sending order, for all sessions together. The queries parse and filter
// that list on each call and nothing clears it, so counts cover the whole test so far.
struct FakeOutbox final : Outbox {
  std::vector<std::pair<SessionId, std::string>> sent;
  // Stores a copy of the text, so the record does not depend on how long the server keeps the
  // shared one.
  void send(SessionId id, const SharedText& text) override { sent.emplace_back(id, *text); }
  void disconnect(SessionId) override {}
  std::vector<json> to(SessionId id, std::string_view type) const {
    std::vector<json> out;
    for (const auto& [sid, text] : sent) {
      if (sid != id) continue;
      json m = json::parse(text);
      if (m["type"] == type) out.push_back(std::move(m));
    }
    return out;
  }
  size_t count(SessionId id, std::string_view type) const { return to(id, type).size(); }
};

// The assignment runs from right to left: uniqueId takes the moved string and vehicleId copies it
// from there, so both hold the same id.
VehicleSeats parkedCar(std::string id, double x, double y) {
  VehicleSeats v;
  v.state.vehicleId = v.state.uniqueId = std::move(id);
  v.state.vehicleType = "tuning-sedan";
  v.state.x = x;
  v.state.y = y;
  v.maxPassengers = 1;
  v.reach = 40;
  return v;
}

// Leaves the mode and the swimming, parachute and freefall flags at their defaults, which the
// tests rely on as the state of a player on foot.
net::PlayerUpdate onFoot(double x, double y, double angle = 0) {
  net::PlayerUpdate u;
  u.x = x;
  u.y = y;
  u.angle = angle;
  return u;
}

// The city with a parked car at the origin and a pond (no ground fits) east of x = 1000.
class TowTest : public ::testing::Test {
 public:
  // The two times are set here because the tests count on them: 15 s left after 5 s, and removal
  // at exactly 180000 ms.
  void SetUp() override {
    settings.towCooldownSeconds = 20;
    settings.towAbandonSeconds = 180;
    city = std::make_unique<CityServer>(settings, nullptr, clock, out);
    // Stands in for the ground check only. Parked vehicles still block a spot, as the test beside
    // car1 shows.
    city->groundFits = [](std::string_view, double x, double, double, double) { return x < 1000; };
    city->setMap("{}", {parkedCar("car1", 0, 0)});
  }
  // Returns the player id the server assigned, taken from the welcome. The welcome must already be
  // recorded when message returns, as back() needs at least one entry.
  std::string join(SessionId sid, const std::string& name) {
    city->open(sid);
    net::Profile p;
    p.name = name;
    city->message(sid, net::buildProfile(p));
    return out.to(sid, net::type::kWelcome).back()["playerId"].get<std::string>();
  }
  void update(SessionId sid, const net::PlayerUpdate& u) {
    city->message(sid, net::buildUpdate(u));
  }
  // Asks with the given claim of where the player stands (the server does not take it).
  void ask(SessionId sid, double claimX = 0, double claimY = 0) {
    city->message(sid, net::buildTowTruckRequest({claimX, claimY, 0}));
  }
  // An empty string means no denial so far, which lets the table of cases use an empty reason for
  // success. Since it reads the latest denial, one from an earlier request still shows after a
  // later success.
  std::string lastDenial(SessionId sid) const {
    const auto d = out.to(sid, net::type::kTowTruckDenied);
    return d.empty() ? std::string() : d.back()["reason"].get<std::string>();
  }
  std::optional<json> lastAck(SessionId sid) const {
    const auto a = out.to(sid, net::type::kTowTruckAck);
    if (a.empty()) return std::nullopt;
    return a.back();
  }

  CitySettings settings;
  FakeClock clock{1000, 1765000000000};
  FakeOutbox out;
  std::unique_ptr<CityServer> city;
};

TEST(TowTruckSpots, BesideThePlayerFirstThenBehindAndAhead) {
  // Facing east (0°): the right hand is south (+y), the left north, behind west.
  const auto east = TowTrucks::candidateSpots(100, 100, 0);
  // The checks below index up to 5, so a shorter list has to stop the test here.
  ASSERT_GE(east.size(), 6u);
  EXPECT_EQ(east[0], (std::pair<double, double>{100, 126}));
  EXPECT_EQ(east[1], (std::pair<double, double>{100, 74}));
  // Index 4 is the offset (180, 44), straight behind: 100 - 44 = 56. Index 5 is the same distance
  // ahead, 100 + 44 = 144.
  EXPECT_EQ(east[4], (std::pair<double, double>{56, 100}));
  EXPECT_EQ(east[5], (std::pair<double, double>{144, 100}));
  // Facing north (90°) the right hand is east.
  EXPECT_EQ(TowTrucks::candidateSpots(0, 0, 90)[0], (std::pair<double, double>{26, 0}));
}

TEST_F(TowTest, RequestsAreRefusedWithAReasonUnlessOnFootOnDryGround) {
  struct Case {
    const char* what;
    std::function<void(TowTest&, SessionId)> setup;
    std::string reason;  // empty: a truck is placed
  };
  const auto at = [](double x, double y) {
    return [=](TowTest& t, SessionId sid) { t.update(sid, onFoot(x, y)); };
  };
  // Starts from the position where a truck is granted and changes one thing, so that change alone
  // explains the refusal.
  const auto with = [](std::function<void(net::PlayerUpdate&)> change) {
    return [=](TowTest& t, SessionId sid) {
      net::PlayerUpdate u = onFoot(300, 0);
      change(u);
      t.update(sid, u);
    };
  };
  const Case cases[] = {
      {"on foot on dry ground", at(300, 0), ""},
      {"no position yet", [](TowTest&, SessionId) {},
       "Posição desconhecida; tente de novo em instantes."},
      {"at the wheel",
       [](TowTest& t, SessionId sid) {
         // Standing at the car's own position puts the player within its reach. No update with
         // another mode follows, so the refusal comes from the seat the server recorded and not
         // from the mode.
         t.update(sid, onFoot(0, 0));
         t.city->message(sid, net::buildVehicleEnter({"car1", "tuning-sedan", "driver", 0, 0, 0}));
       },
       "Saia do veículo antes de pedir um guincho."},
      {"swimming", with([](net::PlayerUpdate& u) { u.isSwimming = true; }),
       "Você precisa estar a pé em terra firme para pedir um guincho."},
      {"under a parachute", with([](net::PlayerUpdate& u) { u.isParachuting = true; }),
       "Você precisa estar a pé em terra firme para pedir um guincho."},
      {"nowhere the truck fits", at(1100, 0), "Não há espaço livre ao seu lado para o guincho."},
  };
  // Each case gets a new session and player, so no cooldown, seat or position carries over from
  // the case before. In the last case the player stands at x = 1100, and even the farthest spot
  // behind, 1100 - 58 = 1042, is still in the pond.
  SessionId sid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++sid;
    join(sid, "p" + std::to_string(sid));
    c.setup(*this, sid);
    ask(sid);
    // The two checks together demand exactly one kind of answer: a denial with this text, or a
    // truck and no denial.
    EXPECT_EQ(lastDenial(sid), c.reason);
    EXPECT_EQ(lastAck(sid).has_value(), c.reason.empty());
    // Leaving also takes away the empty truck the first case placed and frees the seat in car1.
    city->close(sid);
  }
}

TEST_F(TowTest, TheTruckGoesWhereTheServerLastSawThePlayerClearOfParkedCars) {
  join(1, "Ana");
  // Facing east right beside the parked car to the south: the right hand is taken, the left free.
  update(1, onFoot(0, -30, 0));
  ask(1, 800, 800);  // the claim is not where the truck goes
  const auto ack = lastAck(1);
  ASSERT_TRUE(ack) << lastDenial(1);
  // The right-hand spot would be (0, -30 + 26) = (0, -4), on top of the car at the origin. The
  // next candidate, on the left, is (0, -30 - 26) = (0, -56).
  const double x = (*ack)["x"], y = (*ack)["y"];
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -56);  // 26 px to the left (north)
  EXPECT_EQ((*ack)["vehicleType"], "tow-truck");
  EXPECT_EQ((*ack)["angle"], 0);
  EXPECT_TRUE((*ack)["driverId"].is_null());
  // The city's own entry must agree with the answer the player got.
  const VehicleSeats* truck = city->vehicle((*ack)["vehicleId"].get<std::string>());
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->state.x, 0);
  EXPECT_EQ(truck->maxPassengers, actors::getVehicleCapacity("tow-truck").maxPassengers);
}

TEST_F(TowTest, EveryoneSeesTheTruckALateJoinerGetsItAndTheRequesterTakesTheWheel) {
  join(1, "Ana");
  join(2, "Beto");
  update(1, onFoot(300, 0));
  ask(1);
  const auto ack = lastAck(1);
  ASSERT_TRUE(ack);
  const std::string truckId = (*ack)["vehicleId"];
  // The other player is told; the requester has it from its answer.
  const auto spawned = out.to(2, net::type::kVehicleSpawned);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0]["vehicleId"], truckId);
  EXPECT_EQ(spawned[0]["x"], (*ack)["x"]);
  EXPECT_EQ(out.count(1, net::type::kVehicleSpawned), 0u);

  join(3, "Caio");
  const json welcome = out.to(3, net::type::kWelcome).back();
  // The welcome also lists other vehicles, such as car1, so the truck is searched for by id and
  // not by place.
  bool listed = false;
  for (const json& v : welcome["vehicles"]) listed |= v["vehicleId"] == truckId;
  EXPECT_TRUE(listed);

  // The seat is the seat table's, as for any vehicle.
  city->message(1, net::buildVehicleEnter({truckId, "tow-truck", "driver", 0, 0, 0}));
  ASSERT_EQ(out.count(1, net::type::kVehicleEnterAck), 1u);
  EXPECT_EQ(city->vehicle(truckId)->state.driverId, "1");
  // The first update from the wheel reports the truck's own position, with the mode and vehicle a
  // driver would send.
  net::PlayerUpdate drive = onFoot((*ack)["x"], (*ack)["y"]);
  drive.mode = "vehicle";
  drive.vehicleId = truckId;
  drive.vehicleType = "tow-truck";
  // Taken just before the update, so an unchanged counter afterwards means the server accepted
  // this one, whatever it refused earlier.
  const uint64_t refused = city->counters().refused;
  clock.advance(50);
  update(1, drive);
  EXPECT_EQ(city->counters().refused, refused);
  // At the wheel, another request is refused.
  ask(1);
  EXPECT_EQ(lastDenial(1), "Saia do veículo antes de pedir um guincho.");
}

TEST_F(TowTest, OneTruckAtATimeAfterACooldownAndNotWhileSomeoneElseUsesTheOld) {
  const std::string ana = join(1, "Ana");
  join(2, "Beto");
  update(1, onFoot(300, 0));
  ask(1);
  const std::string first = (*lastAck(1))["vehicleId"];
  clock.advance(5000);
  ask(1);
  // 5000 ms of the 20 s cooldown are over, which leaves 15.
  EXPECT_EQ(lastDenial(1), "Aguarde 15 s para pedir outro guincho.");

  // Beto takes the wheel of the first truck: it is his to keep for now.
  update(2, onFoot(300, 0));
  city->message(2, net::buildVehicleEnter({first, "tow-truck", "driver", 0, 0, 0}));
  ASSERT_EQ(out.count(2, net::type::kVehicleEnterAck), 1u);
  // Together with the first 5000 ms this makes exactly 20 s, so the wait is 0 and no longer
  // refuses. What remains is the check for someone sitting in the old truck.
  clock.advance(15000);
  ask(1);
  EXPECT_EQ(lastDenial(1), "Seu guincho anterior está em uso por outro jogador.");
  EXPECT_NE(city->vehicle(first), nullptr);

  // Empty again, the first truck makes way for the second.
  city->message(2, net::buildVehicleExit({first, "tow-truck", "driver", 300, 40, 0, 0, 0, 100}));
  clock.advance(5000);  // the rate limit refills
  ask(1);
  const auto second = lastAck(1);
  ASSERT_TRUE(second) << lastDenial(1);
  // The ids differ through the running number at their end, although the owner is the same.
  EXPECT_NE((*second)["vehicleId"], first);
  EXPECT_EQ(city->vehicle(first), nullptr);
  const auto removed = out.to(2, net::type::kVehicleRemoved);
  // Beto hears of the removal once, and the id shows it was the old truck that went.
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]["vehicleId"], first);
  EXPECT_EQ(city->towTrucks().truckOf(ana), (*second)["vehicleId"].get<std::string>());
}

TEST_F(TowTest, AnAbandonedTruckLeavesAndAnOccupiedOneStays) {
  join(1, "Ana");
  join(2, "Beto");
  update(1, onFoot(300, 0));
  // Far enough from Ana that neither truck stands in the way of the other.
  update(2, onFoot(-300, 0));
  ask(1);
  ask(2);
  const std::string anas = (*lastAck(1))["vehicleId"];
  const std::string betos = (*lastAck(2))["vehicleId"];
  city->message(2, net::buildVehicleEnter({betos, "tow-truck", "driver", 0, 0, 0}));
  // One millisecond short of the limit: 179999 is below 180000, so the tick must leave Ana's truck
  // alone.
  clock.advance(180000 - 1);
  city->tick();
  EXPECT_NE(city->vehicle(anas), nullptr);
  // Now the idle time is exactly 180000 ms, and reaching the limit is enough to remove the truck.
  clock.advance(1);
  city->tick();
  EXPECT_EQ(city->vehicle(anas), nullptr);
  EXPECT_EQ(out.count(2, net::type::kVehicleRemoved), 1u);
  // His truck was placed at the same time, but each tick that finds him inside resets its idle
  // time.
  EXPECT_NE(city->vehicle(betos), nullptr);  // Beto sits in his
  EXPECT_EQ(city->towTrucks().count(), 1u);
}

TEST_F(TowTest, AnOwnerLeavingTakesItsEmptyTruckAlong) {
  join(1, "Ana");
  join(2, "Beto");
  update(1, onFoot(300, 0));
  ask(1);
  const std::string truck = (*lastAck(1))["vehicleId"];
  // Nobody sits in the truck, so it goes during close itself, without waiting for a tick.
  city->close(1);
  EXPECT_EQ(city->vehicle(truck), nullptr);
  EXPECT_EQ(out.count(2, net::type::kVehicleRemoved), 1u);
}

TEST_F(TowTest, ALostTruckIsNotBroughtBack) {
  join(1, "Ana");
  update(1, onFoot(300, 0));
  ask(1);
  const std::string truck = (*lastAck(1))["vehicleId"];
  // She boards first, so the truck is occupied when it is lost. It still goes, because tick looks
  // at the destroyed flag before it looks at the seats.
  city->message(1, net::buildVehicleEnter({truck, "tow-truck", "driver", 0, 0, 0}));
  net::VehicleDestroyed d;
  d.vehicleId = truck;
  d.vehicleType = "tow-truck";
  d.isSunken = true;
  city->message(1, net::buildVehicleDestroyed(d));
  // Reporting the loss only marks the truck. It stays in the city's table until the next tick
  // removes it.
  ASSERT_TRUE(city->vehicle(truck)->destroyed);
  city->tick();
  EXPECT_EQ(city->vehicle(truck), nullptr);
  clock.advance(60000);
  city->tick();  // the respawn time passes: nothing comes back
  EXPECT_EQ(city->vehicle(truck), nullptr);
  EXPECT_EQ(out.count(1, net::type::kVehicleRespawn), 0u);
}

TEST_F(TowTest, ANewMapKeepsTheTrucksAndRequestsAreRateLimited) {
  join(1, "Ana");
  update(1, onFoot(300, 0));
  ask(1);
  const std::string truck = (*lastAck(1))["vehicleId"];
  // The new map lists only car1, so the truck survives although the map's vehicles do not include
  // it.
  city->setMap("{}", {parkedCar("car1", 0, 0)});
  EXPECT_NE(city->vehicle(truck), nullptr);
  // Three requests at once pass the rate limit (and are answered); a fourth is dropped unanswered.
  const size_t answers = out.count(1, net::type::kTowTruckDenied);
  // The clock has not moved since the request that placed the truck, which used up one of the
  // three allowed. Two of these are therefore answered, both with the cooldown denial, and the
  // third is dropped: answers + 2.
  for (int i = 0; i < 3; ++i) ask(1);
  EXPECT_EQ(out.count(1, net::type::kTowTruckDenied), answers + 2);
  EXPECT_GT(city->counters().rateLimited, 0u);
}

}  // namespace
}  // namespace tw::server
