/*
 * Describes what the local player is doing as four short texts and passes them to the host when
 * they change. The free functions are pure: they map a vehicle type and a snapshot of the player
 * to texts, with no clock or bridge. On each frame the service checks the interval, takes a
 * snapshot, builds the texts, compares them with the last ones sent and only then calls the host,
 * whose answer sets the next interval.
 */
#include "game/app/discord_rpc_service.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/clock.h"
#include "common/host_bridge.h"
#include "common/js_math.h"

namespace tw::game {
namespace {

// The size must match the number of entries. With fewer entries the rest would be empty pairs, and
// an empty type would then find an empty name. The views point to string literals, so a returned
// name stays valid for the whole run.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kVehicleNames{{
    {"cyber-car", "Cyber Car"},
    {"retro-tank", "Tanque Retro 120mm"},
    {"sports-convertible", "Conversível Esportivo"},
    {"classic-sedan", "Sedã Clássico"},
    {"police-car", "Viatura Policial"},
    {"fire-truck", "Caminhão de Bombeiros"},
    {"ambulance", "Ambulância"},
    {"helicopter", "Helicóptero Civil"},
    {"military-helicopter", "Helicóptero de Ataque"},
    {"military-cargo-plane", "Avião Cargueiro"},
    {"military-truck", "Caminhão Militar"},
    {"military-hummer", "Hummer Militar"},
    {"motorcycle", "Moto Esportiva"},
    {"quad-bike", "Quadriciclo"},
    {"bus", "Ônibus Urbano"},
    {"limousine", "Limusine Executiva"},
    {"tow-truck", "Guincho Plataforma"},
    {"taxi", "Táxi da Cidade"},
    {"food-truck", "Food Truck"},
    {"tractor", "Trator Agrícola"},
    {"refrigerated-truck", "Caminhão Frigorífico"},
    {"street-sweeper", "Varredeira"},
    {"speed-boat", "Lancha Esportiva V6"},
    {"cabin-cruiser", "Iate Cabin Cruiser Luxo"},
    {"motorhome-van", "Motorhome Van 4x4"},
    {"minivan", "Minivan Familiar Luxo (7P)"},
    {"hatchback", "Apex Hot Hatch Turbo GT-R"},
    {"logging-truck", "Titan Timber Hauler (Caminhão de Madeira)"},
    {"jeep", "Apex Trail-Blazer 4x4 (Jeep Rubicon)"},
    {"executive-suv", "Vanguard Sovereign SUV (Presidential V12)"},
    {"retro-supercar", "Rosso F512 Retro Supercar (Testarossa)"},
    {"hot-rod", "Skull & Flames V8 Hot Rod ('32 Deuce Coupe)"},
    {"rally-car", "Apex WRC Turbo AWD Rally Car"},
    {"garbage-truck", "Caminhão de Coleta & Reciclagem"},
}};

// The ids must be spelled as in the table above. A flying or floating type missing from these two
// checks would get the car texts.
bool isAircraft(std::string_view type) {
  return type == "helicopter" || type == "military-helicopter" || type == "military-cargo-plane";
}

bool isBoat(std::string_view type) {
  return type == "speed-boat" || type == "cabin-cruiser";
}

// "Cruising" or "parked" by speed, with the players-online suffix.
std::string moving(int kmh, int above, std::string_view moving, std::string_view still,
                   const std::string& suffix) {
  // The limit itself counts as still: with above at 5, 5 km/h is parked and 6 km/h is moving.
  return std::string(kmh > above ? moving : still) + suffix;
}

}  // namespace

std::optional<std::string_view> discordVehicleName(std::string_view type) {
  for (const auto& [id, name] : kVehicleNames) {
    if (id == type) return name;
  }
  return std::nullopt;
}

