// The vehicle models of the catalogue: one generator per vehicle type, grouped by family (each
// family in its own vehicles_<family>.cpp), and the ordered list the registry walks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/models/catalog.h"
#include "game/models/stack.h"

namespace tw::models {

// A registration of the vehicle catalogue with the family that paints it.
struct VehicleModel {
  std::string family;
  ModelRecipe recipe;
};

// Every vehicle registration in catalogue order: the train, the drivable fleet, aircraft and
// boats, then the types only traffic or effects show.
std::vector<VehicleModel> vehicleCatalog();

using StackPtr = std::shared_ptr<const StackData>;

// Cars.
StackPtr generateCyberCar();
StackPtr generateClassicSedan();
StackPtr generateHatchback();
StackPtr generateMinivan();
StackPtr generateJeep();
StackPtr generateExecutiveSuv();
StackPtr generateRetroSupercar();
StackPtr generateHotRod();
StackPtr generateRallyCar();
StackPtr generateTuningSedan();
StackPtr generateTuningVan();
StackPtr generateTuningClassic();
StackPtr generateGoKart();

// Trucks and vans.
StackPtr generateBus();
StackPtr generatePickupTruck();
StackPtr generateRefrigeratedTruck();
StackPtr generateTowTruck();
StackPtr generateLoggingTruck();
StackPtr generateGarbageTruck();
StackPtr generateMotorhomeVan();
StackPtr generateFoodTruckBurgerVan();
StackPtr generateArmoredTruck();
StackPtr generateTractor();

// Emergency and police.
StackPtr generatePoliceCruiser();
StackPtr generatePoliceTransportVan();
StackPtr generateFireTruck();
StackPtr generateAmbulance();

// Military. The tanks' turrets are drawn separately from their hulls: the hull ends at these
// layers and everything above turns with the turret.
inline constexpr int kRetroTankHullTop = 13;
inline constexpr int kAmphibiousTankHullTop = 11;
StackPtr generateAmphibiousTank();
StackPtr generateRetroTank();
StackPtr generateMilitaryTruck();
StackPtr generateMilitaryHummer();

// Construction machines.
StackPtr generateCrawlerExcavator();
StackPtr generateBackhoeLoader();
StackPtr generateCrawlerBulldozer();
StackPtr generateHeavyDumpTruck();
StackPtr generateCementMixerTruck();
StackPtr generateRoadRoller();
StackPtr generateMotorGrader();
StackPtr generateTelehandler();
StackPtr generateBoomCraneTruck();

// Two-wheelers.
StackPtr generateMotorcycle();
StackPtr generateChopperMotorcycle();
StackPtr generateSportBike1000cc();
StackPtr generateElectricScooter();

// Boats.
StackPtr generateSpeedBoat();
StackPtr generateCabinCruiser();

// Aircraft: helicopters carry `rotorFrames` and their hub position.
StackPtr generateHelicopter();
StackPtr generateMilitaryHelicopter();
StackPtr generateMilitaryCargoPlane();

// The freight train.
StackPtr generateTrainLocomotive();
StackPtr generateTrainCargoWagon(int number);  // 1 to 3

// The horse-drawn carriage, with `walkFrames` (6) and `idleFrames` (4).
StackPtr generateHorseDrawnCarriage();

// Trailers.
StackPtr generateTrailerAirstreamClassic();
StackPtr generateDessertCoffeeTrailer();
StackPtr generateMovieCelebrityTrailer();

// The flying roadster and the parachute canopy.
StackPtr generateCyberRoadsterSpacex();
StackPtr generateParachuteCanopy();

}  // namespace tw::models
