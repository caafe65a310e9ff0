/*
 * Turns the state of the player's vehicle into a painted gauge image and a list of text labels.
 * Free functions pick the gear, the digits, the fuel text and whether a gauge shows, while
 * update() runs once a frame, eases the shown values towards the player's and, when enough time
 * has passed, repaints one of two panels. The easing comes before that time check, so it keeps its
 * pace whatever the redraw rate. The car panel starts from art painted in the constructor, the
 * aircraft panel from an empty image. Apart from the seven-segment digits, text goes to labels_
 * with its pixel position.
 */
#include "game/render/pixel_speedometer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/actors/player_controller.h"
#include "game/actors/vehicle_catalog.h"

namespace tw::render {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

constexpr uint32_t kPanel = hex(0x0b0f1a);
constexpr uint32_t kPanelLight = hex(0x1a2333);
constexpr uint32_t kPanelDark = hex(0x05070c);
constexpr uint32_t kInset = hex(0x070a12);
constexpr uint32_t kEdge = hex(0x00f0ff, 0.55);
constexpr uint32_t kScrew = hex(0x3a4658);
constexpr uint32_t kCyan = hex(0x00f0ff);
// Unlit digit segments use this tint, so a blank digit still shows its faint shape on the panel.
constexpr uint32_t kCyanFaint = hex(0x00f0ff, 0.09);
constexpr uint32_t kGreen = hex(0x22c55e);
constexpr uint32_t kAmber = hex(0xf59e0b);
constexpr uint32_t kRed = hex(0xef4444);
constexpr uint32_t kBlue = hex(0x3b82f6);
constexpr uint32_t kYellow = hex(0xfacc15);
constexpr uint32_t kFuelGreen = hex(0x10b981);
constexpr uint32_t kWhite = hex(0xffffff);
constexpr uint32_t kGleam = hex(0xffffff, 0.55);
constexpr uint32_t kText = hex(0xe6eef5);
constexpr uint32_t kMuted = hex(0x8a9aa8);
constexpr uint32_t kSky = hex(0x1d4ed8);
constexpr uint32_t kEarth = hex(0x7c4a1e);

constexpr double kSegment = 2.5;
// One digit advances by kDigitW + kDigitGap = 19 px, which puts the three readout digits at x =
// 114, 133 and 152.
constexpr int kDigitW = 14, kDigitH = 24, kDigitGap = 5;

// Dimmed copy of a colour for unlit blocks.
constexpr uint32_t dim(uint32_t c) {
  // Each channel drops to a fifth by integer division: kGreen (34, 197, 94) becomes (6, 39, 18).
  // The input alpha is dropped and the result is opaque, so an unlit block fully covers what lies
  // under it.
  const uint32_t r = (c & 0xFF) / 5, g = ((c >> 8) & 0xFF) / 5, b = ((c >> 16) & 0xFF) / 5;
  return 0xFF000000u | (b << 16) | (g << 8) | r;
}

// periodMs is the length of one phase, not of a whole cycle: with 250 the result is true for
// 0..249 ms, false for 250..499 and true again from 500.
bool blink(double nowMs, double periodMs) {
  return static_cast<int64_t>(std::floor(nowMs / periodMs)) % 2 == 0;
}

// A factor of 0 keeps the value and 1 reaches the target. Callers cap the factor at 1, because a
// larger one would overshoot and make the shown value swing around its target.
double approach(double value, double target, double factor) {
  return value + (target - value) * factor;
}

// A bevelled pixel-art plate: light top-left edge, dark bottom-right edge.
void plate(PixelCanvas& c, double x, double y, double w, double h, uint32_t fill) {
  c.fillRect(x, y, w, h, fill);
  c.fillRect(x, y, w, 1, kPanelLight);
  c.fillRect(x, y, 1, h, kPanelLight);
  // The dark edges come after the light ones, so the two corners they share, top right and bottom
  // left, end up dark.
  c.fillRect(x, y + h - 1, w, 1, kPanelDark);
  c.fillRect(x + w - 1, y, 1, h, kPanelDark);
}

void chassis(PixelCanvas& c, int w, int h) {
  // Leaves the pixels outside the cut corners transparent. It also matters when the same image is
  // painted again: the rim is translucent, and without the clear its outer pixels would grow
  // denser at each redraw.
  c.clear(0);
  // Cut corners, a cyan rim, four screws.
  const PixelPoint outline[8] = {
      {4, 0},         {w - 4.0, 0}, {double(w), 4}, {double(w), h - 4.0}, {w - 4.0, double(h)},
      {4, double(h)}, {0, h - 4.0}, {0, 4}};
  c.fillPolygon(outline, kPanel);
  c.strokePolygon(outline, 1, kEdge);
  // The far screws sit at w - 6 and h - 6 because a pixel column is meant: with w = 236 that is
  // column 230, as far from the last column 235 as column 5 is from column 0.
  for (const PixelPoint s : {PixelPoint{5, 5}, PixelPoint{w - 6.0, 5}, PixelPoint{5, h - 6.0},
                             PixelPoint{w - 6.0, h - 6.0}}) {
    c.fillRect(s.x - 1, s.y - 1, 3, 3, kScrew);
    c.fillRect(s.x, s.y, 1, 1, kPanelDark);
  }
}

void segmentDigit(PixelCanvas& c, double x, double y, char ch) {
  const uint8_t mask = sevenSegmentMask(ch);
  const double t = kSegment, w = kDigitW, h = kDigitH;
  // The upright segments share the height left by the three horizontal ones: (24 - 3 * 2.5) / 2 =
  // 8.25 px each.
  const double half = (h - 3 * t) / 2;
  struct Seg {
    double x, y, w, h;
  };
  // The order must match the bits of sevenSegmentMask, since entry i is lit by bit i.
  const Seg segs[7] = {
      {t, 0, w - 2 * t, t},            // a
      {w - t, t, t, half},             // b
      {w - t, 2 * t + half, t, half},  // c
      {t, h - t, w - 2 * t, t},        // d
      {0, 2 * t + half, t, half},      // e
      {0, t, t, half},                 // f
      {t, t + half, w - 2 * t, t},     // g
  };
  for (int i = 0; i < 7; ++i) {
    const Seg& s = segs[i];
    c.fillRect(x + s.x, y + s.y, s.w, s.h, (mask >> i) & 1 ? kCyan : kCyanFaint);
  }
}

}  // namespace

