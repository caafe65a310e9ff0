#include "host/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw::host {

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kOutline{27, 31, 58, 255};
constexpr Rgba kSkyTop{96, 178, 255, 255};
constexpr Rgba kSkyLow{170, 222, 255, 255};
constexpr Rgba kSun{255, 214, 77, 255};
constexpr Rgba kSea{45, 125, 210, 255};
constexpr Rgba kFoam{236, 246, 255, 255};
constexpr Rgba kSand{242, 210, 122, 255};
constexpr Rgba kWall{245, 230, 200, 255};
constexpr Rgba kWallShade{214, 190, 150, 255};
constexpr Rgba kRoof{217, 72, 59, 255};
constexpr Rgba kRoofShade{168, 50, 42, 255};
constexpr Rgba kWindow{255, 211, 77, 255};
constexpr Rgba kDoor{120, 74, 40, 255};

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (static_cast<double>(y) - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// The picture on a 32-unit square; (u, v) is a pixel centre in those units.
Rgba shade(double u, double v, double unit) {
  // A rounded tile with a dark rim one pixel wide (at least), whatever the size.
  const double rim = std::max(1.0 / unit, 1.0);
  const double radius = 6;
  const double cu = std::clamp(u, radius, 32 - radius), cv = std::clamp(v, radius, 32 - radius);
  const double d = std::hypot(u - cu, v - cv);
  if (d > radius) return kClear;
  if (d > radius - rim) return kOutline;

  // The house: cream walls with a shaded east side, two lit windows and a door.
  const double houseL = 9, houseR = 21, wallTop = 15, wallBottom = 23;
  if (u >= houseL && u < houseR && v >= wallTop && v < wallBottom) {
    const bool edge = u < houseL + rim || u >= houseR - rim || v >= wallBottom - rim;
    if (edge) return kOutline;
    if (u >= 14 && u < 16.5 && v >= 18.5) return kDoor;
    if ((u >= 10.5 && u < 13 && v >= 17 && v < 19.5) ||
        (u >= 17.5 && u < 20 && v >= 17 && v < 19.5)) {
      return kWindow;
    }
    return u >= 19 ? kWallShade : kWall;
  }
  // The roof: a triangle from the eaves (one unit past the walls) up to the ridge.
  const double eaveL = houseL - 1.5, eaveR = houseR + 1.5, eaveV = wallTop + 0.5, ridgeV = 8;
  if (v >= ridgeV && v < eaveV) {
    const double half = (eaveR - eaveL) / 2 * (v - ridgeV) / (eaveV - ridgeV);
    const double mid = (eaveL + eaveR) / 2;
    if (u >= mid - half && u < mid + half) {
      if (u < mid - half + rim * 1.4 || u >= mid + half - rim * 1.4 || v >= eaveV - rim) {
        return kOutline;
      }
      return u >= mid ? kRoofShade : kRoof;
    }
  }

  // Sand under the house, the sea along the bottom with a line of foam.
  const double wave = 25.5 + 0.9 * std::sin(u * 0.7);
  if (v >= wave + 1.2) return kSea;
  if (v >= wave) return kFoam;
  if (v >= 21.5) return kSand;

  // The sun in the upper left, then the sky.
  if (std::hypot(u - 8, v - 8) < 3.6) return kSun;
  return mix(kSkyTop, kSkyLow, std::clamp((v - 2) / 20, 0.0, 1.0));
}

void putLe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

void putLe32(std::string& out, uint32_t v) {
  putLe16(out, v & 0xffff);
  putLe16(out, v >> 16);
}

// One image of an .ico: a bitmap header with twice the height (the colour rows and the mask
// rows), the rows bottom to top in BGRA, then a 1-bit mask (all zero: the alpha decides).
std::string icoImage(int size) {
  const std::vector<uint8_t> rgba = appIconRgba(size);
  std::string out;
  putLe32(out, 40);
  putLe32(out, static_cast<uint32_t>(size));
  putLe32(out, static_cast<uint32_t>(size * 2));
  putLe16(out, 1);   // planes
  putLe16(out, 32);  // bits per pixel
  putLe32(out, 0);   // no compression
  const uint32_t maskStride = static_cast<uint32_t>((size + 31) / 32 * 4);
  putLe32(out, static_cast<uint32_t>(size * size * 4) + maskStride * static_cast<uint32_t>(size));
  for (int i = 0; i < 4; ++i) putLe32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
      out += static_cast<char>(p[3]);
    }
  }
  out.append(maskStride * static_cast<size_t>(size), '\0');
  return out;
}

}  // namespace

std::vector<uint8_t> appIconRgba(int size) {
  size = std::clamp(size, 8, 1024);
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  const double unit = size / 32.0;  // pixels per unit
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba c = shade((x + 0.5) / unit, (y + 0.5) / unit, unit);
      uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return out;
}

std::string appIconIco() {
  constexpr std::array kSizes{16, 24, 32, 48, 64, 256};
  std::string head, images;
  putLe16(head, 0);
  putLe16(head, 1);  // an icon, not a cursor
  putLe16(head, kSizes.size());
  uint32_t offset = static_cast<uint32_t>(6 + 16 * kSizes.size());
  for (const int size : kSizes) {
    const std::string image = icoImage(size);
    head += static_cast<char>(size >= 256 ? 0 : size);  // 0 means 256
    head += static_cast<char>(size >= 256 ? 0 : size);
    head += '\0';  // no palette
    head += '\0';
    putLe16(head, 1);
    putLe16(head, 32);
    putLe32(head, static_cast<uint32_t>(image.size()));
    putLe32(head, offset);
    offset += static_cast<uint32_t>(image.size());
    images += image;
  }
  return head + images;
}

}  // namespace tw::host
