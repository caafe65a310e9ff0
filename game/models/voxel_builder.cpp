/*
 * Draws solid shapes into a dense grid of packed colour cells, then turns each horizontal layer
 * into a shaded slice. Width and height stay fixed and anything outside them is dropped, while
 * layers are appended on demand up to maxLayers_. Curved and slanted shapes write cell by cell
 * through put, whereas box clips once and fills directly. Later shapes overwrite earlier ones, so
 * the order of drawing calls decides what is seen. toSlices only reads the grid, so it belongs
 * after the drawing and any trimming.
 */
#include "game/models/voxel_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "common/js_math.h"

namespace tw::models {
namespace {

uint32_t pack(Rgba c) {
  // Red sits in the top byte and alpha in the lowest; unpack must mirror this order.
  const uint32_t p = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
  // Transparent black is the one colour that packs to zero, so it is stored as 1 and reads back as
  // black with alpha 1.
  return p == 0 ? 1 : p;  // 0 means empty
}

Rgba unpack(uint32_t p) {
  return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
          static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

int roundi(double v) {
  return static_cast<int>(js::round(v));
}

}  // namespace

// Cells are stored with x running fastest, then y, then z, so each layer is one contiguous block
// of width times height.
VoxelBuilder::VoxelBuilder(int width, int height, int layers)
    : width_(width),
      height_(height),
      layers_(layers),
      cells_(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * std::max(0, layers),
             0) {}

std::optional<Rgba> VoxelBuilder::get(int x, int y, int z) const {
  if (!filled(x, y, z)) return std::nullopt;
  return unpack(cell(x, y, z));
}

// Makes layer z available, or returns false at the maxLayers_ limit. A negative z also returns
// true, so callers must check the lower bound themselves.
bool VoxelBuilder::reach(int z) {
  if (z < layers_) return true;
  if (z >= maxLayers_) return false;
  layers_ = z + 1;
  // Since z is the slowest index, new layers go on the end and existing cells keep their
  // positions. The resize may move the storage, so no pointer into cells_ may be held across this
  // call.
  cells_.resize(static_cast<size_t>(width_) * height_ * layers_, 0);
  return true;
}

// Removes empty layers from the top down, stopping at the first one holding a voxel or at
// minLayers. Empty layers lower down stay, which keeps the z of everything above them.
void VoxelBuilder::trimTop(int minLayers) {
  const size_t plane = static_cast<size_t>(width_) * height_;
  while (layers_ > std::max(0, minLayers)) {
    const auto top = cells_.begin() + static_cast<std::ptrdiff_t>(plane * (layers_ - 1));
    if (std::any_of(top, cells_.end(), [](uint32_t c) { return c != 0; })) break;
    --layers_;
    cells_.resize(plane * layers_);
  }
}

void VoxelBuilder::put(int x, int y, int z, const Paint& paint) {
  if (x < 0 || y < 0 || z < 0 || x >= width_ || y >= height_) return;
  if (z >= layers_ && z >= maxLayers_) return;
  const std::optional<Rgba> c = paint.at(x, y, z);
  // The paint is asked first: where it gives no colour, the old voxel stays and the grid does not
  // grow.
  if (c && reach(z)) cell(x, y, z) = pack(*c);
}

void VoxelBuilder::set(double x, double y, double z, const Paint& paint) {
  put(roundi(x), roundi(y), roundi(z), paint);
}

void VoxelBuilder::clear(int x, int y, int z) {
  if (inside(x, y, z)) cell(x, y, z) = 0;
}

void VoxelBuilder::box(int x0, int x1, int y0, int y1, int z0, int z1, const Paint& paint) {
  const int xa = std::max(0, std::min(x0, x1)), xb = std::min(width_ - 1, std::max(x0, x1));
  const int ya = std::max(0, std::min(y0, y1)), yb = std::min(height_ - 1, std::max(y0, y1));
  // Growth has to come before zb is clipped against layers_, or the part above the current top
  // would be lost. A box rising past maxLayers_ is cut off there.
  if (xa <= xb && ya <= yb) reach(std::min(std::max(z0, z1), maxLayers_ - 1));
  const int za = std::max(0, std::min(z0, z1)), zb = std::min(layers_ - 1, std::max(z0, z1));
  if (xa > xb || ya > yb || za > zb) return;
  if (paint.uniform()) {
    // One colour for the whole box: fill its rows.
    const std::optional<Rgba> c = paint.at(0, 0, 0);
    if (!c) return;
    const uint32_t p = pack(*c);
    for (int z = za; z <= zb; ++z) {
      for (int y = ya; y <= yb; ++y) {
        // The row pointer is taken after all growth is done, and the fill relies on x neighbours
        // being adjacent in memory.
        uint32_t* row = &cell(xa, y, z);
        std::fill(row, row + (xb - xa + 1), p);
      }
    }
    return;
  }
  for (int z = za; z <= zb; ++z) {
    for (int y = ya; y <= yb; ++y) {
      for (int x = xa; x <= xb; ++x) {
        if (auto c = paint.at(x, y, z)) cell(x, y, z) = pack(*c);
      }
    }
  }
}

// Stamps a disc in the XZ plane at points along the line and repeats it for each y from y0 to y1.
void VoxelBuilder::beamXZ(double x0, double z0, double x1, double z1, double r, int y0, int y1,
                          const Paint& paint) {
  // Two samples per cell of length keep the discs from leaving gaps. The minimum of 1 avoids
  // dividing by zero when both ends coincide.
  const int n = std::max(1, static_cast<int>(std::ceil(2 * std::hypot(x1 - x0, z1 - z0))));
  const int ri = static_cast<int>(std::ceil(r));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const int cx = roundi(x0 + (x1 - x0) * t), cz = roundi(z0 + (z1 - z0) * t);
    for (int dz = -ri; dz <= ri; ++dz) {
      for (int dx = -ri; dx <= ri; ++dx) {
        // The extra 0.5 rounds out thin beams: r = 0.8 gives a limit of 1.14, a five-cell plus,
        // while r = 0.6 gives 0.86, a single cell.
        if (dx * dx + dz * dz > r * r + 0.5) continue;
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) put(cx + dx, y, cz + dz, paint);
      }
    }
  }
}