// The signed physics speed decides reverse, and the shown speed decides the rest. From second gear
// on, each range starts counting below its own lower bound, so the engine drops on a shift up but
// not to zero: just under 64 km/h second gear gives almost 1, and at 64 third gear gives (64 - 55)
// / 43 = 0.21. Sixth gear has no upper bound and is capped at 1 from 200 km/h.
GearReading gearFor(double kmh, double rawSpeed) {
  if (rawSpeed < -0.8) return {'R', std::min(1.0, std::abs(rawSpeed) / 45)};
  if (kmh < 1) return {'P', 0.08};
  if (kmh < 32) return {'1', kmh / 32};
  if (kmh < 64) return {'2', (kmh - 26) / 38};
  if (kmh < 98) return {'3', (kmh - 55) / 43};
  if (kmh < 134) return {'4', (kmh - 85) / 49};
  if (kmh < 168) return {'5', (kmh - 118) / 50};
  return {'6', std::min(1.0, (kmh - 145) / 55)};
}

uint8_t sevenSegmentMask(char c) {
  // Bits: a 1, b 2, c 4, d 8, e 16, f 32, g 64.
  switch (c) {
    case '0':
      return 0b0111111;
    case '1':
      return 0b0000110;
    case '2':
      return 0b1011011;
    case '3':
      return 0b1001111;
    case '4':
      return 0b1100110;
    case '5':
      return 0b1101101;
    case '6':
      return 0b1111101;
    case '7':
      return 0b0000111;
    case '8':
      return 0b1111111;
    case '9':
      return 0b1101111;
    case '-':
      return 0b1000000;
    default:
      return 0;
  }
}

