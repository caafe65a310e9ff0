/*
 * Sorts stacks into kinds by id, category and item state, and derives from that how finely they
 * turn, where they fall in the drawing order and whether their slices are placed one by one. The
 * id tests combine exact tables with prefixes and fragments, and in most functions the first
 * matching rule decides, so the order of the tests matters. For slices placed singly, tiltedSlice
 * gives the visibility, opacity and height fraction, and tiltShift turns such a fraction into a
 * screen offset. The tables are constant and no state is kept between calls.
 */
#include "game/render/stack_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "game/models/variants.h"

namespace tw::render {
namespace {

bool startsWith(std::string_view s, std::string_view p) {
  return s.starts_with(p);
}
bool contains(std::string_view s, std::string_view p) {
  return s.find(p) != s.npos;
}

template <size_t N>
bool anyOf(std::string_view id, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

// Vehicles, people and a ball: the models whose heading changes smoothly in play.
constexpr std::string_view kFineHeading[] = {"tuning-sedan",
                                             "tuning-van",
                                             "tuning-classic",
                                             "cyber-car",
                                             "classic-sedan",
                                             "taxi",
                                             "sports-convertible",
                                             "hot-rod",
                                             "pickup-truck",
                                             "bus",
                                             "fire-truck",
                                             "ambulance",
                                             "police-car",
                                             "limousine",
                                             "food-truck",
                                             "street-sweeper",
                                             "quad-bike",
                                             "motorcycle",
                                             "chopper-motorcycle",
                                             "sport-bike-1000cc",
                                             "cyber-roadster-spacex",
                                             "tractor",
                                             "retro-tank",
                                             "amphibious-tank",
                                             "military-truck",
                                             "military-hummer",
                                             "refrigerated-truck",
                                             "tow-truck",
                                             "helicopter",
                                             "military-helicopter",
                                             "military-cargo-plane",
                                             "speed-boat",
                                             "cabin-cruiser",
                                             "motorhome-van",
                                             "minivan",
                                             "hatchback",
                                             "logging-truck",
                                             "jeep",
                                             "executive-suv",
                                             "retro-supercar",
                                             "rally-car",
                                             "human-character",
                                             "human-character-pistol",
                                             "human-character-rifle",
                                             "soccer-ball"};

// Fine-heading models that never move on their own are left out; walkers and machines added.
constexpr std::string_view kNotMoving[] = {"chopper-motorcycle", "sport-bike-1000cc",
                                           "cyber-roadster-spacex", "amphibious-tank"};
constexpr std::string_view kAlsoMoving[] = {"human-character-police",
                                            "human-character-police-pistol",
                                            "human-character-police-rifle",
                                            "human-character-garbage",
                                            "human-character-garbage-pistol",
                                            "human-character-garbage-rifle",
                                            "human-character-garbage-bag",
                                            "trash-bag",
                                            "wind-turbine",
                                            "steaming-manhole"};

// Base ids only. isStaticFastProp also accepts each of them followed by "-v" and digits, so
// numbered variants need no entry of their own.
constexpr std::string_view kStaticFastProps[] = {"grass-tuft",
                                                 "wild-bush",
                                                 "boulder",
                                                 "traffic-cone",
                                                 "road-barrier",
                                                 "wooden-crate",
                                                 "cyber-crate",
                                                 "taxi-stop",
                                                 "military-watchtower",
                                                 "tactical-radar",
                                                 "street-lamp",
                                                 "hydrant",
                                                 "trash-can",
                                                 "dumpster",
                                                 "concrete-barrier",
                                                 "bench",
                                                 "street-bench",
                                                 "pine-tree",
                                                 "palm-tree",
                                                 "oak-tree",
                                                 "grand-oak-tree",
                                                 "flowering-ipe-tree",
                                                 "cypress-tree",
                                                 "wild-beehive-trunk",
                                                 "wild-beehive-tree",
                                                 "tree-large",
                                                 "tree-small",
                                                 "cyber-tree",
                                                 "cyber-bush",
                                                 "ac-unit",
                                                 "vending-machine",
                                                 "newspaper-stand",
                                                 "payphone",
                                                 "sandbags-corner",
                                                 "sandbags-straight",
                                                 "radar-dish",
                                                 "generator",
                                                 "real-estate-sign",
                                                 "plot-corner-peg",
                                                 "planter-box",
                                                 "military-wall",
                                                 "military-wall-straight",
                                                 "military-wall-corner",
                                                 "military-wall-tee",
                                                 "military-wall-cross",
                                                 "military-wall-end",
                                                 "jerry-cans-pallet",
                                                 "assault-course-wall",
                                                 "military-tires-stack",
                                                 "tactical-dummy",
                                                 "tactical-cases",
                                                 "crawl-wire",
                                                 "shipping-container",
                                                 "oil-drums",
                                                 "flower-bed",
                                                 "stone-fountain",
                                                 "park-bench",
                                                 "bus-stop",
                                                 "traffic-light",
                                                 "hydrant-trash"};

// Wider than the list, since prefixes and fragments let in ids that aren't spelled out. A fragment
// counts anywhere in the id, so "cargo" satisfies "car".
bool isFineHeading(std::string_view id) {
  return anyOf(id, kFineHeading) || startsWith(id, "retro-tank") ||
         startsWith(id, "amphibious-tank") || startsWith(id, "npc-") || startsWith(id, "tuning-") ||
         startsWith(id, "human-character") || contains(id, "car") || contains(id, "rally") ||
         contains(id, "bike") || contains(id, "chopper") || contains(id, "motorcycle");
}

// Uses the exact lists rather than isFineHeading, so an id that only matches a fragment there
// doesn't count as moving here.
bool isMovingType(std::string_view id) {
  return (anyOf(id, kFineHeading) && !anyOf(id, kNotMoving)) || anyOf(id, kAlsoMoving);
}

}  // namespace

// Returns a step in degrees. The category is tested before the drivable flag, so on mobile a
// drivable item in a listed category gets 10, while one in another category gets 5 unless its id
// starts with "train-". Whatever matches no rule gets 45, which leaves eight headings. Each of
// these steps divides 360, so the quantised headings are evenly spaced all the way round.
int headingStepFor(std::string_view id, std::string_view category, bool drivable, bool mobile) {
  const int fine = mobile ? 10 : 5;
  if (startsWith(id, "train-")) return fine;
  if (category == "vehicle" || category == "vehicles" || category == "aircraft" ||
      category == "boat" || category == "character" || category == "creatures") {
    return fine;
  }
  if (drivable) return 5;
  if (isFineHeading(id)) return fine;
  return 45;
}

// Shadows turn in steps at least as coarse as 15°: a heading step of 5 gives 15, 10 gives 20 and
// 45 stays 45.
int shadowStepFor(int headingStep) {
  return std::max(15, std::min(45, 2 * headingStep));
}

// The two fmod calls bring negative and large angles into one turn, and the last modulo folds 360
// back to 0. With step 5, -7 becomes 353 and then 355, while 358 rounds up to 360 and ends as 0.
// step must not be 0.
int quantiseHeading(double degrees, int step) {
  const double wrapped = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
  const int q = static_cast<int>(std::lround(wrapped / step)) * step;
  return q % 360;
}

bool isStaticFastProp(std::string_view id) {
  if (anyOf(id, kStaticFastProps)) return true;
  // "grass-tuft-v3", "wild-bush-v1": a variant of a static prop.
  const size_t v = id.rfind("-v");
  // The size test refuses an id that ends in a bare "-v", which all_of would accept because it is
  // true for an empty range. For "grass-tuft-v3", v is 10, the digits are "3" and the stem
  // "grass-tuft" is in the table.
  return v != id.npos && v + 2 < id.size() &&
         std::all_of(id.begin() + static_cast<std::ptrdiff_t>(v + 2), id.end(),
                     [](char c) { return c >= '0' && c <= '9'; }) &&
         anyOf(id.substr(0, v), kStaticFastProps);
}

std::span<const std::string_view> staticFastPropIds() {
  return kStaticFastProps;
}

std::string wildBushVariantId(double x, double z) {
  return "wild-bush-v" + std::to_string(models::wildBushVariantAt(x, z));
}

// Rounding to tenths lets nearly equal scales share one value: 1.18 and 1.23 both give 1.2. The
// lower limit turns 0.03, which would round to 0, into 0.1.
double wildBushBakeScale(double scale) {
  return std::max(0.1, std::round(scale * 10) / 10);
}

// A single hit is enough, and kNotMoving vetoes nothing here: isMovingType refuses
// "amphibious-tank", yet the fragment "tank" still makes it dynamic. "chopper-motorcycle" matches
// no id test, so it depends on its category or flags.
bool isDynamicType(std::string_view id, std::string_view category, bool vehicleFlag,
                   bool drivable) {
  if (category == "vehicle" || category == "aircraft" || vehicleFlag || drivable) return true;
  if (isMovingType(id)) return true;
  if (startsWith(id, "npc-") || startsWith(id, "tuning-") || startsWith(id, "retro-tank") ||
      startsWith(id, "carjacked-")) {
    return true;
  }
  // "bush" contains "bus", so without the second test "wild-bush" would count as dynamic.
  if (contains(id, "bus") && !contains(id, "bush")) return true;
  for (std::string_view part : {"car", "sedan", "truck", "tank", "heli", "van", "bike", "plane"}) {
    if (contains(id, part)) return true;
  }
  return false;
}

bool isFlatMat(std::string_view id) {
  return id == "beach-towel-accessories" || id == "beach-towel-accessories-sunset" ||
         id == "vegetable-garden";
}

bool isSortedAircraft(std::string_view id) {
  return id == "helicopter" || id == "military-helicopter" || id == "military-cargo-plane";
}

bool isShadowPriority(std::string_view id, std::string_view animKey) {
  if (startsWith(id, "human-character") || startsWith(id, "npc-") || id == "horse-drawn-carriage") {
    return true;
  }
  for (std::string_view p : {"horse_", "char_", "ferris_", "carousel_", "vikingship_"}) {
    if (startsWith(animKey, p)) return true;
  }
  return false;
}

// The first matching rule wins. Reserved keys and cropped pieces keep rotY as it is. Flat mats,
// and in the upper-floor view items below elevation 20, are squeezed into narrow bands near
// -1000000, where the tiny factor preserves their order by rotY: a mat at 500 gets -999984.95.
double sortKeyFor(const RenderItem& item, const SortContext& context) {
  if (item.rotY <= kReservedKeyLimit || item.hasCrop) return item.rotY;
  if (isFlatMat(item.type)) return -999985 + 0.0001 * item.rotY;
  const bool aircraft = isSortedAircraft(item.type);
  if (aircraft && item.elevation > 50) return kAlwaysLastKey;
  if (context.upperFloorView && item.elevation < 20) return -999997.5 + 0.00001 * item.rotY;
  if (item.isSwimming || item.elevation <= -5) return item.rotY - 30;
  // Height counts only for balls and the sorted aircraft: a ball at rotY 100 and ballElevation 10
  // gets 118. Other raised items stay at their rotY.
  const double height = item.isBall ? item.ballElevation : aircraft ? item.elevation : 0;
  return item.rotY + 1.8 * height;
}

namespace {

bool isMotorcycle(std::string_view type) {
  return type == "motorcycle" || type == "chopper-motorcycle" || type == "sport-bike-1000cc";
}

}  // namespace

// Picks the items whose slices need their own shift or visibility, which one flat image can't
// give. Mobile drops the stunt and aircraft tests but keeps the rest. Motorcycles are judged by
// roll alone, the other tilt tests by the larger of both leans.
bool drawnSliceBySlice(const RenderItem& item, bool mobile) {
  const double tilt = std::max(std::abs(item.tiltForward), std::abs(item.tiltRoll));
  return item.isSwimming || item.elevation < -0.2 || item.isTowed ||
         (isMotorcycle(item.type) && std::abs(item.tiltRoll) > 0.4) ||
         (item.isBoat && tilt > 0.3) || (!mobile && item.isStunt && tilt > 6) ||
         (!mobile && item.category == "aircraft" && tilt > 0.05);
}

// The offset grows with height, so a slice at fraction 0 stays put. (c, s) is the forward
// direction on screen, with s negated because y grows downwards; roll acts at right angles to it,
// and pitchScale squashes only the y part. At screenAngle 0, zoom 2.5 and fraction 1, tiltForward
// 10 gives (4.5, 0) and tiltRoll 10 gives (0, 3.5 · pitchScale).
SliceShift tiltShift(const RenderItem& item, double heightFraction, double zoom,
                     double pitchScale) {
  const double a = item.screenAngle * std::numbers::pi / 180;
  const double c = std::cos(a), s = -std::sin(a);
  const double forward = item.tiltForward * 0.45, roll = item.tiltRoll * 0.35;
  const double k = heightFraction * zoom / 2.5;
  return {k * (c * forward - s * roll), k * (s * pitchScale * forward + c * pitchScale * roll)};
}

// Swimming is decided first, so elevation hides nothing more there. Slices below 10 are hidden, 10
// to 13 get opacity 0.08, 0.16, 0.24 and 0.32, and from 14 on they are solid. Height is counted
// from slice 14: with 30 layers, slice 22 gets 8 / 16 = 0.5.
TiltedSlice tiltedSlice(const RenderItem& item, int slice, int layers) {
  if (item.isSwimming) {
    constexpr int kFirstShown = 10, kFirstSolid = 14;
    if (slice < kFirstShown) return {.visible = false};
    const double opacity =
        slice < kFirstSolid ? std::max(0.06, (slice - (kFirstShown - 1)) * 0.08) : 1.0;
    const int above = std::max(1, layers - kFirstSolid);
    return {.opacity = opacity,
            .heightFraction = static_cast<double>(std::max(0, slice - kFirstSolid)) / above};
  }
  // Each whole unit below ground hides one slice: elevation -3.7 hides slices 0 to 2, and -0.8
  // hides none. The rest keep the height fraction they have in the full stack.
  if (item.elevation < -0.2 && slice < static_cast<int>(std::floor(std::abs(item.elevation)))) {
    return {.visible = false};
  }
  return {.heightFraction = static_cast<double>(slice) / std::max(1, layers)};
}

// Computed from time and place alone, so nothing has to be stored per boat. Position shifts the
// phase: a boat whose x + z is 25 larger runs one second ahead. The unequal frequencies keep the
// three motions out of step.
BoatSway idleBoatSway(double serverTimeMs, double x, double z) {
  const double t = serverTimeMs / 1000 + 0.04 * x + 0.04 * z;
  return {1.6 * std::sin(2.2 * t), 4.2 * std::sin(1.8 * t), 2.2 * std::cos(1.4 * t)};
}

// Packs the two indices into 15 bits each; the offset maps -16384 to 16383 onto 0 to 32767. Keys
// are unique only within that range: cellY 16384 would reach into the bits of cellX and give (0,
// 16384) the same key as (1, -16384).
int64_t gridCellKey(int cellX, int cellY) {
  return (static_cast<int64_t>(cellX + 16384) << 15) | static_cast<int64_t>(cellY + 16384);
}

}  // namespace tw::render
