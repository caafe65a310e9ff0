// The local player as the world view draws it, read from its controller: the vehicle while at
// the wheel (with the character riding it when the vehicle is open), else the body in its pose.
#pragma once

#include "game/render/world_scene.h"

namespace tw::actors {
class PlayerController;
}

namespace tw::render {

// Fills `actor` and says whether the player is drawn at all: not while hidden, dead, swallowed,
// or carried as a passenger or on the train (the vehicle is drawn, not the player).
bool placeLocalPlayer(const actors::PlayerController& player, Actor& actor);

}  // namespace tw::render
