#include "server/city_server.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "common/clock.h"
#include "game/actors/vehicle_catalog.h"
#include "server/store.h"

namespace tw::server {
namespace {

using nlohmann::json;

constexpr int64_t kEpoch = 1765000000000;

// Everything the city sends, by session, parsed.
struct FakeOutbox final : Outbox {
  std::vector<std::pair<SessionId, std::string>> sent;
  std::set<SessionId> closed;
  void send(SessionId id, const SharedText& text) override { sent.emplace_back(id, *text); }
  void disconnect(SessionId id) override { closed.insert(id); }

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

VehicleSeats parkedCar(std::string id, double x, double y, int passengers = 1) {
  VehicleSeats v;
  v.state.vehicleId = std::move(id);
  v.state.uniqueId = "u_" + v.state.vehicleId;
  v.state.vehicleType = "tuning-sedan";
  v.state.x = x;
  v.state.y = y;
  v.maxPassengers = passengers;
  v.reach = 40;
  return v;
}

net::PlayerUpdate onFoot(double x, double y) {
  net::PlayerUpdate u;
  u.x = x;
  u.y = y;
  return u;
}

net::PlayerUpdate driving(const std::string& vehicleId, double x, double y) {
  net::PlayerUpdate u = onFoot(x, y);
  u.mode = "vehicle";
  u.vehicleId = vehicleId;
  u.vehicleType = "tuning-sedan";
  return u;
}

class CityTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }

  void make(ServerStore* store = nullptr) {
    out = FakeOutbox{};
    city = std::make_unique<CityServer>(settings, store, clock, out);
    std::vector<VehicleSeats> cars{parkedCar("car1", 0, 0), parkedCar("car2", 5000, 5000)};
    VehicleSeats wreck = parkedCar("wreck", 100, 0);
    wreck.destroyed = true;
    cars.push_back(wreck);
    city->setMap("{}", std::move(cars));
  }

  // Opens a session, sends its profile and returns its player id.
  std::string join(SessionId sid, const std::string& name) {
    city->open(sid);
    net::Profile p;
    p.name = name;
    p.color = "#112233";
    city->message(sid, net::buildProfile(p));
    const auto w = out.to(sid, net::type::kWelcome);
    return w.empty() ? std::string() : w.back()["playerId"].get<std::string>();
  }
  void update(SessionId sid, const net::PlayerUpdate& u) {
    city->message(sid, net::buildUpdate(u));
  }
  void enter(SessionId sid, const std::string& vehicleId, const std::string& role = "driver") {
    city->message(sid, net::buildVehicleEnter({vehicleId, "tuning-sedan", role, 0, 0, 0}));
  }
  size_t movesOf(SessionId receiver, const std::string& senderId) const {
    size_t n = 0;
    for (const json& m : out.to(receiver, net::type::kPlayerMoved)) n += m["id"] == senderId;
    return n;
  }

