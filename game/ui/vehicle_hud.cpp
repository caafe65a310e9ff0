/*
 * Writes the two HUD texts that depend on how the player is moving: the key prompt and the mode
 * badge. Both are worked out from the player's current state on each call, as chains where the
 * first matching case wins, so the order of the cases is part of the behaviour. Only the on-foot
 * prompt is cached, because it needs a search for a nearby vehicle. Whether someone rides along is
 * read from the occupied vehicle's entity in the world.
 */
#include "game/ui/vehicle_hud.h"

#include <cctype>

#include "common/clock.h"
#include "game/actors/player_controller.h"
#include "game/actors/vehicle_catalog.h"
#include "game/world/world_map.h"

namespace tw::game {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  // Works byte by byte. toupper() is undefined for negative values, which a plain char can hold,
  // hence the cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isTank(std::string_view type) {
  return type == "retro-tank" || type == "tank";
}
bool isHorse(std::string_view type) {
  return type == "horse-drawn-carriage" || type.starts_with("horse-");
}

// Null when the player occupies nothing or the lookup finds no entity; callers then treat the
// vehicle as having no passengers.
const world::Entity* occupied(const actors::PlayerController& p, const world::WorldMap& world) {
  return p.occupiedEntityId ? world.getEntityById(std::string_view(*p.occupiedEntityId)) : nullptr;
}

constexpr const char* kVehicleClass = "hud-badge badge-vehicle";
constexpr const char* kFootClass = "hud-badge badge-foot";

}  // namespace

VehicleHud::VehicleHud(const actors::PlayerController& player, const world::WorldMap& world,
                       const Clock& clock)
    : player_(player), world_(world), clock_(clock) {}

// The returned reference is to a member that the next call overwrites. Towing is tested before the
// mode, so its warning replaces the usual vehicle prompt.
const std::string& VehicleHud::prompt() {
  using actors::PlayerMode;
  const std::string& type = player_.vehicleType;
  if (player_.isTowed) {
    prompt_ =
        "⚠️ SEU VEÍCULO ESTÁ SENDO GUINCHADO! Pressione [F] ou [ENTER] para desembarcar a "
        "pé.";
  } else if (player_.mode() == PlayerMode::Vehicle) {
    const world::Entity* entity = occupied(player_, world_);
    // Anyone aboard besides the driver; it decides whether a tank driver is told to fire or that
    // the passenger does.
    const bool gunner = entity && !entity->passengers.empty();
    if (type == "tow-truck") {
      // Hooking a car comes with the tow system; until then nothing is ever hooked.
      prompt_ =
          "🪝 [ESPAÇO] ou [G]: Engatar Guincho (Aproxime traseira na FRENTE de um carro parado) "
          "| "
          "[F]: Sair";
    } else if (type == "fire-truck") {
      prompt_ = "💧 [ESPAÇO] ou [CLIQUE]: Canhão de Água | [F]: Sair do caminhão";
    } else if (isTank(type)) {
      prompt_ = gunner ? "🎮 MOTORISTA [W,A,S,D] • O Passageiro é o Artilheiro | [F]: Sair do Tanque"
                       : "💣 MOTORISTA SOLO • Mire com Mouse • [ESPAÇO/CLIQUE]: Disparar | [F]: "
                         "Sair do Tanque";
    } else if (isHorse(type)) {
      prompt_ = "🐎 Pressione [F] ou [ENTER] para descer da charrete";
    } else {
      prompt_ = "Pressione [F] ou [ENTER] para sair do veículo";
    }
  } else if (player_.mode() == PlayerMode::Passenger) {
    prompt_ = isTank(type) ? "🎯 ARTILHEIRO • Mire com o Mouse • [ESPAÇO/CLIQUE]: Disparar Canhão "
                             "120mm | [F]: Sair"
                           : "🚗 PASSAGEIRO • Pressione [F] ou [ENTER] para desembarcar";
  } else if (player_.mode() == PlayerMode::Character) {
    prompt_ = onFootPrompt();
  } else {
    // For other modes the old text must go, or the last prompt would stay on screen.
    prompt_.clear();
  }
  return prompt_;
}

std::string VehicleHud::onFootPrompt() {
  const double now = clock_.nowMs();
  // Between searches the last result is repeated, even an empty one, so the text can lag behind
  // the player by up to the interval.
  if (now - lastSearchMs_ < kSearchIntervalMs) return nearPrompt_;
  // Noted before the search, so that finding nothing also waits for the next interval.
  lastSearchMs_ = now;
  nearPrompt_.clear();
  const world::Entity* near = player_.getNearestDrivableVehicle(20);
  if (!near) return nearPrompt_;
  const std::string type = upper(near->type);
  const models::Capacity cap = actors::getVehicleCapacity(near->type, &world_);
  // Counts the driver as well, so aboard - 1 is the number of passengers.
  const int aboard = 1 + static_cast<int>(near->passengers.size());
  // With no other active driver the player is offered the wheel, however many passengers are
  // aboard.
  if (!player_.hasOtherActiveDriver(*near)) {
    nearPrompt_ =
        isTank(near->type)    ? "🛡️ Pressione [F] ou [ENTER] para pilotar o TANQUE DE GUERRA"
        : isHorse(near->type) ? "🐎 Pressione [F] ou [ENTER] para subir na CHARRETE A CAVALO"
                              : "Pressione [F] ou [ENTER] para dirigir " + type;
  } else if (cap.maxPassengers <= 0) {
    // Must be tested before the full case: with no passenger seats, 0 >= 0 would hold there too
    // and the text would be LOTADO.
    nearPrompt_ = "🛵 " + type + ": EM USO (Apenas 1 pessoa)";
  } else if (aboard - 1 >= cap.maxPassengers) {
    // With maxPassengers 3 and total 4, three passengers make aboard 4, shown as (4/4).
    nearPrompt_ =
        "🚗 " + type + ": LOTADO (" + std::to_string(aboard) + "/" + std::to_string(cap.total) + ")";
  } else if (isTank(near->type)) {
    nearPrompt_ = "🎯 Pressione [F] para entrar como ARTILHEIRO DO TANQUE (Canhão 120mm)";
  } else {
    // Shows the count with the player included: with one passenger and a total of 4, aboard is 2
    // and the text says (3/4).
    nearPrompt_ = "Pressione [F] ou [ENTER] para entrar como PASSAGEIRO (" +
                  std::to_string(aboard + 1) + "/" + std::to_string(cap.total) + ")";
  }
  return nearPrompt_;
}

