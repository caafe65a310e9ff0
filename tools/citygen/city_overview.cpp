/*
 * Paints a world map into an RGBA image as seen from above. A canvas owns the pixels and converts
 * world coordinates, whose origin lies near the middle of the map, into image positions. Tiles go
 * down first, then plots, then entities; each write replaces the colour below it, so that order
 * decides what stays visible. The image is moved out of the canvas at the end, which leaves the
 * canvas spent.
 */
#include "tools/citygen/city_overview.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/world/world_map.h"
#include "tools/citygen/city_generator.h"

namespace tw::citygen {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Expects one lead character and six hex digits, so the pairs start at 1, 3 and 5: "#5c6270" gives
// 92, 98, 112. A pair that is not hex makes std::stoi throw.
Rgb parseHex(std::string_view hex) {
  const auto byte = [&](size_t i) {
    return static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  };
  return {byte(1), byte(3), byte(5)};
}

class Canvas {
 public:
  Canvas(const world::WorldMap& world, int scale)
      : world_(world), scale_(scale), pxPerWorld_(static_cast<double>(scale) / world.tileSize()) {
    image_.width = world.width() * scale;
    image_.height = world.height() * scale;
    // All bytes start at 255 and pixel() writes only the first three of each four, so alpha stays
    // opaque.
    image_.rgba.assign(static_cast<size_t>(image_.width) * image_.height * 4, 255);
  }

  void pixel(int x, int y, Rgb c) {
    // Shapes may hang over the map's edge; clipping here spares box() and dot() their own checks.
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * image_.width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  // World 0 falls on the near edge of tile tiles / 2, rounded down for odd sizes. With 16-px
  // tiles, scale 2 and 101 tiles, world 160 lands at 160 * 0.125 + 50 * 2 = 120.
  double toPx(double world, int tiles) const { return world * pxPerWorld_ + tiles / 2 * scale_; }

  // A rectangle of world px, rotated by `angle` degrees about its centre.
  void box(double cx, double cz, double w, double h, double angle, Rgb c) {
    const double a = angle * 3.14159265358979 / 180, ca = std::cos(a), sa = std::sin(a);
    // Half the diagonal reaches every corner at any angle, so scanning a square of this reach
    // cannot miss part of the box.
    const double reach = std::hypot(w, h) / 2;
    const int x0 = static_cast<int>(std::floor(toPx(cx - reach, world_.width())));
    const int x1 = static_cast<int>(std::ceil(toPx(cx + reach, world_.width())));
    const int y0 = static_cast<int>(std::floor(toPx(cz - reach, world_.height())));
    const int y1 = static_cast<int>(std::ceil(toPx(cz + reach, world_.height())));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        // Maps the pixel's centre back to the world, then into the box's own axes. At 90 degrees u
        // is -wz, so the width runs along z. Testing centres means that a box much smaller than a
        // pixel can leave no mark.
        const double wx = (x + 0.5 - world_.width() / 2 * scale_) / pxPerWorld_ - cx;
        const double wz = (y + 0.5 - world_.height() / 2 * scale_) / pxPerWorld_ - cz;
        const double u = wx * ca - wz * sa, v = wx * sa + wz * ca;
        if (std::fabs(u) <= w / 2 && std::fabs(v) <= h / 2) pixel(x, y, c);
      }
    }
  }

  void dot(double cx, double cz, Rgb c) {
    pixel(static_cast<int>(toPx(cx, world_.width())), static_cast<int>(toPx(cz, world_.height())),
          c);
  }

  Image take() { return std::move(image_); }

 private:
  const world::WorldMap& world_;
  int scale_;
  double pxPerWorld_;
  Image image_;
};

constexpr Rgb kRoad{92, 98, 112}, kRoadLine{214, 190, 96}, kRail{120, 78, 44}, kSleeper{70, 50, 34},
    kWall{58, 74, 44}, kMountain{132, 112, 92}, kMountainEdge{96, 80, 66}, kRamp{176, 150, 110},
    kBuilding{196, 84, 72}, kLandmark{236, 150, 40}, kPlot{222, 206, 160}, kVehicle{255, 220, 40},
    kBoat{255, 255, 255}, kTuft{88, 150, 52}, kBush{40, 96, 36}, kTree{22, 70, 30},
    kProp{230, 120, 200};

