#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/models/vehicle_parts.h"
#include "game/models/vehicles.h"

namespace tw::models {
namespace {

// What the vehicle catalogue and the registry promise for each model: the slice size (length
// along x, width along y) and layer count, and whether head and tail lamps mark its ends.
struct Expected {
  const char* id;
  const char* category;
  int length, width, layers;
  bool headlights = true, tailLights = true;
};

// Sizes follow the vehicle catalogue's footprints and body heights, the workshop cars' own model
// sizes, the train's collision boxes and the canopy's drawing size.
const std::vector<Expected>& expectations() {
  static const std::vector<Expected> table = {
      {"train-locomotive", "vehicles", 76, 30, 28},
      {"train-cargo-wagon-1", "vehicles", 64, 28, 26, false, false},
      {"train-cargo-wagon-2", "vehicles", 64, 28, 26, false, false},
      {"train-cargo-wagon-3", "vehicles", 64, 28, 26, false, false},
      {"amphibious-tank", "vehicle", 64, 34, 20},
      {"cyber-car", "vehicle", 42, 20, 20},
      {"retro-tank", "vehicle", 64, 34, 24},
      {"military-truck", "vehicle", 76, 26, 30},
      {"bus", "vehicle", 80, 30, 36},
      {"pickup-truck", "vehicle", 68, 30, 26},
      {"tuning-sedan", "vehicle", 64, 32, 24},
      {"tuning-van", "vehicle", 68, 34, 26},
      {"tuning-classic", "vehicle", 66, 30, 22},
      {"classic-sedan", "vehicle", 64, 28, 24},
      {"police-cruiser", "vehicle", 64, 28, 24},
      {"police-transport-van", "vehicle", 72, 30, 28},
      {"military-hummer", "vehicle", 64, 34, 24},
      {"refrigerated-truck", "vehicle", 84, 32, 32},
      {"tow-truck", "vehicle", 68, 30, 26},
      {"fire-truck", "vehicle", 80, 30, 38},
      {"ambulance", "vehicle", 54, 24, 30},
      {"helicopter", "vehicle", 48, 48, 20},
      {"military-helicopter", "vehicle", 48, 48, 20},
      {"motorhome-van", "vehicle", 70, 30, 28},
      {"minivan", "vehicle", 56, 26, 23},
      {"hatchback", "vehicle", 46, 24, 20},
      {"logging-truck", "vehicle", 88, 32, 28},
      {"jeep", "vehicle", 48, 26, 22},
      {"executive-suv", "vehicle", 58, 26, 22},
      {"retro-supercar", "vehicle", 50, 26, 16},
      {"hot-rod", "vehicle", 46, 24, 18},
      {"rally-car", "vehicle", 46, 24, 20},
      {"garbage-truck", "vehicle", 80, 30, 30},
      {"tractor", "vehicle", 56, 28, 30},
      {"motorcycle", "vehicle", 26, 14, 18},
      {"chopper-motorcycle", "vehicle", 42, 16, 20},
      {"sport-bike-1000cc", "vehicle", 42, 14, 20},
      {"cyber-roadster-spacex", "vehicle", 60, 28, 20},
      {"horse-drawn-carriage", "vehicle", 54, 22, 26, false, false},
      {"trailer-airstream-classic", "vehicle", 42, 20, 20, false},
      {"food-truck-burger-van", "vehicle", 42, 20, 24},
      {"dessert-coffee-trailer", "vehicle", 42, 20, 20, false},
      {"movie-celebrity-trailer", "vehicle", 42, 20, 22, false},
      {"construction-crawler-excavator", "vehicle", 84, 40, 34},
      {"construction-backhoe-loader", "vehicle", 74, 32, 30},
      {"construction-crawler-bulldozer", "vehicle", 72, 38, 30},
      {"construction-heavy-dump-truck", "vehicle", 88, 38, 32},
      {"construction-cement-mixer-truck", "vehicle", 88, 34, 32},
      {"construction-road-roller", "vehicle", 66, 32, 30},
      {"construction-motor-grader", "vehicle", 96, 32, 30},
      {"construction-telehandler", "vehicle", 74, 32, 30},
      {"construction-boom-crane-truck", "vehicle", 96, 36, 32},
      {"military-cargo-plane", "aircraft", 96, 104, 26},
      {"speed-boat", "boat", 58, 28, 20},
      {"cabin-cruiser", "boat", 78, 32, 26},
      {"armored-truck", "vehicle", 82, 34, 30},
      {"go-kart", "vehicle", 34, 20, 10},
      {"electric-scooter", "vehicle", 24, 12, 14},
      {"parachute-canopy", "props", 22, 40, 7, false, false},
  };
  return table;
}

// Every model of the catalogue, generated once for the whole test program.
const std::map<std::string, StackPtr>& models() {
  static const std::map<std::string, StackPtr> all = [] {
    std::map<std::string, StackPtr> m;
    for (const VehicleModel& v : vehicleCatalog()) m[v.recipe.id] = v.recipe.generate();
    return m;
  }();
  return all;
}

const VehicleModel& entry(const std::string& id) {
  static const std::vector<VehicleModel> catalog = vehicleCatalog();
  const auto it = std::find_if(catalog.begin(), catalog.end(),
                               [&](const VehicleModel& m) { return m.recipe.id == id; });
  EXPECT_NE(it, catalog.end()) << id;
  return *it;
}

bool solid(const StackData& s, int x, int y, int z) {
  return s.slices[z].alphaAt(x, y) > 45;
}

// Every colour the lighting can make of a base colour: top faces x 1.14, overhangs x 0.8,
// silhouette x 0.96, combined or not.
std::set<uint32_t> litVariants(Rgba base) {
  std::set<uint32_t> out;
  for (double k : {1.0, 0.96, 1.14, 1.14 * 0.96, 0.8, 0.8 * 0.96}) {
    const auto ch = [k](uint8_t v) {
      return static_cast<uint8_t>(std::min(255.0, std::nearbyint(v * k)));
    };
    out.insert(Rgba{ch(base.r), ch(base.g), ch(base.b), base.a}.packed());
  }
  return out;
}

// The mean x of the pixels showing a lamp colour, as a fraction of the length; nullopt if none.
std::optional<double> lampCentre(const StackData& s, Rgba lamp) {
  const std::set<uint32_t> colours = litVariants(lamp);
  double sum = 0;
  int n = 0;
  for (const StackSlice& slice : s.slices) {
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        if (colours.count(slice.at(x, y))) {
          sum += x;
          ++n;
        }
      }
    }
  }
  if (n == 0) return std::nullopt;
  return (sum / n + 0.5) / s.width;
}

