#include "game/world/shipped_world.h"

#include <string>

#include "common/asset_table.h"
#include "common/log.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"

namespace tw::world {

std::optional<std::string> readShippedWorld() {
  return gameAssets().readText(kShippedWorldPath);
}

bool loadShippedWorld(WorldMap& world) {
  registerCatalog(world);
  const std::optional<std::string> document = readShippedWorld();
  if (!document) {
    log::error("[WorldMap] Mapa embutido ausente ou danificado: " + std::string(kShippedWorldPath));
    return false;
  }
  return world.fromJSON(*document);
}

}  // namespace tw::world
