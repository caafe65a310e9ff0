// The city's traffic fleet as clients meet it: the cars each client is sent, taking a car, and the
// fleet keeping its cars near the players without anyone seeing one appear.
#include "server/traffic_fleet.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "common/clock.h"
#include "common/rng.h"
#include "game/npcs/traffic_system.h"
#include "game/npcs/traffic_vehicle.h"
#include "game/world/world_map.h"
#include "server/city_server.h"
#include "server/store.h"

namespace tw::server {
namespace {

using nlohmann::json;

constexpr int64_t kEpoch = 1765000000000;
constexpr double kPi = 3.14159265358979323846;

struct FakeOutbox final : Outbox {
  std::vector<std::pair<SessionId, std::string>> sent;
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
};

std::shared_ptr<models::StackData> carStack(int w, int h) {
  auto s = std::make_shared<models::StackData>();
  s->width = w;
  s->height = h;
  s->category = "vehicle";
  s->slices.assign(4, models::Slice(w, h));
  return s;
}

std::set<std::string> idsOf(const json& trafficSync) {
  std::set<std::string> ids;
  for (const json& c : trafficSync["vehicles"]) ids.insert(c["id"].get<std::string>());
  return ids;
}

// A ring road of 160-px cells round a 4096-px square city: cars drive round it for ever.
class TrafficCityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.registerModel("classic-sedan", carStack(28, 14));
    world.registerModel("police-car", carStack(30, 14));
    for (int rx = -10; rx <= 10; ++rx) {
      world.setAt(world::Layer::Road, {rx, -4});
      world.setAt(world::Layer::Road, {rx, 4});
    }
    for (int ry = -3; ry <= 3; ++ry) {
      world.setAt(world::Layer::Road, {-10, ry});
      world.setAt(world::Layer::Road, {10, ry});
    }
    settings.trafficSeed = 7;
    settings.trafficCars = 12;
  }
  void TearDown() override {
    city.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  void make(ServerStore* store = nullptr, std::vector<VehicleSeats> parked = {}) {
    city.reset();
    out = FakeOutbox{};
    city = std::make_unique<CityServer>(settings, store, clock, out);
    city->setMap("{}", std::move(parked));
    city->setWorld(&world);
    city->onCrime = [this](const Crime& c) { crimes.push_back(c); };
    step();  // the first cars go out
  }
  // One traffic step a step's time later.
  void step() {
    clock.advance(settings.trafficStepSeconds * 1000);
    city->stepTraffic();
  }
  std::string join(SessionId sid, const std::string& name, double x, double y) {
    city->open(sid);
    net::Profile p;
    p.name = name;
    city->message(sid, net::buildProfile(p));
    net::PlayerUpdate u;
    u.x = x;
    u.y = y;
    city->message(sid, net::buildUpdate(u));
    return out.to(sid, net::type::kWelcome).back()["playerId"].get<std::string>();
  }
  const npcs::TrafficVehicle& someCar() const {
    return *city->traffic()->system()->vehicles().front();
  }
  // A point `gap` px out from the car's left side.
  static std::pair<double, double> besideCar(const npcs::TrafficVehicle& car, double gap) {
    const double a = car.angle * kPi / 180, d = car.dims.halfWidth + gap;
    return {car.x - std::sin(a) * d, car.y - std::cos(a) * d};
  }
  std::string tempStorePath() {
    dir = std::filesystem::temp_directory_path() /
          ("tw_traffic_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return (dir / "city.sqlite3").string();
  }

  FakeClock clock{1000, kEpoch};
  SeededRng worldRng{3};
  world::WorldMap world{clock, worldRng, 256, 256, 16};
  CitySettings settings;
  FakeOutbox out;
  std::unique_ptr<CityServer> city;
  std::vector<Crime> crimes;
  std::filesystem::path dir;
};

TEST_F(TrafficCityTest, TheFleetSpreadsOverTheRingWithOnlyTypesTheMapCanShow) {
  make();
  const auto& cars = city->traffic()->system()->vehicles();
  ASSERT_EQ(cars.size(), 12u);
  std::set<std::pair<int, int>> cells;
  for (const auto& c : cars) {
    EXPECT_NE(world.getModel(c->type), nullptr) << c->type;  // the sedan's model, or an alias
    EXPECT_TRUE(c->id.starts_with("traffic_")) << c->id;
    cells.insert({c->rx, c->ry});
  }
  EXPECT_GT(cells.size(), 6u);  // spread, not queued at one spot
}

TEST_F(TrafficCityTest, CarjackRequestsAreCheckedAgainstTheSenderAndTheCar) {
  struct Case {
    const char* what;
    double gap;            // px from the car's side where the sender stands
    bool seated;           // the sender sits in a parked car beside it
    bool unknownId;        // asks for a car that never existed
    bool takenBefore;      // another player took the car first
    int requests;          // sent at once
    const char* expected;  // the refusal of the last request; null: taken
  } cases[] = {
      {"beside the car", 10, false, false, false, 1, nullptr},
      {"too far", 75, false, false, false, 1, "Veículo longe demais."},
      {"in a vehicle", 10, true, false, false, 1, "Você já está em um veículo."},
      {"unknown id", 10, false, true, false, 1, "Veículo não encontrado."},
      {"already taken", 10, false, false, true, 1, "Este veículo não está mais disponível."},
      {"too many at once", 75, false, false, false, 4, "Muitas tentativas; aguarde um instante."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make();
    crimes.clear();
    const npcs::TrafficVehicle& car = someCar();
    const std::string carId = car.id, carType = car.type;
    const double carX = car.x, carY = car.y;
    const auto [x, y] = besideCar(car, c.gap);
    if (c.seated) {
      VehicleSeats parked;
      parked.state.vehicleId = "parked1";
      parked.state.vehicleType = "classic-sedan";
      parked.state.x = x;
      parked.state.y = y;
      parked.reach = 40;
      city->setMap("{}", {parked});  // no step follows: the cars never meet it
    }
    const std::string other = join(2, "Outro", x + 30, y);
    if (c.takenBefore) {
      city->message(2, net::buildCarjackRequest(carId));
      ASSERT_EQ(out.to(2, net::type::kCarjackAck).size(), 1u);
    }
    const std::string me = join(1, "Ladrao", x, y);
    if (c.seated) {
      city->message(1, net::buildVehicleEnter({"parked1", "classic-sedan", "driver", x, y, 0}));
      ASSERT_EQ(out.to(1, net::type::kVehicleEnterAck).size(), 1u);
    }
    for (int i = 0; i < c.requests; ++i) {
      city->message(1, net::buildCarjackRequest(c.unknownId ? "traffic_999999" : carId));
    }
    const auto acks = out.to(1, net::type::kCarjackAck);
    const auto denied = out.to(1, net::type::kCarjackDenied);
    if (c.expected) {
      EXPECT_TRUE(acks.empty());
      ASSERT_EQ(denied.size(), static_cast<size_t>(c.requests));
      EXPECT_EQ(denied.back()["reason"], c.expected);
      EXPECT_TRUE(crimes.empty() || c.takenBefore);
      continue;
    }
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_TRUE(denied.empty());
    const json& ack = acks[0];
    const std::string jackId = ack["newEntityId"];
    EXPECT_TRUE(jackId.starts_with("jack_")) << jackId;
    EXPECT_EQ(ack["vehicleId"], carId);
    EXPECT_EQ(ack["vehicleType"], carType);
    EXPECT_DOUBLE_EQ(ack["x"].get<double>(), carX);
    EXPECT_DOUBLE_EQ(ack["y"].get<double>(), carY);
    EXPECT_EQ(ack["npc"]["state"], "EJECTING");
    EXPECT_EQ(ack["npc"]["id"], "npc-drv-" + carId);
    EXPECT_FALSE(ack["npc"]["model"].get<std::string>().empty());
    EXPECT_LT(
        std::hypot(ack["npc"]["x"].get<double>() - carX, ack["npc"]["y"].get<double>() - carY), 40);
    // Everybody else hears who took it; the car is out of the fleet and a world vehicle with the
    // taker at the wheel.
    const auto heard = out.to(2, net::type::kCarjackBroadcast);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["playerId"], me);
    EXPECT_EQ(heard[0]["newEntityId"], jackId);
    EXPECT_TRUE(out.to(1, net::type::kCarjackBroadcast).empty());
    EXPECT_EQ(city->traffic()->find(carId), nullptr);
    const VehicleSeats* taken = city->vehicle(jackId);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->state.driverId, me);
    EXPECT_EQ(taken->state.vehicleType, carType);
    ASSERT_EQ(crimes.size(), 1u);
    EXPECT_EQ(crimes[0].playerId, me);
    EXPECT_EQ(crimes[0].kind, "carjack");
    // The seat table agrees: the taker drives it away and gets out.
    net::PlayerUpdate drive;
    drive.mode = "vehicle";
    drive.vehicleId = jackId;
    drive.x = carX + 20;
    drive.y = carY;
    clock.advance(500);
    city->message(1, net::buildUpdate(drive));
    EXPECT_EQ(city->vehicle(jackId)->state.x, carX + 20);
    city->message(
        1, net::buildVehicleExit({jackId, carType, "driver", carX + 20, carY, 0, 0, 0, 100}));
    EXPECT_FALSE(city->vehicle(jackId)->state.driverId);
    // A late joiner finds it parked.
    join(3, "Tarde", 0, 0);
    const json welcome = out.to(3, net::type::kWelcome).back();
    bool listed = false;
    for (const json& v : welcome["vehicles"]) listed |= v["vehicleId"] == jackId;
    EXPECT_TRUE(listed);
  }
}

TEST_F(TrafficCityTest, AnAbandonedTakenCarLeavesTheCityAndOneInUseStaysThroughANewMap) {
  make();
  const npcs::TrafficVehicle& car = someCar();
  const auto [x, y] = besideCar(car, 5);
  join(1, "Ladrao", x, y);
  join(2, "Outro", x, y);
  city->message(1, net::buildCarjackRequest(car.id));
  const std::string jackId = out.to(1, net::type::kCarjackAck).at(0)["newEntityId"];
  city->setMap("{}", {});  // a reloaded map keeps the server's own vehicles
  ASSERT_NE(city->vehicle(jackId), nullptr);
  city->message(1, net::buildVehicleExit({jackId, "", "driver", x, y, 0, 0, 0, 100}));
  clock.advance(170 * 1000);
  city->tick();
  ASSERT_NE(city->vehicle(jackId), nullptr);
  clock.advance(15 * 1000);
  city->tick();
  EXPECT_EQ(city->vehicle(jackId), nullptr);
  const auto removed = out.to(2, net::type::kVehicleRemoved);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0]["vehicleId"], jackId);
}