std::string discordAssetKey(std::string_view type) {
  std::string key(type);
  for (char& c : key) {
    // Tested byte by byte, so a UTF-8 letter such as "ã" takes two bytes and becomes "__". "ufo.v2
    // x" gives "ufo_v2_x".
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return key;
}

DiscordPresence discordPresence(const PresenceSource& source) {
  const std::string type = source.vehicleType.empty() ? "cyber-car" : source.vehicleType;
  // The absolute value makes reversing count as moving. Rounding comes before the comparison: a
  // speed of 1.5 is 5.4 km/h, rounds to 5 and still reads as parked.
  const int kmh = static_cast<int>(js::round(std::abs(source.speed) * 3.6));
  // Adds the local player: 2 remote players show as 3 online, and a player alone gets no suffix.
  const size_t online = source.remotePlayers + 1;
  const std::string suffix = online > 1 ? " • 👥 " + std::to_string(online) + " online" : "";
  const auto known = discordVehicleName(type);

  if (source.mode == "vehicle") {
    const std::string name = known ? std::string(*known) : type;
    const std::string key = discordAssetKey(type);
    // Height wins over speed, so a helicopter hovering at elevation 2.5 with speed 0 is in flight.
    // At 2 or below, it falls back to the car texts.
    if (isAircraft(type)) {
      const std::string status = source.elevation > 2 ? "✈️ Em voo pelos céus" + suffix
                                                      : moving(kmh, 5, "🚗 Pelas ruas da cidade",
                                                               "🅿️ Estacionado", suffix);
      return {"Pilotando " + name, status, key, name};
    }
    if (isBoat(type)) {
      return {"Navegando com " + name,
              moving(kmh, 5, "🚤 Pelas águas da cidade", "Ancorado", suffix), key, name};
    }
    return {"Dirigindo " + name,
            moving(kmh, 5, "🚗 Pelas ruas da cidade", "🅿️ Estacionado", suffix), key, name};
  }
  // A driver of an unknown type sees its raw id, but a passenger sees the general word; the image
  // key still comes from the type.
  if (source.mode == "passenger") {
    const std::string name = known ? std::string(*known) : "Veículo";
    return {"Passageiro em " + name,
            moving(kmh, 5, "🚗 Pegando carona pela cidade", "No banco do passageiro", suffix),
            discordAssetKey(type), "Passageiro - " + name};
  }
  // Every remaining mode ends here, train drivers included. Walking is slower, so the limit is 2
  // km/h instead of 5, and these are the only texts that show the nickname.
  const std::string who = source.nickname.empty() ? "" : source.nickname + " • ";
  return {who + "Explorando Tidewell Dudu",
          moving(kmh, 2, "🚶 Caminhando pelas ruas", "A pé pelas ruas", suffix), "walk", "A Pé"};
}

// Keeps the bridge pointer and a reference to the clock without owning them, so both must outlive
// the service's updates.
DiscordRpcService::DiscordRpcService(host::HostBridge* bridge, const Clock& clock,
                                     std::function<std::optional<PresenceSource>()> source)
    : bridge_(bridge), clock_(clock), source_(std::move(source)) {}

void DiscordRpcService::update(const FrameStep&) {
  if (!bridge_) return;
  const double now = clock_.nowMs();
  // With no earlier time the first frame goes straight through. After that, at an interval of
  // 5000, 4999 ms is too soon and 5000 ms is enough.
  if (lastUpdateTime_ && now - *lastUpdateTime_ < updateInterval_) return;
  // Set before the player and the texts are checked, so a frame that sends nothing also starts a
  // new wait. This keeps the snapshot and the string building from running on every frame.
  lastUpdateTime_ = now;
  const std::optional<PresenceSource> source = source_ ? source_() : std::nullopt;
  if (!source) return;

  DiscordPresence presence = discordPresence(*source);
  // Must be built before the texts are moved into args below.
  std::string signature = presence.details + "|" + presence.status + "|" + presence.smallImage +
                          "|" + presence.smallText;
  if (signature == lastSignature_) return;
  // Stored before the host answers, so the same texts are not sent twice in a row whatever the
  // answer is.
  lastSignature_ = std::move(signature);

  const nlohmann::json args = {{"details", std::move(presence.details)},
                               {"status", std::move(presence.status)},
                               {"smallImage", std::move(presence.smallImage)},
                               {"smallText", std::move(presence.smallText)}};
  // The answer may arrive after the service is destroyed, so alive is tested before the interval
  // is written. One accepted call brings a slowed service back to 5 s.
  bridge_->invoke("update_discord_presence", args,
                  [this, alive = std::weak_ptr(alive_)](const host::CommandResult& result) {
                    if (alive.expired()) return;
                    // Nothing is shown to the player: a refused call only slows the updates.
                    updateInterval_ = result.ok ? kUpdateIntervalMs : kRejectedIntervalMs;
                  });
}

}  // namespace tw::game
