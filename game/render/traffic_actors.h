// The traffic cars as the world view draws them: one actor per car, with its type's model, where
// the mirror has it this frame (the server already placed it in its lane), sorted with the world
// like any other vehicle. The driver is not drawn.
#pragma once

#include <vector>

#include "game/render/world_scene.h"

namespace tw::npcs {
class TrafficMirror;
}

namespace tw::render {

// Appends every traffic car, mirrored and local, to `actors`.
void appendTrafficActors(const npcs::TrafficMirror& mirror, std::vector<Actor>& actors);

}  // namespace tw::render
