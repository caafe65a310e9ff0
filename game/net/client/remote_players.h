// The other players in the city as this client sees them: one record per connected player, made
// and changed by the session messages (`welcome`, `player_joined`, `player_moved`,
// `player_left`), and smoothed once per frame between the packets (dead reckoning with error
// correction). A remote driver drags its world vehicle along, so the car collides where it is
// drawn. Headless; the renderer turns the records into actors.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_system.h"

namespace tw {
class Clock;
}
namespace tw::world {
class WorldMap;
struct Entity;
}  // namespace tw::world

namespace tw::net {

enum class NoticeKind { Info, Success, Warning, Error };

// One other player. Positions are world px (x, y on the ground), angles degrees, elevation layers.
struct RemotePlayer {
  std::string id;
  std::string nickname;
  std::string color = "#ff0055";
  // The smoothed pose drawn this frame, and the last pose the server sent.
  double x = 0, y = 0, angle = 0, elevation = 0;
  double targetX = 0, targetY = 0, targetAngle = 0, targetElevation = 0;
  // Velocities for dead reckoning: px/s, px/s, layers/s, degrees/s.
  double vx = 0, vy = 0, vz = 0, av = 0;
  double lastPacketAt = 0;  // monotonic ms of the last packet with a position; 0 = none
  double speed = 0;
  std::string mode = "character";
  std::string vehicleRole = "driver";
  std::string vehicleType = "human-character";
  std::optional<std::string> occupiedEntityId;  // the world vehicle it uses (`vehicleId`)
  double rotorAngle = 0, rotorRpm = 0, tiltForward = 0, tiltRoll = 0;
  double turretAngle = 0, targetTurretAngle = 0;
  std::string equippedWeapon = "unarmed";
  std::string characterSkin = "default";
  std::optional<std::string> tuning;  // the vehicle's tuning as JSON text
  bool isNitroActive = false;
  bool isParachuting = false, isFreefalling = false, isSwimming = false;
  double swimTimer = 0;
  bool isDrifting = false;
  double driftIntensity = 0;
  bool isPoliceOnDuty = false, isSanitationOnDuty = false, carryingTrashBag = false;
  bool isSitting = false, isSunbathing = false, isLying = false;
  std::optional<std::string> seatedSeatId;
  double walkTimer = 0;
  bool isMoving = false;
  bool isDetained = false, isHandcuffed = false;
  std::optional<std::string> detainedInVehicle, escortedBy;
  std::optional<double> fuel;
  double punchTimer = 0, punchDuration = 0.28;

  // Frame-local: the world vehicle this player drags along, looked up once per vehicle id.
  world::Entity* drivenEntity = nullptr;
  std::string drivenEntityId;

  // At the wheel (or the controls) of a vehicle it occupies.
  bool drives() const {
    return mode == "vehicle" && vehicleRole != "passenger" && occupiedEntityId.has_value();
  }
};

// What the records need from the rest of the game; every hook is optional.
struct RemotePlayerHooks {
  std::function<std::string()> ownId;  // the id the server gave this client, as text
  // The local player's ground position, for the far-player rule.
  std::function<std::optional<std::pair<double, double>>()> localPosition;
  std::function<void(const std::string& text, NoticeKind kind)> toast;
  // A player left: its siren and horn stop.
  std::function<void(const RemotePlayer& player)> onLeft;
  // A `player_moved` carried the fuel of a vehicle: the local passenger of it takes it too.
  std::function<void(const std::string& vehicleId, double fuel)> onVehicleFuel;
};

// The smoothing constants of one frame.
struct SmoothingRules {
  static constexpr double kCorrectionRate = 10;      // 1/s: correction = 1 - e^(-rate dt)
  static constexpr double kTurretRate = 12;          // 1/s
  static constexpr double kMaxExtrapolation = 0.25;  // s
  static constexpr double kSnapDistance = 160;       // px
  static constexpr double kFarDistance = 2000;       // px from the local player
};

class RemotePlayers final : public GameSystem {
 public:
  // `world` may be null (no vehicles are dragged then).
  RemotePlayers(world::WorldMap* world, const Clock& clock, RemotePlayerHooks hooks = {});

  // ---- GameSystem ----
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // The smoothing step, once per frame after the simulations.
  void update(const FrameStep& step) override { smooth(step.dt); }
  void onLeaveCity() override { clear(); }

  void onWelcome(const nlohmann::json& message);
  void onPlayerJoined(const nlohmann::json& message);
  void onPlayerMoved(const nlohmann::json& message);
  void onPlayerLeft(const nlohmann::json& message);
  // The connection closed: the table is emptied (driven vehicles are released).
  void clear();
  void smooth(double dt);

  const std::map<std::string, RemotePlayer, std::less<>>& players() const { return players_; }
  RemotePlayer* find(std::string_view id);
  size_t size() const { return players_.size(); }
  RemotePlayerHooks& hooks() { return hooks_; }

 private:
  RemotePlayer& create(const std::string& id, const nlohmann::json& source);
  void applyMoved(RemotePlayer& rp, const nlohmann::json& message);
  void linkVehicle(RemotePlayer& rp, const nlohmann::json* message);
  void releaseVehicle(RemotePlayer& rp);
  bool isOwn(std::string_view id) const;
  void remove(std::map<std::string, RemotePlayer, std::less<>>::iterator it);
  void toast(const std::string& text, NoticeKind kind) const {
    if (hooks_.toast) hooks_.toast(text, kind);
  }

  world::WorldMap* world_;
  const Clock& clock_;
  RemotePlayerHooks hooks_;
  std::map<std::string, RemotePlayer, std::less<>> players_;
};

// A player id as text: strings as they are, whole numbers without a decimal point; empty for
// anything else.
std::string idText(const nlohmann::json& value);

}  // namespace tw::net