// Same stepping as beamXZ, but the line lies flat in XY and the disc is repeated through the
// layers z0 to z1.
void VoxelBuilder::beamXY(double x0, double y0, double x1, double y1, double r, int z0, int z1,
                          const Paint& paint) {
  const int n = std::max(1, static_cast<int>(std::ceil(2 * std::hypot(x1 - x0, y1 - y0))));
  const int ri = static_cast<int>(std::ceil(r));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const int cx = roundi(x0 + (x1 - x0) * t), cy = roundi(y0 + (y1 - y0) * t);
    for (int dy = -ri; dy <= ri; ++dy) {
      for (int dx = -ri; dx <= ri; ++dx) {
        if (dx * dx + dy * dy > r * r + 0.5) continue;
        for (int z = std::min(z0, z1); z <= std::max(z0, z1); ++z) put(cx + dx, cy + dy, z, paint);
      }
    }
  }
}

void VoxelBuilder::wheel(double cx, double cz, double r, int y0, int y1, const WheelParts& parts) {
  const double rimR = parts.rimR > 0 ? parts.rimR : 0.55 * r;
  const int xa = static_cast<int>(std::floor(cx - r - 1)),
            xb = static_cast<int>(std::ceil(cx + r + 1));
  const int za = static_cast<int>(std::floor(cz - r - 1)),
            zb = static_cast<int>(std::ceil(cz + r + 1));
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    // Hub and rim show on both end faces, or only on the y given by parts.outer; the layers
    // between are plain tyre and tread.
    const bool outerFace = parts.outer ? y == *parts.outer : (y == y0 || y == y1);
    for (int z = za; z <= zb; ++z) {
      for (int x = xa; x <= xb; ++x) {
        const double dx = x - cx, dz = z - cz;
        const double d = std::hypot(dx, dz);
        if (d > r + 0.35) continue;
        Rgba c = parts.tyre;
        // The tread ring is tested first, so it wins over hub and rim on small wheels. With r = 4
        // and the default rim, the hub reaches 1.1, the rim 2.2, bare tyre up to 3.2 and tread
        // beyond.
        if (d >= r - 0.8) {
          const double angle = std::atan2(dz, dx) + std::numbers::pi;
          // Splits the circle into 16 alternating sectors; the modulo folds an angle of exactly
          // one full turn back to sector 0.
          const int sector = static_cast<int>(angle / (2 * std::numbers::pi) * 16) % 16;
          c = sector % 2 == 0 ? parts.tread : parts.tyre;
        } else if (outerFace && d <= 1.1) {
          c = parts.hub;
        } else if (outerFace && d <= rimR) {
          c = parts.rim;
        }
        put(x, y, z, c);
      }
    }
  }
}

