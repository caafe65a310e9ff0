// The caches of baked stack images: string keys naming what was baked (model, pose, layers, crop,
// heading step, scale), least-recently-used lists bounded by entry count and by bytes, the
// static prop cache rebuilt per zoom and pitch, and the per-frame shadow bake budget.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/models/stack.h"
#include "game/render/render_item.h"

namespace tw {
class KeyValueStore;
}

namespace tw::render {

// Baked images live in memory only; nothing of them is kept on disk. At start the image stores
// older versions kept in the persistent store (`store` may be null) are deleted, failures ignored,
// and the clean-up is logged.
void clearLegacyImageStores(KeyValueStore* store);

// What a baked image shows. Headings are quantised by the caller; scale is rounded to 0.01 here.
struct ImageKeyParts {
  std::string_view type{};
  std::string_view animKey{};
  int sliceStart = 0;
  int sliceEnd = -1;
  const CropRect* crop = nullptr;
  int heading = 0;
  double scale = 1;
};
// "<type>_<animKey>_<first>_<last>_<crop>_<heading>_<scale>": every key of a model begins with
// its id and an underscore.
std::string spriteKey(const ImageKeyParts& parts);
// The shadow adds the pitch (degrees, rounded), the sun angle in 15° steps and the slant in
// tenths, so a moving sun rebakes at most every step.
std::string shadowKey(const ImageKeyParts& parts, double pitchDeg, double sunAngle,
                      double sunSlant);
// Key of the last shadow baked for a model, pose and layers, whatever the heading.
std::string lastShadowKey(const ImageKeyParts& parts);
// Static prop images exist per type and, when not 1, per scale.
std::string staticPropKey(std::string_view type, double scale);

// A baked image: straight RGBA pixels and the pixel where the pivot of layer 0 lies.
struct BakedImage {
  std::shared_ptr<const models::Slice> pixels;
  int anchorX = 0;
  int anchorY = 0;
  // Set by the drawing side: the GPU texture made from `pixels`, kept with the entry.
  mutable std::shared_ptr<void> texture;

  size_t bytes() const { return pixels ? pixels->pixels.size() * 4 : 0; }
};

// An insertion-ordered map used as an LRU list: a hit moves the entry to the end, inserting past
// either bound drops the oldest entries first.
class ImageLru {
 public:
  ImageLru(size_t maxEntries, size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

  // The image under `key`, marked as most recently used; nullptr when absent.
  const BakedImage* find(const std::string& key);
  bool contains(const std::string& key) const { return index_.count(key) != 0; }
  // Stores the image (replacing an old one of the same key) and evicts as needed. An image
  // larger than the whole byte budget is not kept; returns whether it was.
  bool insert(const std::string& key, BakedImage image);
  // Drops the images whose key begins with `prefix`.
  size_t eraseWithPrefix(std::string_view prefix);
  // Drops the oldest entries `keep` does not protect until at most `maxEntries` remain.
  void trimTo(size_t maxEntries, const std::function<bool(const std::string&)>& keep);
  void clear();

  size_t size() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }
  size_t maxEntries() const { return maxEntries_; }
  size_t maxBytes() const { return maxBytes_; }
  // How many images of `imageBytes` each the cache can hold at once.
  size_t capacityFor(size_t imageBytes) const;

 private:
  struct Entry {
    std::string key;
    BakedImage image;
  };
  void evictOver();
  void erase(std::list<Entry>::iterator it);

  size_t maxEntries_;
  size_t maxBytes_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// The 8 images (one per 45°) of each static prop type and scale, valid for one zoom and pitch.
class StaticPropCache {
 public:
  using Images = std::array<BakedImage, 8>;
  // Drops everything when round(zoom × 100) or round(pitch) differ from the last call.
  void beginFrame(double zoom, double pitchDeg);
  const Images* find(const std::string& key) const;
  const Images& insert(const std::string& key, Images images);
  size_t eraseType(std::string_view type);
  void clear() { images_.clear(); }
  size_t size() const { return images_.size(); }
  size_t bytes() const;
  static int imageIndex(double screenHeading);

 private:
  std::optional<std::pair<long, long>> builtFor_;
  std::unordered_map<std::string, Images> images_;
};

// Shadow bakes allowed this frame: a fixed number outside prewarming; models whose shadow must
// follow every frame (people, carriages, rides) are never deferred.
class ShadowBakeBudget {
 public:
  explicit ShadowBakeBudget(int perFrame) : perFrame_(perFrame) {}
  void beginFrame() { used_ = 0; }
  // Whether this bake may run now; counts it when it may.
  bool tryBake(std::string_view type, std::string_view animKey, bool prewarming);
  int used() const { return used_; }

 private:
  int perFrame_;
  int used_ = 0;
};

// Sizes of the caches for the desktop and the mobile profile.
// The byte budgets bound the memory; the entry counts only stop a flood of tiny images. Fifty
// walkers in four walk frames at 72 headings need thousands of small images, so a bound of a few
// hundred entries would rebake them every frame.
struct CacheLimits {
  size_t spriteEntries = 6000;
  size_t spriteBytes = size_t{192} << 20;
  size_t shadowEntries = 3000;
  size_t shadowBytes = size_t{48} << 20;
  int shadowBakesPerFrame = 16;
  static CacheLimits desktop() { return {}; }
  static CacheLimits mobile() { return {1500, size_t{64} << 20, 800, size_t{12} << 20, 6}; }
};

// Entries kept when shadows are switched off and the sprite cache is trimmed.
inline constexpr size_t kShadowsOffSpriteEntries = 80;

}  // namespace tw::render
