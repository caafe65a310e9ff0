/*
 * Turns remote player records into actors for the world view. A record is first checked for
 * whether it is drawn at all, then the fields common to both forms are copied. From there a driver
 * returns early with the vehicle as its model, while a player on foot goes on to get a weapon, a
 * motion and a pose. No state is kept here between calls.
 */
#include "game/render/remote_actors.h"

#include <algorithm>
#include <cmath>

#include "game/net/client/remote_players.h"
#include "game/render/actors.h"

namespace tw::render {

namespace {

// The frame sets the character models carry (see the local player's drawing).
constexpr PoseFrames kCharacterFrames{4, 2, 0, 4};
// Compared exactly, and with the target elevation, so the player disappears even while its current
// elevation still differs.
constexpr double kSwallowedElevation = -999;

// Police wins when both flags are set.
Duty dutyOf(const net::RemotePlayer& p) {
  if (p.isPoliceOnDuty) return Duty::Police;
  if (p.isSanitationOnDuty) return Duty::Sanitation;
  return Duty::None;
}

Firearm firearmOf(std::string_view weapon) {
  if (weapon == "pistol") return Firearm::Pistol;
  if (weapon == "rifle") return Firearm::Rifle;
  return Firearm::None;
}

}  // namespace

std::optional<Actor> remoteActor(const net::RemotePlayer& p) {
  if (p.mode == "passenger" || p.vehicleRole == "passenger" || p.vehicleRole == "prisoner" ||
      p.detainedInVehicle || p.targetElevation == kSwallowedElevation) {
    return std::nullopt;
  }
  Actor a;
  a.kind = Actor::Kind::RemotePlayer;
  a.id = p.id;
  a.nickname = p.nickname;
  a.color = p.color;
  a.x = p.x;
  // The record's y is the second ground axis, which the actor calls z; height travels separately
  // in elevation.
  a.z = p.y;
  a.angle = p.angle;
  a.elevation = p.elevation;
  a.tiltForward = p.tiltForward;
  a.tiltRoll = p.tiltRoll;
  a.swimming = p.isSwimming;
  a.seated = p.isSitting || p.isLying || p.isSunbathing;
  CharacterLook look;
  look.duty = dutyOf(p);
  look.skin = p.characterSkin;
  look.carryingTrashBag = p.carryingTrashBag;
  // Mode "vehicle" with type "human-character" still counts as on foot and gets a pose below.
  a.inVehicle = p.mode == "vehicle" && p.vehicleType != "human-character";
  if (a.inVehicle) {
    a.model = p.vehicleType;
    if (p.vehicleType == "helicopter" || p.vehicleType == "military-helicopter") {
      a.rotorAngle = p.rotorAngle;
    }
    // The look has no firearm yet, so a rider is shown without the equipped weapon.
    if (riderFor(a.model)) a.riderModel = characterModelFor(look);
    return a;
  }
  look.firearm = firearmOf(p.equippedWeapon);
  a.model = characterModelFor(look);
  ActorMotion motion;
  // Walking backwards walks too; a player that says it moves walks even when slow.
  motion.speed = std::max(std::fabs(p.speed), p.isMoving ? 2.0 : 0.0);
  motion.swimming = p.isSwimming;
  motion.swimTimer = p.swimTimer;
  motion.punchTimer = p.punchTimer;
  motion.punchDuration = p.punchDuration;
  motion.sitting = p.isSitting;
  motion.lying = p.isLying || p.isSunbathing;
  motion.walkTimer = p.walkTimer;
  a.pose = characterPose(motion, kCharacterFrames);
  return a;
}

void appendRemoteActors(const net::RemotePlayers& players, std::vector<Actor>& actors) {
  for (const auto& [id, p] : players.players()) {
    if (auto a = remoteActor(p)) actors.push_back(std::move(*a));
  }
}

}  // namespace tw::render
