// AudioSystem: the game's synthesiser. It owns the master level and mute, every continuous voice
// (the player's engine, tyre screech, thrusters, horn, siren, water cannon, refuelling, the train,
// beach showers, remote horns and sirens, the traffic fleet) and plays the one-shot effects with
// their debounces. Time is the audio clock; noise comes from the injected random source.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"
#include "common/rng.h"
#include "game/audio/audio_graph.h"
#include "game/audio/sound_effects.h"

namespace tw {
class KeyValueStore;
}

namespace tw::audio {

constexpr std::string_view kMutedKey = "dazevod_dudu_audio_muted";

// Where the synthesiser's graph lives: the sound device, an offline renderer or a recording.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the output on the first call; null when the platform has no audio (the output warns
  // once), and then every operation of AudioSystem does nothing.
  virtual AudioGraph* open() = 0;
  // Hands the commands built this frame to the audio thread.
  virtual void flush() {}
};

// A graph that is always there (offline renderer, recording backend).
class GraphOutput final : public AudioOutput {
 public:
  explicit GraphOutput(AudioGraph& graph) : graph_(graph) {}
  AudioGraph* open() override { return &graph_; }

 private:
  AudioGraph& graph_;
};

// No sound device: every operation does nothing.
class SilentOutput final : public AudioOutput {
 public:
  AudioGraph* open() override { return nullptr; }
};

// A traffic vehicle as the traffic mirror reports it.
struct TrafficVehicleSound {
  std::optional<std::string> id{};
  double x = 0, y = 0;
  double speed = 0;
  std::optional<double> maxSpeed{};
  std::string type{};  // `cyber-car` when empty
  bool isDestroyed = false;
  double stuckTimer = 0;
  bool isYielding = false;
  double yieldTimer = 0;
};

// A remote player; only those in mode "vehicle" make engine sound.
struct RemotePlayerSound {
  std::string id{};
  std::string mode{};
  double x = 0, y = 0;
  double speed = 0;
  std::string vehicleType{};  // `cyber-car` when empty
};

class AudioSystem final : public GameSystem {
 public:
  AudioSystem(KeyValueStore& store, Rng& rng, AudioOutput& output);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Life cycle and mute.
  // Opens the output and sets the master level on first use; false when there is no audio.
  bool init();
  void ensureAudioUnlocked() { init(); }
  bool toggleMute();
  bool isMuted() const { return isMuted_; }
  // Once per frame: runs the timers that are due on the audio clock and flushes the commands.
  void update();
  void update(const FrameStep&) override { update(); }

  // The player's vehicle.
  void startEngine(const std::string& vehicleType = "cyber-car");
  void updateEngine(double speed, double maxSpeed = 160, bool isAccelerating = false,
                    const std::string& vehicleType = "cyber-car");
  void stopEngine();
  bool isEngineRunning() const { return engine_ != nullptr; }
  const std::string& currentVehicleType() const { return currentVehicleType_; }
  void updateTireScreech(bool active, double intensity = 1.0,
                         const std::optional<SoundPosition>& where = std::nullopt);
  void stopTireScreech();
  void updateSpacexThrusters(bool active, double altitude = 0, bool isAccelerating = false);
  void stopSpacexThrusters();
  void startHorn();
  void stopHorn();
  void playHornTap();
  void playHorn(const std::string& vehicleType);
  bool isHornActive() const { return isHornActive_; }
  void startSiren(const std::string& vehicleType = "fire-truck");
  void stopSiren();
  bool toggleSiren(const std::string& vehicleType = "fire-truck");
  bool isSirenActive() const { return isSirenActive_; }
  void updateWaterSpray(bool isFiring);
  void startRefuelingSound();
  void stopRefuelingSound();
  bool isRefuelingActive() const { return isRefuelingActive_; }

  // The train the player hears.
  void startTrainEngine();
  void updateTrainEngine(double speed, double maxSpeed = 155, bool isMoving = false,
                         const std::optional<SoundPosition>& where = std::nullopt);
  void stopTrainEngine();
  void playRailJointClack(double intensity = 0.5);

  // Beach showers, placed by the shower system.
  void updateShowerLoop(const std::string& id, double gain, double pan);
  void stopShowerLoopsExcept(const std::set<std::string>& keepIds);

  // Other players' horns and sirens and the traffic fleet. An empty sourceId is a tap.
  void playSpatialHorn(const std::string& sourceId, const std::optional<SoundPosition>& where,
                       bool active = true);
  void setRemoteSiren(const std::string& sourceId, bool active,
                      const std::optional<SoundPosition>& where,
                      const std::string& vehicleType = "fire-truck");
  void updateTrafficAudio(const std::vector<TrafficVehicleSound>& trafficVehicles,
                          double listenerX = 0, double listenerY = 0, double camAngle = 0,
                          const std::vector<RemotePlayerSound>& remotePlayers = {});
  void stopAllTrafficAudio();
  size_t trafficVoiceCount() const { return trafficEngineVoices_.size(); }