std::array<char, 3> readoutDigits(int kmh) {
  // The clamp keeps the text at one to three characters without a minus sign, which is what makes
  // the copy into the three-character array fit.
  const int v = std::clamp(kmh, 0, 999);
  const std::string text = std::to_string(v);
  std::array<char, 3> out = {' ', ' ', ' '};
  // Copies to the end of the array so the blanks stay in front: "42" starts at index 1 and gives "
  // 42".
  std::copy(text.begin(), text.end(), out.end() - text.size());
  return out;
}

// The order of the tests is the priority, and each warning blinks at its own pace. The percentage
// is rounded, so 99.6 reads "100%", but the low test uses the unrounded value: 17.9 gives LOW and
// not "18%".
FuelStatus fuelStatus(double fuel, bool refuelling, bool limpOrOut, double nowMs) {
  if (refuelling) return {FuelState::Filling, "+FILL", blink(nowMs, 250)};
  if (limpOrOut || fuel <= 0) return {FuelState::Empty, "EMPTY", blink(nowMs, 300)};
  if (fuel < 18) return {FuelState::Low, "LOW", blink(nowMs, 450)};
  return {FuelState::Level, std::to_string(static_cast<int>(std::lround(fuel))) + "%", true};
}

bool gaugeShownFor(std::string_view type) {
  if (type.empty() || type == "human-character") return false;
  // The search rejects a type with "horse" anywhere in its name, not just at the start.
  return type != "horse-drawn-carriage" && type.find("horse") == std::string_view::npos;
}

PixelSpeedometer::PixelSpeedometer()
    : chassis_(gauge::kCarWidth, gauge::kCarHeight),
      car_(gauge::kCarWidth, gauge::kCarHeight),
      air_(gauge::kAirWidth, gauge::kAirHeight) {
  PixelCanvas c(chassis_);
  // These parts don't change while driving, so they are painted here and copied by drawCar()
  // before it adds the moving ones. The plates and discs are opaque and must come after the
  // chassis, or its fill would cover them.
  chassis(c, gauge::kCarWidth, gauge::kCarHeight);
  plate(c, 12, 8, 212, 16, kInset);    // engine bar
  plate(c, 110, 24, 114, 30, kInset);  // readout and gear
  plate(c, 10, 94, 216, 27, kInset);   // fuel
  // The discs go from large to small, as each covers the middle of the one before and leaves a
  // ring of it visible.
  c.fillCircle(52, 59, 36, kPanelDark);
  c.fillCircle(52, 59, 34, kInset);
  c.strokeCircle(52, 59, 35, 1, kPanelLight);
}