  CitySettings settings;
  FakeClock clock{1000, kEpoch};
  FakeOutbox out;
  std::unique_ptr<CityServer> city;
};

// ---- updates ----

TEST_F(CityTest, SpeedLimitsFollowTheModeAndTheCatalogue) {
  const double top = actors::getDrivingSpec("tuning-sedan").maxSpeed;
  net::PlayerUpdate car = driving("car1", 0, 0);
  net::PlayerUpdate nitro = car;
  nitro.isNitroActive = true;
  net::PlayerUpdate parachute = onFoot(0, 0);
  parachute.isParachuting = true;
  const struct {
    const char* what;
    net::PlayerUpdate u;
    double limit;
  } cases[] = {
      {"on foot", onFoot(0, 0), 98},
      {"parachute", parachute, 180},
      {"car", car, top * 1.35 + 40},
      {"car with nitro", nitro, top * 1.35 * 1.6 + 40},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CityServer::speedLimit(c.u), c.limit) << c.what;
}

// A jump right after the first position may use the one-second burst and the slack (16 px
// for the wire, 16 px lent once); 0.1 px more is refused and the sender is put back.
TEST_F(CityTest, AJumpIsAcceptedUpToTheBurstAndRefusedJustBeyondItInEachMode) {
  const double top = actors::getDrivingSpec("tuning-sedan").maxSpeed;
  const struct {
    const char* what;
    bool drive, nitro;
    double limit;
  } modes[] = {
      {"on foot", false, false, 98},
      {"car", true, false, top * 1.35 + 40},
      {"car with nitro", true, true, top * 1.35 * 1.6 + 40},
  };
  SessionId sid = 1;
  for (const auto& m : modes) {
    for (const double extra : {31.9, 32.1}) {
      ++sid;
      make();  // the car back where it was parked
      const std::string name = "p" + std::to_string(sid);
      ASSERT_FALSE(join(sid, name).empty());
      auto at = [&](double x) {
        net::PlayerUpdate u = m.drive ? driving("car1", x, 0) : onFoot(x, 0);
        u.isNitroActive = m.nitro;
        return u;
      };
      update(sid, onFoot(0, 0));
      if (m.drive) {
        enter(sid, "car1");
        ASSERT_EQ(out.count(sid, net::type::kVehicleEnterAck), 1u);
      }
      clock.advance(1000);  // the budget fills up to one second of the mode's speed
      const uint64_t refusedBefore = city->counters().refusedMoves;
      update(sid, at(m.limit + extra));
      ASSERT_EQ(city->counters().refused, 0u) << m.what;
      const bool refused = city->counters().refusedMoves > refusedBefore;
      EXPECT_EQ(refused, extra > 32) << m.what << " +" << extra;
      EXPECT_EQ(out.count(sid, net::type::kAdminTeleport), refused ? 1u : 0u) << m.what;
    }
  }
}

// Sustained travel: 5 % under the limit for fifteen seconds passes, 10 % over it does not.
TEST_F(CityTest, SustainedSpeedIsCheckedAgainstTheLimitOnBothSides) {
  for (const auto& [factor, refused] : {std::pair{0.95, false}, {1.10, true}}) {
    const SessionId sid = factor < 1 ? 1 : 2;
    join(sid, "runner" + std::to_string(sid));
    update(sid, onFoot(0, 0));
    double x = 0;
    for (int i = 0; i < 300; ++i) {
      clock.advance(50);
      x += 98 * factor * 0.05;
      update(sid, onFoot(x, 0));
    }
    EXPECT_EQ(out.count(sid, net::type::kAdminTeleport) > 0, refused) << factor;
  }
}

TEST_F(CityTest, UpdatesWithMissingOrNonFiniteNumbersAreRefused) {
  const std::string a = join(1, "Ana");
  join(2, "Beto");
  update(1, onFoot(0, 0));
  out.sent.clear();
  const char* frames[] = {
      R"({"type":"update","x":1e999,"y":0})",
      R"({"type":"update","x":0,"y":-1e999})",
      R"({"type":"update","x":0,"y":0,"speed":1e999})",
      R"({"type":"update","x":"1","y":0})",
      R"({"type":"update","y":0})",
      R"({"type":"update","x":0,"y":0,"mode":"tank"})",
  };
  // Numbers beyond a double's range do not even parse; either way the frame is dropped.
  for (const char* f : frames) {
    const auto& c = city->counters();
    const uint64_t before = c.refused + c.unparseable;
    city->message(1, f);
    EXPECT_EQ(c.refused + c.unparseable, before + 1) << f;
  }
  EXPECT_EQ(movesOf(2, a), 0u);
}

TEST_F(CityTest, ModeAndVehicleMustMatchTheSeatTable) {
  join(1, "Ana");
  update(1, onFoot(0, 0));
  net::PlayerUpdate passenger = driving("car1", 0, 0);
  passenger.mode = "passenger";
  struct Case {
    const char* what;
    bool seated;
    net::PlayerUpdate u;
    bool refused;
  };
  const Case cases[] = {
      {"on foot claims to drive", false, driving("car1", 1, 0), true},
      {"on foot claims to ride", false, passenger, true},
      {"on foot on foot", false, onFoot(1, 0), false},
      {"driver claims to walk", true, onFoot(1, 0), true},
      {"driver claims to ride", true, passenger, true},
      {"driver claims another car", true, driving("car2", 1, 0), true},
      {"driver drives", true, driving("car1", 1, 0), false},
  };
  for (const Case& c : cases) {
    if (c.seated) enter(1, "car1");
    const uint64_t before = city->counters().refused;
    update(1, c.u);
    EXPECT_EQ(city->counters().refused > before, c.refused) << c.what;
    if (c.seated) city->message(1, net::buildVehicleExit({"car1", "tuning-sedan"}));
    update(1, onFoot(0, 0));
  }
}

TEST_F(CityTest, TheVehicleTypeOfAMoveIsTheServersNotTheClaim) {
  join(1, "Ana");
  join(2, "Beto");
  update(2, onFoot(0, 0));
  update(1, onFoot(0, 0));
  enter(1, "car1");
  net::PlayerUpdate u = driving("car1", 1, 0);
  u.vehicleType = "military-helicopter";
  u.flightAltitude = 50;
  update(1, u);
  const auto moves = out.to(2, net::type::kPlayerMoved);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back()["vehicleType"], "tuning-sedan");
  EXPECT_EQ(moves.back().value("flightAltitude", 0.0), 0);
}