TEST_F(TrafficCityTest, EachClientGetsExactlyTheCarsInsideItsViewCircle) {
  make();
  const npcs::TrafficVehicle& car = someCar();
  const double cx = car.x, cy = car.y, radius = 700;
  join(1, "Olho", cx, cy);
  city->message(1, net::buildTrafficView({cx, cy, radius}));
  city->open(9);  // connected but not joined: gets no traffic
  step();
  step();
  const auto syncs = out.to(1, net::type::kTrafficSync);
  ASSERT_FALSE(syncs.empty());
  std::set<std::string> inside, outside;
  for (const auto& c : city->traffic()->system()->vehicles()) {
    (std::hypot(c->x - cx, c->y - cy) <= radius ? inside : outside).insert(c->id);
  }
  ASSERT_FALSE(inside.empty());
  ASSERT_FALSE(outside.empty());  // the circle leaves some out, or the test shows nothing
  EXPECT_EQ(idsOf(syncs.back()), inside);
  // The fields a car carries.
  for (const json& c : syncs.back()["vehicles"]) {
    const npcs::TrafficVehicle* v = city->traffic()->find(c["id"].get<std::string>());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(c["type"], v->type);
    EXPECT_NEAR(c["x"].get<double>(), v->x, 0.11);
    EXPECT_NEAR(c["y"].get<double>(), v->y, 0.11);
    EXPECT_EQ(c["driverNpcModel"], v->driverNpcModel);
  }
  EXPECT_TRUE(out.to(9, net::type::kTrafficSync).empty());

  // A view where no car is gets the empty set once, then nothing.
  city->message(1, net::buildTrafficView({cx + 20000, cy + 20000, 300}));
  const size_t before = out.to(1, net::type::kTrafficSync).size();
  for (int i = 0; i < 6; ++i) step();
  const auto later = out.to(1, net::type::kTrafficSync);
  ASSERT_EQ(later.size(), before + 1);
  EXPECT_TRUE(later.back()["vehicles"].empty());
}

