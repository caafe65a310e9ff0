/*
 * Maps a vehicle type or a frame rate to fixed HUD texts, and remembers the last controls hint and
 * clock text so that a caller redraws only on a change. The lookups scan small constant tables and
 * return views of string literals, which live as long as the program, so no result needs an owner.
 * Both update methods compare first and copy only when the new text differs, and their return
 * value is the redraw signal.
 */
#include "game/ui/hud_refresh.h"

#include "game/render/day_night_cycle.h"

namespace tw::game {

namespace {

struct HintRow {
  std::string_view type, hint;
};

constexpr std::string_view kPoliceHint =
    "WASD: Dirigir • ESPAÇO: Freio de Mão • H: Sirene • G: Custódia • F: Sair";
constexpr std::string_view kTankHint = "WASD: Mover • Mouse: Mirar • Clique: Canhão • F: Sair";
constexpr std::string_view kHelicopterHint =
    "W/S: Inclinar • A/D: Girar • ESPAÇO: Subir • SHIFT: Descer • F: Pousar";
constexpr std::string_view kDefaultHint =
    "WASD: Dirigir • ESPAÇO: Freio de Mão • H: Buzina • F: Sair";

constexpr HintRow kHints[] = {
    {"police-cruiser", kPoliceHint},
    {"police-transport-van", kPoliceHint},
    {"police-car", kPoliceHint},
    {"tow-truck", "WASD: Dirigir • ESPAÇO/G: Engatar/Soltar • H: Buzina • F: Sair"},
    {"fire-truck", "WASD: Dirigir • ESPAÇO: Esguicho de Água • H: Sirene • F: Sair"},
    {"retro-tank", kTankHint},
    {"tank", kTankHint},
    {"helicopter", kHelicopterHint},
    {"military-helicopter", kHelicopterHint},
    {"military-cargo-plane",
     "W/S: Acelerar/Freio • A/D: Manobrar • ESPAÇO: Decolar (100km/h) • F: Sair"},
};

// Here `hint` holds the siren's label, and being listed is enough to make a type an emergency
// vehicle.
constexpr HintRow kSirens[] = {
    {"police-car", "🚓 Sirene Policial"},
    {"police-cruiser", "🚓 Sirene do Interceptor TCPD"},
    {"police-transport-van", "🚓 Sirene do Furgão de Presos"},
    {"ambulance", "🚑 Sirene da Ambulância"},
    {"fire-truck", "🚒 Sirene dos Bombeiros"},
};

}  // namespace

std::string_view controlsHintFor(std::string_view vehicleType) {
  for (const HintRow& row : kHints) {
    if (row.type == vehicleType) return row.hint;
  }
  return kDefaultHint;
}

bool isEmergencyVehicle(std::string_view vehicleType) {
  for (const HintRow& row : kSirens) {
    if (row.type == vehicleType) return true;
  }
  // Unlisted types still count by prefix: `police-helicopter` gives true, `xpolice-car` false.
  return vehicleType.starts_with("police-");
}

std::string_view sirenLabel(std::string_view vehicleType) {
  for (const HintRow& row : kSirens) {
    if (row.type == vehicleType) return row.hint;
  }
  return "🚨 Sirene Policial";
}

FpsMeterClass fpsMeterClass(double fps) {
  if (fps >= 55) return {"fps-good", "🟢"};
  if (fps >= 30) return {"fps-warn", "🟡"};
  return {"fps-bad", "🔴"};
}

bool ControlsHint::update(bool inVehicle, std::string_view vehicleType) {
  const std::string_view next = inVehicle ? controlsHintFor(vehicleType) : std::string_view();
  // Texts are compared, not types, so going from `tank` to `retro-tank` reports no change.
  if (next == text_) return false;
  text_.assign(next);
  return true;
}

bool ClockDisplay::update(const render::DayNightCycle& cycle) {
  std::string time = cycle.timeFormatted();
  // The period and icon are read only past this check, so they can change only along with the time
  // text.
  if (time == time_) return false;
  time_ = std::move(time);
  period_.assign(cycle.periodName());
  const std::string_view icon = cycle.icon();
  // `icon_` starts empty, so the first non-empty icon is counted as a change too.
  if (icon != icon_) {
    icon_.assign(icon);
    ++iconChanges_;
  }
  return true;
}

}  // namespace tw::game
