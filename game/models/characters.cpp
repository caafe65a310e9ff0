// The player character family: five outfits, their armed and bag-carrying variants with every pose
// the renderer picks (walk, idle, swim, punch, fishing, riding, carriage driving, sitting, lying),
// the rider models `<outfit>-ride-<style>`, and the train engineer.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/models/catalog.h"
#include "game/models/people.h"

namespace tw::models {
namespace {

using namespace people;
using StackPtr = std::shared_ptr<const StackData>;

// Shared by every model registered here, riders included.
constexpr double kCharacterRadius = 1.8;

struct Outfit {
  const char* id;    // the base model id
  const char* name;  // display name
  bool mainSkin;     // the default skin gets the finishing pass's extras
  bool bag;          // the sanitation outfit also carries a trash bag
  Look look;
};

// The jacket, trim and hair colours come from character_colors because finishCharacterStack finds
// jacket and trim pixels by exact packed value. A hex colour that differs by one step would no
// longer match there.
Look defaultLook() {
  Look l;
  l.shirt = Rgba::fromPacked(character_colors::kJacketBlue);
  l.sleeve = Rgba::fromPacked(character_colors::kJacketBlueDark);
  l.sleeves = Sleeves::Long;
  l.collar = Rgba::fromPacked(character_colors::kNeonTrim);
  l.zip = Rgba::fromPacked(character_colors::kNeonTrim);
  l.hair = Rgba::fromPacked(character_colors::kHair);
  l.legs = hexRgb("#2b3445");
  l.shoes = hexRgb("#eef0f2");
  l.soles = hexRgb("#9aa0a8");
  return l;
}

Look policeLook() {
  Look l;
  l.skin = hexRgb("#c98f66");
  l.hair = hexRgb("#231a12");
  l.hat = Hat::PoliceCap;
  l.hatColour = hexRgb("#1b2a4a");
  l.shirt = hexRgb("#35527f");
  l.collar = hexRgb("#22385e");
  l.badge = hexRgb("#e0b341");
  l.belt = hexRgb("#15161a");
  l.legs = hexRgb("#1b2233");
  l.shoes = hexRgb("#141414");
  return l;
}

// The chest is bare, so no shirt colour is set and the field keeps the default of Look.
Look beachLook() {
  Look l;
  l.skin = hexRgb("#b97a50");
  l.hair = hexRgb("#2a1d14");
  l.hairStyle = HairStyle::Curly;
  l.bareChest = true;
  l.sleeves = Sleeves::None;
  l.legs = hexRgb("#f2711c");
  l.legwear = Legwear::Shorts;
  l.belt = hexRgb("#1b8f9c");
  l.glasses = hexRgb("#101418");
  l.shoes = hexRgb("#23b0bf");
  return l;
}

Look blondeLook() {
  Look l;
  l.skin = hexRgb("#f1c7a5");
  l.hair = hexRgb("#f0d27a");
  l.hairStyle = HairStyle::Long;
  l.shirt = hexRgb("#e35d8f");
  l.sleeves = Sleeves::None;
  l.legs = hexRgb("#4a78b8");
  l.legwear = Legwear::Shorts;
  l.shoes = hexRgb("#f4f4f4");
  l.soles = hexRgb("#c9a0b0");
  return l;
}

Look sanitationLook() {
  Look l;
  l.skin = hexRgb("#a86b45");
  l.hair = hexRgb("#1c1410");
  l.hat = Hat::Cap;
  l.hatColour = hexRgb("#f07a1a");
  l.shirt = hexRgb("#f07a1a");
  l.stripes = hexRgb("#e6ecd2");
  l.legs = hexRgb("#d9661a");
  l.shoes = hexRgb("#2a2522");
  return l;
}

// Built on the first call and kept until the program ends. The recipes hold references to these
// elements, so this must keep returning the one static array and not a copy.
const std::array<Outfit, 5>& outfits() {
  static const std::array<Outfit, 5> all = {{
      {"human-character", "Personagem", true, false, defaultLook()},
      {"human-character-police", "Personagem Policial", false, false, policeLook()},
      {"human-character-beach", "Personagem de Praia", false, false, beachLook()},
      {"human-character-blonde", "Personagem Loira", false, false, blondeLook()},
      {"human-character-garbage", "Personagem Gari", false, true, sanitationLook()},
  }};
  return all;
}

// The suffix is appended to the outfit's id and the name to its display name, which is why each
// name starts with a space.
struct Variant {
  const char* suffix;
  const char* name;
  Held held;
};
constexpr Variant kWeapons[] = {{"-pistol", " com Pistola", Held::Pistol},
                                {"-rifle", " com Fuzil", Held::Rifle}};
// Kept apart from kWeapons because it is added just for outfits whose bag flag is set.
constexpr Variant kBag = {"-bag", " com Saco de Lixo", Held::Bag};

// The key ends the model id after "-ride-", and the name, with its leading space, follows the
// outfit's display name.
struct Ride {
  RideStyle style;
  const char* key;
  const char* name;
};
constexpr Ride kRides[] = {{RideStyle::Sport, "sport", " na Moto Esportiva"},
                           {RideStyle::Chopper, "chopper", " na Chopper"},
                           {RideStyle::Charrete, "charrete", " na Charrete"}};

// Passes the plain outfit name even for a variant's id; playerSkin puts the variant's name on the
// base stack afterwards, so the frames keep the outfit name.
StackPtr pose(const Outfit& o, const std::string& id, const Pose& p) {
  return personStack(id, o.name, "character", o.look, p, o.mainSkin);
}

// The poses that do not depend on what the hands hold: swim, punch, fishing, riding, sitting and
// lying. A variant shows the same ones as its outfit.
void addCommonFrames(StackData& s, const Outfit& o) {
  // Some sets below are appended to and others assigned, so a second call on the same stack would
  // double the swim, punch and fishing frames.
  auto& f = s.frameSets;
  for (int k = 0; k < 4; ++k) f["swimFrames"].push_back(pose(o, s.id, swimPose(k)));
  // Poses 0 to 3 form the swim cycle; pose 4 is the idle one.
  f["idleSwimFrame"] = {pose(o, s.id, swimPose(4))};
  for (int k = 0; k < 4; ++k) f["punchFrames"].push_back(pose(o, s.id, punchPose(k)));
  for (int k = 0; k < 4; ++k) f["fishingFrames"].push_back(pose(o, s.id, fishingPose(k)));
  // Indexed sport, chopper; the single riding frame is the sport pose.
  f["motorcycleRideFrames"] = {pose(o, s.id, ridePose(RideStyle::Sport)),
                               pose(o, s.id, ridePose(RideStyle::Chopper))};
  // Reuses the sport stack instead of building it again, so motorcycleRideFrames has to be filled
  // first.
  f["motorcycleRideFrame"] = {f["motorcycleRideFrames"].front()};
  f["charreteDriverFrame"] = {pose(o, s.id, ridePose(RideStyle::Charrete))};
  f["sitFrame"] = {pose(o, s.id, sitPose())};
  f["layFrame"] = {pose(o, s.id, layPose())};
  // Shares the lying stack, so it has to follow the layFrame assignment.
  f["sunbatheFrame"] = f["layFrame"];
}

// A player skin: the idle pose as the base slices, its walk cycle, and every other frame set.
StackPtr playerSkin(const Outfit& o, const std::string& id, const std::string& name, Held held) {
  const StackPtr idle = pose(o, id, standingPose(0, held));
  // The pose comes back const, so a copy is made to take the name and frame sets. The idle frame
  // then points at the original; if the base held a pointer to itself, the shared_ptr cycle would
  // never be freed.
  auto base = std::make_shared<StackData>(*idle);
  base->name = name;
  base->frameSets["idleFrame"] = {idle};
  // Starts at 1 because standingPose(0) is the idle pose already built above.
  for (int k = 1; k <= 4; ++k) {
    base->frameSets["walkFrames"].push_back(pose(o, id, standingPose(k, held)));
  }
  // The common frames take their id from the copied stack, so this runs on the base and not before
  // the copy.
  addCommonFrames(*base, o);
  return base;
}

Look engineerLook() {
  Look l;
  l.skin = hexRgb("#d9a27c");
  l.hair = hexRgb("#5a4636");
  l.beard = hexRgb("#5a4636");
  l.hat = Hat::Cap;
  l.hatColour = hexRgb("#2f4d7a");
  l.shirt = hexRgb("#2f4d7a");
  l.sleeve = hexRgb("#d9d2c0");
  l.sleeves = Sleeves::Long;
  l.scarf = hexRgb("#c0392b");
  l.legs = hexRgb("#2f4d7a");
  l.shoes = hexRgb("#2a2522");
  return l;
}

// Built like playerSkin, but with idle and walk frames alone, and without passing a mainSkin flag
// or a held item.
StackPtr trainEngineer() {
  const Look look = engineerLook();
  const auto at = [&](const Pose& p) {
    return personStack("npc-train-engineer", "Maquinista", "character", look, p);
  };
  const StackPtr idle = at(standingPose(0));
  auto base = std::make_shared<StackData>(*idle);
  base->frameSets["idleFrame"] = {idle};
  for (int k = 1; k <= 4; ++k) base->frameSets["walkFrames"].push_back(at(standingPose(k)));
  return base;
}

// A single stack in its riding pose, with no frame sets added. The std::string is needed because
// two C strings cannot be joined with +.
StackPtr rider(const Outfit& o, const std::string& id, const Ride& r) {
  return personStack(id, std::string(o.name) + r.name, "character", o.look, ridePose(r.style),
                     o.mainSkin);
}

ModelMetadata characterMetadata(bool collision = true) {
  ModelMetadata m;
  m.category = "character";
  m.radius = kCharacterRadius;
  m.collision = collision;
  return m;
}

}  // namespace

// Registers recipes without building any stack; each builder does its work when called. The list
// grows by 32 entries: the engineer, 5 outfits, 11 variants (two weapons for each outfit plus one
// bag) and 5 * 3 riders.
void addCharacterModels(RecipeList& out) {
  out.push_back({"npc-train-engineer", characterMetadata(), trainEngineer});
  for (const Outfit& o : outfits()) {
    const std::string base = o.id;
    // Capturing o by reference is sound because it names an element of the static array in
    // outfits(), which outlives this loop.
    out.push_back(
        {base, characterMetadata(), [&o] { return playerSkin(o, o.id, o.name, Held::None); }});
    // Copied into a vector so that the bag can be appended, which gives "human-character-garbage"
    // three variants and the other outfits two.
    std::vector<Variant> variants(std::begin(kWeapons), std::end(kWeapons));
    if (o.bag) variants.push_back(kBag);
    for (const Variant& v : variants) {
      const std::string id = base + v.suffix;
      // The id and v are captured by value, since both the string and the variants vector are gone
      // before the recipe runs.
      out.push_back({id, characterMetadata(), [&o, id, v] {
                       return playerSkin(o, id, std::string(o.name) + v.name, v.held);
                     }});
    }
  }
  // Riders are drawn over their vehicle, which does the colliding.
  for (const Outfit& o : outfits()) {
    for (const Ride& r : kRides) {
      const std::string id = std::string(o.id) + "-ride-" + r.key;
      // Passing false turns collision off while the radius stays set. An id reads like
      // "human-character-police-ride-chopper".
      out.push_back({id, characterMetadata(false), [&o, id, r] { return rider(o, id, r); }});
    }
  }
}

}  // namespace tw::models
