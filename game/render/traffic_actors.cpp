/*
 * Copies each car of the traffic mirror into a new Traffic actor; the car's y becomes the actor's
 * z, since height travels separately as elevation.
 */
#include "game/render/traffic_actors.h"

#include "game/npcs/traffic_mirror.h"

namespace tw::render {

void appendTrafficActors(const npcs::TrafficMirror& mirror, std::vector<Actor>& actors) {
  for (const npcs::TrafficCarView& car : mirror.cars()) {
    Actor& a = actors.emplace_back();
    a.kind = Actor::Kind::Traffic;
    a.id.assign(car.id);
    a.model.assign(car.type);
    a.x = car.x;
    a.z = car.y;
    a.angle = car.angle;
    a.elevation = car.elevation;
  }
}

}  // namespace tw::render
