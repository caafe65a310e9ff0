/*
 * Turns the controller's state into the actor the world view draws. States in which the player is
 * not drawn are sorted out first, then the fields common to both forms are copied, and last either
 * the vehicle or the body with its weapon and pose is chosen.
 */
#include "game/render/local_player.h"

#include "game/actors/player_controller.h"
#include "game/render/actors.h"

namespace tw::render {

bool placeLocalPlayer(const actors::PlayerController& player, Actor& a) {
  using actors::PlayerMode;
  const PlayerMode mode = player.mode();
  // Returns before anything is written, so on false the actor keeps its former contents and the
  // caller must not draw from it.
  if (!player.visible || player.isDead || player.isDevouredByShark ||
      mode == PlayerMode::Passenger || mode == PlayerMode::TrainDriver ||
      mode == PlayerMode::TrainPassenger) {
    return false;
  }
  a.kind = Actor::Kind::LocalPlayer;
  a.id = "local";
  a.x = player.x;
  // The controller's second ground axis is the actor's z; height travels separately as elevation.
  a.z = player.y;
  a.angle = player.angle;
  a.elevation = player.elevation;
  a.scale = 1;
  a.tiltForward = player.tiltForward;
  a.tiltRoll = player.tiltRoll;
  a.swimming = player.isSwimming;
  a.nickname = player.nickname;
  a.color = player.color;
  a.seated = player.isSitting || player.isLying;
  // Cleared up front so that a reused actor does not keep a rider from an earlier call.
  a.riderModel.clear();
  a.inVehicle = player.mode() == actors::PlayerMode::Vehicle;
  CharacterLook look;
  look.skin = player.characterSkin;
  if (player.duty == "police") look.duty = Duty::Police;
  if (player.duty == "sanitation") look.duty = Duty::Sanitation;
  look.carryingTrashBag = player.carryingTrashBag;
  if (a.inVehicle) {
    a.model = player.vehicleType;
    a.scale = player.vehicleScale;
    a.pose.clear();
    // Open vehicles (bikes, the carriage) show the player riding them, and the rider carries
    // the tag; a closed one shows only the player's speech bubble.
    if (riderFor(a.model)) a.riderModel = characterModelFor(look);
    return true;
  }
  // Read only on foot: the vehicle branch has already returned, so a rider's look carries no
  // firearm.
  look.firearm = player.equippedWeapon == "pistol"  ? Firearm::Pistol
                 : player.equippedWeapon == "rifle" ? Firearm::Rifle
                                                    : Firearm::None;
  a.model = characterModelFor(look);
  ActorMotion motion;
  motion.speed = player.speed;
  motion.swimming = player.isSwimming;
  motion.swimTimer = player.swimTimer;
  motion.punchTimer = player.punchTimer;
  motion.punchDuration = player.punchDuration;
  motion.sitting = player.isSitting;
  motion.lying = player.isLying || player.isSunbathing;
  motion.walkTimer = player.walkTimer;
  a.pose = characterPose(motion, PoseFrames{4, 2, 0, 4});
  return true;
}

}  // namespace tw::render