// ---- seats ----

TEST_F(CityTest, SeatRequestsAreCheckedAgainstTheVehicle) {
  struct Case {
    const char* what;
    const char* vehicle;
    const char* role;
    double x;  // where the requester stands (the car is at 0, reach 40 + 60 for the lag)
    bool acked;
  };
  const Case cases[] = {
      {"in reach", "car1", "driver", 99.9, true},
      {"just out of reach", "car1", "driver", 100.1, false},
      {"destroyed", "wreck", "driver", 100, false},
      {"unknown", "nope", "driver", 0, false},
  };
  SessionId sid = 0;
  for (const Case& c : cases) {
    ++sid;
    join(sid, "p" + std::to_string(sid));
    update(sid, onFoot(c.x, 0));
    enter(sid, c.vehicle, c.role);
    EXPECT_EQ(out.count(sid, net::type::kVehicleEnterAck), c.acked ? 1u : 0u) << c.what;
    EXPECT_EQ(out.count(sid, net::type::kVehicleEnterDenied), c.acked ? 0u : 1u) << c.what;
    city->close(sid);
  }
}

TEST_F(CityTest, ATakenSeatAndAFullCarAreDenied) {
  for (SessionId sid : {1, 2, 3, 4}) {
    join(sid, "p" + std::to_string(sid));
    update(sid, onFoot(0, 0));
  }
  enter(1, "car1");
  enter(2, "car1");  // the wheel is taken
  enter(3, "car1", "passenger");
  enter(4, "car1", "passenger");  // one passenger seat
  EXPECT_EQ(out.count(1, net::type::kVehicleEnterAck), 1u);
  EXPECT_EQ(out.count(2, net::type::kVehicleEnterDenied), 1u);
  EXPECT_EQ(out.count(3, net::type::kVehicleEnterAck), 1u);
  ASSERT_EQ(out.count(4, net::type::kVehicleEnterDenied), 1u);
  EXPECT_EQ(out.to(4, net::type::kVehicleEnterDenied)[0]["reason"], "Veículo lotado.");
}

TEST_F(CityTest, APassengerTakesTheWheelWhenTheDriverDisconnects) {
  const std::string driver = join(1, "Ana");
  const std::string passenger = join(2, "Beto");
  join(3, "Caio");
  for (SessionId sid : {1, 2}) update(sid, onFoot(0, 0));
  enter(1, "car1");
  enter(2, "car1", "passenger");
  city->close(1);
  ASSERT_EQ(out.count(2, net::type::kVehicleRolePromoted), 1u);
  const auto changed = out.to(3, net::type::kVehicleDriverChanged);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]["driverId"], passenger);
  EXPECT_TRUE(changed[0]["passengers"].empty());
  EXPECT_EQ(city->vehicle("car1")->state.driverId, passenger);
  // The new driver may now drive it.
  const uint64_t before = city->counters().refused;
  update(2, driving("car1", 1, 0));
  EXPECT_EQ(city->counters().refused, before);
  EXPECT_NE(driver, passenger);
}

// ---- chat and clock ----

