/*
 * Parses the world's own JSON, extends each entity record in place and serialises the result.
 * Records and entities are paired by index, so toJSON must write them in the order of
 * world.entities().
 */
#include "tools/citygen/city_document.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/world/world_map.h"
#include "tools/citygen/city_generator.h"

namespace tw::citygen {

namespace {

using Json = nlohmann::ordered_json;

// All three values stay zero when the type has no model or the model has no stack.
Json dimensionsOf(const world::WorldMap& world, const world::Entity& e) {
  double w = 0, h = 0;
  int layers = 0;
  if (const world::ModelEntry* model = world.getModel(e.type); model && model->stack) {
    w = model->stack->width;
    h = model->stack->height;
    layers = model->stack->layerCount();
  }
  return {{"width", w}, {"height", h}, {"layerCount", layers}};
}

template <class T>
void putIf(Json& out, const char* key, const std::optional<T>& value) {
  // An unset optional adds no key, rather than a null.
  if (value) out[key] = *value;
}

void addRecordFields(const world::WorldMap& world, const world::Entity& e, Json& out) {
  out["dimensions"] = dimensionsOf(world, e);
  // A copy, not a reference: ordered_json keeps its members in a vector, so adding "assets" may
  // move them.
  const Json dims = out["dimensions"];
  out["assets"] = {{"spriteStrip", "sprites/" + e.type + "/strip.png"},
                   {"slicesDir", "sprites/" + e.type + "/slices/"},
                   {"sliceCount", dims["layerCount"]}};
  // The plain flags are written even when false; the optional respawn fields only when set.
  if (e.isVehicle) {
    out["isVehicle"] = true;
    out["hasCollision"] = e.hasCollision;
    out["isAvailable"] = e.isAvailable;
    out["isDestroyed"] = e.isDestroyed;
    out["visible"] = e.visible;
    putIf(out, "respawnTime", e.respawnTime);
    putIf(out, "spawnX", e.spawnX);
    putIf(out, "spawnZ", e.spawnZ);
    putIf(out, "spawnAngle", e.spawnAngle);
  }
  if (e.isRailwayCrossing) {
    out["isRailwayCrossing"] = true;
    putIf(out, "crossingCellX", e.crossingCellX);
    putIf(out, "crossingCellY", e.crossingCellY);
  }
  // Tied to no entity flag, so gate state is written wherever it is set.
  putIf(out, "isOpen", e.isOpen);
  putIf(out, "armProgress", e.armProgress);
  if (e.isMountain) {
    out["isMountain"] = true;
    putIf(out, "mountainCellX", e.mountainCellX);
    putIf(out, "mountainCellY", e.mountainCellY);
  }
  if (e.isWall) {
    out["isWall"] = true;
    putIf(out, "wallCellX", e.wallCellX);
    putIf(out, "wallCellY", e.wallCellY);
  }
  if (e.isRail) {
    out["isRail"] = true;
    putIf(out, "railCellX", e.railCellX);
    putIf(out, "railCellY", e.railCellY);
  }
}

}  // namespace

std::string writeCityDocument(const world::WorldMap& world) {
  Json doc = Json::parse(world.toJSON());
  Json& records = doc["entities"];
  const auto& entities = world.entities();
  // Checked before the loop because indexing a mutable JSON array past its end would silently
  // append null records.
  if (records.size() != entities.size()) {
    throw std::logic_error("the world wrote a different number of entities");
  }
  for (size_t i = 0; i < entities.size(); ++i) addRecordFields(world, *entities[i], records[i]);
  return doc.dump(2) + "\n";
}

}  // namespace tw::citygen
