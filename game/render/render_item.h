// The display list: one render item per drawable piece of the frame (a map entity, a piece of a
// split entity, an actor, an effect), taken from a pool that is reused every frame so a steady
// frame allocates nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/models/stack.h"

namespace tw::world {
struct Entity;
}

namespace tw::render {

// A rectangle of a slice, in model pixels.
struct CropRect {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  bool operator==(const CropRect&) const = default;
};

// Sort keys reserved for pieces that lie under everything else.
inline constexpr double kFloorKey = -999999;
inline constexpr double kReservedKeyLimit = -900000;
inline constexpr double kAlwaysLastKey = 999999;

struct RenderItem {
  std::string id;
  std::string type;
  double x = 0, y = 0;
  double rotY = 0;
  double effectiveDepth = 0;
  double baseScreenX = 0, baseScreenY = 0;
  double groundScreenY = 0;
  double elevation = 0;
  double angle = 0, screenAngle = 0;
  double turretScreenAngle = 0;
  double scale = 1;
  int sliceStart = 0;
  int sliceEnd = -1;  // -1: through the last layer
  bool hasCrop = false;
  CropRect crop;
  std::string animKey;
  std::shared_ptr<const models::StackData> stackDataOverride;
  // The stack drawn (the override or the model's); null when the model has no art, then a
  // neutral box of boxWidth × boxDepth × boxLayers stands in.
  const models::StackData* stack = nullptr;
  double boxWidth = 0, boxDepth = 0;
  int boxLayers = 0;
  std::string category;
  bool noShadow = false, isShadowOnly = false;
  double globalAlpha = 1;
  bool isSwimming = false;
  // Lean of vehicles and boats, in degrees (forward: nose down; roll: to the right).
  double tiltForward = 0, tiltRoll = 0;
  // The lean comes from a stunt (drawn on desktop only).
  bool isStunt = false;
  double ballElevation = 0;
  bool isRoad = false, isRail = false, isBuilding = false, isNpc = false, isBall = false,
       isTraffic = false, isLocalPlayer = false, isRemotePlayer = false, hasRider = false,
       isHighAircraft = false, isTowed = false, isBoat = false;
  // The player whose tag and bubble follow this item (empty for none); `noTag`: the bubble only.
  std::string tagPlayerId;
  bool noTag = false;
  const world::Entity* sourceEntity = nullptr;
  // Effect items paint themselves.
  std::function<void()> fxDraw;

  bool isFloorPiece() const { return rotY <= kReservedKeyLimit; }
};

// The reused pool. acquire() hands out a reset item; clear() makes every item free again without
// releasing their storage.
class DisplayList {
 public:
  RenderItem& acquire();
  void clear() { used_ = 0; }
  size_t size() const { return used_; }
  RenderItem& operator[](size_t i) { return *pool_[i]; }
  const RenderItem& operator[](size_t i) const { return *pool_[i]; }

 private:
  std::vector<std::unique_ptr<RenderItem>> pool_;
  size_t used_ = 0;
};

}  // namespace tw::render