uint64_t checksum(const StackData& s, uint64_t h = 1469598103934665603ull) {
  const auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  mix(static_cast<uint64_t>(s.width) << 32 | static_cast<uint32_t>(s.height));
  for (const StackSlice& slice : s.slices) {
    for (uint32_t p : slice.image().pixels) mix(p);
  }
  for (const auto& [name, frames] : s.frameSets) {
    for (const StackPtr& f : frames) h = checksum(*f, h);
  }
  return h;
}

TEST(Vehicles, EveryTypeHasItsModelOnce) {
  std::set<std::string> expected, seen;
  for (const Expected& e : expectations()) expected.insert(e.id);
  for (const VehicleModel& m : vehicleCatalog()) {
    EXPECT_TRUE(seen.insert(m.recipe.id).second) << "registered twice: " << m.recipe.id;
  }
  EXPECT_EQ(seen, expected);
}

TEST(Vehicles, SizeCategoryAndFullHeight) {
  for (const Expected& e : expectations()) {
    SCOPED_TRACE(e.id);
    const StackData& s = *models().at(e.id);
    EXPECT_EQ(s.id, e.id);
    EXPECT_EQ(s.category, e.category);
    EXPECT_EQ(entry(e.id).recipe.metadata.category, e.category);
    EXPECT_EQ(s.width, e.length);
    EXPECT_EQ(s.height, e.width);
    ASSERT_EQ(s.layerCount(), e.layers);
    for (const StackSlice& slice : s.slices) {
      EXPECT_EQ(slice.width, s.width);
      EXPECT_EQ(slice.height, s.height);
    }
    // The body fills its footprint and reaches (nearly) the top layer.
    int x0 = s.width, x1 = -1, y0 = s.height, y1 = -1, top = -1;
    for (int z = 0; z < s.layerCount(); ++z) {
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          if (!solid(s, x, y, z)) continue;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
          top = z;
        }
      }
    }
    EXPECT_GE(x1 - x0 + 1, s.width - 3);
    EXPECT_GE(y1 - y0 + 1, s.height - 3);
    EXPECT_GE(top, s.layerCount() - 3);
    // Something stands on the ground (the canopy flies, its tips hang lowest).
    int ground = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) ground += solid(s, x, y, 0);
    }
    if (std::string(e.id) != "parachute-canopy") {
      EXPECT_GT(ground, 0);
    }
  }
}

