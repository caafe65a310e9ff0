// The vehicle path of the player's step: fuel, water, drive, steering and drift, tilt, the body
// against the world, and the height of the body.
#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "common/rng.h"
#include "game/actors/player_controller.h"
#include "game/world/world_map.h"

namespace tw::actors {

namespace {

// Headings are stored in degrees, so they pass through rad before each sine and cosine in this
// step.
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) {
  return deg * kPi / 180;
}
// Factors in this file are tuned as the share kept per 1/60 s. Raising them to dt * 60 makes decay
// independent of frame rate: 0.85 over a 1/30 s step becomes 0.85 squared, about 0.72.
double perFrame(double factor, double dt) {
  return std::pow(factor, dt * 60);
}
// Callers pass rate * dt as the share. Capping it at 1 makes a long step land on the target
// instead of overshooting: rate 25 at dt 0.08 would give 2, which counts as 1.
double approach(double value, double target, double share) {
  return value + (target - value) * std::min(1.0, share);
}
bool isPoliceSpecType(std::string_view t) {
  return t == "police-cruiser" || t == "police-car" || t == "police-transport-van";
}
// The result scales the whole burn of stepVehicle, idle and boost included. A type on neither list
// burns at the plain rate.
double fuelMultiplier(std::string_view t) {
  if (t == "retro-tank") return 2.5;
  for (auto heavy : {"military-truck", "bus", "fire-truck", "military-hummer", "refrigerated-truck",
                     "armored-truck", "garbage-truck"}) {
    if (t == heavy) return 1.7;
  }
  for (auto fast :
       {"tuning-classic", "tuning-sedan", "hot-rod", "sports-convertible", "cyber-car"}) {
    if (t == fast) return 1.3;
  }
  return 1;
}

}  // namespace

// The body is a chain of disks, each queried on its own. Normals of the blocked disks are summed
// without normalising, so a caller must divide by their length; opposite hits can cancel to zero.
// Nothing is moved here, which lets stepVehicle try out turns and moves before committing them.
Probe PlayerController::checkVehicleCollision(double px, double py, double facing,
                                              std::optional<double> atElevation) const {
  // Without an explicit height the probe uses the body's own, held to 4.5 at most, the same
  // ceiling the height step puts on ground vehicles.
  const double e = atElevation ? *atElevation : std::min(4.5, elevation);
  const int height = getVehicleHeightLayers(vehicleType);
  // The driven vehicle has its own entity in the world at this very spot; leaving it out keeps the
  // body from colliding with itself.
  const std::string_view ignore = occupiedEntityId ? std::string_view(*occupiedEntityId) : "";
  Probe probe;
  const DiskChain disks = getVehicleCollisionDisks(px, py, facing, vehicleType);
  for (const CollisionDisk& d : disks) {
    const world::PhysicsResult r = world_.queryWorldPhysicsAt(world::PhysicsQuery{
        .x = d.x,
        .z = d.y,
        .playerRadius = d.radius,
        .playerMode = "vehicle",
        .pixelScale = 1.0,
        .ignoreEntityId = ignore,
        .currentElevation = e,
        .entityHeightLayers = height,
    });
    if (r.isBlocked) {
      probe.isBlocked = true;
      probe.normalX += r.normalX;
      probe.normalY += r.normalZ;
    }
    // The highest surface under the disks wins. The probe starts at 0, so the result is never
    // negative.
    probe.elevation = std::max(probe.elevation, r.elevation);
  }
  // The train only matters below height 26. The first disk it hits ends the loop, so it adds one
  // push however many disks touch it.
  if (hooks.trainCollision && e < 26) {
    for (const CollisionDisk& d : disks) {
      if (auto hit = hooks.trainCollision(d.x, d.y, d.radius); hit && hit->isBlocked) {
        probe.isBlocked = true;
        probe.normalX += hit->normalX;
        probe.normalY += hit->normalY;
        break;
      }
    }
  }
  return probe;
}

// The level stays within 0 to 100 and the new level is returned. Only the flags change here; the
// engine itself restarts in the next stepVehicle, which compares engineRunning with them and
// raises the event.
double PlayerController::refuel(double amount) {
  fuel = std::clamp(fuel + amount, 0.0, 100.0);
  isOutOfFuel = isLimpMode = isInVehicle() && fuel <= 0;
  return fuel;
}

