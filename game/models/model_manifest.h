// Every model id the game refers to, with the category it is registered under and the frame sets
// it carries: the catalogue's own registrations plus the ids that traffic, pedestrians, riders,
// items and the drawing rules name. Families not painted yet are marked, so a check over the
// manifest covers exactly the models that exist.
#pragma once

#include <string_view>
#include <vector>

namespace tw::models {

enum class ModelFamily {
  Ground,      // roads, rails and the buffer stop
  Mountain,    // mountain blocks
  Nature,      // trees, palms, bushes, grass tufts and their variants
  Debris,      // explosion debris
  Vehicles,    // everything drivable, trains, the traffic-only types, the parachute canopy
  Characters,  // the player skins, their rider poses and the train engineer
  Npcs,        // pedestrians, beachgoers and drivers
  Creatures,   // animals and the drone
  Props,       // street furniture and themed props
  Buildings,   // buildings, their roof and interior parts, rides, the oil rig
};

struct FrameSetCount {
  std::string_view name;  // e.g. "walkFrames"
  int count = 0;
};

struct ManifestEntry {
  std::string_view id;
  // The category the registry reports; empty for the few models registered without one.
  std::string_view category;
  ModelFamily family;
  std::string_view aliasOf;  // set when the id is a registry alias of another model
  std::vector<FrameSetCount> frameSets;
};

// Every id, grouped by family, catalogue ids first.
const std::vector<ManifestEntry>& modelManifest();

// Whether the family's generators exist (and so its ids must resolve).
bool familyBuilt(ModelFamily family);
// Whether the id is painted: its family is built.
bool entryBuilt(const ManifestEntry& entry);

std::string_view familyName(ModelFamily family);

}  // namespace tw::models