TEST_F(TrafficCityTest, SyncsGoOutAtTheirOwnRateWhileTheFleetStepsAtItsOwn) {
  make();
  const npcs::TrafficVehicle& car = someCar();
  join(1, "Olho", car.x, car.y);
  city->message(1, net::buildTrafficView({car.x, car.y, 2000}));
  const size_t before = out.to(1, net::type::kTrafficSync).size();
  for (int i = 0; i < 40; ++i) step();  // 2 s of 50 ms steps
  EXPECT_EQ(out.to(1, net::type::kTrafficSync).size() - before, 20u);
}

TEST_F(TrafficCityTest, FarCarsComeBackNearThePlayerButOutOfItsSight) {
  settings.trafficCars = 10;
  make();
  // A player at one corner of the ring with a small view.
  const double px = -1600, py = -640, radius = 350;
  join(1, "Olho", px, py);
  std::set<std::string> known;
  for (const auto& c : city->traffic()->system()->vehicles()) known.insert(c->id);
  const auto nearPlayer = [&] {
    int n = 0;
    for (const auto& c : city->traffic()->system()->vehicles()) {
      n += std::hypot(c->x - px, c->y - py) <= radius + 600;
    }
    return n;
  };
  const int nearAtStart = nearPlayer();
  for (int i = 0; i < 30 * 20; ++i) {  // 30 s
    clock.advance(50);
    if (i % 4 == 0) city->message(1, net::buildTrafficView({px, py, radius}));
    city->stepTraffic();
    for (const auto& c : city->traffic()->system()->vehicles()) {
      if (!known.insert(c->id).second) continue;
      // A new car: never inside the view when it appears.
      EXPECT_GT(std::hypot(c->x - px, c->y - py), radius + 40) << c->id;
    }
  }
  EXPECT_GT(city->traffic()->counters().moved, 0u);
  EXPECT_GT(nearPlayer(), nearAtStart);
  EXPECT_EQ(city->traffic()->size(), 10u);
}