// One driving step, in an order that matters: fuel decides whether the drive works, water contact
// sets the friction and speed limits, the drive sets the speed that steering and drift use, and
// only then is the body moved. Height comes after the move because it needs the surface found by
// the last probe, and the entity is synchronised last so that it gets the final pose.
void PlayerController::stepVehicle(double dt) {
  const std::string& type = vehicleType;
  const double nowMs = clock_.nowMs();
  const double t = nowMs / 1000;

  // 1. The police cars never drive on a civilian's numbers.
  if (isPoliceSpecType(type) && (maxSpeed < 220 || accel < 230)) loadSpec(getDrivingSpec(type));

  // 2. Fuel.
  if (!isRefueling && fuel > 0) {
    // Burn is in fuel units per second: 0.02 at rest, 0.14 at full speed. A retro-tank at full
    // speed with Shift held burns (0.14 + 0.25) * 2.5 = 0.975, so a full 100 lasts about 103 s.
    double burn = 0.02 + 0.12 * std::min(1.0, std::abs(speed) / maxSpeed);
    if (keys.shift) burn += 0.25;
    if (hooks.isNitroActive && hooks.isNitroActive()) burn += 0.5;
    burn *= fuelMultiplier(type);
    fuel = std::max(0.0, fuel - burn * dt);
    // The enclosing test skips an empty tank, so this is reached only on the step that uses up the
    // last fuel, and the toast isn't repeated each frame.
    if (fuel <= 0) {
      toast("⛽ O combustível acabou! O motor morreu.", ToastKind::Error);
      emit(PlayerEvent::Kind::FuelEmpty, x, y);
    }
  }
  isOutOfFuel = isLimpMode = fuel <= 0;
  // The two flags are equal only when the engine state is out of date, so an event is raised on a
  // change and not on each step.
  if (engineRunning == isOutOfFuel) {
    engineRunning = !isOutOfFuel;
    emit(engineRunning ? PlayerEvent::Kind::EngineOn : PlayerEvent::Kind::EngineOff, x, y);
  }

  // 3. Water contact, and 4. the classes of this step.
  const double fx = std::cos(rad(angle)), fy = -std::sin(rad(angle));
  // World y grows southward, hence the minus signs. The l vector points to the body's left: facing
  // east (angle 0) it is (0, -1), north.
  const double lx = -std::sin(rad(angle)), ly = -std::cos(rad(angle));
  auto wetAt = [&](double px, double py) { return world_.getTileAtWorld(px, py) == world::WATER; };
  isOverWater = wetAt(x, y);
  const bool boatType = isBoatType(type, &world_);
  const bool amphibious = isAmphibiousType(type, &world_);
  const bool aircraft = isAircraftType(type);
  bool hullInWater = isOverWater;
  if ((boatType || amphibious) && !hullInWater) {
    // A hull whose centre is over land still floats while a point 20 px ahead or behind is wet, so
    // nosing onto a shore does not ground it at once.
    hullInWater = wetAt(x + fx * 20, y + fy * 20) || wetAt(x - fx * 20, y - fy * 20);
  }
  // The classes overlap on purpose of the later branches: an amphibious vehicle is a tank
  // everywhere and also a boat while its hull is wet. It is not ground, so it skips the wheel and
  // sinking logic, and car leaves out tanks, boats and aircraft.
  const bool boat = boatType || (amphibious && hullInWater);
  const bool ground = !boatType && !aircraft && !amphibious;
  const bool tank = isTankType(type, &world_) || amphibious;
  const bool car = ground && !tank && !boat;
  const VehicleDimensions dims = getVehicleDimensions(type);

  // 5. The amphibious hull settles into the water.
  if (amphibious) {
    int wet = 0;
    for (auto [ox, oy] : {std::pair{fx * 26, fy * 26},
                          {-fx * 26, -fy * 26},
                          {lx * 14, ly * 14},
                          {-lx * 14, -ly * 14}}) {
      wet += wetAt(x + ox, y + oy);
    }
    // Two wet points out of four, or a wet centre, settle the hull to -6; a single wet point gives
    // -2.5, so it goes down in stages as it leaves the shore.
    const double target = (isOverWater || wet >= 2) ? -6.0 : wet == 1 ? -2.5 : 0.0;
    amphibiousSubmersion = approach(amphibiousSubmersion, target, 4.5 * dt);
    waterSinkDepth = waterSinkTimer = 0;
  }

  // 6. Wheels in water: wading, dragging in, sinking.
  double waterPitch = 0, waterRoll = 0, waveBob = 0;
  int wetCount = 0;
  if (ground) {
    const double along = std::max(10.0, 0.78 * dims.halfLength);
    const double across = std::max(6.0, 0.82 * dims.halfWidth);
    // Wheel order is front left, front right, rear left, rear right. The pitch and roll sums below
    // depend on it.
    const double wheelX[4] = {fx * along + lx * across, fx * along - lx * across,
                              -fx * along + lx * across, -fx * along - lx * across};
    const double wheelY[4] = {fy * along + ly * across, fy * along - ly * across,
                              -fy * along + ly * across, -fy * along - ly * across};
    bool wet[4];
    double sumX = 0, sumY = 0;
    for (int i = 0; i < 4; ++i) {
      wet[i] = wetAt(x + wheelX[i], y + wheelY[i]);
      if (wet[i]) {
        ++wetCount;
        sumX += wheelX[i];
        sumY += wheelY[i];
      }
    }
    const bool anyWet = wetCount > 0 || isOverWater;
    // Only the change from dry to wet above 28 px/s splashes; wasWheelsWet_ holds it back while
    // the wheels stay wet.
    if (anyWet && !wasWheelsWet_ && std::abs(speed) > 28) {
      emit(PlayerEvent::Kind::Splash, x, y);
      for (int i = 0; i < 18; ++i) {
        PlayerEvent& b = events_.emplace_back();
        b.kind = PlayerEvent::Kind::WaterBubble;
        b.x = x + rng_.uniform(-22, 22);
        b.y = y + rng_.uniform(-22, 22);
        b.z = rng_.uniform(2, 12);
        b.size = rng_.chance(0.5) ? 1 : 2;
      }
    }
    // Front minus rear wheels gives pitch, right minus left gives roll. With just the front pair
    // wet, pitch is 2 * 5.8 = 11.6 and roll is 0.
    waterPitch = ((wet[0] + wet[1]) - (wet[2] + wet[3])) * 5.8;
    waterRoll = ((wet[1] + wet[3]) - (wet[0] + wet[2])) * 7.2;
    const bool mostly = wetCount >= 2 || (wetCount == 1 && isOverWater);
    if (mostly) {
      if (wetCount < 4 && wetCount > 0) {
        // The summed offsets of the wet wheels point at the water, and the body is dragged that
        // way at 54 px/s for two wheels, 68 for three. Two diagonal wheels cancel out, and the
        // length test avoids dividing by zero.
        const double len = std::hypot(sumX, sumY);
        if (len > 1e-9) {
          const double pull = (26 + 14 * wetCount) * dt;
          x += sumX / len * pull;
          y += sumY / len * pull;
        }
      }
      speed *= perFrame(0.85, dt);
      // Fully in, the depth grows 6.2 per second and reaches 28 after about 4.5 s. Partly in, at
      // 3.6 per second, it is only near 19 when the 5.2 s timer ends it first.
      waterSinkDepth += ((wetCount == 4 || isOverWater) ? 6.2 : 3.6) * dt;
      waterSinkTimer += dt;
      // Rocking fades in over the first 4 units of depth, so the body does not jerk when it first
      // gets wet.
      const double w = std::min(1.0, waterSinkDepth / 4);
      waterPitch += std::sin(2.8 * t + 0.03 * x) * 3.5 * w;
      waterRoll += std::cos(2.4 * t + 0.03 * y) * 4.2 * w;
      waveBob = std::sin(3.0 * t + 0.02 * (x + y)) * 1.3 * w;
      bubbleTimer_ += dt;
      // The timer keeps its remainder, so the bubble rate stays the same at any frame rate.
      while (bubbleTimer_ >= 0.08) {
        bubbleTimer_ -= 0.08;
        const int n = rng_.chance(0.6) ? 2 : 1;
        for (int i = 0; i < n; ++i) {
          const double a = rng_.uniform(-0.35, 0.35) * 36, c = rng_.uniform(-0.3, 0.3) * 20;
          PlayerEvent& b = events_.emplace_back();
          b.kind = PlayerEvent::Kind::WaterBubble;
          b.x = x + fx * a + lx * c;
          b.y = y + fy * a + ly * c;
          b.z = std::max(2.0, waterSinkDepth * rng_.uniform(0.4, 1.0));
          const double r = rng_.next();
          b.size = r < 0.45 ? 1 : r < 0.92 ? 2 : 3;
        }
        if (rng_.chance(0.35)) emit(PlayerEvent::Kind::BubblingSound, x, y);
      }
      if (waterSinkDepth >= 28 || waterSinkTimer >= 5.2) {
        // This ends vehicle mode, so the step must return at once: the code below would go on
        // driving a body that is now on foot.
        triggerVehicleSunken();
        return;
      }
    } else if (anyWet) {
      // Barely touching water recovers slowly and leaves the sink timer as it is. Only fully dry
      // wheels reset the timer, so dipping in and out does not buy fresh time.
      waterSinkDepth = std::max(0.0, waterSinkDepth - 4 * dt);
    } else {
      waterSinkDepth = std::max(0.0, waterSinkDepth - 16 * dt);
      waterSinkTimer = 0;
      bubbleTimer_ = 0;
    }
    anyWheelInWater = anyWet;
    waterWheelCount = wetCount;
    wasWheelsWet_ = anyWet;
  }
  const bool wheelsWet = ground && (wetCount > 0 || isOverWater);

  // 7. Friction and 8. limits.
  const bool aground = boat && !amphibious && !hullInWater;
  // This is the share of speed kept per 1/60 s while coasting, so a lower value stops the vehicle
  // sooner.
  double fr = friction;
  if (amphibious) {
    fr = 0.93;
  } else if (aground) {
    fr = 0.72;
  } else if (wheelsWet) {
    fr = wetCount >= 2 ? 0.40 : 0.65;
  }
  const double wetness = (car && !isOverWater && hooks.roadWetness) ? hooks.roadWetness() : 0;
  double acceleration = accel * (keys.shift ? 1.35 : 1);
  double top = maxSpeed * (keys.shift ? 1.35 : 1);
  if (car) acceleration *= 1 - 0.15 * wetness;
  if (amphibious) {
    // Amphibious vehicles use fixed figures instead of their specification. The steering rate is
    // written to the member itself, and the steering below reads it from there.
    acceleration = hullInWater ? 135 : 115;
    top = hullInWater ? (keys.shift ? 75 : 55) : (keys.shift ? 95 : 85);
    steerSpeed = hullInWater ? 110 : 90;
  }
  if (aground) top = 18;
  // Wet wheels override the limits above, Shift included.
  if (wheelsWet) top = wetCount >= 2 ? 12 : 28;
  topSpeed_ = top;
  const double topReverse = 0.4 * top;

  // 9. Out of fuel, or 10. the drive.
  throttle = 0;
  if (isOutOfFuel) {
    // With an empty tank the keys can only brake. The min and max stop at zero, so braking cannot
    // push the vehicle off in the other direction.
    if (keys.forward && speed < -0.5) {
      speed = std::min(0.0, speed + brake * dt);
    } else if (keys.backward && speed > 0.5) {
      speed = std::max(0.0, speed - brake * dt);
    } else if (keys.backward) {
      speed = 0;
    } else {
      speed *= perFrame(fr, dt);
    }
    if (keys.space) speed *= perFrame(0.85, dt);
    if (std::abs(speed) < 0.5) speed = 0;
    if ((keys.forward || keys.backward) && std::abs(speed) < 1 && nowMs - fuelToastMs_ >= 3500) {
      fuelToastMs_ = nowMs;
      toast("⛽ Sem gasolina! O motor não liga. Chame um guincho ou reabasteça.",
            ToastKind::Warning);
    }
    speed = std::clamp(speed, -topReverse, top);
  } else {
    if (keys.forward) {
      speed += acceleration * dt;
      throttle = 1;
    } else if (keys.backward) {
      // The brake figure also serves as reverse acceleration. A fully wet road cuts it to 70
      // percent, but only while still rolling forward.
      speed -= brake * dt * (speed > 0 ? 1 - 0.3 * wetness : 1);
      throttle = -1;
    } else {
      speed *= perFrame(fr, dt);
    }
    if (keys.space) {
      // Above 15 px/s a car's handbrake sheds little speed, leaving enough to slide on; below that
      // it bites harder to bring the car to a stop.
      speed *= perFrame(car ? (std::abs(speed) > 15 ? 0.94 : 0.82) : 0.85, dt);
    }
    if (wheelsWet) {
      // Entering water lowers the limit abruptly, so excess speed is bled off instead of clamped:
      // with two wet wheels, 210 px/s is lost per second until the limit of 12 is reached.
      const double shed = (120 + 45 * wetCount) * dt;
      if (speed > top) speed = std::max(top, speed - shed);
      if (speed < -topReverse) speed = std::min(-topReverse, speed + shed);
    } else {
      speed = std::clamp(speed, -topReverse, top);
    }
  }
  // 11.
  isMoving = std::abs(speed) > 1.2;

  // 12-13. Steering.
  const double before = angle;
  double turn = 0;
  const bool analog = std::abs(analogSteer) > 0.02;
  // A positive turn is to the left. Analog input is positive to the right, so it is negated, and
  // beyond its 0.02 dead zone it replaces the keys.
  const double input = analog ? -analogSteer : (keys.left ? 1 : 0) - (keys.right ? 1 : 0);
  const double a = std::abs(speed);
  if (!car) {
    // Tanks turn on the spot at the full rate. A boat needs way on: its rate starts at 0.35 and is
    // full from 25 px/s. Reversing mirrors the steering.
    if (tank || (boat && a > 0.5)) {
      const double d = speed < 0 ? -1 : 1;
      const double factor = tank ? 1 : std::clamp(a / 25, 0.35, 1.0);
      turn = input * steerSpeed * dt * d * factor;
    }
  } else {
    const double d = speed < -0.5 ? -1 : 1;
    double speedFactor = 0;
    // A car cannot turn at rest. The response grows to full at 35 px/s (about 0.45 at 17.5), holds
    // to 140, then eases off: 0.8 at 230 px/s, with a floor of 0.72 from 266.
    if (a < 0.1) {
      speedFactor = 0;
    } else if (a < 35) {
      speedFactor = std::pow(a / 35, 1.15);
    } else if (a <= 140) {
      speedFactor = 1;
    } else {
      speedFactor = std::max(0.72, 1 - (a - 140) / 450);
    }
    const bool handbrake = keys.space && a > 18;
    const bool powerSlide =
        !handbrake && a > 70 && std::abs(input) > 0.35 && (keys.backward || keys.shift);
    // The handbrake fills the drift in about 0.15 s, a power slide only up to 0.85. Otherwise it
    // drains, more slowly on a wet road, so a slide outlasts the key press.
    if (handbrake) {
      driftFactor = std::min(1.0, driftFactor + 6.5 * dt);
    } else if (powerSlide) {
      driftFactor = std::min(0.85, driftFactor + 3.8 * dt);
    } else {
      driftFactor = std::max(0.0, driftFactor - 2.8 * dt * (1 - 0.4 * wetness));
    }
    double oversteer = 1;
    if (driftFactor > 0.05 && input != 0) {
      // Steering against the current rotation is damped to help catch the slide; steering with it
      // is boosted, up to 1.65 at full drift.
      oversteer = input * netAv < -5 ? 0.65 : 1 + 0.65 * driftFactor;
    }
    turn = input * steerSpeed * dt * d * speedFactor * oversteer;
  }
  if (turn != 0) {
    // The turn is tried in place before the move. A blocked turn is dropped entirely, so neither
    // the sideways slide nor the roll reacts to it.
    if (checkVehicleCollision(x, y, angle + turn).isBlocked) {
      turn = 0;  // the body would swing into something
    } else {
      angle += turn;
    }
  }
  if (car) {
    if (turn != 0 && a > 20) {
      const double nlx = -std::sin(rad(angle)), nly = -std::cos(rad(angle));
      // The minus sign throws the car outward: a left turn pushes it right. At 120 degrees per
      // second and 110 px/s on a dry road without drift, the push is 0.8 * 45 = 36 px/s per
      // second. The division by dt is sound because a zero dt gives a zero turn.
      const double impulse =
          -(turn / dt / 120) * (a / 110) * (0.8 + 1.6 * driftFactor) * (1 + 0.5 * wetness);
      slideVx += nlx * impulse * 45 * dt;
      slideVy += nly * impulse * 45 * dt;
    }
    // Despite its name, a higher value holds the road less: it is the share of sideways slide kept
    // per 1/60 s, 0.68 normally and 0.93 at full drift. The 0.95 cap makes the slide die out even
    // on a wet road.
    const double grip = perFrame(std::min(0.95, 0.68 + 0.25 * driftFactor + 0.12 * wetness), dt);
    slideVx *= grip;
    slideVy *= grip;
    const double slide = std::hypot(slideVx, slideVy);
    if (slide > 95) {
      slideVx *= 95 / slide;
      slideVy *= 95 / slide;
    }
    const bool handbrake = keys.space && a > 20;
    driftSlipSpeed = std::min(slide, 95.0);
    isDrifting = (driftFactor > 0.20 && driftSlipSpeed > 8) || handbrake;
    driftIntensity = std::min(1.0, driftSlipSpeed / 40 + (keys.space && a > 18 ? 0.35 : 0));
  } else {
    slideVx = slideVy = driftSlipSpeed = driftIntensity = 0;
    isDrifting = false;
  }
  if (isDrifting != wasDrifting_) {
    emit(isDrifting ? PlayerEvent::Kind::SkidStarted : PlayerEvent::Kind::SkidEnded, x, y);
    wasDrifting_ = isDrifting;
  }
  if (isDrifting) {
    const double back = 0.74 * dims.halfLength;
    // The first call after a reset only sets the anchor; later calls draw from the previous point
    // to the new one. References into events_ must not be used after the next emplace_back, which
    // may move the elements.
    auto mark = [&](SkidAnchor& anchor, double px, double py, double width) {
      if (anchor.set) {
        PlayerEvent& m = events_.emplace_back();
        m.kind = PlayerEvent::Kind::SkidMark;
        m.x = anchor.x;
        m.y = anchor.y;
        m.x2 = px;
        m.y2 = py;
        m.width = width;
        m.intensity = driftIntensity;
      }
      anchor = {true, px, py};
      if (rng_.chance(0.65)) {
        PlayerEvent& s = events_.emplace_back();
        s.kind = PlayerEvent::Kind::TireSmoke;
        s.x = px;
        s.y = py;
        s.intensity = driftIntensity;
      }
    };
    if (isTwoWheelerType(type)) {
      mark(skidCentre_, x - fx * back, y - fy * back, 1.9 + 0.8 * driftIntensity);
    } else {
      const double side = 0.82 * dims.halfWidth;
      const double width = 2.4 + 1.2 * driftIntensity;
      mark(skidLeft_, x - fx * back + lx * side, y - fy * back + ly * side, width);
      mark(skidRight_, x - fx * back - lx * side, y - fy * back - ly * side, width);
    }
  } else {
    // Clearing the anchors keeps the next drift from being joined to the end of this one by a long
    // mark.
    skidLeft_ = skidRight_ = skidCentre_ = {};
  }

  // 14-15. Tilt.
  double waveHeight = 0;
  const bool braking = (keys.backward || keys.space) && a > 3;
  if (boat && hullInWater) {
    waveHeight = std::sin(2.4 * t + 0.05 * x + 0.05 * y) * 1.6;
    const double waveRoll = std::sin(1.8 * t + 0.04 * x) * 4.2;
    const double wavePitch = std::cos(1.5 * t + 0.04 * y) * 2.2;
    const double r = std::clamp(speed / top, -0.4, 1.0);
    const bool throttling = keys.forward && !isOutOfFuel;
    double pitch = 0;
    if (r > 0.05 || throttling) {
      pitch = r * 6.5 + (throttling ? 2.5 : 0);
    } else if (r < -0.05) {
      pitch = r * 2.8;
    } else if (braking) {
      pitch = -2.2;
    }
    const double bank = turn != 0 ? (turn > 0 ? 1 : -1) * std::min(1.2, a / 45) * -5 : 0;
    // Below 5 px/s a boat simply follows the waves; under way, only 35 percent of their pitch is
    // added to its own.
    const double pitchTarget = a < 5 ? wavePitch : pitch + 0.35 * wavePitch;
    tiltForward = approach(tiltForward, pitchTarget, 6.5 * dt);
    tiltRoll = approach(tiltRoll, waveRoll + bank, 7.5 * dt);
  } else {
    double pitch = 0, roll = 0;
    if ((keys.backward && a > 3) || (keys.space && a > 3)) {
      const double k = keys.space ? 1 : std::min(1.0, brake / 220);
      pitch = std::min(2.5, 1.8 * a / top * k);
    } else if (keys.forward && !isOutOfFuel && speed >= -5) {
      pitch = std::max(-1.5, -(acceleration / (1.35 * accel)) * (a < 0.9 * top ? 1 : 0.4));
    } else if (keys.backward && !isOutOfFuel && speed <= 0) {
      pitch = std::min(1.0, 0.6 * a / topReverse);
    }
    if (turn != 0) {
      const double rate = turn / dt;
      const double q = std::min(1.2, a / (0.55 * top));
      // A motorbike leans with the opposite sign to a car's roll, and much further. At 110 degrees
      // per second and 0.55 of top speed, it leans to -7.5 while a car rolls to about 0.8.
      roll = isLeaningMotorbikeType(type) ? -std::clamp(rate / 220 * q * 15, -18.0, 18.0)
                                          : std::clamp(rate / 280 * q * 2, -2.6, 2.6);
    }
    if (wheelsWet) {
      pitch += waterPitch;
      roll += waterRoll;
    }
    // While towed, the tilt is left as it is.
    if (!isTowed) {
      tiltForward = approach(tiltForward, pitch, (wheelsWet ? 8 : 10) * dt);
      tiltRoll = approach(tiltRoll, roll, (wheelsWet ? 8 : 12) * dt);
    }
  }

  // 16. The carriage's gait.
  if (type.starts_with("horse-")) {
    if (isMoving || a > 0.6 || keys.forward || keys.backward) {
      walkTimer += dt * std::max(4.5, 9 * std::min(1.0, a / maxSpeed));
      // Holding a drive key counts as moving even below the usual 1.2 px/s, so the gait runs from
      // the first push.
      isMoving = true;
    } else {
      walkTimer = 0;
    }
  }

  // 17-18. The move, against the world. A long step is cut into pieces no longer than half the
  // body's width, so a fast car cannot pass through a thin wall between two probes.
  angle = std::fmod(angle, 360.0);
  // fmod keeps the sign, so -10 becomes 350.
  if (angle < 0) angle += 360;
  // The heading has changed since fx and fy were computed, so the move needs fresh ones.
  const double nfx = std::cos(rad(angle)), nfy = -std::sin(rad(angle));
  double moveX = nfx * speed * dt, moveY = nfy * speed * dt;
  if (car) {
    moveX += slideVx * dt;
    moveY += slideVy * dt;
  }
  angleChanged_ = angleChanged_ || angle != before;
  // A vehicle at rest reuses its last probe instead of querying the world again. angleChanged_
  // stays set until a new probe is taken, so a turn always forces one.
  const bool still = std::abs(speed) < 0.05 && std::abs(slideVx) < 0.05 &&
                     std::abs(slideVy) < 0.05 && !angleChanged_;
  Probe last;
  if (still && cachedProbe_) {
    last = *cachedProbe_;
  } else {
    // With a halfWidth of 10 a piece is at most 5 px: 300 px/s over 0.08 s is 24 px, cut into 5
    // pieces of 4.8.
    const double maxPiece = std::max(1.0, 0.5 * dims.halfWidth);
    const int pieces =
        std::max(1, static_cast<int>(std::ceil(std::hypot(moveX, moveY) / maxPiece)));
    const double sx = moveX / pieces, sy = moveY / pieces;
    for (int i = 0; i < pieces; ++i) {
      last = checkVehicleCollision(x + sx, y + sy, angle);
      if (!last.isBlocked) {
        x += sx;
        y += sy;
        continue;
      }
      // A hit reverses the speed at 35 percent and the slide at 20. The body then tries to slip
      // along x alone, then y alone, and the remaining pieces are dropped.
      speed = -0.35 * speed;
      slideVx *= -0.2;
      slideVy *= -0.2;
      if (const Probe px = checkVehicleCollision(x + sx, y, angle); !px.isBlocked) {
        x += sx;
        last = px;
      } else if (const Probe py = checkVehicleCollision(x, y + sy, angle); !py.isBlocked) {
        y += sy;
        last = py;
      } else {
        const double len = std::hypot(last.normalX, last.normalY);
        // Wedged on both axes, the body is nudged 0.6 px along the summed normals to work free; if
        // they cancel out, it stays put.
        if (len > 1e-3) {
          x += last.normalX / len * 0.6;
          y += last.normalY / len * 0.6;
        }
      }
      break;
    }
    cachedProbe_ = last;
    angleChanged_ = false;
  }

  // 19. Bushes give way.
  if (a >= 2) {
    // The disks are rebuilt at the final position. The speed test before this uses the value from
    // before any impact, so a bush is still broken on the step where the body bounces.
    const DiskChain disks = getVehicleCollisionDisks(x, y, angle, type);
    for (world::Entity* bush : world_.getBushesNear(x, y, dims.halfLength + 24)) {
      if (world_.isBushBroken(*bush)) continue;
      for (const CollisionDisk& d : disks) {
        if (std::hypot(bush->x - d.x, bush->z - d.y) <= d.radius + 12) {
          world_.breakBush(*bush, speed, angle);
          break;
        }
      }
    }
  }

  // 20. Height.
  double surface = std::max(0.0, last.elevation);
  if (amphibious) {
    // An amphibious vehicle takes its height from its submersion alone and bobs only while afloat.
    elevation = amphibiousSubmersion +
                ((isOverWater || amphibiousSubmersion < -0.5) ? std::sin(2.4 * t) * 1.6 : 0);
  } else if (waterSinkDepth > 0) {
    // Sinking takes precedence over the surface height, and also while the depth recovers, so the
    // body rises back gradually.
    elevation = -waterSinkDepth + waveBob;
  } else if (ground) {
    surface = std::min(surface, 4.5);
    // On flat ground a height up to 1, including a leftover negative one, snaps to 0. Above that
    // the body drops at 40 px/s.
    if (surface <= 0.2 && elevation <= 1.0) {
      elevation = 0;
    } else if (surface <= 0.2) {
      elevation -= 40 * dt;
      if (elevation <= 0.2) elevation = 0;
    } else {
      elevation = std::min(4.5, approach(elevation, surface, 25 * dt));
    }
  } else if (boat) {
    elevation = approach(elevation, surface + waveHeight, 20 * dt);
  }

  // 21. The world's entity follows the body.
  if (occupiedEntityId) {
    // The entity is looked up by id on each step and may be missing, in which case only the
    // controller's own pose advances.
    if (world::Entity* e = world_.getEntityById(std::string_view(*occupiedEntityId))) {
      e->x = x;
      e->z = y;
      e->angle = angle;
      e->elevation = elevation;
    }
  }
}

