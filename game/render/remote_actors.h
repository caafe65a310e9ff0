// The other players as the world view draws them: each remote player record becomes an actor with
// its model and pose, the way the local player is drawn — on foot in its clothes and pose, at the
// wheel as its vehicle, riding a two-wheeler or carriage with its body on it — with its name and
// colour on the tag.
#pragma once

#include <vector>

#include "game/render/world_scene.h"

namespace tw::net {
class RemotePlayers;
struct RemotePlayer;
}  // namespace tw::net

namespace tw::render {

// The actor for one record; nullopt when it is not drawn (riding as a passenger or prisoner,
// detained in a vehicle, swallowed by a shark).
std::optional<Actor> remoteActor(const net::RemotePlayer& player);
// Appends the drawn remote players to `actors`.
void appendRemoteActors(const net::RemotePlayers& players, std::vector<Actor>& actors);

}  // namespace tw::render