TEST_F(CityTest, ChatIsCleanedCutAndRateLimited) {
  const std::string id = join(1, "Ana");
  const std::string long141(141, 'a');
  const struct {
    std::string sent;
    std::optional<std::string> echoed;
  } cases[] = {
      {"  oi\x01 gente\x7f  ", "oi gente"},
      {long141, std::string(140, 'a')},
      {std::string(140, 'b'), std::string(140, 'b')},
      {"\x02\x03  ", std::nullopt},
  };
  for (const auto& c : cases) {
    out.sent.clear();
    clock.advance(2000);  // one token back
    city->message(1, net::buildChat(c.sent));
    const auto lines = out.to(1, net::type::kChat);
    ASSERT_EQ(lines.size(), c.echoed ? 1u : 0u);
    if (c.echoed) {
      EXPECT_EQ(lines[0]["text"], *c.echoed);
      EXPECT_EQ(lines[0]["id"], id);
      EXPECT_EQ(lines[0]["sender"], "Ana");
    }
  }
  // Five at once, then one every two seconds.
  clock.advance(60000);
  out.sent.clear();
  for (int i = 0; i < 7; ++i) city->message(1, net::buildChat("linha"));
  EXPECT_EQ(out.count(1, net::type::kChat), 5u);
  clock.advance(1900);
  city->message(1, net::buildChat("cedo"));
  EXPECT_EQ(out.count(1, net::type::kChat), 5u);
  clock.advance(200);
  city->message(1, net::buildChat("agora"));
  EXPECT_EQ(out.count(1, net::type::kChat), 6u);
}

TEST_F(CityTest, TimeOfDayIsBoundedAndRateLimited) {
  join(1, "Ana");
  const struct {
    const char* frame;
    bool accepted;
  } cases[] = {
      {R"({"type":"set_time_of_day","time":0})", true},
      {R"({"type":"set_time_of_day","time":24})", true},
      {R"({"type":"set_time_of_day","time":-0.01})", false},
      {R"({"type":"set_time_of_day","time":24.01})", false},
      {R"({"type":"set_time_of_day","time":1e999})", false},
      {R"({"type":"set_time_of_day","time":"12"})", false},
  };
  for (const auto& c : cases) {
    clock.advance(10000);
    out.sent.clear();
    city->message(1, c.frame);
    EXPECT_EQ(out.count(1, net::type::kTimeSync), c.accepted ? 1u : 0u) << c.frame;
  }
  clock.advance(60000);
  out.sent.clear();
  for (int i = 0; i < 4; ++i) city->message(1, net::buildSetTimeOfDay(10));
  EXPECT_EQ(out.count(1, net::type::kTimeSync), 3u);  // three at once
  clock.advance(4900);
  city->message(1, net::buildSetTimeOfDay(11));
  EXPECT_EQ(out.count(1, net::type::kTimeSync), 3u);
  clock.advance(200);  // then one every five seconds
  city->message(1, net::buildSetTimeOfDay(12));
  ASSERT_EQ(out.count(1, net::type::kTimeSync), 4u);
  EXPECT_NEAR(city->timeOfDay(), 12, 1e-9);
}

// ---- interest ----

TEST_F(CityTest, MovesInsideTheViewGoAtFullRateAndBeyondItAtTheLowRate) {
  const double r = settings.defaultViewRadius;
  const struct {
    const char* what;
    double senderX;
    size_t expected;  // of 40 moves over two seconds (50 ms apart)
  } cases[] = {
      {"just inside", r - 0.5, 40},
      {"just outside", r + 0.5, 1},
  };
  SessionId sid = 10;
  for (const auto& c : cases) {
    const SessionId watcher = ++sid, mover = ++sid;
    join(watcher, "w" + std::to_string(sid));
    const std::string id = join(mover, "m" + std::to_string(sid));
    update(watcher, onFoot(0, 0));
    update(mover, onFoot(c.senderX, 0));
    for (int i = 0; i < 39; ++i) {
      clock.advance(50);
      update(mover, onFoot(c.senderX, i % 2 ? 0.5 : 0));
    }
    EXPECT_EQ(movesOf(watcher, id), c.expected) << c.what;
    city->close(watcher);
    city->close(mover);
  }
}

