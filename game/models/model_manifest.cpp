/*
 * Builds, once per process, the flat table that ties each model id to a family, a category, an
 * optional alias target and its frame counts. buildManifest feeds space-separated id lists to
 * Builder, whose group and alias calls split them and append one entry per id. modelManifest keeps
 * the result for the life of the program, and familyBuilt, entryBuilt and familyName answer
 * questions about the families in it. Every string in the table is a view into a literal, so
 * entries own no text, only their frame-set vectors.
 */
#include "game/models/model_manifest.h"

namespace tw::models {
namespace {

using Frames = std::vector<FrameSetCount>;

// The poses every player skin carries.
const Frames kPlayerFrames = {{"walkFrames", 4},
                              {"idleFrame", 1},
                              {"swimFrames", 4},
                              {"idleSwimFrame", 1},
                              {"punchFrames", 4},
                              {"fishingFrames", 4},
                              {"sitFrame", 1},
                              {"layFrame", 1},
                              {"sunbatheFrame", 1},
                              {"charreteDriverFrame", 1},
                              {"motorcycleRideFrame", 1},
                              {"motorcycleRideFrames", 2}};
// Five frames in all. Set names are plain strings, so the spelling matters: in this manifest a
// singular name such as "idleFrame" has a count of 1 and a plural one such as "walkFrames" a count
// above 1.
const Frames kWalkerFrames = {{"walkFrames", 4}, {"idleFrame", 1}};
// Twelve frames: the walker's five, the three resting poses, and four "socialFrames", a set the
// player list does not have.
const Frames kBeachgoerFrames = {{"walkFrames", 4}, {"idleFrame", 1},     {"sitFrame", 1},
                                 {"layFrame", 1},   {"sunbatheFrame", 1}, {"socialFrames", 4}};

// Only collects: nothing here looks for duplicates, so an id listed twice gives two entries, and
// nothing checks that an alias target exists.
struct Builder {
  std::vector<ManifestEntry> entries;

  // `ids` is a space-separated list in a string literal, so the views stay valid.
  void group(ModelFamily family, std::string_view category, std::string_view ids,
             const Frames& frames = {}) {
    // One call gives all its ids the same family, category and frame sets, so a model with
    // different frames needs a call of its own. The lambda captures by reference, which holds
    // because forEachId runs it before returning.
    forEachId(ids, [&](std::string_view id) {
      // The empty fourth field marks a model in its own right, not an alias. The frame vector is
      // copied into every entry, so a temporary list passed in the call may die afterwards.
      entries.push_back({id, category, family, {}, frames});
    });
  }
  // The target comes before the ids that stand for it, and both are string views, so swapping them
  // still compiles and reverses the meaning. As in group, the text must outlive the manifest,
  // which literals do.
  void alias(ModelFamily family, std::string_view category, std::string_view target,
             std::string_view ids) {
    // Several names may share a target: "taxi limousine" with target "classic-sedan" appends two
    // entries, both with aliasOf set to "classic-sedan".
    forEachId(ids, [&](std::string_view id) {
      // The frame list stays empty even if the target has frame sets, so a reader who needs counts
      // for an alias has to follow aliasOf to the target's entry.
      entries.push_back({id, category, family, target, {}});
    });
  }