TEST(Vehicles, FrontsFacePlusX) {
  for (const Expected& e : expectations()) {
    SCOPED_TRACE(e.id);
    const StackData& s = *models().at(e.id);
    const auto head = lampCentre(s, vehicle::HEADLIGHT);
    const auto tail = lampCentre(s, vehicle::TAILLIGHT);
    if (e.headlights) {
      ASSERT_TRUE(head.has_value());
      EXPECT_GT(*head, 0.6);
    }
    if (e.tailLights) {
      ASSERT_TRUE(tail.has_value());
      EXPECT_LT(*tail, 0.4);
    }
  }
}

TEST(Vehicles, NoCarIsTallerThanTheBus) {
  const int bus = models().at("bus")->layerCount();
  for (const VehicleModel& m : vehicleCatalog()) {
    if (m.family == "cars" || m.family == "two-wheelers" || m.family == "roadster") {
      EXPECT_LT(models().at(m.recipe.id)->layerCount(), bus) << m.recipe.id;
    }
  }
}

TEST(Vehicles, RegistrationMetadata) {
  struct Case {
    const char* id;
    std::optional<Capacity> capacity;
    bool amphibious = false;
  };
  const Case cases[] = {
      {"police-cruiser", Capacity{4, 3, 2}},
      {"police-transport-van", Capacity{6, 5, 4}},
      {"cabin-cruiser", Capacity{8, 7, std::nullopt}},
      {"minivan", Capacity{7, 6, std::nullopt}},
      {"hatchback", Capacity{5, 4, std::nullopt}},
      {"executive-suv", Capacity{5, 4, std::nullopt}},
      {"jeep", Capacity{4, 3, std::nullopt}},
      {"motorhome-van", Capacity{4, 3, std::nullopt}},
      {"garbage-truck", Capacity{3, 2, std::nullopt}},
      {"logging-truck", Capacity{3, 2, std::nullopt}},
      {"retro-supercar", Capacity{2, 1, std::nullopt}},
      {"hot-rod", Capacity{2, 1, std::nullopt}},
      {"rally-car", Capacity{2, 1, std::nullopt}},
      {"cyber-roadster-spacex", Capacity{2, 1, std::nullopt}},
      {"horse-drawn-carriage", Capacity{2, 1, std::nullopt}},
      {"amphibious-tank", std::nullopt, true},
      {"retro-tank", std::nullopt},
      {"bus", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ModelMetadata& m = entry(c.id).recipe.metadata;
    EXPECT_EQ(m.capacity, c.capacity);
    EXPECT_EQ(m.isAmphibious, c.amphibious);
  }
  EXPECT_DOUBLE_EQ(*entry("police-cruiser").recipe.metadata.radius, 14);
  EXPECT_DOUBLE_EQ(*entry("police-transport-van").recipe.metadata.radius, 16);
  // The canopy is drawn over a gliding player: never an obstacle, never drivable.
  EXPECT_EQ(entry("parachute-canopy").recipe.metadata.collision, false);
}

TEST(Vehicles, TankTurretsTurnAboutThePivot) {
  struct Case {
    const char* id;
    int hullTop;  // the renderer turns the layers above this one with the turret
  };
  for (const Case& c :
       {Case{"retro-tank", kRetroTankHullTop}, Case{"amphibious-tank", kAmphibiousTankHullTop}}) {
    SCOPED_TRACE(c.id);
    const StackData& s = *models().at(c.id);
    const int px = s.width / 2, py = s.height / 2;
    int hull = 0, turret = 0, offCentre = 0, reach = 0;
    for (int z = 0; z < s.layerCount(); ++z) {
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          if (!solid(s, x, y, z)) continue;
          if (z <= c.hullTop) {
            ++hull;
            continue;
          }
          ++turret;
          // Turret voxels stay near the pivot, except the gun along the pivot row ahead of it.
          const int dx = x - px, dy = y - py;
          const bool gun = dx > 0 && std::abs(dy) <= 1;
          if (!gun && std::hypot(dx, dy) > 13) ++offCentre;
          reach = std::max(reach, dx);
        }
      }
    }
    EXPECT_GT(hull, 0);
    EXPECT_GT(turret, 0);
    EXPECT_EQ(offCentre, 0);
    EXPECT_GE(reach, 24);  // the gun points forward, past the hull's front half
  }
}

