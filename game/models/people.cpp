/*
 * Paints a voxel person from a Look (colours and clothing) and a Pose (hip, lean and limb points),
 * and turns it into a finished sprite stack. personStack calls paintFigure, which fills one
 * VoxelBuilder part by part and cuts it into horizontal slices for the finishing pass. Torso,
 * head, hair and hats are placed in the torso's own frame, so they follow a lean or a lying pose;
 * limbs are swept between the pose's points, and held items are set in model axes. Parts overlap
 * on purpose and the later one wins, so the order of the paint calls matters.
 */
#include "game/models/people.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/models/catalog.h"
#include "game/models/voxel_builder.h"

namespace tw::models::people {
namespace {

const Rgba kEyeColour = Rgba::fromPacked(character_colors::kEye);
const Rgba kGunMetal = hexRgb("#2b2d31");
const Rgba kGunSteel = hexRgb("#5a5f66");
const Rgba kRifleWood = hexRgb("#6b4226");
const Rgba kBagPlastic = hexRgb("#1e1f22");
const Rgba kBagSheen = hexRgb("#3a3d44");
const Rgba kRodGraphite = hexRgb("#2f3b46");
const Rgba kRodCork = hexRgb("#b98a56");

// Rows of the body across y (all poses keep them).
constexpr int kBodyLeft = 8, kBodyRight = 16;  // torso and pelvis
// One row narrower than the body on each side, which leaves rows 8 and 16 for the ears.
constexpr int kHeadLeft = 9, kHeadRight = 15;
// Centre rows of the legs. A leg is three voxels wide, so these give rows 8 to 10 and 14 to 16,
// flush with the body's sides.
constexpr int kLegY[2] = {9, 15};
// Halves, because an arm is two voxels wide: 6.5 gives rows 6 and 7, and 17.5 gives rows 17 and
// 18, just outside the torso's 8 to 16.
constexpr double kArmY[2] = {6.5, 17.5};

// Rounds to the nearest cell with halves going up, also below zero: 2.5 gives 3 and -1.5 gives -1.
// std::round would send negative halves the other way and shift shapes that straddle zero.
int cellOf(double v) {
  return static_cast<int>(std::floor(v + 0.5));
}

constexpr double kNeckTop = 7;  // the neck's layer above the hip; the head starts above it

// The torso's frame: u forward, v across (model y), w up from the hip. Standing figures shear the
// torso forward by `lean` per layer; a lying figure turns it onto its back, head toward -X.
class TorsoFrame {
 public:
  // Keeps references only, so the builder and the pose must outlive the frame.
  TorsoFrame(VoxelBuilder& b, const Pose& p) : b_(b), p_(p) {}

  Point at(double u, double v, double w) const {
    // Height above the hip becomes distance toward -X, and forward becomes up, so the chest (u =
    // 2) faces the sky. The lean is ignored here.
    if (p_.lying) return {p_.hip.x - w, v, p_.hip.z + u};
    // The head rides upright on the neck, however far the torso leans.
    return {p_.hip.x + u + p_.lean * std::min(w, kNeckTop), v, p_.hip.z + w};
  }
  // Both ends of each range are included, so equal bounds paint one cell and a reversed range
  // paints nothing.
  void box(int u0, int u1, int v0, int v1, int w0, int w1, Rgba c) const {
    for (int w = w0; w <= w1; ++w) {
      for (int v = v0; v <= v1; ++v) {
        for (int u = u0; u <= u1; ++u) put(u, v, w, c);
      }
    }
  }
  // Only x and z are rounded: at() passes v through unchanged, and v is already a whole number.
  // When standing, a whole layer shares one lean offset, so it shifts as a unit and rounding opens
  // no gaps within it.
  void put(int u, int v, int w, Rgba c) const {
    const Point q = at(u, v, w);
    b_.set(cellOf(q.x), q.y, cellOf(q.z), c);
  }
  // A ring around the torso's outline at height w (for belts and reflective bands).
  void ring(int w, Rgba c) const {
    for (int v = kBodyLeft; v <= kBodyRight; ++v) {
      for (int u = -2; u <= 2; ++u) {
        const bool edge = v == kBodyLeft || v == kBodyRight || u == -2 || u == 2;
        if (edge && !corner(u, v)) put(u, v, w, c);
      }
    }
  }
  // The four corner cells of the 5 by 9 outline. The torso and the rings must both leave them out,
  // or a belt would stick out at the rounded corners.
  static bool corner(int u, int v) {
    return (u == -2 || u == 2) && (v == kBodyLeft || v == kBodyRight);
  }