void VoxelBuilder::drumY(double cx, double cz, double r, int y0, int y1, const Paint& paint) {
  const int xa = static_cast<int>(std::floor(cx - r)), xb = static_cast<int>(std::ceil(cx + r));
  const int za = static_cast<int>(std::floor(cz - r)), zb = static_cast<int>(std::ceil(cz + r));
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
    for (int z = za; z <= zb; ++z) {
      for (int x = xa; x <= xb; ++x) {
        if ((x - cx) * (x - cx) + (z - cz) * (z - cz) <= r * r + 0.5) put(x, y, z, paint);
      }
    }
  }
}

// Radius and centre height are asked anew for each x, so the drum can taper, bulge or bend along
// its length.
void VoxelBuilder::drumX(int x0, int x1, double cy, const std::function<double(int)>& cz,
                         const std::function<double(int)>& r, const Paint& paint) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    const double radius = r(x), centreZ = cz(x);
    const int ya = static_cast<int>(std::floor(cy - radius)),
              yb = static_cast<int>(std::ceil(cy + radius));
    const int za = static_cast<int>(std::floor(centreZ - radius));
    const int zb = static_cast<int>(std::ceil(centreZ + radius));
    for (int z = za; z <= zb; ++z) {
      for (int y = ya; y <= yb; ++y) {
        if ((y - cy) * (y - cy) + (z - centreZ) * (z - centreZ) <= radius * radius + 0.3) {
          put(x, y, z, paint);
        }
      }
    }
  }
}

void VoxelBuilder::cab(const CabSpec& c) {
  const auto frontAt = [&](int z) {
    if (c.slant <= 0) return c.x1;
    // The front wall is upright for the first layers, then steps back one cell per slant layers.
    // With x1 = 55, z0 = 13 and slant 3, layer 18 gives (18 - 13 - 2) / 3 = 1, so the front is at
    // 54.
    return c.x1 - std::max(0, z - c.z0 - 2) / c.slant;
  };
  for (int z = c.z0; z <= c.z1; ++z) {
    const int front = frontAt(z);
    if (z == c.z0) {
      box(c.x0, c.x1, c.y0, c.y1, z, z, c.frame);
      continue;
    }
    if (z == c.z1) {
      box(c.x0, front, c.y0, c.y1, z, z, c.roof);
      continue;
    }
    const bool belt = z == c.z0 + 1 || z == c.z1 - 1;
    for (int y = c.y0; y <= c.y1; ++y) {
      for (int x = c.x0; x <= front; ++x) {
        const bool wall = x == c.x0 || x == front || y == c.y0 || y == c.y1;
        // Inner cells are skipped, not cleared, so whatever was drawn there before remains.
        if (!wall) continue;
        const bool corner = (x == c.x0 || x == front) && (y == c.y0 || y == c.y1);
        const bool door = c.doorX && x == *c.doorX && (y == c.y0 || y == c.y1);
        Rgba colour = c.glass;
        if (belt || corner || door) {
          // Corners follow the moving front, so the front pillars lean with the windscreen.
          colour = c.pillar;
        } else if (z - c.z0 > 3 && (x + y + z) % 6 == 0) {
          colour = c.glassBright;
        }
        put(x, y, z, colour);
      }
    }
  }
  // The fittings need at least five columns, three rows and five layers to fit inside the walls.
  if (!c.interior || c.x1 - c.x0 < 4 || c.y1 - c.y0 < 2 || c.z1 - c.z0 < 4) return;
  // Floor, a seat with its backrest towards the rear, the steering column and the dashboard.
  const int ya = c.y0 + 1, yb = c.y1 - 1;
  box(c.x0 + 1, frontAt(c.z0 + 1) - 1, ya, yb, c.z0 + 1, c.z0 + 1, c.floor);
  const int seatX = c.x0 + 1 + (c.x1 - c.x0) / 4;
  box(seatX, seatX + 1, ya, yb, c.z0 + 2, c.z0 + 2, c.seat);
  box(seatX - 1, seatX - 1, ya, yb, c.z0 + 2, std::min(c.z1 - 2, c.z0 + 5), c.seat);
  // Taking the front at the upper of the dashboard's two layers keeps both behind the slanted
  // windscreen.
  const int dashX = frontAt(c.z0 + 3) - 1;
  box(dashX, dashX, ya, yb, c.z0 + 2, c.z0 + 3, c.dash);
  const int wheelY = c.y0 + std::max(1, (c.y1 - c.y0) / 3);
  box(dashX - 1, dashX - 1, wheelY, wheelY, c.z0 + 3, c.z0 + 3, c.steering);
}