TEST_F(CityTest, TheViewComesFromTrafficViewCappedAndFallsBackWhenStale) {
  join(1, "watcher");
  const std::string far = join(2, "far"), edge = join(3, "edge"), beyond = join(4, "beyond");
  update(1, onFoot(0, 0));
  update(2, onFoot(3000, 0));
  update(3, onFoot(1999, 0));
  update(4, onFoot(2001, 0));
  // Four moves, 50 ms apart, of a player standing at x; how many reach the watcher.
  auto moves = [&](SessionId sid, const std::string& id, double x) {
    const size_t before = movesOf(1, id);
    for (int i = 0; i < 4; ++i) {
      clock.advance(50);
      update(sid, onFoot(x, i % 2 ? 0.5 : 0));
    }
    return movesOf(1, id) - before;
  };
  clock.advance(3000);
  // The camera looks at (3000, 0): that player is in view, far from the watcher's player.
  city->message(1, net::buildTrafficView({3000, 0, 100}));
  EXPECT_EQ(moves(2, far, 3000), 4u);
  EXPECT_EQ(moves(3, edge, 1999), 1u);
  // A radius over the cap is cut to it (2000 px).
  city->message(1, net::buildTrafficView({0, 0, 1e9}));
  EXPECT_EQ(moves(3, edge, 1999), 4u);
  EXPECT_EQ(moves(4, beyond, 2001), 1u);
  // Not renewed for over two seconds: the view is the watcher's own surroundings (900 px).
  clock.advance(2100);
  EXPECT_EQ(moves(3, edge, 1999), 1u);
  // Bad views are refused.
  const uint64_t refused = city->counters().refused;
  city->message(1, R"({"type":"traffic_view","x":0,"y":0,"radius":0})");
  city->message(1, R"({"type":"traffic_view","x":0,"y":0,"radius":-5})");
  city->message(1, R"({"type":"traffic_view","x":0,"radius":10})");
  city->message(1, R"({"type":"traffic_view","x":0,"y":0,"radius":"10"})");
  EXPECT_EQ(city->counters().refused, refused + 4);
}

TEST_F(CityTest, TrafficViewIsRateLimited) {
  join(1, "Ana");
  const uint64_t before = city->counters().rateLimited;
  for (int i = 0; i < 5; ++i) city->message(1, net::buildTrafficView({0, 0, 800}));
  EXPECT_EQ(city->counters().rateLimited, before + 2);  // three at once
  clock.advance(200);                                   // then five a second
  city->message(1, net::buildTrafficView({0, 0, 800}));
  EXPECT_EQ(city->counters().rateLimited, before + 2);
}

// A receiver keeps what it has of a field a move leaves out: each move carries the motion and
// only the fields the receiver has not had yet, also for a receiver that missed moves.
TEST_F(CityTest, MovesCarryOnlyWhatTheReceiverLacks) {
  join(1, "near");
  join(2, "far");
  const std::string id = join(3, "Ana");
  update(1, onFoot(0, 0));
  update(2, onFoot(5000, 5000));
  net::PlayerUpdate u = onFoot(10, 0);
  update(3, u);
  clock.advance(2100);
  u.isSprinting = true;
  u.x = 20;
  update(3, u);  // the far receiver gets this one
  clock.advance(50);
  u.equippedWeapon = "pistol";
  u.x = 22;
  update(3, u);  // and not this one
  clock.advance(2100);
  u.x = 30;
  u.vx = 4;
  update(3, u);
  auto movesOfAna = [&](SessionId receiver) {
    std::vector<json> moves;
    for (json& m : out.to(receiver, net::type::kPlayerMoved)) {
      if (m["id"] == id) moves.push_back(std::move(m));
    }
    return moves;
  };
  const auto nearMoves = movesOfAna(1);
  const auto farMoves = movesOfAna(2);
  ASSERT_EQ(nearMoves.size(), 4u);
  ASSERT_EQ(farMoves.size(), 3u);
  // The near receiver: the changes of each move.
  EXPECT_TRUE(nearMoves[1].contains("isSprinting"));
  EXPECT_FALSE(nearMoves[1].contains("equippedWeapon"));
  EXPECT_EQ(nearMoves[2].value("equippedWeapon", ""), "pistol");
  EXPECT_FALSE(nearMoves[2].contains("isSprinting"));
  EXPECT_FALSE(nearMoves[3].contains("equippedWeapon"));
  // The far receiver missed the weapon's move: the next one it gets carries the weapon.
  EXPECT_EQ(farMoves[2].value("equippedWeapon", ""), "pistol");
  EXPECT_FALSE(farMoves[2].contains("isSprinting"));
  for (const auto& m : {nearMoves[3], farMoves[2]}) {
    EXPECT_EQ(m["id"], id);
    EXPECT_EQ(m["x"], 30);
    EXPECT_EQ(m["vx"], 4);
    EXPECT_FALSE(m.contains("vy"));  // a zero velocity is left out
    EXPECT_FALSE(m.contains("name"));
  }
}

