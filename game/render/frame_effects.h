// Small effect layers other systems feed during play (skid marks, tyre smoke, water bubbles,
// leaves, particles, screen shake) and the periodic traffic-view report. The state lives here,
// headless; the world renderer draws it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace tw::render {

enum class ParticleKind { Smoke, Bubble, Leaf, Spark };

struct Particle {
  ParticleKind kind = ParticleKind::Spark;
  double x = 0, z = 0, elevation = 0;
  double vx = 0, vz = 0, ve = 0;  // px/s, px/s, layers/s
  double life = 1, age = 0;       // seconds
  double size = 2;                // world px
  uint32_t rgb = 0xffffff;
};

struct SkidMark {
  double x0, z0, x1, z1;
  double age = 0;
};

class FrameEffects {
 public:
  static constexpr size_t kMaxParticles = 2000;
  static constexpr size_t kMaxSkidMarks = 600;
  static constexpr double kSkidMarkLife = 12;  // seconds

  void addSkidMark(double x0, double z0, double x1, double z1);
  void addTyreSmoke(double x, double z, double intensity);
  void addWaterBubbles(double x, double z, int count);
  void addLeaves(double x, double z, int count);
  void addParticle(const Particle& p);
  // Shakes the drawing for `seconds` with an offset of up to `intensity` px.
  void shake(double intensity, double seconds);

  void update(double dt);
  // The whole-pixel offset of the screen centre this frame (0, 0 when still).
  std::pair<int, int> shakeOffset();

  const std::deque<Particle>& particles() const { return particles_; }
  const std::deque<SkidMark>& skidMarks() const { return skids_; }

 private:
  uint32_t nextRandom();
  std::deque<Particle> particles_;
  std::deque<SkidMark> skids_;
  double shakeIntensity_ = 0, shakeLeft_ = 0;
  uint32_t seed_ = 0x9e3779b9u;
};

// Sends the traffic view (camera centre and the radius the server should fill with cars) every
// 0.2 s while the connection is up.
class TrafficViewReporter {
 public:
  static constexpr double kInterval = 0.2;
  using Send = std::function<void(double x, double y, double radius)>;
  TrafficViewReporter(std::function<bool()> connected, Send send)
      : connected_(std::move(connected)), send_(std::move(send)) {}
  void update(double dt, double x, double y, double radius);

 private:
  std::function<bool()> connected_;
  Send send_;
  double sinceLast_ = kInterval;
};

}  // namespace tw::render
