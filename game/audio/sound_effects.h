// The synthesiser's recipes: the spatial model and one function per sound, each building its small
// graph on the audio clock and leaving every source it starts stopped at the end of its envelope,
// so a sound releases itself. AudioSystem decides when they play (mute, debounces, voices).
#pragma once

#include <memory>
#include <optional>

#include "common/rng.h"
#include "game/audio/audio_graph.h"

namespace tw::audio {

// Where a positioned sound is heard from: the source and the listener (the local player) in world
// pixels, and the camera's rotation in radians.
struct SoundPosition {
  double sourceX = 0, sourceY = 0;
  double listenerX = 0, listenerY = 0;
  double camAngle = 0;
};

struct SpatialParams {
  double gain = 1.0;
  double pan = 0.0;
  bool isAudible = true;
  double dist = 0.0;
};

// How far right of the listener a world offset lands on the turned screen.
double screenOffset(double dx, double dy, double camAngle);
// Gain 1 within 50 px, quadratic fall-off to maxDist; pan by the screen offset over 320 px.
// Without a position: gain 1, pan 0, audible.
SpatialParams getSpatialParams(const std::optional<SoundPosition>& where, double maxDist = 480);

// The node a positioned effect feeds: the master bus when there is no position, otherwise a gain at
// the spatial gain (at least `minGain`) into a panner at the spatial pan. Null when inaudible.
std::optional<NodeId> spatialChannel(AudioGraph& graph, const std::optional<SoundPosition>& where,
                                     double maxDist, double minGain = 0.0);
// A stereo panner at `pan` into the master bus.
NodeId spatialPanner(AudioGraph& graph, double pan);

// One synthesised engine cycle set: P pulses of a damped resonance with a sub-octave and a puff.
enum class EngineFamily { Car, Truck, Moto, Sports };
std::shared_ptr<const AudioBuffer> makeEnginePulseBuffer(EngineFamily family, Rng& rng);
// Mono buffers the recipes below reuse, made once by the caller.
std::shared_ptr<const AudioBuffer> makeHoofNoise(Rng& rng);
std::shared_ptr<const AudioBuffer> makeWaterBuffer(Rng& rng);
std::shared_ptr<const AudioBuffer> makeShowerBuffer(Rng& rng);
// `seconds` of white noise times `scale`.
std::shared_ptr<const AudioBuffer> makeScaledNoise(Rng& rng, double seconds, double scale);

// The recipes. `out` is where the sound goes (master bus, panner or spatial channel); the
// level is the recipe's own, before any spatial gain.
namespace fx {

void hoofStrike(AudioGraph& g, NodeId out, std::shared_ptr<const AudioBuffer> hoofNoise, double at,
                double frequency, double level);
struct WetStep {
  double level;
  bool isLeft;
};
void wetFootstep(AudioGraph& g, Rng& rng, NodeId out, std::shared_ptr<const AudioBuffer> water,
                 WetStep step);
void swimStroke(AudioGraph& g, Rng& rng, NodeId out, bool isLeft);
void footstep(AudioGraph& g, std::shared_ptr<const AudioBuffer> noise, bool leftFoot);
void carriageBell(AudioGraph& g);
void bushRustle(AudioGraph& g, Rng& rng, NodeId out, double level);
void blowOffValve(AudioGraph& g, Rng& rng);
void nitroBoost(AudioGraph& g, Rng& rng);
void garagePneumatic(AudioGraph& g, Rng& rng);
void cashRegister(AudioGraph& g, Rng& rng);
void ballKick(AudioGraph& g, NodeId out, bool isPower, double level);
void whistle(AudioGraph& g);
void chime(AudioGraph& g, NodeId out, double frequency, double start, double duration,
           double level);
void doorbell(AudioGraph& g, NodeId out, double levelScale);
void molotovThrow(AudioGraph& g, Rng& rng);
void molotovExplosion(AudioGraph& g, Rng& rng);
void pickupChime(AudioGraph& g);
void playerHurt(AudioGraph& g);
void fireSizzle(AudioGraph& g, Rng& rng);
void tick(AudioGraph& g);
void dryFire(AudioGraph& g);
void tankCannonShot(AudioGraph& g, Rng& rng);
void tankShellExplosion(AudioGraph& g, Rng& rng);
void tankReloadReady(AudioGraph& g);
void parachuteDeploy(AudioGraph& g, Rng& rng);
void fuelNozzleClick(AudioGraph& g);
void trainHorn(AudioGraph& g, NodeId out, double duration);
void barrierBeep(AudioGraph& g, NodeId out, bool isOpen);
void splash(AudioGraph& g, Rng& rng, NodeId out);
void waterBubbles(AudioGraph& g, Rng& rng, NodeId out);
void punchSwoosh(AudioGraph& g, Rng& rng, NodeId out);
void punchImpact(AudioGraph& g, Rng& rng, NodeId out);
void sandDigging(AudioGraph& g, Rng& rng, NodeId out);
void sharkBite(AudioGraph& g, Rng& rng, NodeId out);
void sharkDive(AudioGraph& g, Rng& rng, NodeId out);
void thunder(AudioGraph& g, Rng& rng, NodeId out, bool isNear);
void railJointClack(AudioGraph& g, Rng& rng, NodeId out, double intensity);
void refuelTick(AudioGraph& g);

}  // namespace fx

}  // namespace tw::audio