bool PixelSpeedometer::update(const actors::PlayerController& player, double nowMs) {
  // The first call has no earlier time and gets a step of 0, so nothing moves yet. The step is
  // held to 0..0.1 s, so a long pause doesn't count in full and a clock that runs backwards gives
  // 0.
  const double dt = lastUpdateMs_ ? std::clamp((nowMs - *lastUpdateMs_) / 1000, 0.0, 0.1) : 0;
  // Stored before the visibility test, so the time spent on foot isn't counted as one large step
  // when the player next enters a vehicle.
  lastUpdateMs_ = nowMs;
  visible_ = player.isInVehicle() && gaugeShownFor(player.vehicleType);
  // While hidden, the eased values, the mode and the labels stay as they were at the last visible
  // frame.
  if (!visible_) return false;
  const std::string& type = player.vehicleType;
  mode_ = actors::isAircraftType(type) ? GaugeMode::Aircraft : GaugeMode::Car;

  const double display =
      actors::getRealisticKmh(type, player.speed, player.maxSpeed, player.flightAltitude);
  // At 20 ms the factor is 14 * 0.02 = 0.28, so the shown speed closes 28 % of the gap. From about
  // 72 ms it is capped at 1 and the target is reached in one step.
  shownKmh_ = approach(shownKmh_, display, std::min(1.0, 14 * dt));
  gear_ = gearFor(shownKmh_, player.speed);
  // Backward brakes while the vehicle still rolls forward faster than 1.5. Below that the same key
  // counts as driving in reverse, and the next line treats it as acceleration.
  braking_ = player.keys.backward && player.speed > 1.5;
  const bool accelerating = player.keys.forward || (player.keys.backward && !braking_);
  // The gear's ratio fills up to 0.9 and an accelerating key adds the last 0.1. The floor of 0.1
  // is the idle level: in P the ratio gives 0.08 * 0.9 = 0.072 and is raised to 0.1, which lights
  // two of the 18 blocks.
  const double target = std::clamp(gear_.ratio * 0.9 + (accelerating ? 0.1 : 0), 0.1, 1.0);
  engine_ = approach(engine_, target, std::min(1.0, 10 * dt));

  // Flight altitude counts when it is above zero, otherwise the ground's elevation. The result is
  // a whole number and not below 0.
  const double altitude = std::max(
      0.0, std::round(player.flightAltitude > 0 ? player.flightAltitude : player.elevation));
  altitude_ = approach(altitude_, altitude, std::min(1.0, 10 * dt));
  // The climb rate comes from the eased altitude, in units per second, and needs the previous
  // value, so lastAltitude_ is updated after it. A step of 0 would divide by zero and is skipped.
  // The factor 0.2 applies per call and doesn't scale with the time step.
  if (dt > 0) verticalSpeed_ = approach(verticalSpeed_, (altitude_ - lastAltitude_) / dt, 0.2);
  lastAltitude_ = altitude_;
  pitch_ = approach(pitch_, player.tiltForward, std::min(1.0, 12 * dt));
  roll_ = approach(roll_, player.tiltRoll, std::min(1.0, 12 * dt));

  // The time is measured from the last redraw, not the last call, so skipped frames don't push the
  // next redraw back.
  if (lastDrawMs_ && nowMs - *lastDrawMs_ < gauge::kRedrawMs) return false;
  lastDrawMs_ = nowMs;
  labels_.clear();
  if (mode_ == GaugeMode::Car)
    drawCar(player, nowMs);
  else
    drawAircraft(player);
  return true;
}

