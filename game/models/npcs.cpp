// The pedestrians: city walkers and the drivers traffic pulls out of their cars (walk and idle),
// and the beachgoers, who also sit, sunbathe and chat.
#include <string>

#include "game/models/catalog.h"
#include "game/models/people.h"

namespace tw::models {
namespace {

using namespace people;
using StackPtr = std::shared_ptr<const StackData>;

// One radius serves every row of the table, whatever the look: addNpcModels sets it once in the
// metadata that it gives to each recipe.
constexpr double kPedestrianRadius = 4.5;

// One row of the table below. The recipes hold a reference to their row and read it when they run,
// so a row must stay in place for as long as a recipe may be called.
struct Pedestrian {
  const char* id;
  const char* name;
  Look look;
  // Rows that give only three values keep this false and get just the idle and walk frames; true
  // adds the sitting, lying, sunbathing and social ones.
  bool beachgoer = false;
};

// The look functions start from the defaults of Look and set only what differs. Optional parts
// left unset, such as a belt or a scarf, are skipped by the painter. Skin is not set here, so it
// keeps its default.
Look businessMan() {
  Look l;
  l.shirt = hexRgb("#2d3340");
  l.sleeves = Sleeves::Long;
  l.collar = hexRgb("#f0f0f0");
  // The tie is painted after the collar, and its knot takes rows 11 to 13 of the collar's 10 to
  // 14, so the light collar still shows on both sides.
  l.tie = hexRgb("#a82a2a");
  l.legs = hexRgb("#2d3340");
  l.shoes = hexRgb("#1a1410");
  l.hair = hexRgb("#2a2018");
  return l;
}

Look businessWoman() {
  Look l;
  l.skin = hexRgb("#c68e6a");
  l.hair = hexRgb("#4a2c1a");
  l.hairStyle = HairStyle::Bun;
  l.shirt = hexRgb("#6b2d4a");
  l.sleeves = Sleeves::Long;
  l.collar = hexRgb("#f0f0f0");
  l.legs = hexRgb("#2b2b35");
  // A skirt leaves the legs in skin colour and extends the pelvis block from layer -1 down to -3,
  // so l.legs colours the skirt itself.
  l.legwear = Legwear::Skirt;
  l.shoes = hexRgb("#1a1a1a");
  return l;
}

Look hoodieGuy() {
  Look l;
  l.skin = hexRgb("#9a6444");
  l.hat = Hat::Beanie;
  l.hatColour = hexRgb("#4a5830");
  l.shirt = hexRgb("#5b6b3a");
  l.sleeves = Sleeves::Long;
  l.zip = hexRgb("#cfd3c0");
  l.legs = hexRgb("#3b4a6b");
  l.shoes = hexRgb("#e8e8e8");
  // Recolours the lower of the two shoe layers; looks that leave it unset get soles in the shoe
  // colour.
  l.soles = hexRgb("#cc3333");
  return l;
}

Look oldMan() {
  Look l;
  l.skin = hexRgb("#e3b48f");
  l.hair = hexRgb("#c8c8c8");
  l.hairStyle = HairStyle::Bald;
  l.beard = hexRgb("#d8d8d8");
  l.glasses = hexRgb("#5a4a3a");
  l.shirt = hexRgb("#b89a6a");
  l.sleeves = Sleeves::Long;
  l.collar = hexRgb("#e8e0cc");
  l.legs = hexRgb("#6b5a48");
  l.shoes = hexRgb("#3a2a1c");
  return l;
}

Look nurse() {
  Look l;
  l.skin = hexRgb("#d9a583");
  l.hair = hexRgb("#3a2418");
  l.hairStyle = HairStyle::Ponytail;
  l.hat = Hat::NurseCap;
  // This cap covers only part of the top head layer, so the hair around it and the ponytail behind
  // stay visible.
  l.hatColour = hexRgb("#f4f6f8");
  l.shirt = hexRgb("#7fc6c2");
  l.collar = hexRgb("#5ea9a5");
  l.badge = hexRgb("#f4f6f8");
  l.legs = hexRgb("#7fc6c2");
  l.shoes = hexRgb("#f4f6f8");
  return l;
}

Look taxiDriver() {
  Look l;
  l.skin = hexRgb("#b7825e");
  l.hat = Hat::Cap;
  l.hatColour = hexRgb("#2a2a2a");
  l.beard = hexRgb("#2a1d14");
  l.shirt = hexRgb("#f2c12e");
  l.collar = hexRgb("#2a2a2a");
  l.legs = hexRgb("#3a3a3a");
  l.shoes = hexRgb("#1e1a16");
  return l;
}

Look trucker() {
  Look l;
  l.skin = hexRgb("#d49a74");
  l.hair = hexRgb("#4a3422");
  l.hat = Hat::Cap;
  l.hatColour = hexRgb("#3a5f3a");
  l.beard = hexRgb("#4a3422");
  l.shirt = hexRgb("#b03a2e");
  l.belt = hexRgb("#3a2a1c");
  l.legs = hexRgb("#3b4a6b");
  l.shoes = hexRgb("#4a3422");
  return l;
}

Look deliveryDriver() {
  Look l;
  l.skin = hexRgb("#8d5a3b");
  l.hat = Hat::Cap;
  l.hatColour = hexRgb("#d63a2a");
  l.shirt = hexRgb("#d63a2a");
  l.backpack = hexRgb("#f2c12e");
  l.legs = hexRgb("#2a2d33");
  l.shoes = hexRgb("#e8e8e8");
  return l;
}

Look punkRocker() {
  Look l;
  l.skin = hexRgb("#efd0b8");
  l.hair = hexRgb("#e0338f");
  l.hairStyle = HairStyle::Mohawk;
  l.shirt = hexRgb("#1a1a1a");
  l.sleeves = Sleeves::None;
  l.belt = hexRgb("#8a8f96");
  l.legs = hexRgb("#2a2a4a");
  l.shoes = hexRgb("#141414");
  return l;
}

Look tourist() {
  Look l;
  l.skin = hexRgb("#f2b9a0");
  l.hair = hexRgb("#b08a5a");
  l.hat = Hat::BucketHat;
  l.hatColour = hexRgb("#c9a65a");
  l.glasses = hexRgb("#1e2a30");
  l.shirt = hexRgb("#2fa7c9");
  l.collar = hexRgb("#f5e08a");
  l.backpack = hexRgb("#6a8a3a");
  l.legs = hexRgb("#d8c79a");
  l.legwear = Legwear::Shorts;
  l.shoes = hexRgb("#f0f0f0");
  return l;
}

Look summerGirl() {
  Look l;
  l.skin = hexRgb("#d69d74");
  l.hair = hexRgb("#7a3b1a");
  l.hairStyle = HairStyle::Ponytail;
  l.shirt = hexRgb("#ffd24a");
  l.sleeves = Sleeves::None;
  l.legs = hexRgb("#5ec4e8");
  l.legwear = Legwear::Skirt;
  l.shoes = hexRgb("#f4a6c0");
  return l;
}

Look policeOfficer() {
  Look l;
  l.skin = hexRgb("#8d5a3b");
  l.hair = hexRgb("#1c1410");
  l.hat = Hat::PoliceCap;
  l.hatColour = hexRgb("#1b2a4a");
  l.shirt = hexRgb("#35527f");
  l.sleeves = Sleeves::Long;
  l.collar = hexRgb("#22385e");
  l.badge = hexRgb("#e0b341");
  l.belt = hexRgb("#15161a");
  l.legs = hexRgb("#1b2233");
  l.shoes = hexRgb("#141414");
  return l;
}

Look constructionWorker() {
  Look l;
  l.skin = hexRgb("#a86b45");
  l.hat = Hat::HardHat;
  l.hatColour = hexRgb("#f2c12e");
  l.shirt = hexRgb("#c8dd3a");
  // Colours the arms apart from the shirt. Without it the sleeves would take the shirt colour, and
  // the vest would seem to have arms.
  l.sleeve = hexRgb("#6b7f99");
  l.sleeves = Sleeves::Long;
  l.stripes = hexRgb("#e6ecd2");
  l.legs = hexRgb("#3b4a6b");
  l.shoes = hexRgb("#6b4226");
  return l;
}

Look beachSunga() {
  Look l;
  l.skin = hexRgb("#b07048");
  // Torso and arms take the skin colour, so the shirt colour is never read and needs no value
  // here.
  l.bareChest = true;
  l.sleeves = Sleeves::None;
  l.legs = hexRgb("#1f4fd6");
  l.legwear = Legwear::Trunks;
  l.shoes = hexRgb("#f2c12e");
  return l;
}

Look beachBikini() {
  Look l;
  l.skin = hexRgb("#c98a5e");
  l.hair = hexRgb("#3a2418");
  l.hairStyle = HairStyle::Long;
  l.bareChest = true;
  l.sleeves = Sleeves::None;
  // Painted over the bare torso, so it needs no shirt. The matching l.legs colours the pelvis and
  // the top fifth of each leg.
  l.bra = hexRgb("#e83a6a");
  l.legs = hexRgb("#e83a6a");
  l.legwear = Legwear::Trunks;
  l.shoes = hexRgb("#f4f4f4");
  return l;
}

// The table is built on the first call and lives until the program ends. It is const and never
// resized, which keeps the row references in the recipes valid.
const std::vector<Pedestrian>& pedestrians() {
  static const std::vector<Pedestrian> all = {
      {"npc-business-man", "Executivo", businessMan()},
      {"npc-business-woman", "Executiva", businessWoman()},
      {"npc-hoodie-guy", "Rapaz de Moletom", hoodieGuy()},
      {"npc-old-man", "Senhor", oldMan()},
      {"npc-nurse", "Enfermeira", nurse()},
      {"npc-taxi-driver", "Taxista", taxiDriver()},
      {"npc-trucker", "Caminhoneiro", trucker()},
      {"npc-delivery-driver", "Entregador", deliveryDriver()},
      {"npc-punk-rocker", "Punk", punkRocker()},
      {"npc-tourist", "Turista", tourist()},
      {"npc-summer-girl", "Garota de Verão", summerGirl()},
      {"police-officer", "Policial", policeOfficer()},
      {"construction-worker", "Operário", constructionWorker()},
      {"npc-beach-sunga", "Banhista", beachSunga(), true},
      {"npc-beach-bikini", "Banhista de Biquíni", beachBikini(), true},
  };
  return all;
}

// Paints a figure for each pose the row needs and returns the standing one with the others
// attached as named frame sets. The names are lookup keys, so a renamed set is lost to code that
// asks for the old name.
StackPtr pedestrian(const Pedestrian& p) {
  const auto at = [&](const Pose& pose) {
    return StackPtr(personStack(p.id, p.name, "npc", p.look, pose));
  };
  const StackPtr idle = at(standingPose(0));
  // The result is a copy of the idle stack, not the idle stack itself. If it were listed in its
  // own idleFrame, it would hold a shared pointer to itself and never be freed.
  auto base = std::make_shared<StackData>(*idle);
  auto& f = base->frameSets;
  f["idleFrame"] = {idle};
  // Step 0 is the idle stance above, so the walk cycle starts at 1 and has four frames.
  for (int k = 1; k <= 4; ++k) f["walkFrames"].push_back(at(standingPose(k)));
  if (p.beachgoer) {
    f["sitFrame"] = {at(sitPose())};
    f["layFrame"] = {at(layPose())};
    // Reuses the lying figure under a second name instead of painting it again.
    f["sunbatheFrame"] = f["layFrame"];
    for (int k = 0; k < 4; ++k) f["socialFrames"].push_back(at(socialPose(k)));
  }
  return base;
}

}  // namespace

// Only registers recipes, in table order; no figure is painted until a recipe is called.
void addNpcModels(RecipeList& out) {
  ModelMetadata m;
  m.category = "npc";
  m.radius = kPedestrianRadius;
  m.collision = true;
  for (const Pedestrian& p : pedestrians()) {
    // The loop variable must stay a reference: p then names the row in the static table, which
    // outlives this call. With a copy per iteration, the captured reference would dangle once the
    // loop moved on.
    out.push_back({p.id, m, [&p] { return pedestrian(p); }});
  }
}

}  // namespace tw::models
