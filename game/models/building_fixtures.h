// Where the city's working fixtures stand inside or beside their buildings: the pump lanes of the
// gas station, the shop counters, the police station's cells and service desks. One table, read by
// the building models (which put the counters, desks and walls there), the city generator and the
// systems that raise the prompts, so a fixture is where it works everywhere.
//
// Positions are in the building's own frame, in unscaled pixels from its pivot: x along the
// model's length, z across it (the model's y), so model pixel = (width / 2 + x, height / 2 + z).
#pragma once

#include <array>

namespace tw::models::fixtures {

struct Rect {
  double x0, x1, z0, z1;
  constexpr bool holds(double x, double z) const {
    return x >= x0 && x <= x1 && z >= z0 && z <= z1;
  }
};

struct Point {
  double x, z;
  double reach;  // a player within this distance is at the fixture
};

// ---- gas-station ----
// Cars refuel anywhere in the lanes beside the two pump islands under the canopy.
inline constexpr Rect kPumpLanes{-98, 24, -65, 65};
// The pump islands (each two pumps on a kerb) at the lanes' middle, one per side of the centre.
inline constexpr std::array<Rect, 2> kPumpIslands{{{-50, -26, -34, -26}, {-50, -26, 26, 34}}};
// How far a station's centre may be from the player on either axis for the lanes to count.
inline constexpr double kPumpSearch = 130;

// ---- clothing-store ----
inline constexpr Point kClothingCounter{-46, 22, 42};
inline constexpr double kClothingSearch = 130;

// ---- iron-lead-gunshop (frame not divided by scale) ----
inline constexpr Rect kGunCounterZone{-55, -15, -30, 15};
inline constexpr Rect kGunFiringLine{18, 36, -42, 24};

// ---- police-station-hq ----
struct Cell {
  int number;    // "Cela 1".."Cela 3"
  double gateZ;  // centre of the gate across the doorway
  Rect band;     // the cell's extent across z; the gate closes x in (-53, -47)
};
inline constexpr double kCellGateX = -50;
inline constexpr std::array<Cell, 3> kPoliceCells{{
    {1, -37, {-104, -50, -48, -26}},
    {2, -1, {-104, -50, -12, 10}},
    {3, 37, {-104, -50, 26, 48}},
}};
inline constexpr Point kPoliceReception{15, 8, 48};
inline constexpr Point kPoliceDispatch{13, -37, 48};
inline constexpr Point kPoliceRecruitment{23, 31, 38};
inline constexpr Rect kPoliceMainHall{-108, 108, -88, 72};
inline constexpr Rect kPoliceFrontSteps{-60, 60, 40, 115};
inline constexpr Rect kPoliceVehicleBay{30, 110, -100, -40};

// ---- dudu-hall-palace (offsets on the world axes from the hall's centre) ----
inline constexpr Rect kHallCandidacyDesk{-85, -25, -15, 45};  // west wing, ground floor
inline constexpr Rect kHallBallotUrn{25, 85, -15, 45};        // east wing, ground floor
inline constexpr Rect kHallMayorOffice{-40, 40, -75, -15};    // upper floor
inline constexpr double kHallUpperElevation = 42;

// ---- diamond-palace-casino ----
// A player on foot in the main hall or at the entrance is at the casino.
inline constexpr Rect kCasinoHall{-115, 115, -95, 80};
inline constexpr Rect kCasinoEntrance{-45, 45, 75, 125};
inline constexpr double kCasinoReach = 120;  // or this close to the centre

// ---- central-hospital ----
// Where a player who died stands up again, beside the front door.
inline constexpr Point kHospitalRespawn{35, 95, 0};

}  // namespace tw::models::fixtures