void PixelSpeedometer::drawCar(const actors::PlayerController& player, double nowMs) {
  // Overwrites the whole car image with the fixed art, which wipes the needle, digits and lamps of
  // the previous redraw.
  car_.pixels = chassis_.pixels;
  PixelCanvas c(car_);
  auto label = [this](std::string text, double x, double y, uint32_t colour, double size = 7,
                      bool left = true) {
    labels_.push_back({std::move(text), x, y, colour, size, false, left});
  };

  // Engine bar: 18 blocks, green, amber, red.
  const int lit = static_cast<int>(std::lround(engine_ * 18));
  for (int i = 0; i < 18; ++i) {
    const uint32_t colour = i < 12 ? kGreen : i < 15 ? kAmber : kRed;
    const double x = 16 + i * 11.0;
    if (i < lit) {
      c.fillRect(x, 12, 9, 8, colour);
      c.fillRect(x + 1, 13, 7, 1, kGleam);
    } else {
      c.fillRect(x, 12, 9, 8, dim(colour));
    }
  }

  // Dial: 0 to 220 over 270 degrees from 135.
  auto dialAngle = [](double kmh) { return (135 + 270 * kmh / gauge::kDialMaxKmh) * kDeg; };
  for (int v = 0; v <= 220; v += 20) {
    const bool major = v % 40 == 0;
    const uint32_t colour = v < 140 ? kCyan : v <= 180 ? kAmber : kRed;
    const double a = dialAngle(v), r0 = major ? 24 : 27;
    c.line(52 + std::cos(a) * r0, 59 + std::sin(a) * r0, 52 + std::cos(a) * 31,
           59 + std::sin(a) * 31, major ? 2 : 1, colour);
  }
  // The needle stops at the end of the scale, while the digits can go on up to 999.
  const double needle = dialAngle(std::clamp(shownKmh_, 0.0, gauge::kDialMaxKmh));
  c.line(52, 59, 52 + std::cos(needle) * 27, 59 + std::sin(needle) * 27, 2, kRed);
  c.fillCircle(52, 59, 3.5, kScrew);
  c.fillCircle(52, 59, 1.5, kRed);

  // Readout and gear.
  const std::array<char, 3> digits = readoutDigits(static_cast<int>(std::lround(shownKmh_)));
  for (int i = 0; i < 3; ++i) segmentDigit(c, 114 + i * (kDigitW + kDigitGap), 27, digits[i]);
  label("KM/H", 167, 47, kMuted, 4.5);
  const uint32_t gearColour = gear_.gear == 'R' ? kRed : gear_.gear == 'P' ? kYellow : kGreen;
  c.fillRect(186, 27, 34, 24, kPanelDark);
  c.strokeRect(186, 27, 34, 24, gearColour);
  label(std::string(1, gear_.gear), 203, 39, gearColour, 14, false);

  // Badge and lamps.
  std::string badge = "MODE: ";
  for (char ch : player.vehicleType) badge += ch == '-' ? ' ' : static_cast<char>(std::toupper(ch));
  // Five-pixel type: as much of the name as fits before the panel's edge.
  label(badge.substr(0, (222 - 114) / 5), 114, 60, kText, 5);
  const bool passenger = player.mode() == actors::PlayerMode::Passenger;
  const bool lights = player.vehicleType == "tow-truck" || std::abs(player.speed) > 1;
  // Three lamps across 114..220, the last one wide enough for "SIREN [H]".
  auto lamp = [&](double x, double w, const std::string& text, bool on, uint32_t colour) {
    c.fillRect(x, 69, w, 13, on ? colour : kPanelDark);
    c.strokeRect(x, 69, w, 13, on ? kWhite : kScrew);
    // The size test counts bytes, not glyphs: the siren emoji takes four in UTF-8, so "🚨 ON" has
    // seven and gets the smaller type just like "SIREN [H]".
    label(text, x + w / 2, 75.5, on ? kPanelDark : kMuted, text.size() > 6 ? 4.5 : 5, false);
  };
  lamp(114, 28, "BRAKE", braking_, kRed);
  lamp(144, 32, "LIGHTS", lights, kYellow);
  static constexpr std::string_view kSirenTypes[] = {
      "police-car", "police-cruiser", "police-transport-van", "ambulance", "fire-truck"};
  const bool sirenVehicle = std::find(std::begin(kSirenTypes), std::end(kSirenTypes),
                                      player.vehicleType) != std::end(kSirenTypes);
  if (sirenVehicle && !passenger) {
    // The callback may be empty, and calling an empty std::function throws, so it is tested first.
    if (sirenOn && sirenOn()) {
      lamp(178, 42, "🚨 ON", true, blink(nowMs, 180) ? kRed : kBlue);
    } else {
      lamp(178, 42, "SIREN [H]", false, kRed);
    }
  } else {
    lamp(178, 42, passenger ? "PASS" : "DRIVE", true, kCyan);
  }

  // Fuel: E, 14 segments, F, status.
  const double fuel = std::clamp(player.fuel, 0.0, 100.0);
  label("E", 16, 107.5, kRed, 7);
  // Rounds to the nearest segment: 50 % lights 7 of 14, and 3 % gives 0.42 and lights none
  // although the tank isn't empty.
  const int segs = static_cast<int>(std::lround(fuel / 100 * 14));
  for (int i = 0; i < 14; ++i) {
    const uint32_t colour = i < 2 ? kRed : i < 5 ? kAmber : i < 10 ? kFuelGreen : kCyan;
    const double x = 26 + i * 10.0;
    if (i < segs) {
      c.fillRect(x, 100, 8, 15, colour);
      c.fillRect(x + 1, 101, 6, 1, kGleam);
    } else {
      c.fillRect(x, 100, 8, 15, dim(colour));
    }
  }
  label("F", 168, 107.5, kCyan, 7);
  const FuelStatus status =
      fuelStatus(fuel, player.isRefueling, player.isLimpMode || player.isOutOfFuel, nowMs);
  const uint32_t statusColour = status.state == FuelState::Filling ? kCyan
                                : status.state == FuelState::Level ? kText
                                : status.state == FuelState::Low   ? kAmber
                                                                   : kRed;
  // The text blinks by being left out of the labels during the dark phase.
  if (status.lit) label(status.text, 200, 107.5, statusColour, 7, false);
}

