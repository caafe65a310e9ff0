/*
 * Builds a chunk image in layers, each written over the one before: background, base textures of
 * the tiles, noisy edges towards unlike neighbours, rounded shoreline bands and last the blended
 * tufts. paintTerrainChunk drives this and hands the tiles to a TilePainter, which reads the grid
 * and clips its writes to the image. The colour helpers work from a pixel's distance and a hash,
 * and answer nullopt where the lower layer should stay. Hashes and textures are keyed by map
 * position, not chunk position, so the row and column two chunks share come out alike.
 */
#include "game/render/terrain_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "game/render/terrain_atlas.h"
#include "game/render/terrain_noise.h"
#include "game/render/terrain_shore.h"

namespace tw::render {

using namespace world;
using models::Slice;

namespace {

constexpr uint32_t kBackground = px(0x070a10);

constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// Distance of pixel (x, y) of a tile from the edge or corner it shares with neighbour (dx, dy):
// y to the north, 15 − y to the south, x to the west, 15 − x to the east; the larger of the two
// for a diagonal corner.
int edgeDistance(int x, int y, int dx, int dy) {
  const int ex = dx < 0 ? x : 15 - x, ey = dy < 0 ? y : 15 - y;
  if (dx == 0) return ey;
  if (dy == 0) return ex;
  return std::max(ex, ey);
}

// The default lies above the 0 to 15 that edgeDistance yields, so the first accepted neighbour
// replaces it. A result of 99 means none was accepted, and the callers' distance limits drop it.
struct NearEdge {
  int distance = 99;
  uint8_t type = VOID;
};

// The nearest neighbour edge of a kind `wanted` accepts.
template <class Wanted>
NearEdge nearestEdge(const TerrainGrid& grid, int tx, int ty, int x, int y, Wanted&& wanted) {
  NearEdge best;
  for (const auto& [dx, dy] : kNeighbours) {
    const uint8_t n = grid.at(tx + dx, ty + dy);
    if (!wanted(n)) continue;
    const int d = edgeDistance(x, y, dx, dy);
    // Strictly nearer, so ties go to the earlier entry of kNeighbours: pixel (2, 5) is 5 from both
    // the north-west and the north tile, and the north-west type is kept if nothing else is
    // nearer.
    if (d < best.distance) best = {d, n};
  }
  return best;
}

template <class Wanted>
bool anyNeighbour(const TerrainGrid& grid, int tx, int ty, Wanted&& wanted) {
  for (const auto& [dx, dy] : kNeighbours) {
    if (wanted(grid.at(tx + dx, ty + dy))) return true;
  }
  return false;
}

// Living grass next to a city surface or dark grass paints the transition on its own side.
std::optional<uint32_t> grassEdge(uint8_t neighbour, int d, double n) {
  // The outermost rows are painted whatever n is, inner ones only where n is high enough, so the
  // edge frays into the atlas grass. Towards ASPHALT, n = 0.5 gives 0x5b4a33 at d = 2 but nullopt
  // at d = 3.
  switch (neighbour) {
    case ASPHALT:  // granite kerb, soil, verge
      if (d < 1) return px(0x8e96a3);
      if (d < 2) return px(0x6b7280);
      if (d < 3) return px(n > 0.45 ? 0x5b4a33 : 0x4f7f36);
      if (d < 4 && n > 0.6) return px(0x5f9e33);
      break;
    case CONCRETE:  // stone edging
      if (d < 1) return px(0x3a4458);
      if (d < 2) return px(n > 0.5 ? 0x4a5568 : 0x4f7f36);
      if (d < 3 && n > 0.55) return px(0x5f9e33);
      break;
    case NEON_GRID:  // metal trim
      if (d < 1) return px(0x1e293b);
      if (d < 2) return px(0x334155);
      if (d < 3 && n > 0.5) return px(0x4f7f36);
      break;
    case GRASS:  // dither into dark grass
      if (d < 1) return px(n > 0.25 ? 0x174730 : 0x2f5a24);
      if (d < 2) return px(n > 0.5 ? 0x2f5a24 : 0x3d6b2a);
      if (d < 3 && n > 0.7) return px(0x3d6b2a);
      if (d < 4 && n > 0.85) return px(0x4f7f36);
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Has to name the same types as the cases of grassEdge: one missing here is never looked for, and
// one missing there could win nearestEdge and then paint nothing.
bool isGrassEdgeNeighbour(uint8_t t) {
  return t == ASPHALT || t == CONCRETE || t == NEON_GRID || t == GRASS;
}

// ---- hand-drawn borders ----

std::optional<uint32_t> waterBorder(uint8_t neighbour, int d, double h) {
  if (d < 1) {
    switch (neighbour) {
      case GRASS:
        return px(h > 0.5 ? 0x174730 : 0x36563e);
      case SAND:
        return px(h > 0.5 ? 0xc28c3a : 0x946322);
      default:
        return px(h > 0.5 ? 0x3d4653 : 0x222832);
    }
  }
  // Takes no hash, so this row is one unbroken colour whatever the neighbour.
  if (d < 2) return px(0x1d4a73);  // the still waterline
  if (d < 3 && h > 0.6) return px(0x3e7cae);
  return std::nullopt;
}

std::optional<uint32_t> duneBorder(int d, double h) {
  if (d < 1) return px(h > 0.5 ? 0x7ebb41 : 0x599b32);
  if (d < 2) return px(h > 0.6 ? 0xa6db42 : (h > 0.3 ? 0xd49f50 : 0x36563e));
  if (d < 3 && h > 0.7) return px(h > 0.85 ? 0xcbf04a : 0xc28c3a);
  return std::nullopt;
}

std::optional<uint32_t> beachBorder(uint8_t neighbour, int d, double h) {
  if (neighbour == SAND) {
    if (d < 1) return px(0xe0b064);
    if (d < 2 && h > 0.5) return px(0xe6b86d);
    return std::nullopt;
  }
  if (neighbour == LUSH_GRASS || neighbour == GRASS) {
    if (d < 1) return px(h > 0.5 ? 0x7ebb41 : 0x599b32);
    if (d < 2 && h > 0.55) return px(0xa6db42);
    return std::nullopt;
  }
  // The returns above leave only CONCRETE, ASPHALT and NEON_GRID of the types borders() accepts
  // for beach sand.
  if (d < 1) return px(0x8e96a3);  // kerb against city surfaces
  if (d < 2) return px(h > 0.4 ? 0xe2b769 : 0xd2a45c);
  return std::nullopt;
}

std::optional<uint32_t> rockBorder(int d, double h) {
  if (d < 1) return px(h > 0.5 ? 0x222832 : 0x3d4653);
  if (d < 2) return px(h > 0.85 ? 0x569945 : (h > 0.5 ? 0x9cb0c6 : 0x727f92));
  if (d < 3 && h > 0.8) return px(0xc2d1e4);
  return std::nullopt;
}

// ---- shoreline bands ----

// Band colour of a beach pixel, or nullopt where the sand (dd ≥ 4.2) or the water (dd < −3)
// atlas shows.
std::optional<uint32_t> beachBand(double dd, double h) {
  // Tests run from land to water, so each needs only its lower limit and the order must stay
  // descending. dd = 1.0 fails 1.4 but passes 0.7, giving 0x7a5a30; dd = −0.5 gives 0x7dd3fc.
  if (dd >= 4.2) return std::nullopt;
  if (dd >= 3.4) return px(0xcaa05e);
  if (dd >= 2.4) return px(0xad854c);
  if (dd >= 1.4) return px(0x946f3d);
  if (dd >= 0.7) return px(0x7a5a30);
  if (dd >= 0) return px(h > 0.3 ? 0xffffff : 0xbae6fd);
  if (dd >= -1) return px(0x7dd3fc);
  if (dd >= -2) return px(0x38bdf8);
  if (dd >= -3) return px(h > 0.5 ? 0x1f87c4 : 0x2a78b4);
  return std::nullopt;
}

std::optional<uint32_t> bankBand(double dd, double h) {
  if (dd >= 4) return std::nullopt;
  if (dd >= 3) return px(h > 0.85 ? 0xa6db42 : (h > 0.45 ? 0x599b32 : 0x4f8a2e));
  if (dd >= 2.1) return px(h > 0.6 ? 0xd98d5e : 0xc4794e);
  if (dd >= 1.3) return px(h > 0.5 ? 0xa55c36 : 0x783c20);
  if (dd >= 0.6) return px(h > 0.6 ? 0x5d7186 : 0x394755);
  if (dd >= 0) return px(h > 0.5 ? 0xffffff : 0x22d3ee);
  if (dd >= -1.3) return px(h > 0.75 ? 0x22d3ee : 0x265b7e);
  return std::nullopt;
}

// Paints single tiles into one chunk image. It keeps references to the grid and the image, so both
// must outlive it; (originX, originY) is the terrain pixel that lands on the image's (0, 0).
class TilePainter {
 public:
  TilePainter(const TerrainGrid& grid, Slice& out, int originX, int originY)
      : grid_(grid), atlases_(TerrainAtlases::get()), out_(out), ox_(originX), oy_(originY) {}

  void paint(int tx, int ty) {
    const uint8_t t = grid_.at(tx, ty);
    // Returning here leaves the background fill showing.
    if (t == VOID) return;
    const Slice* atlas = atlasOf(t);
    for (int y = 0; y < kTilePx; ++y) {
      for (int x = 0; x < kTilePx; ++x) {
        set(tx, ty, x, y, atlas ? atlasPixel(*atlas, tx, ty, x, y) : atlases_.tiles[t].at(x, y));
      }
    }
    switch (t) {
      case LUSH_GRASS:
        grassEdges(tx, ty);
        break;
      case WATER:
      case SAND:
      case BEACH_SAND:
      case ROCK:
        borders(tx, ty, t);
        break;
      default:
        break;
    }
    // Comes last because the bands have to cover the base pixels and any grass edge or border
    // drawn above.
    if (isCoastTile(grid_, tx, ty)) shoreline(tx, ty, t);
  }

 private:
  const Slice* atlasOf(uint8_t t) const {
    switch (t) {
      case WATER:
        return &atlases_.water[0];
      case LUSH_GRASS:
        return &atlases_.grass;
      case SAND:
        return &atlases_.dune;
      case BEACH_SAND:
        return &atlases_.beach;
      case ROCK:
        return &atlases_.rock;
      default:
        return nullptr;
    }
  }

  int globalX(int tx, int x) const { return tx * kTilePx + x; }
  int globalY(int ty, int y) const { return ty * kTilePx + y; }

  void set(int tx, int ty, int x, int y, uint32_t colour) {
    // Tiles of the overlap lie mostly outside the image: with origin 0, tile 16 starts at pixel
    // 256, so a 257 pixel wide image keeps only its x = 0 column.
    const int gx = globalX(tx, x) - ox_, gy = globalY(ty, y) - oy_;
    if (out_.contains(gx, gy)) out_.at(gx, gy) = colour;
  }

  void grassEdges(int tx, int ty) {
    if (!anyNeighbour(grid_, tx, ty, isGrassEdgeNeighbour)) return;
    for (int y = 0; y < kTilePx; ++y) {
      for (int x = 0; x < kTilePx; ++x) {
        const NearEdge e = nearestEdge(grid_, tx, ty, x, y, isGrassEdgeNeighbour);
        // grassEdge has no colour from 4 on, so nothing is lost by skipping the hash.
        if (e.distance >= 4) continue;
        const double n = terrainHash(globalX(tx, x), globalY(ty, y), 4099);
        if (auto c = grassEdge(e.type, e.distance, n)) set(tx, ty, x, y, *c);
      }
    }
  }

  // The neighbours whose border a tile draws, and the border's colour at a distance.
  void borders(int tx, int ty, uint8_t t) {
    // Most seams are drawn from one side: SAND leaves its seam with WATER to the water tile and
    // the one with BEACH_SAND to the beach tile. WATER and ROCK both draw theirs. Water lists
    // neither BEACH_SAND nor LUSH_GRASS, which belong to shoreline().
    auto wanted = [t](uint8_t n) {
      switch (t) {
        case WATER:
          return n == GRASS || n == SAND || n == ROCK;
        case SAND:
          return n == LUSH_GRASS || n == GRASS;
        case BEACH_SAND:
          return n == LUSH_GRASS || n == GRASS || n == CONCRETE || n == ASPHALT || n == NEON_GRID ||
                 n == SAND;
        case ROCK:
          return n != ROCK && n != VOID;
        default:
          return false;
      }
    };
    if (!anyNeighbour(grid_, tx, ty, wanted)) return;
    // A water tile whose shore is drawn as a beach or a bank keeps to those bands.
    if (t == WATER && shoreStyle(grid_, tx, ty) != ShoreStyle::None) return;
    for (int y = 0; y < kTilePx; ++y) {
      for (int x = 0; x < kTilePx; ++x) {
        const NearEdge e = nearestEdge(grid_, tx, ty, x, y, wanted);
        if (e.distance >= 3) continue;
        const double h = terrainHash(globalX(tx, x), globalY(ty, y), 4111);
        std::optional<uint32_t> c;
        switch (t) {
          case WATER:
            c = waterBorder(e.type, e.distance, h);
            break;
          case SAND:
            c = duneBorder(e.distance, h);
            break;
          case BEACH_SAND:
            c = beachBorder(e.type, e.distance, h);
            break;
          default:
            c = rockBorder(e.distance, h);
            break;
        }
        if (c) set(tx, ty, x, y, *c);
      }
    }
  }

  void shoreline(int tx, int ty, uint8_t t) {
    const ShoreStyle style = shoreStyle(grid_, tx, ty);
    if (style == ShoreStyle::None) return;
    const ShoreField field = ShoreField::at(grid_, tx, ty);
    const Slice& land = style == ShoreStyle::Beach ? atlases_.beach : atlases_.grass;
    const Slice& water = atlases_.water[0];
    for (int y = 0; y < kTilePx; ++y) {
      for (int x = 0; x < kTilePx; ++x) {
        const int gx = globalX(tx, x), gy = globalY(ty, y);
        const double dd = shoreBandDistance(field.distance(x, y), gx, gy);
        // Same seed and position as in shoreBandDistance, so h is the value that already shifted
        // dd: h = 0.9 moves a pixel 0.28 landward and, within the foam band, also makes it white.
        const double h = terrainHash(gx, gy, 5);
        const auto band = style == ShoreStyle::Beach ? beachBand(dd, h) : bankBand(dd, h);
        // Without a band, the base pixel fits only if the smoothed line agrees with the tile's
        // type. Elsewhere the other side's texture goes in, which lets the rounded line cross tile
        // edges: a beach tile's corner at dd = −3.5 becomes water.
        if (band) {
          set(tx, ty, x, y, *band);
        } else if (dd < 0 && t != WATER) {
          set(tx, ty, x, y, atlasPixel(water, tx, ty, x, y));
        } else if (dd >= 0 && t == WATER) {
          set(tx, ty, x, y, atlasPixel(land, tx, ty, x, y));
        }
      }
    }
  }

  const TerrainGrid& grid_;
  const TerrainAtlases& atlases_;
  Slice& out_;
  int ox_, oy_;
};

// Bounding half-size of a stamp after turning and scaling.
double stampReach(const TuftStamp& s) {
  return std::hypot(s.image->width, s.image->height) / 2 * std::abs(s.scale) + 1;
}

// Walks the destination pixels and looks each one up in the image, so turning or enlarging leaves
// no holes. An unturned 3 × 3 image at x = 20 and scale 1 covers columns 18 to 20: dx = −1.5 gives
// u = 0, dx = 0.5 gives u = 2.
void stamp(Slice& out, int ox, int oy, const TuftStamp& s) {
  const Slice& img = *s.image;
  const double a = s.angle * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
  const double k = s.scale == 0 ? 1 : s.scale;
  const double reach = stampReach(s);
  const int x0 = static_cast<int>(std::floor(s.x - reach)),
            x1 = static_cast<int>(std::ceil(s.x + reach));
  const int y0 = static_cast<int>(std::floor(s.y - reach)),
            y1 = static_cast<int>(std::ceil(s.y + reach));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!out.contains(x - ox, y - oy)) continue;
      // Inverse of rotate(angle) · scale(k) about the stamp centre, sampled at pixel centres.
      const double dx = x + 0.5 - s.x, dy = y + 0.5 - s.y;
      const double u = (c * dx + sn * dy) / k + img.width / 2.0;
      const double v = (-sn * dx + c * dy) / k + img.height / 2.0;
      const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      if (!img.contains(iu, iv)) continue;
      uint32_t& dst = out.at(x - ox, y - oy);
      dst = over(dst, img.at(iu, iv));
    }
  }
}

}  // namespace

