// The vehicle registrations: id, family, registry metadata (radius, seats, flags) and generator,
// in catalogue order.
#include "game/models/vehicles.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tw::models {
namespace {

// Builds the ordered list of vehicle recipes, pairing each id with its metadata and a callable
// that produces the model. Each entry passes through the metadata helper and then Catalog, which
// appends it to a vector that is moved out at the end. Generators are stored here, not run, so
// building the list draws no voxels. The public list keeps the family beside each recipe, while
// addVehicleModels drops the family and hands over the recipes alone.
struct Seats {
  int total = 0;
  int passengers = 0;
  // Empty means no prisoner figure was given, which stays distinct from an explicit 0.
  std::optional<int> prisoners{};
};

// Fills the fields that entries share; anything rarer, such as the amphibious flag, is set on a
// named copy before it is added.
ModelMetadata metadata(const char* category, double radius,
                       std::optional<Seats> seats = std::nullopt) {
  ModelMetadata m;
  m.category = category;
  m.radius = radius;
  // Collision is on by default, so an entry that must not collide has to switch it off afterwards,
  // as the parachute canopy does.
  m.collision = true;
  // Without seats the capacity keeps whatever ModelMetadata gives it by default, so leaving seats
  // out is not the same as passing zeros.
  if (seats) m.capacity = Capacity{seats->total, seats->passengers, seats->prisoners};
  return m;
}

class Catalog {
 public:
  // Appends in call order, which makes the order of the calls the catalogue order. Ids are not
  // checked for duplicates.
  void add(const char* family, std::string id, ModelMetadata meta, std::function<StackPtr()> gen) {
    out_.push_back({family, ModelRecipe{std::move(id), std::move(meta), std::move(gen)}});
  }
  // Moves the list out and leaves the catalogue empty, so call it once, after the last add.
  std::vector<VehicleModel> take() { return std::move(out_); }

 private:
  std::vector<VehicleModel> out_;
};

constexpr const char* kVehicle = "vehicle";

}  // namespace

