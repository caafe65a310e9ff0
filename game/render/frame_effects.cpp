/*
 * Keeps short-lived effects in two capped queues, adds to them on request and ages them each
 * update. When a queue is full the oldest entry makes way for the new one. Scatter and shake share
 * one pseudo-random state, so a call to either changes what the other draws next. A separate
 * reporter sends the view at a fixed interval.
 */
#include "game/render/frame_effects.h"

#include <algorithm>
#include <cmath>

namespace tw::render {

uint32_t FrameEffects::nextRandom() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return seed_;
}

void FrameEffects::addSkidMark(double x0, double z0, double x1, double z1) {
  if (skids_.size() == kMaxSkidMarks) skids_.pop_front();
  skids_.push_back({x0, z0, x1, z1, 0});
}

void FrameEffects::addParticle(const Particle& p) {
  if (particles_.size() == kMaxParticles) particles_.pop_front();
  particles_.push_back(p);
}

void FrameEffects::addTyreSmoke(double x, double z, double intensity) {
  const auto spread = [&] { return (nextRandom() % 1000 / 1000.0 - 0.5) * 8; };
  addParticle({ParticleKind::Smoke, x + spread(), z + spread(), 1, spread(), spread(), 6,
               0.8 + intensity * 0.6, 0, 3 + 3 * intensity, 0xd8d8d8});
}

void FrameEffects::addWaterBubbles(double x, double z, int count) {
  for (int i = 0; i < count; ++i) {
    // 628 / 100 approximates a full turn in radians.
    const double a = nextRandom() % 628 / 100.0;
    addParticle({ParticleKind::Bubble, x + std::cos(a) * 4, z + std::sin(a) * 4, 0, std::cos(a) * 6,
                 std::sin(a) * 6, 0, 0.7, 0, 1.5, 0xe8f8ff});
  }
}

void FrameEffects::addLeaves(double x, double z, int count) {
  for (int i = 0; i < count; ++i) {
    const double a = nextRandom() % 628 / 100.0;
    addParticle({ParticleKind::Leaf, x, z, 8, std::cos(a) * 30, std::sin(a) * 30, -6, 1.6, 0, 1.5,
                 i % 2 ? 0x3f8f2fu : 0x6fb040u});
  }
}

void FrameEffects::shake(double intensity, double seconds) {
  // Overlapping shakes do not add up: the stronger intensity and the longer remaining time win,
  // even if they come from different calls.
  shakeIntensity_ = std::max(shakeIntensity_, intensity);
  shakeLeft_ = std::max(shakeLeft_, seconds);
}

void FrameEffects::update(double dt) {
  for (auto& p : particles_) {
    p.age += dt;
    p.x += p.vx * dt;
    p.z += p.vz * dt;
    // Stops at the ground: a leaf from 8 falling at 6 per second lands after 1.33 s and slides on
    // until 1.6 s.
    p.elevation = std::max(0.0, p.elevation + p.ve * dt);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  // Marks share one lifetime and are added in order, so expired ones are at the front. Particles
  // differ in lifetime and need the full scan above.
  for (auto& s : skids_) s.age += dt;
  while (!skids_.empty() && skids_.front().age >= kSkidMarkLife) skids_.pop_front();
  shakeLeft_ = std::max(0.0, shakeLeft_ - dt);
  if (shakeLeft_ == 0) shakeIntensity_ = 0;
}

std::pair<int, int> FrameEffects::shakeOffset() {
  const int s = static_cast<int>(std::floor(shakeIntensity_));
  if (s <= 0) return {0, 0};
  // With s = 3 the remainder by 7 is 0..6, shifted to -3..3. Intensities below 1 never get here.
  const auto pick = [&] { return static_cast<int>(nextRandom() % (2 * s + 1)) - s; };
  const int dx = pick();
  return {dx, pick()};
}

void TrafficViewReporter::update(double dt, double x, double y, double radius) {
  // Time keeps adding up while disconnected, so the first update after connecting reports at once.
  sinceLast_ += dt;
  // A frame clock's steps rarely add up to the interval exactly.
  if (sinceLast_ + 1e-9 < kInterval || !connected_ || !connected_()) return;
  // Reset to zero rather than reduced by the interval, so a long frame leads to one report, not a
  // burst.
  sinceLast_ = 0;
  send_(x, y, radius);
}

}  // namespace tw::render