  // Splits on single spaces without allocating: each piece handed to fn is a view into the
  // caller's text. An empty list calls fn zero times.
  template <class Fn>
  static void forEachId(std::string_view ids, Fn fn) {
    while (!ids.empty()) {
      // find gives npos when no space is left, and the min turns that into the end of the text, so
      // the last id needs no trailing space. For "speed-boat cabin-cruiser" end is 10 on the first
      // pass and 13 on the second.
      const size_t end = std::min(ids.find(' '), ids.size());
      // A leading or doubled space gives end == 0, which is skipped so that no entry gets an empty
      // id.
      if (end > 0) fn(ids.substr(0, end));
      // Drops the id and its space. After the last id there is no space to drop, and end + 1 would
      // run past the view, which remove_prefix does not allow: with 13 characters left, min(14,
      // 13) removes exactly 13.
      ids.remove_prefix(std::min(end + 1, ids.size()));
    }
  }
};

// Entries keep the order of the calls below. Nature, Vehicles, Characters, Props and Buildings
// each come up in two separate stretches, so picking out one family means scanning the whole list.
// In the multi-line id lists, adjacent literals are joined as they stand: every line but the last
// must end in a space, or "rail-turn" and "rail-tee" would fuse into one id.
std::vector<ManifestEntry> buildManifest() {
  Builder b;
  using F = ModelFamily;
  // ---- the catalogue ----
  b.group(F::Ground, "ground",
          "road-straight road-turn road-tee road-cross road-end rail-straight rail-turn "
          "rail-tee rail-cross");
  // Family and category are independent: this one belongs to the Ground family yet is registered
  // under "props", so neither can be derived from the other.
  b.group(F::Ground, "props", "rail-end");
  // These six ids must match, letter for letter, the ones addMountainModels gives its recipes,
  // which also set the category "mountain".
  b.group(F::Mountain, "mountain",
          "mountain-plateau mountain-wall-straight mountain-wall-corner "
          "mountain-wall-inner mountain-peak mountain-ramp");
  // The ids match the recipes of addNatureModels. The two beehive ids are also the keys hiveOf
  // looks up while building their stacks, and it throws std::logic_error for an id its table does
  // not hold.
  b.group(F::Nature, "nature",
          "grass-tuft wild-bush grand-oak-tree flowering-ipe-tree cypress-tree "
          "wild-beehive-trunk wild-beehive-tree beach-coconut-palm beach-palm-tree-tall "
          "beach-palm-cluster");
  b.group(F::Debris, "debris",
          "debris-wheel debris-car-door debris-hood debris-engine-block debris-bumper "
          "debris-chassis-chunk debris-plane-wing");
  b.group(F::Vehicles, "vehicles",
          "train-locomotive train-cargo-wagon-1 train-cargo-wagon-2 train-cargo-wagon-3");
  // Note the singular "vehicle" here against the plural "vehicles" of the trains above: they are
  // two different category strings within one family.
  b.group(F::Vehicles, "vehicle",
          "amphibious-tank cyber-car retro-tank military-truck bus pickup-truck "
          "tuning-sedan tuning-van tuning-classic classic-sedan police-cruiser "
          "police-transport-van military-hummer refrigerated-truck tow-truck fire-truck "
          "ambulance motorhome-van minivan hatchback logging-truck jeep executive-suv "
          "retro-supercar hot-rod rally-car garbage-truck tractor motorcycle "
          "chopper-motorcycle sport-bike-1000cc cyber-roadster-spacex "
          "trailer-airstream-classic food-truck-burger-van dessert-coffee-trailer "
          "movie-celebrity-trailer construction-crawler-excavator "
          "construction-backhoe-loader construction-crawler-bulldozer "
          "construction-heavy-dump-truck construction-cement-mixer-truck "
          "construction-road-roller construction-motor-grader construction-telehandler "
          "construction-boom-crane-truck");
  b.group(F::Vehicles, "vehicle", "helicopter military-helicopter", {{"rotorFrames", 4}});
  // The walk set has six frames here, not the four of people, and standing still is a four-frame
  // "idleFrames" set, not the single "idleFrame".
  b.group(F::Vehicles, "vehicle", "horse-drawn-carriage", {{"walkFrames", 6}, {"idleFrames", 4}});
  b.group(F::Vehicles, "aircraft", "military-cargo-plane");
  b.group(F::Vehicles, "boat", "speed-boat cabin-cruiser");
  // Shares the Characters family with the player skins but carries only the walker's five frames,
  // hence the separate call.
  b.group(F::Characters, "character", "npc-train-engineer", kWalkerFrames);
  b.group(F::Characters, "character",
          "human-character human-character-police human-character-beach "
          "human-character-blonde human-character-garbage",
          kPlayerFrames);
  // The skins holding something carry the same full pose list as the bare ones, so changing
  // kPlayerFrames changes the expected counts of both groups.
  b.group(F::Characters, "character",
          "human-character-pistol human-character-rifle human-character-police-pistol "
          "human-character-police-rifle human-character-beach-pistol "
          "human-character-beach-rifle human-character-blonde-pistol "
          "human-character-blonde-rifle human-character-garbage-pistol "
          "human-character-garbage-rifle human-character-garbage-bag",
          kPlayerFrames);
  b.group(F::Creatures, "mobs", "cyber-drone");
  b.group(F::Creatures, "creatures", "beach-crab",
          {{"idleFrames", 3}, {"emergeFrames", 4}, {"digFrames", 4}});
  b.group(F::Creatures, "creatures", "ocean-shark",
          {{"finOnlyFrames", 4}, {"attackFrames", 4}, {"diveFrames", 4}});
  // No frame sets for this whole list. The states of the barrier gate, "-open" and "-f1" to "-f4",
  // are ids of their own, not frames of one model.
  b.group(F::Props, "props",
          "real-estate-sign plot-corner-peg trash-bag military-tires-stack "
          "tactical-cases assault-course-wall crawl-wire sandbags-straight "
          "sandbags-corner sandbags-curved tactical-dummy jerry-cans-pallet "
          "pickup-pistol pickup-rifle pickup-ammo cyber-crate cyber-tree cyber-bush "
          "street-lamp road-barrier wooden-crate wheat-field farm-disk-harrow "
          "traffic-barrier-gate traffic-barrier-gate-open traffic-barrier-gate-f1 "
          "traffic-barrier-gate-f2 traffic-barrier-gate-f3 traffic-barrier-gate-f4 "
          "tactical-radar military-wall-straight military-wall-corner traffic-light "
          "bus-stop taxi-stop hydrant-trash pine-tree stone-fountain park-bench "
          "flower-bed shipping-container oil-drums crane-tower radio-tower "
          "beach-umbrella beach-umbrella-tilted beach-umbrella-sunset beach-lounger "
          "beach-lounger-coral beach-chair-cooler beach-chair-cooler-red "
          "beach-towel-accessories beach-towel-accessories-sunset beach-gazebo-canopy "
          "beach-gazebo-navy beach-shower-tower beach-shower-dual beach-sandcastle "
          "beach-ice-cream-cart beach-gym-pullup-bars beach-volleyball-court "
          "beach-hammock-pergola beach-wooden-fishing-boat beach-vip-cabana-daybed "
          "urban-bus-stop-shelter street-boxing-ring-arena park-pingpong-table "
          "tropical-sugarcane-coconut-stand dudu-park-chess-tables "
          "dudu-construction-dumpster dudu-phone-booth-mailbox dudu-ny-hotdog-cart "
          "camping-igloo-tent camping-campfire-stone canadian-canoe forest-trail-sign "
          "bike-share-station atm-banking-kiosk teak-bench-planter pier-shooting-gallery "
          "pier-popcorn-cotton-cart pier-high-striker-hammer pier-photo-booth "
          "pier-bumper-cars-arena pier-victorian-lamp-post bbq-pit-smoker-trailer "
          "picnic-table-umbrella urban-recycling-station movie-technocrane "
          "movie-director-chair-clapper construction-materials-pallet "
          "construction-diesel-generator alien-crashed-ufo military-spy-satellite-dish "
          "alien-containment-pod gothic-gravestones-cluster gothic-cemetery-gate "
          "gothic-weeping-willow festival-line-array-towers "
          "festival-front-of-house-booth festival-crowd-barrier-straight "
          "festival-crowd-barrier-gate festival-crowd-barrier-corner");
  b.group(F::Props, "props", "steaming-manhole", {{"animFrames", 6}});
  // Roofs and interiors are separate entries with suffixed ids, and a building may have both, one
  // or neither: fire-station has both, furnished-house only a roof, clothing-store only an
  // interior.
  b.group(F::Buildings, "building",
          "iron-lead-gunshop military-guardhouse military-barracks-cabin "
          "retro-diner-drive-thru central-hospital cyber-building cyber-mansion "
          "cyber-house cyber-shop cyber-silo police-station-hq dudu-hall-palace "
          "farmhouse gas-station recycling-center pedestrian-bridge coffee-shop "
          "police-booth pharmacy barn tennis-arena bookstore library courthouse "
          "dudu-hall soccer-stadium furnished-house furnished-house-roof l-mansion "
          "l-mansion-roof abandoned-l-house suburban-luxury-house grand-suburban-estate "
          "tuscan-villa-estate brutalist-mansion corporate-tech-office "
          "central-train-station boutique-inn-lodge diamond-palace-casino clothing-store "
          "clothing-store-interior cyber-market cyber-market-interior modern-house "
          "modern-house-roof modern-house-interior fire-station fire-station-roof "
          "fire-station-interior tidewell-customs-garage tidewell-customs-garage-roof "
          "tidewell-customs-garage-interior airport-hangar airport-hangar-roof "
          "airport-hangar-interior country-estate country-estate-roof "
          "country-estate-interior grand-church grand-church-roof grand-church-interior "
          "lifeguard-station-artdeco lifeguard-station-classic beach-kiosk "
          "beach-kiosk-tropical beach-kiosk-sunset beach-lifeguard-tower "
          "beach-lifeguard-tower-rescue auto-carwash-tunnel-bay "
          "rooftop-wooden-water-tower dudu-led-billboard-tower music-recording-studio-hq "
          "dudu-supermarket-emporium olympic-fitness-gym-center artisan-bakery-roastery "
          "contemporary-l-mansion-patio walled-backyard-family-estate "
          "botanical-flower-boutique executive-law-wealth-hq "
          "military-tactical-command-bunker military-vehicle-hangar-depot "
          "botanical-conservatory-octagon coastal-bastion-fortress "
          "tropical-u-courtyard-villa industrial-soho-loft neo-tokyo-zen-villa "
          "neo-tudor-royal-manor alpine-nordic-luxury-chalet santorini-cycladic-villa "
          "miami-art-deco-villa fire-lookout-tower newsstand-kiosk pier-lifeguard-tower "
          "pier-wooden-coaster-station pier-churros-kiosk pier-fish-and-chips-shack "
          "pier-boat-dock-slip pier-deck-stairs pier-deck-walkway movie-wildwest-facade "
          "construction-tower-crane construction-stacked-office construction-cement-silo");
  b.group(F::Buildings, "building", "pier-ferris-wheel pier-carousel-classic pier-viking-ship-ride",
          {{"animFrames", 24}});
  b.group(F::Buildings, "industry", "oil-rig");
  b.group(F::Buildings, "",
          "dudu-museum-observatory underground-fight-club mountain-bunker-entrance "
          "gothic-noble-mausoleum music-festival-mega-stage");

  // ---- variants the renderer picks by position ----
  b.group(F::Nature, "nature",
          "grass-tuft-v0 grass-tuft-v1 grass-tuft-v2 grass-tuft-v3 grass-tuft-v4 "
          "grass-tuft-v5 grass-tuft-v6 grass-tuft-v7");
  // Has to list as many suffixes as WILD_BUSH_VARIANTS, since addVariants registers "-v0" up to
  // count - 1. The plain "wild-bush" is a further recipe, built as variant 0, and already stands
  // in the nature list above.
  b.group(F::Nature, "nature", "wild-bush-v0 wild-bush-v1 wild-bush-v2");

  // ---- vehicle types outside the catalogue: traffic-only types and registry aliases ----
  b.group(F::Vehicles, "vehicle", "armored-truck go-kart electric-scooter");
  b.group(F::Vehicles, "props", "parachute-canopy");
  // Every alias in this function points at an id that a group call adds, never at another alias,
  // so one step through aliasOf reaches the real model. Each also repeats its target's family and
  // category.
  b.alias(F::Vehicles, "vehicle", "cyber-car", "police-car sports-convertible car");
  b.alias(F::Vehicles, "vehicle", "classic-sedan", "taxi limousine");
  b.alias(F::Vehicles, "vehicle", "pickup-truck", "food-truck street-sweeper");
  b.alias(F::Vehicles, "vehicle", "motorcycle", "quad-bike");
  b.alias(F::Vehicles, "vehicle", "retro-tank", "tank");

  // ---- riders: a player skin on a carriage, chopper or sport bike ----
  b.group(F::Characters, "character",
          "human-character-ride-sport human-character-ride-chopper "
          "human-character-ride-charrete human-character-police-ride-sport "
          "human-character-police-ride-chopper human-character-police-ride-charrete "
          "human-character-beach-ride-sport human-character-beach-ride-chopper "
          "human-character-beach-ride-charrete human-character-blonde-ride-sport "
          "human-character-blonde-ride-chopper human-character-blonde-ride-charrete "
          "human-character-garbage-ride-sport human-character-garbage-ride-chopper "
          "human-character-garbage-ride-charrete");

  // ---- pedestrians, beachgoers and the drivers traffic pulls out of their cars ----
  b.group(F::Npcs, "npc",
          "npc-business-man npc-business-woman npc-hoodie-guy npc-old-man npc-nurse "
          "npc-taxi-driver npc-trucker npc-delivery-driver npc-punk-rocker npc-tourist "
          "npc-summer-girl police-officer construction-worker",
          kWalkerFrames);
  b.group(F::Npcs, "npc", "npc-beach-sunga npc-beach-bikini", kBeachgoerFrames);

  // ---- props the item, registration and drawing rules name ----
  b.group(F::Props, "props",
          "soccer-ball molotov pickup-molotov campfire vegetable-garden "
          "military-watchtower boulder traffic-cone hydrant trash-can dumpster "
          "concrete-barrier bench street-bench palm-tree oak-tree tree-large tree-small "
          "ac-unit vending-machine newspaper-stand payphone radar-dish generator "
          "planter-box military-wall military-wall-tee military-wall-cross "
          "military-wall-end");
  // The property build catalogue's garden items and the arcade cabinets.
  b.group(F::Props, "props", "avenue-lamp brick-bbq picnic-table");
  b.group(F::Props, "props", "arcade-snake arcade-invaders arcade-pong");
  b.group(F::Props, "props", "wind-turbine", {{"animFrames", 8}});
  // Word order matters: "tree-oak" is an alias of cyber-tree, while "oak-tree" in the list above
  // is a model of its own.
  b.alias(F::Props, "props", "cyber-tree", "tree-oak tree");
  b.alias(F::Props, "props", "pine-tree", "tree-pine");
  b.alias(F::Props, "props", "palm-tree", "tree-palm");
  b.alias(F::Props, "props", "hydrant-trash", "fire-hydrant");

  // ---- building presets outside the catalogue list ----
  b.group(F::Buildings, "building",
          "soccer-field luxury-condo mediterranean-villa toll-booth gated-community");
  b.alias(F::Buildings, "building", "soccer-field", "campo-futebol football-pitch");
  b.alias(F::Buildings, "building", "soccer-stadium", "estadio-futebol");
  // Returning a member copies the vector; this happens once, because modelManifest stores the
  // result.
  return b.entries;
}

}  // namespace

// The local static is filled on the first call, and the language makes that initialization
// thread-safe. The reference and the views inside stay valid afterwards. The first call must come
// after this file's frame constants are initialized, because the groups copy their contents.
const std::vector<ManifestEntry>& modelManifest() {
  static const std::vector<ManifestEntry> manifest = buildManifest();
  return manifest;
}

// Every current enumerator is listed and returns true. There is no default label, so a family
// added to the enum counts as not built until it gets a case here.
bool familyBuilt(ModelFamily family) {
  switch (family) {
    case ModelFamily::Ground:
    case ModelFamily::Mountain:
    case ModelFamily::Nature:
    case ModelFamily::Debris:
    case ModelFamily::Vehicles:
    case ModelFamily::Characters:
    case ModelFamily::Npcs:
    case ModelFamily::Creatures:
    case ModelFamily::Props:
    case ModelFamily::Buildings:
      return true;
  }
  return false;
}

// Decided by family alone: the id and aliasOf are not looked at, so an alias gets the same answer
// as any other entry of its family.
bool entryBuilt(const ManifestEntry& entry) {
  return familyBuilt(entry.family);
}

// The names are not the category strings: the Vehicles family is "vehicles", while most of its
// entries have the category "vehicle". The views point at literals, so callers may keep them.
std::string_view familyName(ModelFamily family) {
  switch (family) {
    case ModelFamily::Ground:
      return "ground";
    case ModelFamily::Mountain:
      return "mountain";
    case ModelFamily::Nature:
      return "nature";
    case ModelFamily::Debris:
      return "debris";
    case ModelFamily::Vehicles:
      return "vehicles";
    case ModelFamily::Characters:
      return "characters";
    case ModelFamily::Npcs:
      return "npcs";
    case ModelFamily::Creatures:
      return "creatures";
    case ModelFamily::Props:
      return "props";
    case ModelFamily::Buildings:
      return "buildings";
  }
  // Reached only by a value with no case above, so a new family needs a case here as well as in
  // familyBuilt.
  return "";
}

}  // namespace tw::models
