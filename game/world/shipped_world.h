// The city that ships inside the executable, /data/world_map.json of the compiled-in assets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/models/stack_ref.h"

namespace tw {
class ThreadPool;
}

namespace tw::world {

class WorldMap;

inline constexpr std::string_view kShippedWorldPath = "/data/world_map.json";

// The shipped document's text; empty when the asset table lacks it or its entry is damaged.
std::optional<std::string> readShippedWorld();

// Registers every catalogue model in `world`, then loads the shipped map into it through the
// world's own loader. Returns false, with the reason logged, when the map is missing or does not
// load; the models stay registered either way.
bool loadShippedWorld(WorldMap& world);

// How the game's start path went: its steps in ms, each from its own start.
struct StartupSteps {
  double recipes = 0;       // listing the catalogue's recipes
  double registration = 0;  // painting the models that cannot wait, registering every model
  size_t paintedFirst = 0;  // recipes painted before registration (not deferrable)
  double document = 0;      // unpacking the map's text (on a thread of its own meanwhile)
  double documentWait = 0;  // how long the catalogue's end waited for the text
  double load = 0;          // the world's loader: parse, entities and indexes
  double total = 0;
  enum class Result { Loaded, Missing, Unreadable } result = Result::Loaded;
  // The models registered unpainted, for painting ahead of use: those the map places nearest the
  // spawn first.
  std::vector<models::StackRef> unpainted;
};

// The game's start path: the catalogue registered into `world` (the models that need their pixels
// at registration painted on `painters`, the rest left for their first use) while a thread of its
// own reads the map's text with `readDocument`; then the map is loaded. A missing or unreadable
// map leaves the models registered and the world as it was.
StartupSteps loadStartWorld(WorldMap& world, ThreadPool& painters,
                            const std::function<std::optional<std::string>()>& readDocument);

}  // namespace tw::world