// Order of precedence: custody, then duty, then towing, then the plain mode. An officer or
// collector being towed therefore keeps the duty badge, while prompt() shows the tow warning.
ModeBadge VehicleHud::badge() const {
  using actors::PlayerMode;
  const auto& hooks = player_.hooks;
  const bool inVehicle = player_.isInVehicle();
  const std::string& type = player_.vehicleType;
  // Red, green and blue run from 0 to 255, alpha from 0 to 1.
  const BadgeColour red{220, 38, 38, 0.95}, redEdge{239, 68, 68, 1};
  // The hooks are optional, so each is tested for being set before it is called. Detention counts
  // only inside a vehicle; on foot the handcuff check decides.
  if (inVehicle && hooks.isDetained && hooks.isDetained()) {
    return {"🔒 PRESO NA CELA DA VIATURA (PORTAS TRANCADAS)", kVehicleClass, red, redEdge};
  }
  // Uses the on-foot class even when the player is in a vehicle.
  if (hooks.isHandcuffed && hooks.isHandcuffed()) {
    return {"🔒 SOB CUSTÓDIA POLICIAL (ALGEMADO)", kFootClass, red, redEdge};
  }
  if (player_.duty == "police") {
    const BadgeColour blue{2, 132, 199, 0.95}, blueEdge{56, 189, 248, 1};
    // Police on foot still get the vehicle class, as do the collectors below.
    if (!inVehicle) return {"👮 OFICIAL TCPD EM PATRULHA", kVehicleClass, blue, blueEdge};
    const std::string label = type == "police-transport-van" ? "FURGÃO DE PRESOS"
                              : type == "police-cruiser"     ? "INTERCEPTOR V8"
                                                             : "VIATURA";
    return {"🚓 OFICIAL TCPD • " + label, kVehicleClass, blue, blueEdge};
  }
  if (player_.duty == "sanitation") {
    const BadgeColour green{101, 163, 13, 0.95}, greenEdge{132, 204, 22, 1};
    // Being in the vehicle outranks carrying a bag, so the bag text appears only on foot.
    const std::string text = inVehicle                  ? "🚛 CAMINHÃO DE COLETA MUNICIPAL"
                             : player_.carryingTrashBag ? "🗑️ COLETOR: CARREGANDO SACO DE LIXO"
                                                        : "🦺 COLETOR MUNICIPAL EM SERVIÇO";
    return {text, kVehicleClass, green, greenEdge};
  }
  if (player_.isTowed) {
    return {"⚠️ VEÍCULO SENDO GUINCHADO (CONTROLES BLOQUEADOS)", kVehicleClass,
            BadgeColour{239, 68, 68, 0.85}, redEdge};
  }
  if (player_.mode() == PlayerMode::Vehicle) {
    const world::Entity* entity = occupied(player_, world_);
    // Matters only for the tank, whose badge says whether the driver is alone.
    const bool gunner = entity && !entity->passengers.empty();
    std::string text;
    if (isHorse(type)) {
      text = "🐎 CONDUZINDO: CHARRETE A CAVALO";
    } else if (type == "tow-truck") {
      text = "🚛 PILOTANDO: GUINCHO PESADO";
    } else if (type == "fire-truck") {
      text = "🚒 PILOTANDO: CAMINHÃO DE BOMBEIROS";
    } else if (isTank(type)) {
      text = gunner ? "🛡️ MOTORISTA DO TANQUE" : "🛡️ TANQUE DE GUERRA (SOLO)";
    } else if (type == "police-cruiser") {
      text = "🚓 INTERCEPTOR POLICIAL TCPD";
    } else if (type == "police-transport-van") {
      text = "🚐 FURGÃO BLINDADO DE PRESOS TCPD";
    } else {
      text = "🚗 PILOTANDO: " + upper(type);
    }
    // No colours are set here, unlike in the custody, duty and towing badges.
    return {text, kVehicleClass, std::nullopt, std::nullopt};
  }
  if (player_.mode() == PlayerMode::Passenger) {
    return {isTank(type) ? "🎯 ARTILHEIRO DO TANQUE (Canhão 120mm)" : "🚗 PASSAGEIRO: " + upper(type),
            kVehicleClass, std::nullopt, std::nullopt};
  }
  // Catches on-foot play and any mode not handled above, so there is always a badge.
  return {"🚶 A PÉ (PEDESTRE)", kFootClass, std::nullopt, std::nullopt};
}

}  // namespace tw::game