// A player who takes the slot of one who left gets moves that build on its own welcome, and its
// own moves build on the player_joined the others got, whatever the one before had.
TEST_F(CityTest, AFreedSlotStartsFromTheWelcomeOfItsNewPlayer) {
  const std::string ana = join(1, "Ana");
  join(2, "Beto");
  net::PlayerUpdate u = onFoot(0, 0);
  update(1, u);
  update(2, onFoot(10, 0));
  city->close(2);
  clock.advance(50);
  u.isSprinting = true;
  u.x = 4;
  update(1, u);  // nobody to tell
  const std::string caio = join(3, "Caio");
  update(3, onFoot(10, 0));
  clock.advance(50);
  u.x = 8;
  update(1, u);
  clock.advance(50);
  update(3, onFoot(12, 0));
  const auto toCaio = out.to(3, net::type::kPlayerMoved);
  ASSERT_EQ(toCaio.size(), 1u);
  EXPECT_EQ(toCaio[0]["id"], ana);
  EXPECT_EQ(toCaio[0]["x"], 8);
  EXPECT_FALSE(toCaio[0].contains("isSprinting"));  // the welcome had it
  EXPECT_FALSE(toCaio[0].contains("name"));
  std::vector<json> toAna;
  for (json& m : out.to(1, net::type::kPlayerMoved)) {
    if (m["id"] == caio) toAna.push_back(std::move(m));
  }
  ASSERT_EQ(toAna.size(), 2u);
  EXPECT_FALSE(toAna[1].contains("name"));  // player_joined had it
  EXPECT_FALSE(toAna[1].contains("mode"));
}

// ---- same name twice ----

TEST_F(CityTest, TwoSessionsWithOneNameDoNotShareAnAccount) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tw_city_test_" + std::to_string(::getpid())))
          .string();
  std::filesystem::create_directories(dir);
  auto store = ServerStore::open(dir + "/city.sqlite3");
  ASSERT_TRUE(store);
  make(store.get());
  join(1, "Ana");
  const std::string second = join(2, "ana ");  // the same account key
  ASSERT_FALSE(second.empty());
  update(1, onFoot(100, 100));
  update(2, onFoot(900, 900));
  city->close(1);
  city->close(2);
  // Only the first session's position is kept under the name.
  const auto kept = store->lastPosition(CityServer::guestKey("Ana"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->x, 100);
  // A ban of either session bans the name.
  join(3, "Ana");
  const std::string again = join(4, "Ana");
  EXPECT_TRUE(city->ban(again, 0, "teste").ok);
  city->close(4);
  city->close(3);
  join(5, "ANA");
  EXPECT_EQ(out.count(5, net::type::kAdminKicked), 1u);
  EXPECT_TRUE(out.closed.contains(5));
  std::filesystem::remove_all(dir);
}

// ---- guests' wallets ----

// A guest's wallet lives under the name typed while the server runs (no store here at all); a
// second session with the name of an online guest gets one of its own.
TEST_F(CityTest, GuestsKeepAWalletUnderTheirNameAndADuplicateSessionGetsItsOwn) {
  const auto cashOf = [&](SessionId sid) {
    const auto a = out.to(sid, net::type::kAccountData);
    return a.empty() || !a.back().contains("cash") ? -1 : a.back()["cash"].get<int64_t>();
  };
  const auto sell = [&](SessionId sid, const std::string& requestId) {
    city->message(sid, net::buildInventoryAction({"sell", "ammo_pistol", requestId}));
    const auto w = out.to(sid, net::type::kWalletSynced);
    return w.empty() ? -1 : w.back()["cash"].get<int64_t>();
  };
  join(1, "Bia");
  EXPECT_EQ(cashOf(1), 50000);
  EXPECT_EQ(out.to(1, net::type::kAccountData).back()["inventory"].size(), 3u);
  EXPECT_EQ(sell(1, "r1"), 50000 + 12 * 15);
  EXPECT_EQ(sell(1, "r1"), 50000 + 12 * 15);  // a replay pays once
  EXPECT_EQ(out.count(1, net::type::kInventorySynced), 2u);

  join(2, "bia");
  EXPECT_EQ(cashOf(2), 50000);
  EXPECT_EQ(sell(2, "r1"), 50000 + 12 * 15);
  city->close(2);
  city->close(1);
  join(3, "BIA");
  EXPECT_EQ(cashOf(3), 50000 + 12 * 15);  // Bia's, not the second session's
  EXPECT_EQ(sell(3, "r2"), 50000 + 2 * 12 * 15);
}

}  // namespace
}  // namespace tw::server