void drawTiles(const world::WorldMap& world, Canvas& c, int scale) {
  std::array<Rgb, world::kTileTypeCount> colours{};
  for (int t = 0; t < world::kTileTypeCount; ++t) colours[t] = parseHex(world::TILE_TYPES[t].color);
  for (int ty = 0; ty < world.height(); ++ty) {
    for (int tx = 0; tx < world.width(); ++tx) {
      const uint8_t t = world.getTile(tx, ty);
      // The colour table is read only for known tile values; others show up as magenta.
      const Rgb col = world::isKnownTile(t) ? colours[t] : Rgb{255, 0, 255};
      for (int y = 0; y < scale; ++y) {
        for (int x = 0; x < scale; ++x) c.pixel(tx * scale + x, ty * scale + y, col);
      }
    }
  }
}

// A track from the cell centre to each neighbouring rail cell: sleepers, then the rails.
void drawTrack(const world::WorldMap& world, const world::Entity& e, Canvas& c) {
  const world::Cell cell{*e.railCellX, *e.railCellY};
  for (auto [dx, dy] : {std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}}) {
    if (!world.hasAt(world::Layer::Rail, {cell.x + dx, cell.y + dy})) continue;
    // Each arm is 96 long and centred 40 from the cell's centre, so it runs from 8 behind the
    // centre to 88 ahead, just past the cell's edge at 80. A rail cell with no rail neighbour
    // draws nothing.
    const double mx = e.x + dx * 40, mz = e.z + dy * 40;
    c.box(mx, mz, dx ? 96 : 40, dy ? 96 : 40, 0, kSleeper);
    c.box(mx, mz, dx ? 96 : 20, dy ? 96 : 20, 0, kRail);
  }
}

// The first matching branch wins, so the flags come before the model's footprint, and the
// footprint before the entity's own category.
void drawEntity(const world::WorldMap& world, const world::Entity& e, Canvas& c) {
  if (e.isRoad) {
    c.box(e.x, e.z, 160, 160, 0, kRoad);
    c.box(e.x, e.z, 8, 8, 0, kRoadLine);
  } else if (e.isRail) {
    drawTrack(world, e, c);
  } else if (e.isWall) {
    c.box(e.x, e.z, 64, 64, 0, kWall);
  } else if (e.isMountain) {
    const bool ramp = e.type == "mountain-ramp";
    c.box(e.x, e.z, 64, 64, 0, ramp ? kRamp : kMountainEdge);
    // The plateau repaints the whole cell, so the edge colour remains only on the other non-ramp
    // pieces.
    if (!ramp && e.type == "mountain-plateau") c.box(e.x, e.z, 64, 64, 0, kMountain);
  } else if (e.type == "grass-tuft") {
    c.dot(e.x, e.z, kTuft);
  } else if (e.type == "wild-bush") {
    c.dot(e.x, e.z, kBush);
  } else if (e.isVehicle) {
    const bool boat = world::isBoatType(e.type, world.getModel(e.type));
    c.box(e.x, e.z, 40, 24, e.angle, boat ? kBoat : kVehicle);
  } else if (const auto f = footprintOf(world, e.type); f && f->category == "building") {
    c.box(e.x, e.z, f->width, f->height, e.angle, e.name ? kLandmark : kBuilding);
  } else if (e.category == "nature") {
    c.box(e.x, e.z, 40, 40, 0, kTree);
  } else {
    c.box(e.x, e.z, 16, 16, e.angle, kProp);
  }
}

}  // namespace

Image renderOverview(const world::WorldMap& world, int pixelsPerTile) {
  Canvas canvas(world, pixelsPerTile);
  drawTiles(world, canvas, pixelsPerTile);
  for (const world::Plot& plot : world.plots()) {
    canvas.box(plot.x, plot.z, plot.width, plot.depth, 0, kPlot);
  }
  for (const auto& e : world.entities()) drawEntity(world, *e, canvas);
  return canvas.take();
}

}  // namespace tw::citygen