TEST_F(TrafficCityTest, IdsAreNeverHandedOutTwiceAcrossARestartWithTheSameStore) {
  auto store = ServerStore::open(tempStorePath());
  ASSERT_TRUE(store);
  std::set<std::string> seen;
  for (int run = 0; run < 2; ++run) {
    make(store.get());
    for (const auto& c : city->traffic()->system()->vehicles()) {
      EXPECT_TRUE(seen.insert(c->id).second) << c->id << " again in run " << run;
    }
    const npcs::TrafficVehicle& car = someCar();
    const auto [x, y] = besideCar(car, 5);
    join(1, "Ladrao", x, y);
    city->message(1, net::buildCarjackRequest(car.id));
    const std::string jackId = out.to(1, net::type::kCarjackAck).at(0)["newEntityId"];
    EXPECT_TRUE(seen.insert(jackId).second) << jackId << " again in run " << run;
    city.reset();  // the server stops; the store stays
    store = ServerStore::open((dir / "city.sqlite3").string());
    ASSERT_TRUE(store);
  }
  EXPECT_EQ(seen.size(), 2u * (12 + 1));
}

TEST_F(TrafficCityTest, TrafficCanBeTurnedOff) {
  settings.trafficCars = 0;
  make();
  EXPECT_EQ(city->traffic()->size(), 0u);
  join(1, "Olho", 0, 0);
  city->message(1, net::buildCarjackRequest("traffic_1"));
  EXPECT_EQ(out.to(1, net::type::kCarjackDenied).at(0)["reason"], "Veículo não encontrado.");
  for (int i = 0; i < 4; ++i) step();
  EXPECT_TRUE(out.to(1, net::type::kTrafficSync).empty());
}

}  // namespace
}  // namespace tw::server