void PixelSpeedometer::drawAircraft(const actors::PlayerController& player) {
  const int w = gauge::kAirWidth, h = gauge::kAirHeight;
  PixelCanvas c(air_);
  chassis(c, w, h);
  auto label = [this](std::string text, double x, double y, uint32_t colour, double size = 6,
                      bool left = false) {
    labels_.push_back({std::move(text), x, y, colour, size, false, left});
  };

  // Heading tape: 90 degrees across 150 px.
  const double heading = std::fmod(std::fmod(player.angle, 360) + 360, 360);
  plate(c, 45, 4, 150, 16, kInset);
  const double pxPerDeg = 150.0 / 90;
  // Starts at a multiple of 5 so that ticks stay on round degrees while the tape slides under
  // them. For heading 93 it runs from 40 to 140, and the 90 mark lands at 120 - 3 * 1.67 = 115.
  for (int d = static_cast<int>(heading) / 5 * 5 - 50; d <= heading + 50; d += 5) {
    const double x = 120 + (d - heading) * pxPerDeg;
    if (x < 47 || x > 193) continue;
    // d can be below 0 or above 360 near the wrap, so it is folded back before the marks are
    // chosen: -45 becomes 315.
    const int norm = ((d % 360) + 360) % 360;
    c.fillRect(x, 14, 1, norm % 15 == 0 ? 5 : 3, kCyan);
    // Compass headings: 0 east, 90 north (counter-clockwise).
    const char* mark = norm == 90    ? "N"
                       : norm == 0   ? "E"
                       : norm == 270 ? "S"
                       : norm == 180 ? "W"
                                     : nullptr;
    if (mark) label(mark, x, 9, norm == 90 ? hex(0xff0055) : kText, 6);
  }
  c.fillPolygon(std::array<PixelPoint, 3>{{{117, 21}, {123, 21}, {120, 17}}}, kYellow);

  // Airspeed tape on the left.
  plate(c, 8, 26, 40, 70, kInset);
  for (int v = static_cast<int>(shownKmh_) / 10 * 10 - 40; v <= shownKmh_ + 40; v += 10) {
    if (v < 0) continue;
    // The current speed sits at y = 61 and higher values above it, 0.8 px per km/h: at 88 km/h the
    // 100 tick lands at 61 - 12 * 0.8 = 51.4.
    const double y = 61 - (v - shownKmh_) * 0.8;
    if (y < 28 || y > 94) continue;
    c.fillRect(40, y, 6, 1, kCyan);
    if (v % 20 == 0) label(std::to_string(v), 24, y, kMuted, 5);
  }
  // Painted after the ticks, so the value box covers those that pass behind it.
  c.fillRect(9, 55, 38, 12, kPanelDark);
  c.strokeRect(9, 55, 38, 12, kCyan);
  label(std::to_string(static_cast<int>(std::lround(shownKmh_))), 28, 61, kCyan, 7);
  label("KM/H", 28, 101, kMuted, 5);

  // Altimeter tape with the vertical speed.
  const double ax = w - 52;
  plate(c, ax, 26, 42, 70, kInset);
  for (int v = static_cast<int>(altitude_) / 5 * 5 - 20; v <= altitude_ + 20; v += 5) {
    if (v < 0) continue;
    const double y = 61 - (v - altitude_) * 1.6;
    if (y < 28 || y > 94) continue;
    c.fillRect(ax + 2, y, 6, 1, kGreen);
    if (v % 10 == 0) label(std::to_string(v), ax + 24, y, kMuted, 5);
  }
  c.fillRect(ax + 1, 55, 40, 12, kPanelDark);
  c.strokeRect(ax + 1, 55, 40, 12, kGreen);
  label(std::to_string(static_cast<int>(std::lround(altitude_))), ax + 21, 61, kGreen, 7);
  const int vs = static_cast<int>(std::lround(verticalSpeed_));
  std::string climb = std::to_string(vs);
  // A negative number brings its own minus sign, and zero stays without a sign.
  if (vs > 0) climb.insert(climb.begin(), '+');
  label(std::move(climb), ax + 21, 101, vs < 0 ? kAmber : kGreen, 5);

  // Artificial horizon: sky over earth, the line moved by pitch and turned by roll.
  const double hx = 120, hy = 60, r = 36;
  c.clipCircle(hx, hy, r);
  c.fillRect(hx - r, hy - r, 2 * r, 2 * r, kSky);
  // Clamping the pitch to 40 moves the line at most 32 px, less than the radius of 36, so both sky
  // and earth remain in view.
  const double rollRad = -roll_ * kDeg, offset = std::clamp(pitch_, -40.0, 40.0) * 0.8;
  const double ux = std::cos(rollRad), uy = std::sin(rollRad);
  const double nx = -uy, ny = ux;  // down, towards the earth
  const double ox = hx + nx * offset, oy = hy + ny * offset;
  // Reaches 80 px to each side and 80 px down from the line. With the line moved up by the full 32
  // px, the lower rim is 68 px away, so the earth still fills the disc to its edge.
  const std::array<PixelPoint, 4> earth = {{{ox - ux * 80, oy - uy * 80},
                                            {ox + ux * 80, oy + uy * 80},
                                            {ox + ux * 80 + nx * 80, oy + uy * 80 + ny * 80},
                                            {ox - ux * 80 + nx * 80, oy - uy * 80 + ny * 80}}};
  c.fillPolygon(earth, kEarth);
  c.line(ox - ux * 80, oy - uy * 80, ox + ux * 80, oy + uy * 80, 1, kWhite);
  for (int p = -20; p <= 20; p += 10) {
    if (p == 0) continue;
    const double px = ox - nx * p * 0.8, py = oy - ny * p * 0.8;
    c.line(px - ux * 8, py - uy * 8, px + ux * 8, py + uy * 8, 1, kGleam);
  }
  // The rim is 2 px wide and centred on the clip radius, so its outer half would be cut off if the
  // clip were still on.
  c.noClip();
  c.strokeCircle(hx, hy, r, 2, kEdge);
  c.line(hx - 20, hy, hx - 7, hy, 2, kYellow);
  c.line(hx + 7, hy, hx + 20, hy, 2, kYellow);
  c.fillRect(hx - 1, hy - 1, 3, 3, kYellow);

  // Power bar and badges along the bottom.
  const double power =
      player.maxSpeed > 0 ? std::clamp(std::abs(player.speed) / player.maxSpeed, 0.0, 1.0) : 0;
  plate(c, 58, 102, 124, 10, kInset);
  const int blocks = static_cast<int>(std::lround(power * 12));
  for (int i = 0; i < 12; ++i) {
    const uint32_t colour = i < 8 ? kGreen : i < 10 ? kAmber : kRed;
    c.fillRect(60 + i * 10.0, 104, 8, 6, i < blocks ? colour : dim(colour));
  }
  label("PWR", 70, 117, kMuted, 5);
  const bool heli = actors::isHelicopterType(player.vehicleType);
  const bool combat = player.vehicleType == "military-helicopter";
  label(heli ? "HELI" : "PLANE", 120, 117, heli ? kGreen : kCyan, 6);
  if (combat) label("COMBAT", 166, 117, kRed, 6);
}

}  // namespace tw::render
