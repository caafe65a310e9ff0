/*
 * Builds the text keys for baked images and holds the images in bounded caches. The LRU keeps a
 * list, oldest first, and an index from key to list node, with a running byte total; list, index
 * and total must change together, which is why single removals go through erase(). Static props
 * are kept only for one zoom and pitch, and a separate budget limits how many ordinary shadows are
 * baked.
 */
#include "game/render/image_cache.h"

#include <cmath>

#include "common/kv_store.h"
#include "common/log.h"
#include "game/render/stack_rules.h"

namespace tw::render {

namespace {

constexpr std::string_view kLegacyImageStores[] = {
    "TidewellDudu_ModelCache_v3", "TidewellDudu_ModelCache_v2", "TidewellDudu_ModelCache_v1",
    "TidewellDudu_SpriteCache"};

}  // namespace

// Removes every key that begins with one of the old names; with a null store it only logs.
void clearLegacyImageStores(KeyValueStore* store) {
  if (store) {
    for (const std::string& key : store->keys()) {
      for (std::string_view legacy : kLegacyImageStores) {
        if (key.starts_with(legacy)) store->remove(key);
      }
    }
  }
  log::info("[SpriteDiskCache] Limpeza preventiva de bancos legados do SSD concluída.");
}
namespace {

// Yields type_animKey_start_end_ followed by the crop as sx,sy,sw,sh. The last underscore stays
// even without a crop. The type comes first, so a prefix can select its keys.
void appendRange(std::string& out, const ImageKeyParts& p) {
  out.append(p.type).append("_").append(p.animKey).append("_");
  out.append(std::to_string(p.sliceStart)).append("_").append(std::to_string(p.sliceEnd));
  out.append("_");
  if (p.crop) {
    out.append(std::to_string(p.crop->sx)).append(",").append(std::to_string(p.crop->sy));
    out.append(",").append(std::to_string(p.crop->sw)).append(",");
    out.append(std::to_string(p.crop->sh));
  }
}

// Scales that round to the same hundredth share a key: 1.001 and 1.004 both give 100.
std::string hundredths(double v) {
  return std::to_string(std::lround(v * 100));
}

}  // namespace

std::string spriteKey(const ImageKeyParts& parts) {
  std::string key;
  key.reserve(64);
  appendRange(key, parts);
  key.append("_").append(std::to_string(parts.heading));
  key.append("_").append(hundredths(parts.scale));
  return key;
}

std::string shadowKey(const ImageKeyParts& parts, double pitchDeg, double sunAngle,
                      double sunSlant) {
  std::string key = spriteKey(parts);
  key.append("_p").append(std::to_string(std::lround(pitchDeg)));
  // The sun's angle snaps to 15 degree steps, so 52 becomes 45 and 53 becomes 60; a slowly moving
  // sun reuses a shadow until the next step.
  key.append("_s").append(std::to_string(std::lround(sunAngle / 15) * 15));
  key.append("_").append(std::to_string(std::lround(sunSlant * 10)));
  return key;
}

// Leaves out heading, scale and sun, so shadows differing only in those share one key.
std::string lastShadowKey(const ImageKeyParts& parts) {
  std::string key;
  appendRange(key, parts);
  return key;
}

std::string staticPropKey(std::string_view type, double scale) {
  std::string key(type);
  // A bush at scale 1 is "bush", at 1.5 "bush@150"; eraseType() relies on the '@'.
  if (std::abs(scale - 1) > 1e-9) key.append("@").append(hundredths(scale));
  return key;
}

// ---- ImageLru ----

const BakedImage* ImageLru::find(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // A hit becomes the newest entry. Splicing keeps list iterators valid, so the index needs no
  // update.
  entries_.splice(entries_.end(), entries_, it->second);
  return &it->second->image;
}

bool ImageLru::insert(const std::string& key, BakedImage image) {
  // The old image goes before the size check, so a replacement that is too large leaves the key
  // without any image.
  if (auto it = index_.find(key); it != index_.end()) erase(it->second);
  if (image.bytes() > maxBytes_) return false;
  bytes_ += image.bytes();
  entries_.push_back({key, std::move(image)});
  index_[key] = std::prev(entries_.end());
  evictOver();
  return true;
}

void ImageLru::evictOver() {
  while (!entries_.empty() && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
    erase(entries_.begin());
  }
}

void ImageLru::erase(std::list<Entry>::iterator it) {
  // The size and key are read from the node, so the node itself must go last.
  bytes_ -= it->image.bytes();
  index_.erase(it->key);
  entries_.erase(it);
}

size_t ImageLru::eraseWithPrefix(std::string_view prefix) {
  size_t n = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Taken first, since erasing invalidates `it`.
    auto next = std::next(it);
    if (std::string_view(it->key).starts_with(prefix)) {
      erase(it);
      ++n;
    }
    it = next;
  }
  return n;
}

// Goes from the oldest on and skips what `keep` claims, so more than maxEntries can remain.
void ImageLru::trimTo(size_t maxEntries, const std::function<bool(const std::string&)>& keep) {
  for (auto it = entries_.begin(); it != entries_.end() && entries_.size() > maxEntries;) {
    auto next = std::next(it);
    if (!keep(it->key)) erase(it);
    it = next;
  }
}

void ImageLru::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

size_t ImageLru::capacityFor(size_t imageBytes) const {
  // Avoids dividing by zero. Otherwise the tighter limit wins: 1000 bytes hold 3 images of 300, if
  // that many entries are allowed.
  if (imageBytes == 0) return maxEntries_;
  return std::min(maxEntries_, maxBytes_ / imageBytes);
}

// ---- StaticPropCache ----

void StaticPropCache::beginFrame(double zoom, double pitchDeg) {
  // Rounded so that a zoom change too small to reach another hundredth keeps the images.
  const std::pair<long, long> now{std::lround(zoom * 100), std::lround(pitchDeg)};
  if (builtFor_ != now) images_.clear();
  builtFor_ = now;
}

const StaticPropCache::Images* StaticPropCache::find(const std::string& key) const {
  auto it = images_.find(key);
  return it == images_.end() ? nullptr : &it->second;
}

const StaticPropCache::Images& StaticPropCache::insert(const std::string& key, Images images) {
  return images_[key] = std::move(images);
}

size_t StaticPropCache::eraseType(std::string_view type) {
  return std::erase_if(images_, [&](const auto& kv) {
    std::string_view key = kv.first;
    // Erasing "bush" takes "bush" and "bush@150" but leaves "bushes".
    return key == type ||
           (key.starts_with(type) && key.size() > type.size() && key[type.size()] == '@');
  });
}

size_t StaticPropCache::bytes() const {
  size_t total = 0;
  for (const auto& [key, images] : images_) {
    for (const auto& image : images) total += image.bytes();
  }
  return total;
}

int StaticPropCache::imageIndex(double screenHeading) {
  // One of eight views, 45 degrees apart. The mask wraps both ways: 350 rounds to 8 and gives 0,
  // while -45 gives 7.
  return static_cast<int>(std::lround(screenHeading / 45)) & 7;
}

// ---- ShadowBakeBudget ----

bool ShadowBakeBudget::tryBake(std::string_view type, std::string_view animKey, bool prewarming) {
  // Prewarming and priority shadows always pass and use up none of the allowance; the others get
  // false once it is spent.
  if (prewarming || isShadowPriority(type, animKey)) return true;
  if (used_ >= perFrame_) return false;
  ++used_;
  return true;
}

}  // namespace tw::render