// The event and the pose are captured before restoreCharacterPhysics puts the player back on foot,
// since the role, type and entity id belong to the seat being left.
void PlayerController::triggerVehicleSunken() {
  PlayerEvent sunk;
  sunk.kind = PlayerEvent::Kind::VehicleSunk;
  sunk.vehicle = {vehicleRole, vehicleType, occupiedEntityId.value_or(""), x, y, angle, elevation,
                  fuel,        true};
  const double fx = std::cos(rad(angle)), fy = -std::sin(rad(angle));
  const double vx = x, vy = y;
  const std::string id = occupiedEntityId.value_or("");
  restoreCharacterPhysics();
  // Gone at once; the one toast is said here, for a vehicle with or without an entity.
  sinkVehicleEntity(id, vx, vy, SinkOptions{.finalize = true, .silent = true});
  // The driver surfaces 32 px behind the vehicle, measured from the saved position and heading.
  // The swimming state is set after the restore, so the on-foot reset cannot undo it.
  x = vx - fx * 32;
  y = vy - fy * 32;
  speed = 0;
  isSwimming = true;
  elevation = -15;
  equippedWeapon = "unarmed";
  emit(PlayerEvent::Kind::WeaponDropped);
  emit(PlayerEvent::Kind::Splash, vx, vy);
  events_.push_back(std::move(sunk));
  toast("🌊 O veículo afundou na água e será guinchado de volta!");
}

}  // namespace tw::actors
