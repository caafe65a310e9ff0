/*
 * Builds vehicles out of voxels, from single parts up to a whole car, with x running from the tail
 * at 0 to the nose. buildCar lays down the shell, then the cockpit or glass cabin, then bumpers
 * and lamps, door details and wheels; later steps paint over earlier ones, so their order matters.
 * Some steps read colours back from the builder to tell bodywork from other parts, which works
 * only on the raw colours, before finishStack turns the voxels into slices.
 */
#include "game/models/vehicle_parts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/models/catalog.h"

namespace tw::models::vehicle {
namespace {

// Whether a voxel colour is body paint a livery may cover, rather than one of the shared parts.
bool isPaintwork(Rgba c) {
  // Parts are recognised by exact colour, alpha included. A new shared part that liveries must
  // leave alone has to join this list, and a body painted in a listed colour takes no stripes.
  if (c.a < 255) return false;  // glass
  for (Rgba part : {HEADLIGHT, TAILLIGHT, INDICATOR, TYRE, TREAD, HUB, PILLAR, INTERIOR, SEAT,
                    BEACON_RED, BEACON_BLUE}) {
    if (c == part) return false;
  }
  return true;
}

}  // namespace

void wheelPair(VoxelBuilder& b, const Axle& a, int yLeft, int yRight, int tread, Rgba rim) {
  // Without a cz the centre sits one radius up, so the wheel stands on layer 0.
  const double cz = a.cz > 0 ? a.cz : a.r;
  const WheelParts left{TYRE, TREAD, HUB, rim, yLeft, 0};
  const WheelParts right{TYRE, TREAD, HUB, rim, yRight, 0};
  b.wheel(a.cx, cz, a.r, yLeft, yLeft + tread - 1, left);
  b.wheel(a.cx, cz, a.r, yRight - tread + 1, yRight, right);
}

void lampPair(VoxelBuilder& b, int x, int yLeft, int yRight, int w, int z0, int z1, Rgba colour) {
  b.box(x, x, yLeft, yLeft + w - 1, z0, z1, colour);
  b.box(x, x, yRight - w + 1, yRight, z0, z1, colour);
}

void sideWindows(VoxelBuilder& b, int x0, int x1, int yLeft, int yRight, int z0, int z1, int pane,
                 Rgba post) {
  for (int x = x0; x <= x1; ++x) {
    // A post follows every pane columns, and the last column is a post even if that cuts the final
    // pane short: x 0..11 with pane 4 has posts at 4, 9 and 11.
    const bool isPost = (x - x0) % (pane + 1) == pane || x == x1;
    for (int y : {yLeft, yRight}) {
      for (int z = z0; z <= z1; ++z) {
        const Rgba glass = (x + z) % 5 == 0 ? GLASS_BRIGHT : GLASS;
        b.set(x, y, z, isPost ? post : glass);
      }
    }
  }
}

void shellBox(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1, const Paint& paint) {
  b.box(x0, x1, y0, y1, z0, z0, paint);
  b.box(x0, x1, y0, y1, z1, z1, paint);
  b.box(x0, x0, y0, y1, z0, z1, paint);
  b.box(x1, x1, y0, y1, z0, z1, paint);
  b.box(x0, x1, y0, y0, z0, z1, paint);
  b.box(x0, x1, y1, y1, z0, z1, paint);
}

void lightBar(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z) {
  const int mid = (y0 + y1) / 2;
  b.box(x0, x1, y0, mid, z, z, BEACON_RED);
  b.box(x0, x1, mid + 1, y1, z, z, BEACON_BLUE);
  // Painted last, over the inner edge of both halves: for y 5..14 mid is 9, so red keeps 5..8,
  // chrome takes 9..10 and blue keeps 11..14.
  b.box(x0, x1, mid, mid + 1, z, z, CHROME);
}

void stripe(VoxelBuilder& b, int x0, int x1, int y0, int y1, int z0, int z1, Rgba colour) {
  b.box(x0, x1, y0, y1, z0, z1, Paint([&b, colour](int x, int y, int z) -> std::optional<Rgba> {
          const std::optional<Rgba> c = b.get(x, y, z);
          // Returning no colour leaves the voxel as it is, so the box may reach past the body or
          // across windows. The body has to be in the builder before this runs.
          if (!c || !isPaintwork(*c)) return std::nullopt;
          return colour;
        }));
}

namespace {

int profileTop(const CarDesign& d, int x) {
  const int cabinStart = static_cast<int>(std::floor(d.cabinRear)) - 1;
  const int cabinEnd = static_cast<int>(std::ceil(d.cabinFront)) + 1;
  if (x >= cabinStart && x <= cabinEnd) return d.beltZ;
  if (x > cabinEnd) {
    // The bonnet: level from the cowl, falling over the last third towards the nose.
    const int run = d.length - 1 - cabinEnd;
    // The fall starts a third of the way along the run and reaches noseDrop at the nose. With run
    // 12 and noseDrop 2 it is 0 at 4 columns past the cabin, 1 at 8 and 2 at 12.
    const int fall = run > 0 ? (d.noseDrop * std::max(0, 3 * (x - cabinEnd) - run)) / (2 * run) : 0;
    return d.hoodZ - std::min(d.noseDrop, fall);
  }
  // The boot: level, dropping at the tail.
  const int fromTail = x;
  // Only columns 0..2 drop, the full tailDrop at x = 0: a tailDrop of 3 gives 3, 2, 1.
  return d.deckZ - (fromTail < 3 ? d.tailDrop * (3 - fromTail) / 3 : 0);
}

void buildCockpit(VoxelBuilder& b, const CarDesign& d) {
  const int y0 = d.bodyInset + 1, y1 = d.width - 2 - d.bodyInset;
  const int rear = static_cast<int>(d.cabinRear), front = static_cast<int>(d.cabinFront);
  // Windscreen: a raked glass wall in front of the seats.
  for (int k = 0; k < 4; ++k) {
    // Each layer steps back by the truncated rake: front 18 and rakeF 1.5 give x = 18, 17, 15, 14.
    // The fourth layer is the frame's top edge.
    const int x = front - static_cast<int>(k * d.rakeF);
    b.box(x, x, y0, y1, d.beltZ + 1 + k, d.beltZ + 1 + k, k == 3 ? PILLAR : GLASS_BRIGHT);
  }
  // Seats, backrests towards the rear, and the floor.
  b.box(rear, front - 1, y0, y1, d.beltZ - 2, d.beltZ - 2, INTERIOR);
  const int seatX = rear + (front - rear) / 3;
  // Column mid stays free between the two seats.
  const int mid = (y0 + y1) / 2;
  for (auto [a, c] : {std::pair{y0, mid - 1}, std::pair{mid + 1, y1}}) {
    b.box(seatX, seatX + 2, a, c, d.beltZ - 1, d.beltZ - 1, SEAT);
    b.box(seatX - 1, seatX - 1, a, c, d.beltZ - 1, d.beltZ + 2, SEAT);
  }
}

// Door shut lines below the cabin's pillars with a handle behind each, and a mirror on each side
// at the foot of the windscreen.
void doorsAndMirrors(VoxelBuilder& b, const CarDesign& d) {
  const int yL = d.bodyInset, yR = d.width - 1 - d.bodyInset;
  const Rgba seam = shadeRgb(d.paint, 0.72);
  std::vector<int> shutLines{static_cast<int>(d.cabinFront) - 1};
  shutLines.insert(shutLines.end(), d.bPillars.begin(), d.bPillars.end());
  for (int x : shutLines) {
    for (int y : {yL, yR}) {
      for (int z = d.sillZ + 1; z < d.beltZ; ++z) {
        const std::optional<Rgba> c = b.get(x, y, z);
        // Only voxels still in the exact body paint turn into seam, so lamps, bumpers and the
        // empty wheel arches are left alone.
        if (c && *c == d.paint) b.set(x, y, z, seam);
      }
      if (b.get(x - 2, y, d.beltZ - 1) == d.paint) b.set(x - 2, y, d.beltZ - 1, CHROME);
    }
  }
  if (d.convertible) return;
  const int mx = static_cast<int>(d.cabinFront) - 1;
  // Mirrors stand one voxel outside the body and so need a bodyInset of at least 1; with 0 the
  // left one lands at y = -1, where set ignores it.
  b.set(mx, yL - 1, d.beltZ + 1, d.paint);
  b.set(mx, yR + 1, d.beltZ + 1, d.paint);
}

}  // namespace

void buildCar(VoxelBuilder& b, const CarDesign& d) {
  const int yL = d.bodyInset, yR = d.width - 1 - d.bodyInset;
  const double frontR = d.frontWheelR > 0 ? d.frontWheelR : d.wheelR;
  // The arches use the same axles and radii as the wheelPair calls at the end; change them
  // together or the tyres no longer match their openings.
  const std::vector<WheelArch> arches{{d.rearAxle, d.wheelR, d.wheelR},
                                      {d.frontAxle, frontR, frontR}};
  CarShellSpec shell{
      0,        d.length - 1, yL,      yR,       d.sillZ, [&d](int x) { return profileTop(d, x); },
      d.corner, arches,       d.paint, d.openTop};
  if (d.convertible && !shell.openTop) {
    const int rear = static_cast<int>(d.cabinRear), front = static_cast<int>(d.cabinFront);
    shell.openTop = [rear, front, yL, yR](int x, int y) {
      // The seats lie below the body top at beltZ, so the top has to open above them. Two columns
      // remain as a rim on each side: yL 1 and yR 18 open y 3..16. A design's own openTop takes
      // precedence.
      return x >= rear && x < front && y > yL + 1 && y < yR - 1;
    };
  }
  carShell(b, shell);

  if (d.convertible) {
    buildCockpit(b, d);
  } else {
    const GreenhouseSpec cabin{d.cabinRear, d.cabinFront, yL,      yR,       d.beltZ + 1,
                               d.roofZ,     d.rakeR,      d.rakeF, d.tumble, d.bPillars,
                               GLASS,       GLASS_BRIGHT, PILLAR,  d.paint};
    carGreenhouse(b, cabin);
    // A dark cabin floor and two rows of seat backs behind the glass.
    const int rear = static_cast<int>(d.cabinRear) + 1, front = static_cast<int>(d.cabinFront) - 1;
    b.box(rear, front, yL + 1, yR - 1, d.beltZ, d.beltZ, INTERIOR);
    const int row = (front - rear) / 3;
    // Seat rows stand half a row and one and a half rows in: rear 5 and front 17 give row 4 and
    // seats at x = 7 and 11. The test below skips them when the cabin has no length.
    for (int x : {rear + row / 2, rear + row / 2 + row}) {
      if (x < front) b.box(x, x, yL + 2, yR - 2, d.beltZ + 1, d.beltZ + 2, SEAT);
    }
  }

  // Bumpers wrap the two ends; lamps sit just under the body top at each end.
  b.box(d.length - 1, d.length - 1, yL + 1, yR - 1, d.sillZ, d.sillZ + 1, d.bumper);
  b.box(0, 0, yL + 1, yR - 1, d.sillZ, d.sillZ + 1, d.bumper);
  const int noseTop = profileTop(d, d.length - 1), tailTop = profileTop(d, 0);
  headlights(b, d.length - 1, yL + 1, yR - 1, 3, noseTop - 2, noseTop - 1);
  b.box(d.length - 1, d.length - 1, yL + 5, yR - 5, noseTop - 2, noseTop - 2, TRIM);  // grille
  tailLights(b, 0, yL + 1, yR - 1, 3, tailTop - 2, tailTop - 1);

  doorsAndMirrors(b, d);
  wheelPair(b, {d.rearAxle, d.wheelR, 0}, 0, d.width - 1, 3, d.rim);
  wheelPair(b, {d.frontAxle, frontR, 0}, 0, d.width - 1, 3, d.rim);
}

CabSpec truckCab(int x0, int x1, int y0, int y1, int z0, int z1, Rgba paint, int slant) {
  CabSpec c;
  c.x0 = x0;
  c.x1 = x1;
  c.y0 = y0;
  c.y1 = y1;
  c.z0 = z0;
  c.z1 = z1;
  // Frame, roof and pillars share the one paint, so only the glass stands out; a caller wanting
  // contrast changes the returned spec before building.
  c.frame = paint;
  c.roof = paint;
  c.pillar = paint;
  c.glass = GLASS;
  c.glassBright = GLASS_BRIGHT;
  c.slant = slant;
  return c;
}

std::shared_ptr<StackData> finishStack(const VoxelBuilder& b, std::string id, std::string name,
                                       std::string category) {
  // toSlices applies the lighting, so finish all painting and colour tests on the builder first.
  return makeStack(std::move(id), std::move(name), std::move(category), b.toSlices());
}

}  // namespace tw::models::vehicle
