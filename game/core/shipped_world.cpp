/*
 * Registers the model catalog in the world, then loads the shipped map's JSON into it; an
 * unreadable map is logged and returns false with the catalog already registered.
 */
#include "game/core/shipped_world.h"

#include <string>

#include "common/asset_table.h"
#include "common/log.h"
#include "game/core/world_map.h"
#include "game/models/catalog.h"

namespace tw::game {

bool loadShippedWorld(world::WorldMap& world) {
  models::registerCatalog(world);
  const std::optional<std::string> document = gameAssets().readText(kShippedWorldPath);
  if (!document) {
    log::error("[GameApp] Mapa embutido ausente ou danificado: " + std::string(kShippedWorldPath));
    return false;
  }
  return world.fromJSON(*document);
}

}  // namespace tw::game