TEST(Vehicles, HelicopterRotorFrames) {
  for (const char* id : {"helicopter", "military-helicopter"}) {
    SCOPED_TRACE(id);
    const StackData& s = *models().at(id);
    ASSERT_TRUE(s.hubX && s.hubY && s.hubZ);
    ASSERT_EQ(s.frameSets.count("rotorFrames"), 1u);
    const auto& frames = s.frameSets.at("rotorFrames");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(s.slices[*s.hubZ].alphaAt(*s.hubX, *s.hubY) > 45);
    for (size_t i = 0; i < frames.size(); ++i) {
      const StackData& f = *frames[i];
      ASSERT_EQ(f.width, s.width);
      ASSERT_EQ(f.height, s.height);
      ASSERT_EQ(f.layerCount(), s.layerCount());
      // Only the rotor turns (the layer under it shades with it); the base pose is frame 0.
      for (int z = 0; z < *s.hubZ - 1; ++z) EXPECT_EQ(f.slices[z], s.slices[z]);
      if (i == 0) {
        EXPECT_EQ(f.slices[*s.hubZ], s.slices[*s.hubZ]);
      } else {
        EXPECT_NE(f.slices[*s.hubZ], frames[i - 1]->slices[*s.hubZ]);
      }
    }
    // A blade reaches out to the rotor's radius at 0 degrees, along +X from the hub.
    EXPECT_GT(s.slices[*s.hubZ].alphaAt(*s.hubX + 18, *s.hubY), 45);
  }
}

TEST(Vehicles, CarriageWalkAndIdleFrames) {
  const StackData& s = *models().at("horse-drawn-carriage");
  ASSERT_EQ(s.frameSets.count("walkFrames"), 1u);
  ASSERT_EQ(s.frameSets.count("idleFrames"), 1u);
  const auto& walk = s.frameSets.at("walkFrames");
  const auto& idle = s.frameSets.at("idleFrames");
  ASSERT_EQ(walk.size(), 6u);
  ASSERT_EQ(idle.size(), 4u);
  std::set<uint64_t> distinct;
  for (const auto* set : {&walk, &idle}) {
    for (const StackPtr& f : *set) {
      ASSERT_EQ(f->width, s.width);
      ASSERT_EQ(f->height, s.height);
      ASSERT_EQ(f->layerCount(), s.layerCount());
      distinct.insert(checksum(*f));
    }
  }
  // Each walk step moves the legs; the idle poses differ from one another too.
  EXPECT_EQ(distinct.size(), 10u);
  // The base pose is the first idle pose.
  for (int z = 0; z < s.layerCount(); ++z) {
    EXPECT_EQ(s.slices[z], idle.front()->slices[z]);
  }
  // The carriage part (behind the horse) does not move between steps.
  for (const StackPtr& f : walk) {
    for (int z = 0; z < s.layerCount(); ++z) {
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < 30; ++x) {
          ASSERT_EQ(f->slices[z].at(x, y), walk.front()->slices[z].at(x, y));
        }
      }
    }
  }
}

// Identical pixels on every run and machine: one pinned checksum per family. A change of art
// changes these on purpose; anything else changing them is a determinism fault.
TEST(Vehicles, FamilyChecksumsArePinned) {
  std::map<std::string, uint64_t> sums;
  for (const VehicleModel& m : vehicleCatalog()) {
    uint64_t& h = sums.try_emplace(m.family, 1469598103934665603ull).first->second;
    h = checksum(*models().at(m.recipe.id), h);
    EXPECT_EQ(checksum(*m.recipe.generate()), checksum(*models().at(m.recipe.id))) << m.recipe.id;
  }
  const std::map<std::string, uint64_t> pinned = {
      {"aircraft", 0xcf70eff040507f2cull},     {"boats", 0x4ae91042b7a048f3ull},
      {"carriage", 0xd748a6a9efaec88full},     {"cars", 0x4ce6127e8fbef2bull},
      {"construction", 0x3ea9b40f98dfccf5ull}, {"emergency", 0x461d37fe6753ace3ull},
      {"military", 0x362596ca2ae8238cull},     {"parachute", 0x4c5263edecad5a75ull},
      {"roadster", 0xa0c65634d99da497ull},     {"trailers", 0x201e06fb46180ac9ull},
      {"trains", 0x25ca7f5d410eff74ull},       {"trucks", 0xeb7b4f0e08fd451cull},
      {"two-wheelers", 0xd796a03fdffc5123ull},
  };
  for (const auto& [family, sum] : sums) {
    EXPECT_EQ(sum, pinned.count(family) ? pinned.at(family) : 0)
        << family << " 0x" << std::hex << sum;
  }
}

}  // namespace
}  // namespace tw::models