std::vector<VehicleModel> vehicleCatalog() {
  Catalog c;
  // The freight train.
  c.add("trains", "train-locomotive", metadata("vehicles", 14), generateTrainLocomotive);
  // The counter supplies both the id suffix and the generator's argument: n = 2 registers
  // train-cargo-wagon-2, which calls generateTrainCargoWagon(2).
  for (int n = 1; n <= 3; ++n) {
    c.add("trains", "train-cargo-wagon-" + std::to_string(n), metadata("vehicles", 13),
          [n] { return generateTrainCargoWagon(n); });
  }

  // The drivable fleet, in the catalogue's order.
  ModelMetadata amphibious = metadata(kVehicle, 15);
  // add takes the metadata by value, so this flag reaches only the entry that is passed this
  // variable.
  amphibious.isAmphibious = true;
  c.add("military", "amphibious-tank", amphibious, generateAmphibiousTank);
  c.add("cars", "cyber-car", metadata(kVehicle, 10), generateCyberCar);
  c.add("military", "retro-tank", metadata(kVehicle, 15), generateRetroTank);
  c.add("military", "military-truck", metadata(kVehicle, 13), generateMilitaryTruck);
  c.add("trucks", "bus", metadata(kVehicle, 14), generateBus);
  c.add("trucks", "pickup-truck", metadata(kVehicle, 15), generatePickupTruck);
  c.add("cars", "tuning-sedan", metadata(kVehicle, 14), generateTuningSedan);
  c.add("cars", "tuning-van", metadata(kVehicle, 16), generateTuningVan);
  c.add("cars", "tuning-classic", metadata(kVehicle, 14), generateTuningClassic);
  c.add("cars", "classic-sedan", metadata(kVehicle, 14), generateClassicSedan);
  // Seats are total, passengers, prisoners: 4 in all, 3 of them passengers, with a prisoner figure
  // of 2. In each seated entry passengers is one less than the total.
  c.add("emergency", "police-cruiser", metadata(kVehicle, 14, Seats{4, 3, 2}),
        generatePoliceCruiser);
  c.add("emergency", "police-transport-van", metadata(kVehicle, 16, Seats{6, 5, 4}),
        generatePoliceTransportVan);
  c.add("military", "military-hummer", metadata(kVehicle, 15), generateMilitaryHummer);
  c.add("trucks", "refrigerated-truck", metadata(kVehicle, 18), generateRefrigeratedTruck);
  c.add("trucks", "tow-truck", metadata(kVehicle, 15), generateTowTruck);
  c.add("emergency", "fire-truck", metadata(kVehicle, 14), generateFireTruck);
  c.add("emergency", "ambulance", metadata(kVehicle, 12), generateAmbulance);
  // Family and category are independent: both helicopters belong to the aircraft family but carry
  // the category "vehicle", the same string their generators give finishStack.
  c.add("aircraft", "helicopter", metadata(kVehicle, 10), generateHelicopter);
  c.add("aircraft", "military-helicopter", metadata(kVehicle, 10), generateMilitaryHelicopter);
  // With two values given, the prisoner figure stays empty.
  c.add("trucks", "motorhome-van", metadata(kVehicle, 15, Seats{4, 3}), generateMotorhomeVan);
  c.add("cars", "minivan", metadata(kVehicle, 13, Seats{7, 6}), generateMinivan);
  c.add("cars", "hatchback", metadata(kVehicle, 11, Seats{5, 4}), generateHatchback);
  c.add("trucks", "logging-truck", metadata(kVehicle, 18, Seats{3, 2}), generateLoggingTruck);
  c.add("cars", "jeep", metadata(kVehicle, 12, Seats{4, 3}), generateJeep);
  c.add("cars", "executive-suv", metadata(kVehicle, 14, Seats{5, 4}), generateExecutiveSuv);
  c.add("cars", "retro-supercar", metadata(kVehicle, 12, Seats{2, 1}), generateRetroSupercar);
  c.add("cars", "hot-rod", metadata(kVehicle, 11, Seats{2, 1}), generateHotRod);
  c.add("cars", "rally-car", metadata(kVehicle, 10, Seats{2, 1}), generateRallyCar);
  c.add("trucks", "garbage-truck", metadata(kVehicle, 14, Seats{3, 2}), generateGarbageTruck);
  c.add("trucks", "tractor", metadata(kVehicle, 14), generateTractor);
  c.add("two-wheelers", "motorcycle", metadata(kVehicle, 7), generateMotorcycle);
  c.add("two-wheelers", "chopper-motorcycle", metadata(kVehicle, 6), generateChopperMotorcycle);
  c.add("two-wheelers", "sport-bike-1000cc", metadata(kVehicle, 6), generateSportBike1000cc);
  c.add("roadster", "cyber-roadster-spacex", metadata(kVehicle, 14, Seats{2, 1}),
        generateCyberRoadsterSpacex);
  c.add("carriage", "horse-drawn-carriage", metadata(kVehicle, 12, Seats{2, 1}),
        generateHorseDrawnCarriage);
  c.add("trailers", "trailer-airstream-classic", metadata(kVehicle, 10),
        generateTrailerAirstreamClassic);
  c.add("trucks", "food-truck-burger-van", metadata(kVehicle, 10), generateFoodTruckBurgerVan);
  c.add("trailers", "dessert-coffee-trailer", metadata(kVehicle, 10), generateDessertCoffeeTrailer);
  c.add("trailers", "movie-celebrity-trailer", metadata(kVehicle, 10),
        generateMovieCelebrityTrailer);
  c.add("construction", "construction-crawler-excavator", metadata(kVehicle, 20),
        generateCrawlerExcavator);
  c.add("construction", "construction-backhoe-loader", metadata(kVehicle, 16),
        generateBackhoeLoader);
  c.add("construction", "construction-crawler-bulldozer", metadata(kVehicle, 19),
        generateCrawlerBulldozer);
  c.add("construction", "construction-heavy-dump-truck", metadata(kVehicle, 19),
        generateHeavyDumpTruck);
  c.add("construction", "construction-cement-mixer-truck", metadata(kVehicle, 17),
        generateCementMixerTruck);
  c.add("construction", "construction-road-roller", metadata(kVehicle, 16), generateRoadRoller);
  c.add("construction", "construction-motor-grader", metadata(kVehicle, 16), generateMotorGrader);
  c.add("construction", "construction-telehandler", metadata(kVehicle, 16), generateTelehandler);
  c.add("construction", "construction-boom-crane-truck", metadata(kVehicle, 18),
        generateBoomCraneTruck);

  // Aircraft and boats.
  c.add("aircraft", "military-cargo-plane", metadata("aircraft", 10), generateMilitaryCargoPlane);
  // The category is the singular "boat", matching what the boat generators pass to finishStack,
  // while the family is "boats".
  c.add("boats", "speed-boat", metadata("boat", 13), generateSpeedBoat);
  c.add("boats", "cabin-cruiser", metadata("boat", 16, Seats{8, 7}), generateCabinCruiser);

  // Types that traffic spawns or the parachute system draws, with no catalogue model of their own.
  c.add("trucks", "armored-truck", metadata(kVehicle, 17), generateArmoredTruck);
  c.add("cars", "go-kart", metadata(kVehicle, 9), generateGoKart);
  c.add("two-wheelers", "electric-scooter", metadata(kVehicle, 10), generateElectricScooter);
  ModelMetadata canopy = metadata("props", 0);
  // Overrides the helper's default before the copy below is taken; set after add, it would have no
  // effect on the entry.
  canopy.collision = false;
  c.add("parachute", "parachute-canopy", canopy, generateParachuteCanopy);
  return c.take();
}

void addVehicleModels(RecipeList& out) {
  // The loop variable is a non-const reference so that each recipe can be moved out of the
  // temporary list, which lives until the loop ends. Entries already in out stay ahead of these.
  for (VehicleModel& m : vehicleCatalog()) out.push_back(std::move(m.recipe));
}

}  // namespace tw::models