std::vector<Slice> VoxelBuilder::toSlices() const {
  // Six lights: open above, overhang or plain, each on a silhouette edge or not.
  const double top = 1.14, under = 0.8, plain = 1.0;
  // The index is 0 for plain, 1 for open above and 2 for overhang, plus 3 on a silhouette edge, so
  // the order here must match the code below.
  const std::array<double, 6> lights = {plain, top, under, plain * 0.96, top * 0.96, under * 0.96};
  // Neighbouring voxels mostly share colour and light: remember the last result of each light.
  std::array<uint32_t, 6> lastIn{}, lastOut{};
  const size_t plane = static_cast<size_t>(width_) * height_;
  std::vector<Slice> out;
  out.reserve(layers_);
  for (int z = 0; z < layers_; ++z) {
    Slice slice(width_, height_);
    const uint32_t* layer = cells_.data() + z * plane;
    const uint32_t* above = z + 1 < layers_ ? layer + plane : nullptr;
    const uint32_t* below = z > 0 ? layer - plane : nullptr;
    for (int y = 0; y < height_; ++y) {
      const size_t row = static_cast<size_t>(y) * width_;
      for (int x = 0; x < width_; ++x) {
        const size_t i = row + x;
        const uint32_t p = layer[i];
        if (p == 0) continue;
        int light = 0;
        // The top layer counts as open above. A voxel open on both sides is lit as a top, and the
        // bottom layer is not treated as an overhang.
        if (!above || above[i] == 0) {
          light = 1;
        } else if (below && below[i] == 0) {
          light = 2;
        }
        // Each bounds test comes before its neighbour lookup, which keeps the index inside the
        // layer.
        const bool edge = x + 1 >= width_ || layer[i + 1] == 0 || x == 0 || layer[i - 1] == 0 ||
                          y + 1 >= height_ || layer[i + width_] == 0 || y == 0 ||
                          layer[i - width_] == 0;
        if (edge) light += 3;
        // The remembered inputs start at 0, which no filled cell holds, so the first voxel of each
        // light is always computed.
        if (lastIn[light] != p) {
          const double k = lights[light];
          const Rgba c = unpack(p);
          const auto ch = [k](uint8_t v) {
            // Brightening can pass the byte range, so it is capped: 230 * 1.14 = 262.2 becomes
            // 255. Alpha is left unscaled.
            return static_cast<uint8_t>(std::min(255.0, std::nearbyint(v * k)));
          };
          lastIn[light] = p;
          lastOut[light] = Rgba{ch(c.r), ch(c.g), ch(c.b), c.a}.packed();
        }
        slice.pixels[i] = lastOut[light];
      }
    }
    out.push_back(std::move(slice));
  }
  return out;
}

}  // namespace tw::models