// Later slices cover earlier ones, and a layer larger than the stack is cropped to it.
Slice flattenStack(const models::StackData& stack) {
  Slice flat(stack.width, stack.height);
  for (const models::StackSlice& layer : stack.slices) {
    for (int y = 0; y < std::min(flat.height, layer.height); ++y) {
      for (int x = 0; x < std::min(flat.width, layer.width); ++x) {
        flat.at(x, y) = over(flat.at(x, y), layer.at(x, y));
      }
    }
  }
  return flat;
}

bool stampTouchesChunk(const TuftStamp& s, int chunkX, int chunkY) {
  // Has to come first, as stampReach dereferences the image. paintTerrainChunk relies on it too,
  // since stamp() makes no such check.
  if (!s.image) return false;
  const double r = stampReach(s);
  const double cx0 = chunkX * kChunkPx, cy0 = chunkY * kChunkPx;
  // Measures against the 257 pixel image, so a tuft on the shared column goes into both chunks. At
  // x = 300 with a reach of 3.1 the left end is 296.9, past chunk 0.
  return s.x + r >= cx0 && s.x - r < cx0 + kChunkImagePx && s.y + r >= cy0 &&
         s.y - r < cy0 + kChunkImagePx;
}

Slice paintTerrainChunk(const TerrainGrid& grid, int chunkX, int chunkY,
                        std::span<const TuftStamp> tufts) {
  Slice out(kChunkImagePx, kChunkImagePx);
  std::fill(out.pixels.begin(), out.pixels.end(), kBackground);
  const int ox = chunkX * kChunkPx, oy = chunkY * kChunkPx;
  TilePainter painter(grid, out, ox, oy);
  constexpr int kTiles = kChunkPx / kTilePx;
  // The inclusive bounds take in a 17th row and column of tiles, which supply the one pixel
  // overlap.
  for (int ty = chunkY * kTiles; ty <= (chunkY + 1) * kTiles; ++ty) {
    for (int tx = chunkX * kTiles; tx <= (chunkX + 1) * kTiles; ++tx) {
      if (grid.contains(tx, ty)) painter.paint(tx, ty);
    }
  }
  for (const TuftStamp& s : tufts) {
    // Tufts blend in span order, so where they overlap each other on a chunk seam, both chunks
    // need them in the same order to match.
    if (stampTouchesChunk(s, chunkX, chunkY)) stamp(out, ox, oy, s);
  }
  return out;
}

}  // namespace tw::render
