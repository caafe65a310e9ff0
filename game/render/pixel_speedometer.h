// The vehicle gauge: a pixel-art dashboard shown while the player drives or rides in a vehicle
// (engine bar, dial, seven-segment readout, gear, lamps, fuel) that becomes a flight panel in
// aircraft (heading, airspeed and altitude tapes, artificial horizon, power, badges). Painted on
// the CPU into its own image, redrawn at most every 33 ms; the HUD shows it with the labels.
// Headless: the rules it runs on are free functions beside it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/models/stack.h"
#include "game/render/hud_label.h"
#include "game/render/pixel_canvas.h"

namespace tw::actors {
class PlayerController;
}

namespace tw::render {

namespace gauge {
inline constexpr double kRedrawMs = 33.3;
inline constexpr int kCarWidth = 236, kCarHeight = 132;
inline constexpr int kAirWidth = 240, kAirHeight = 124;
inline constexpr double kDialMaxKmh = 220;
}  // namespace gauge

// The gear shown and the engine speed it implies (0..1) for the shown speed `kmh` and the signed
// physics speed (px/s).
struct GearReading {
  char gear = 'P';
  double ratio = 0;
  bool operator==(const GearReading&) const = default;
};
GearReading gearFor(double kmh, double rawSpeed);

// Segments a..g of a seven-segment digit as bits 0..6; blank (and anything unknown) lights none.
uint8_t sevenSegmentMask(char c);
// The three characters of the readout: the value capped at 999, right-aligned, padded with blanks.
std::array<char, 3> readoutDigits(int kmh);

// The fuel status beside the bar: refuelling wins, then an empty tank (or the engine in limp
// mode), then a low tank (below 18 %), else the percentage. `lit` is the blink phase at `nowMs`.
enum class FuelState { Filling, Empty, Low, Level };
struct FuelStatus {
  FuelState state = FuelState::Level;
  std::string text;
  bool lit = true;
  bool operator==(const FuelStatus&) const = default;
};
FuelStatus fuelStatus(double fuel, bool refuelling, bool limpOrOut, double nowMs);

// Whether the gauge shows for this vehicle type (not on foot, not on a horse or the carriage).
bool gaugeShownFor(std::string_view vehicleType);

enum class GaugeMode { Car, Aircraft };

class PixelSpeedometer {
 public:
  PixelSpeedometer();

  // Whether the player's siren runs (the police and emergency systems answer; may stay empty).
  std::function<bool()> sirenOn;

  // One frame: follows the player's vehicle; returns true when the image was redrawn.
  bool update(const actors::PlayerController& player, double nowMs);

  bool visible() const { return visible_; }
  GaugeMode mode() const { return mode_; }
  double shownKmh() const { return shownKmh_; }
  double engine() const { return engine_; }
  const models::Slice& image() const { return mode_ == GaugeMode::Car ? car_ : air_; }
  const std::vector<HudLabel>& labels() const { return labels_; }

 private:
  void drawCar(const actors::PlayerController& player, double nowMs);
  void drawAircraft(const actors::PlayerController& player);

  models::Slice chassis_;  // the car panel's fixed art, painted once
  models::Slice car_, air_;
  std::vector<HudLabel> labels_;
  bool visible_ = false;
  GaugeMode mode_ = GaugeMode::Car;
  std::optional<double> lastUpdateMs_, lastDrawMs_;
  double shownKmh_ = 0, engine_ = 0.1;
  double altitude_ = 0, lastAltitude_ = 0, verticalSpeed_ = 0, pitch_ = 0, roll_ = 0;
  GearReading gear_;
  bool braking_ = false;
};

}  // namespace tw::render
