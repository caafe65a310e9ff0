/*
 * Checks how one player record becomes an actor: on foot with a pose, at the wheel as the vehicle,
 * or not drawn at all. Each test starts from the same plain walker and changes just the fields
 * that pick the branch.
 */
#include "game/render/remote_actors.h"

#include <gtest/gtest.h>

#include "game/net/client/remote_players.h"
#include "game/render/actors.h"

namespace tw::render {
namespace {

net::RemotePlayer walker() {
  net::RemotePlayer p;
  p.id = "7";
  p.nickname = "Ana";
  p.color = "#123456";
  p.x = 10, p.y = 20, p.angle = 90;
  return p;
}

TEST(RemoteActors, OnFootInItsPoseWithNameAndColour) {
  net::RemotePlayer p = walker();
  p.speed = 40, p.walkTimer = 1.2, p.equippedWeapon = "rifle";
  const auto a = remoteActor(p);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, Actor::Kind::RemotePlayer);
  EXPECT_EQ(a->id, "7");
  EXPECT_EQ(a->nickname, "Ana");
  EXPECT_EQ(a->color, "#123456");
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(a->z, 20);
  EXPECT_EQ(a->pose, "walk_1");
  EXPECT_EQ(a->model, characterModelFor({.firearm = Firearm::Rifle}));
  // The walk timer is still 1.2, so the idle pose follows from the speed alone.
  p.speed = 0;
  EXPECT_EQ(remoteActor(p)->pose, "idle");
}

TEST(RemoteActors, DriversAreTheirVehicleAndRidersSitOnIt) {
  net::RemotePlayer p = walker();
  p.mode = "vehicle", p.vehicleType = "taxi", p.occupiedEntityId = "42";
  auto a = remoteActor(p);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->inVehicle);
  EXPECT_EQ(a->model, "taxi");
  // Drivers return before a pose is chosen, so it stays empty.
  EXPECT_TRUE(a->pose.empty());
  EXPECT_TRUE(a->riderModel.empty());
  p.vehicleType = "motorcycle";
  a = remoteActor(p);
  ASSERT_TRUE(riderFor("motorcycle"));
  EXPECT_EQ(a->riderModel, characterModelFor({}));
}

TEST(RemoteActors, PassengersPrisonersAndTheSwallowedAreNotDrawn) {
  net::RemotePlayer p = walker();
  p.mode = "passenger", p.vehicleRole = "passenger";
  EXPECT_FALSE(remoteActor(p));
  // A fresh record, so that the passenger fields set above cannot be what hides this one.
  p = walker();
  // The mode alone would draw a driver; the prisoner role has to override it.
  p.mode = "vehicle", p.vehicleRole = "prisoner";
  EXPECT_FALSE(remoteActor(p));
  p = walker();
  p.targetElevation = -999;
  EXPECT_FALSE(remoteActor(p));
}

}  // namespace
}  // namespace tw::render