 private:
  VoxelBuilder& b_;
  const Pose& p_;
};

// A limb as boxes of wx x wy x wz voxels swept from the root through the joint to the end; the
// colour is chosen by the fraction t of the way along.
void sweep(VoxelBuilder& b, Point root, const Limb& limb, int wx, int wy, int wz,
           const std::function<Rgba(double)>& colourAt) {
  const Point pts[3] = {root, limb.mid, limb.end};
  const auto length = [](Point a, Point c) { return std::hypot(c.x - a.x, c.y - a.y, c.z - a.z); };
  const double l0 = length(pts[0], pts[1]), l1 = length(pts[1], pts[2]);
  // The lower bound prevents a division by zero for a limb with no length; t is then 0 throughout.
  const double total = std::max(1e-6, l0 + l1);
  for (int seg = 0; seg < 2; ++seg) {
    const Point a = pts[seg], c = pts[seg + 1];
    const double len = seg == 0 ? l0 : l1;
    // Two steps per voxel of length, so neighbouring boxes are at most half a voxel apart and
    // leave no holes. A segment 3.2 long gets ceil(6.4) = 7 steps, and so 8 boxes.
    const int n = std::max(1, static_cast<int>(std::ceil(2 * len)));
    for (int i = 0; i <= n; ++i) {
      const double s = static_cast<double>(i) / n;
      const Point q{a.x + (c.x - a.x) * s, a.y + (c.y - a.y) * s, a.z + (c.z - a.z) * s};
      // Measured along the whole limb, not per segment. With segments of 4 and 6, the middle of
      // the second is (4 + 3) / 10 = 0.7, so a sleeve or trouser edge stays in place when the
      // joint bends.
      const double t = ((seg == 0 ? 0 : l0) + len * s) / total;
      // Centres the box on the point: at q.x = 10 a width of 2 covers cells 9 and 10, and at q.y =
      // 9 a width of 3 covers 8 to 10.
      const int x0 = cellOf(q.x - wx / 2.0), y0 = cellOf(q.y - wy / 2.0),
                z0 = cellOf(q.z - wz / 2.0);
      b.box(x0, x0 + wx - 1, y0, y0 + wy - 1, z0, z0 + wz - 1, colourAt(t));
    }
  }
}

Point legRoot(const TorsoFrame& f, int side) {
  return f.at(0, kLegY[side], -1);
}

// Must agree with shoulder() below, which works out the same point from the pose alone; change the
// 5.5 in both places.
Point armRoot(const TorsoFrame& f, int side) {
  return f.at(0, kArmY[side], 5.5);
}

void paintLegs(VoxelBuilder& b, const TorsoFrame& f, const Look& look, const Pose& p) {
  // The fraction of the leg, from the hip, where cloth gives way to skin. Since t ends at 1, the
  // 2.0 covers the whole leg, while a skirt's 0.0 leaves all of it bare. Shorts on a leg 10 long
  // end at 4.5.
  const double bare = look.legwear == Legwear::Trousers ? 2.0
                      : look.legwear == Legwear::Shorts ? 0.45
                      : look.legwear == Legwear::Trunks ? 0.2
                                                        : 0.0;
  for (int side = 0; side < 2; ++side) {
    sweep(b, legRoot(f, side), p.legs[side], 2, 3, 2,
          [&](double t) { return t < bare ? look.legs : look.skin; });
    // The shoe: two layers, toe forward (or up when lying), the sole in its own colour.
    const Point e = p.legs[side].end;
    // The row comes from kLegY and not from the limb's end, so a foot stays in its row even if the
    // pose moves the end sideways.
    const int x = cellOf(e.x), y = kLegY[side], z = cellOf(e.z);
    const Rgba sole = look.soles.value_or(look.shoes);
    if (p.toesUp) {
      b.box(x, x + 1, y - 1, y + 1, z - 1, z + 2, look.shoes);
      // With the toes up, the sole is the face turned away from the head, at the higher x.
      b.box(x + 1, x + 1, y - 1, y + 1, z - 1, z + 2, sole);
    } else {
      b.box(x - 1, x + 2, y - 1, y + 1, z, z + 1, look.shoes);
      b.box(x - 1, x + 2, y - 1, y + 1, z, z, sole);
    }
  }
}

void paintArms(VoxelBuilder& b, const TorsoFrame& f, const Look& look, const Pose& p) {
  const Rgba sleeve = look.bareChest ? look.skin : look.sleeve.value_or(look.shirt);
  // Even a long sleeve stops at 0.82, which leaves the last part of the arm as a bare hand.
  const double covered = look.sleeves == Sleeves::Long    ? 0.82
                         : look.sleeves == Sleeves::Short ? 0.38
                                                          : 0.0;
  for (int side = 0; side < 2; ++side) {
    sweep(b, armRoot(f, side), p.arms[side], 2, 2, 2, [&](double t) {
      // Skin is tested first, so the reflective band appears only on cloth; a short sleeve, ending
      // at 0.38, still has room for it.
      if (t >= covered) return look.skin;
      if (look.stripes && t > 0.2 && t < 0.3) return *look.stripes;
      return sleeve;
    });
  }
}

void paintTorso(const TorsoFrame& f, const Look& look) {
  const Rgba top = look.bareChest ? look.skin : look.shirt;
  // Pelvis in the legwear's colour (a skirt hangs down over the thighs), then the torso with its
  // corners rounded off.
  const int pelvisBottom = look.legwear == Legwear::Skirt ? -3 : -1;
  // Layers up to 0 take the legwear colour and those above it the top's. The legs are already
  // painted, so a skirt's extra layers cover the thighs.
  for (int w = pelvisBottom; w <= 6; ++w) {
    for (int v = kBodyLeft; v <= kBodyRight; ++v) {
      for (int u = -2; u <= 2; ++u) {
        if (!TorsoFrame::corner(u, v)) f.put(u, v, w, w <= 0 ? look.legs : top);
      }
    }
  }
  if (look.bra) {
    f.ring(4, *look.bra);
    f.box(2, 2, 9, 11, 5, 5, *look.bra);
    f.box(2, 2, 13, 15, 5, 5, *look.bra);
  }
  if (look.belt) {
    f.ring(0, *look.belt);
    f.put(2, 12, 0, shadeRgb(*look.belt, 1.8));  // buckle
  }
  if (look.stripes) {
    f.ring(2, *look.stripes);
    f.ring(4, *look.stripes);
  }
  if (look.collar) {
    f.box(-1, 2, 10, 14, 6, 6, *look.collar);
    f.box(2, 2, 12, 12, 5, 5, *look.collar);
  }
  if (look.zip) f.box(2, 2, 12, 12, 1, 5, *look.zip);
  if (look.tie) {
    // Uses the same front cells as the zip and the collar's lowest cell, so the tie wins when they
    // are worn together.
    f.box(2, 2, 12, 12, 1, 5, *look.tie);
    f.box(2, 2, 11, 13, 6, 6, *look.tie);
  }
  if (look.badge) f.box(2, 2, 9, 10, 4, 5, *look.badge);
  if (look.backpack) {
    // Starts at u = -3, right behind the torso's back at -2, so it adds depth without replacing
    // any of the shirt.
    f.box(-4, -3, 9, 15, 0, 5, *look.backpack);
    f.box(-4, -4, 10, 14, 2, 3, shadeRgb(*look.backpack, 0.75));  // pocket
  }
  // Neck, with a scarf wrapped round it when worn.
  f.box(-1, 0, 11, 13, 7, 7, look.scarf.value_or(look.skin));
  // Comes last so that it hides the collar and any tie knot; its loose end hangs one cell in front
  // of the chest.
  if (look.scarf) {
    f.box(-1, 2, 10, 14, 6, 6, *look.scarf);
    f.box(3, 3, 13, 13, 3, 5, *look.scarf);
  }
}

// Needs the bare head in place, since it recolours skull cells as well as adding cells around
// them.
void paintHair(const TorsoFrame& f, const Look& look) {
  const Rgba h = look.hair;
  const auto headTop = [&](int w, Rgba c) {
    for (int v = kHeadLeft; v <= kHeadRight; ++v) {
      for (int u = -2; u <= 3; ++u) {
        const bool corner = (u == -2 || u == 3) && (v == kHeadLeft || v == kHeadRight);
        if (!corner) f.put(u, v, w, c);
      }
    }
  };
  // These two styles leave most of the scalp bare, so they return before the full cap of hair is
  // painted.
  switch (look.hairStyle) {
    case HairStyle::Bald:
      f.box(-2, -2, 10, 14, 9, 10, h);
      f.box(-1, 0, 9, 9, 10, 10, h);
      f.box(-1, 0, 15, 15, 10, 10, h);
      return;
    case HairStyle::Mohawk:
      f.box(-3, 3, 11, 13, 13, 13, h);
      f.box(-3, -2, 11, 13, 9, 12, h);
      return;
    default:
      break;
  }
  headTop(13, h);
  headTop(12, h);
  f.box(-2, -2, 10, 14, 9, 11, h);  // the back of the head
  f.box(-1, 1, 9, 9, 10, 11, h);    // over the ears
  f.box(-1, 1, 15, 15, 10, 11, h);
  switch (look.hairStyle) {
    case HairStyle::Curly:
      // Curls bulging out round the crown, darker in every other one.
      for (int v = kHeadLeft; v <= kHeadRight; v += 2) {
        // v takes 9, 11, 13 and 15; the darker curl sits one row over and one layer up, so the
        // last one reaches row 16, just past the head.
        f.put(-3, v, 11, h);
        f.put(-3, v + 1, 12, shadeRgb(h, 0.8));
      }
      for (int u = -1; u <= 2; u += 2) {
        f.put(u, kHeadLeft - 1, 12, h);
        f.put(u, kHeadRight + 1, 12, h);
        f.put(u + 1, kHeadLeft + 2, 13, shadeRgb(h, 0.8));
        f.put(u, kHeadRight - 2, 13, shadeRgb(h, 0.8));
      }
      break;
    case HairStyle::Long:
      // Falls behind the torso's back down to layer 3. It shares u = -3 with a backpack and, being
      // painted later, covers it there.
      f.box(-3, -3, 9, 15, 3, 12, h);
      f.box(-2, 1, 9, 9, 6, 11, h);
      f.box(-2, 1, 15, 15, 6, 11, h);
      break;
    case HairStyle::Ponytail:
      f.box(-3, -3, 11, 13, 8, 12, h);
      f.box(-4, -4, 12, 12, 4, 9, h);
      break;
    case HairStyle::Bun:
      f.box(-4, -3, 11, 13, 10, 13, h);
      break;
    default:
      break;
  }
}

void paintHat(const TorsoFrame& f, const Look& look) {
  const Rgba c = look.hatColour;
  // Fills head-shaped layers without their corners, widened by grow cells on every side: 0 matches
  // the head, and 1 spans u from -3 to 4 and rows 8 to 16.
  const auto crown = [&](int w0, int w1, int grow) {
    for (int w = w0; w <= w1; ++w) {
      for (int v = kHeadLeft - grow; v <= kHeadRight + grow; ++v) {
        for (int u = -2 - grow; u <= 3 + grow; ++u) {
          const bool corner = (u == -2 - grow || u == 3 + grow) &&
                              (v == kHeadLeft - grow || v == kHeadRight + grow);
          if (!corner) f.put(u, v, w, c);
        }
      }
    }
  };
  switch (look.hat) {
    case Hat::None:
      return;
    case Hat::Cap:
      crown(12, 13, 0);
      f.box(4, 5, 10, 14, 12, 12, c);  // the peak
      return;
    case Hat::PoliceCap:
      // The wide layer sits above the narrow one, which gives a flared top; the hard hat reverses
      // the two to get a brim.
      crown(12, 12, 0);
      crown(13, 13, 1);
      f.box(4, 5, 10, 14, 12, 12, hexRgb("#111318"));
      f.box(4, 4, 12, 12, 13, 13, hexRgb("#e0b341"));  // cap badge
      return;
    case Hat::HardHat:
      crown(13, 13, 0);
      crown(12, 12, 1);
      f.box(5, 5, 11, 13, 12, 12, c);
      return;
    case Hat::BucketHat:
      crown(13, 13, 0);
      crown(12, 12, 1);
      f.box(-3, 4, kHeadLeft - 1, kHeadRight + 1, 12, 12, c);
      f.box(-2, 3, kHeadLeft, kHeadRight, 12, 12, shadeRgb(c, 0.8));  // the band
      return;
    case Hat::Beanie:
      crown(12, 13, 0);
      // Pulled down one layer further, but it stops at u = 2 so that the eyes, at u = 3 on this
      // layer, stay clear.
      f.box(-2, 2, kHeadLeft, kHeadRight, 11, 11, c);
      return;
    case Hat::NurseCap:
      f.box(0, 2, 10, 14, 13, 13, c);
      f.box(1, 1, 11, 13, 13, 13, hexRgb("#d42a2a"));
      f.box(0, 2, 12, 12, 13, 13, hexRgb("#d42a2a"));
      return;
  }
}

void paintHead(const TorsoFrame& f, const Look& look) {
  for (int w = 8; w <= 13; ++w) {
    for (int v = kHeadLeft; v <= kHeadRight; ++v) {
      for (int u = -2; u <= 3; ++u) {
        const bool corner = (u == -2 || u == 3) && (v == kHeadLeft || v == kHeadRight);
        if (!corner) f.put(u, v, w, look.skin);
      }
    }
  }
  f.box(0, 0, 8, 8, 10, 11, look.skin);  // ears
  f.box(0, 0, 16, 16, 10, 11, look.skin);
  f.put(4, 12, 10, shadeRgb(look.skin, 0.92));  // nose
  // A beard's second box spans rows 10 to 14 on this layer and so replaces this strip.
  f.box(3, 3, 11, 13, 9, 9, shadeRgb(look.skin, 0.72));
  f.put(3, 10, 11, kEyeColour);
  f.put(3, 14, 11, kEyeColour);
  if (look.beard) {
    f.box(1, 3, kHeadLeft, kHeadRight, 8, 8, *look.beard);
    f.box(3, 3, 10, 14, 9, 9, *look.beard);
  }
  if (look.glasses) {
    // Runs across the whole face on the eye layer, so it replaces both eyes.
    f.box(3, 3, 9, 15, 11, 11, *look.glasses);
    f.box(1, 2, 9, 9, 11, 11, *look.glasses);
    f.box(1, 2, 15, 15, 11, 11, *look.glasses);
  }
  // Hair goes on before the hat, so a hat replaces the hair in its own cells while the rest still
  // shows.
  paintHair(f, look);
  paintHat(f, look);
}

// Items hang from the end of arm 1 and point along +X, whatever the arm's angle. A hand at y =
// 17.5 rounds to row 18, the outer of the arm's two rows.
void paintHeld(VoxelBuilder& b, const Pose& p) {
  const Point hand = p.arms[1].end;
  const int x = cellOf(hand.x), y = cellOf(hand.y), z = cellOf(hand.z);
  switch (p.held) {
    case Held::None:
      return;
    case Held::Pistol:
      b.box(x, x + 3, y, y, z + 1, z + 1, kGunMetal);
      b.box(x, x, y, y, z - 1, z, kGunMetal);  // grip
      b.set(x + 3, y, z + 1, kGunSteel);
      return;
    case Held::Rifle:
      b.box(x - 5, x - 3, y, y, z, z + 1, kRifleWood);  // stock
      b.box(x - 2, x + 7, y, y, z + 1, z + 1, kGunMetal);
      b.box(x + 2, x + 2, y, y, z - 1, z, kGunMetal);  // magazine
      b.box(x + 5, x + 7, y, y, z + 1, z + 1, kGunSteel);
      return;
    case Held::Bag:
      // Hangs below the hand and one to three rows further out, which keeps it clear of the leg.
      b.box(x - 1, x + 2, y + 1, y + 3, z - 6, z - 1, kBagPlastic);
      b.box(x, x + 1, y + 3, y + 3, z - 5, z - 3, kBagSheen);
      b.box(x, x, y + 1, y + 1, z, z, kBagPlastic);  // the knot in the fist
      return;
    case Held::Rod: {
      const Point tip = p.rodTip;
      // Steps come from the x and z distance only; a tip 6 ahead and 8 up is 10 away and gets 20
      // steps. If both distances are zero, n is 0 and the max(1, n) below avoids dividing by it.
      const int n = static_cast<int>(std::ceil(2 * std::hypot(tip.x - hand.x, tip.z - hand.z)));
      for (int i = 0; i <= n; ++i) {
        const double s = static_cast<double>(i) / std::max(1, n);
        const Rgba c = s < 0.15 ? kRodCork : kRodGraphite;
        b.set(cellOf(hand.x + (tip.x - hand.x) * s), cellOf(hand.y + (tip.y - hand.y) * s),
              cellOf(hand.z + (tip.z - hand.z) * s), c);
      }
      b.set(cellOf(hand.x) - 1, cellOf(hand.y) + 1, cellOf(hand.z), kGunSteel);  // the reel
      return;
    }
  }
}

}  // namespace

Point shoulder(const Pose& pose, int side) {
  if (pose.lying) return {pose.hip.x - 5.5, kArmY[side], pose.hip.z};
  return {pose.hip.x + pose.lean * 5.5, kArmY[side], pose.hip.z + 5.5};
}

// The legs come before the torso so that the pelvis or skirt covers their tops, and the held item
// comes last so that the hand does not hide it.
std::vector<Slice> paintFigure(const Look& look, const Pose& pose) {
  VoxelBuilder b(kSize, kSize, kSize);
  const TorsoFrame frame(b, pose);
  paintLegs(b, frame, look, pose);
  paintTorso(frame, look);
  paintArms(b, frame, look, pose);
  paintHead(frame, look);
  paintHeld(b, pose);
  // Raw colours, one slice per layer; the finishing pass lights them.
  std::vector<Slice> slices;
  // Each layer yields a slice, even an empty one, so a slice's index equals its height z.
  for (int z = 0; z < kSize; ++z) {
    Slice s = createSliceCanvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Empty cells are skipped and keep whatever the new canvas holds.
        if (const auto c = b.get(x, y, z)) s.at(x, y) = c->packed();
      }
    }
    slices.push_back(std::move(s));
  }
  return slices;
}

// Paints and finishes anew on each call with no caching, so callers that need a figure twice
// should keep the result.
std::shared_ptr<StackData> personStack(const std::string& id, const std::string& name,
                                       const std::string& category, const Look& look,
                                       const Pose& pose, bool mainSkin) {
  const CharacterFinish finish{mainSkin, pose.lying};
  return makeStack(id, name, category,
                   finishCharacterStack(paintFigure(look, pose), kSize, kSize, finish));
}

}  // namespace tw::models::people