  // One-shot effects.
  void playHoofbeatClop(double speed = 25, bool isRemote = false, int step = 0,
                        const std::optional<SoundPosition>& where = std::nullopt);
  void playWetFootstep(const SoundPosition& where, bool isLeft = true, bool isLocal = true);
  void playSwimStroke(std::optional<bool> isLeft = std::nullopt,
                      const std::optional<SoundPosition>& where = std::nullopt);
  void playFootstep();
  void playCarriageBell();
  void playBushRustle(const std::optional<SoundPosition>& where = std::nullopt);
  void playBlowOffValve();
  void playNitroBoost();
  void playGaragePneumatic();
  void playCashRegister();
  void playBallKick(bool isPower = false);
  void playSpatialBallKick(const SoundPosition& where, bool isPower = false);
  void playWhistle();
  void playUIClick();
  void playDoorbell();
  void playSpatialDoorbell(const SoundPosition& where);
  void playMolotovThrow();
  void playMolotovExplosion();
  void playPickupChime();
  void playPlayerHurt();
  void playFireSizzle();
  void playTick();
  void playDryFire();
  void playTankCannonShot();
  void playTankShellExplosion();
  void playTankReloadReady();
  void playParachuteDeploy();
  void playFuelNozzleClick();
  void playTrainHorn(double duration = 1.6,
                     const std::optional<SoundPosition>& where = std::nullopt);
  void playBarrierBeep(bool isOpen = true,
                       const std::optional<SoundPosition>& where = std::nullopt);
  void playSplash(const std::optional<SoundPosition>& where = std::nullopt);
  void playWaterSplash(const std::optional<SoundPosition>& where = std::nullopt) {
    playSplash(where);
  }
  void playWaterBubbles(const std::optional<SoundPosition>& where = std::nullopt);
  void playPunchSwoosh(const std::optional<SoundPosition>& where = std::nullopt);
  void playPunchImpact(const std::optional<SoundPosition>& where = std::nullopt);
  void playSandDigging(const std::optional<SoundPosition>& where = std::nullopt);
  void playSharkBite(const std::optional<SoundPosition>& where = std::nullopt);
  void playSharkDive(const std::optional<SoundPosition>& where = std::nullopt);
  void playThunder(const std::optional<SoundPosition>& where = std::nullopt);

 private:
  struct EngineVoice;
  struct Voice;
  struct TrafficVoice;
  struct HoofState {
    double lastTime = 0;
    int step = 0;
  };

  double now() const { return graph_->currentTime(); }
  // init() for a sound that is skipped while muted.
  bool audibleInit() { return init() && !isMuted_; }
  void after(double seconds, std::function<void()> run);
  std::shared_ptr<const AudioBuffer> enginePulses(EngineFamily family);
  std::shared_ptr<const AudioBuffer> loopNoise(double seconds, double scale = 1.0);

  // Whether the player's running engine is the horse-drawn carriage.
  bool inCarriage() const;
  void buildEngine(EngineVoice& voice);
  void updateHorseEngine(EngineVoice& voice, double speed, bool isAccelerating);
  void fadeOut(const Voice& voice, double level, double by, double stopAfter);
  Voice buildHorn(NodeId out, double level);
  Voice buildSiren(const std::string& vehicleType, NodeId out, double level);
  void refuelTick();
  void processTrafficVehicle(const std::string& id, double speed, std::optional<double> maxSpeed,
                             const std::string& type, const SoundPosition& where);
  void releaseTrafficVoice(const std::string& id);
  void honkIfStuck(const std::string& id, const TrafficVehicleSound& vehicle,
                   const SoundPosition& where);

  KeyValueStore& store_;
  Rng& rng_;
  AudioOutput& output_;
  AudioGraph* graph_ = nullptr;
  bool opened_ = false;
  bool isMuted_;

  struct Timer {
    double at;
    std::function<void()> run;
  };
  std::vector<Timer> timers_;

  std::map<EngineFamily, std::shared_ptr<const AudioBuffer>> pulseBuffers_;
  std::map<std::pair<double, double>, std::shared_ptr<const AudioBuffer>> noiseBuffers_;
  std::shared_ptr<const AudioBuffer> hoofNoise_, waterBuffer_, footstepNoise_, showerBuffer_;

  std::unique_ptr<EngineVoice> engine_;
  std::string currentVehicleType_;
  std::unique_ptr<Voice> screech_, thrusters_, horn_, siren_, waterSpray_, refuel_;
  bool isHornActive_ = false;
  bool isSirenActive_ = false;
  std::string currentSirenType_;
  bool isWaterSprayActive_ = false;
  bool isRefuelingActive_ = false;
  int refuelGeneration_ = 0;
  struct TrainVoice;
  std::unique_ptr<TrainVoice> train_;
  std::map<std::string, Voice> remoteHorns_, remoteSirens_, showerLoops_;
  std::map<std::string, TrafficVoice> trafficEngineVoices_;
  std::map<std::string, double> trafficHonkTimes_;
  std::map<std::string, HoofState> trafficHoofStates_;
  int voiceGeneration_ = 0;

  // Debounces, on the audio clock.
  std::optional<double> lastFootstep_, lastSwimStroke_, lastBushRustle_;
  bool footstepLeft_ = true;
  bool swimLeft_ = true;
};

}  // namespace tw::audio
