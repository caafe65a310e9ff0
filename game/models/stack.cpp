/*
 * Packs painted images into layers that share storage, and turns layers back into images. Adding
 * an image finds the box of its non-zero pixels, cuts that part into tiles, looks each tile up in
 * a pool by hash and records the ids in an index, which equal layers share too. Ids are positions
 * in a pool that only ever grows at its end, so layers already taken stay valid while more images
 * are added.
 */
#include "game/models/stack.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace tw::models {
namespace {

constexpr int kTile = StackSlice::kTile;
constexpr int kTilePixels = kTile * kTile;

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// The hash only narrows the search: both callers compare the contents before sharing. Words are
// mixed in pairs, so an odd count, as in the 3-entry index of a 24 x 8 image, leaves a last word
// to mix alone.
uint64_t hashWords(const uint32_t* p, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i + 1 < n; i += 2) h = mix(h, (uint64_t{p[i]} << 32) | p[i + 1]);
  if (n % 2) h = mix(h, p[n - 1]);
  return h;
}

}  // namespace

struct SlicePacker::State {
  // Each non-empty layer holds this pointer too, so the pool outlives the packer.
  std::shared_ptr<std::vector<uint32_t>> tiles = std::make_shared<std::vector<uint32_t>>();
  // Tile ids by the hash of their pixels; several ids may share a hash.
  std::unordered_multimap<uint64_t, uint32_t> tileIds;
  // Tile indexes handed out by the hash of their entries, for layers that repeat.
  std::unordered_multimap<uint64_t, std::shared_ptr<const std::vector<uint32_t>>> indexes;
  std::vector<StackSlice> layers;

  uint32_t tileId(const std::array<uint32_t, kTilePixels>& px) {
    const uint64_t h = hashWords(px.data(), px.size());
    for (auto [it, end] = tileIds.equal_range(h); it != end; ++it) {
      if (std::equal(px.begin(), px.end(), tiles->begin() + size_t{it->second} * kTilePixels)) {
        return it->second;
      }
    }
    // Read before the append: a pool of 128 pixels holds tiles 0 and 1, so the new one becomes 2.
    const auto id = static_cast<uint32_t>(tiles->size() / kTilePixels);
    tiles->insert(tiles->end(), px.begin(), px.end());
    tileIds.emplace(h, id);
    return id;
  }

  std::shared_ptr<const std::vector<uint32_t>> shareIndex(std::vector<uint32_t> index) {
    const uint64_t h = hashWords(index.data(), index.size());
    for (auto [it, end] = indexes.equal_range(h); it != end; ++it) {
      if (*it->second == index) return it->second;
    }
    auto shared = std::make_shared<const std::vector<uint32_t>>(std::move(index));
    indexes.emplace(h, shared);
    return shared;
  }
};

SlicePacker::SlicePacker() : state_(std::make_unique<State>()) {}
SlicePacker::~SlicePacker() = default;

void SlicePacker::add(const Slice& image) {
  StackSlice out(image.width, image.height);
  // The box of non-zero pixels.
  int x0 = image.width, x1 = -1, y0 = image.height, y1 = -1;
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
    const uint32_t* end = row + image.width;
    const uint32_t* first = std::find_if(row, end, [](uint32_t p) { return p != 0; });
    if (first == end) continue;
    // The row has a non-zero pixel, so the backward scan stops at `first` at the latest.
    const uint32_t* last = end - 1;
    while (*last == 0) --last;
    x0 = std::min(x0, static_cast<int>(first - row));
    x1 = std::max(x1, static_cast<int>(last - row));
    y0 = std::min(y0, y);
    y1 = y;
  }
  // Still -1 when nothing was painted: the layer keeps its 0 x 0 box and null index, and at()
  // returns 0 before reading either.
  if (x1 >= 0) {
    out.boxX_ = x0, out.boxY_ = y0, out.boxW_ = x1 - x0 + 1, out.boxH_ = y1 - y0 + 1;
    // Rounded up, so a width of 12 takes 2 tiles.
    out.tilesW_ = (image.width + kTile - 1) / kTile;
    const int tilesH = (image.height + kTile - 1) / kTile;
    std::vector<uint32_t> index(static_cast<size_t>(out.tilesW_) * tilesH, StackSlice::kNoTile);
    std::array<uint32_t, kTilePixels> px{};
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty) {
      for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
        // Edge tiles copy fewer than 8 x 8 pixels; without clearing, the rest would hold the
        // previous tile's pixels and equal tiles would not match.
        px.fill(0);
        bool any = false;
        const int w = std::min(kTile, image.width - tx * kTile);
        const int h = std::min(kTile, image.height - ty * kTile);
        for (int y = 0; y < h; ++y) {
          const uint32_t* src =
              image.pixels.data() + static_cast<size_t>(ty * kTile + y) * image.width + tx * kTile;
          for (int x = 0; x < w; ++x) {
            px[y * kTile + x] = src[x];
            any |= src[x] != 0;
          }
        }
        // A blank tile inside the box, as in the middle of a ring of wall, keeps kNoTile.
        if (any) index[static_cast<size_t>(ty) * out.tilesW_ + tx] = state_->tileId(px);
      }
    }
    out.index_ = state_->shareIndex(std::move(index));
    out.tiles_ = state_->tiles;
  }
  state_->layers.push_back(std::move(out));
}

std::vector<StackSlice> SlicePacker::take() {
  // Only the list of layers is emptied; tiles and indexes remain for later images to reuse.
  return std::exchange(state_->layers, {});
}

std::vector<StackSlice> packSlices(const std::vector<Slice>& images) {
  SlicePacker packer;
  for (const Slice& image : images) packer.add(image);
  return packer.take();
}

StackSlice::StackSlice(const Slice& image) {
  // add() pushes one layer even for a blank image, so front() always exists. The pool is this
  // layer's own.
  SlicePacker packer;
  packer.add(image);
  *this = std::move(packer.take().front());
}

Slice StackSlice::image() const {
  // Starts zeroed, so only the box needs copying.
  Slice out(width, height);
  for (int y = boxY_; y < boxY_ + boxH_; ++y) {
    for (int x = boxX_; x < boxX_ + boxW_; ++x) out.at(x, y) = at(x, y);
  }
  return out;
}

bool StackSlice::operator==(const StackSlice& o) const {
  // The box follows from the pixels, so different boxes mean different images, and outside equal
  // boxes both read 0.
  if (width != o.width || height != o.height || boxX_ != o.boxX_ || boxY_ != o.boxY_ ||
      boxW_ != o.boxW_ || boxH_ != o.boxH_) {
    return false;
  }
  // A shortcut only: layers from different packers can match with different ids, so they are
  // compared by pixel.
  if (index_ == o.index_ && tiles_ == o.tiles_) return true;
  for (int y = boxY_; y < boxY_ + boxH_; ++y) {
    for (int x = boxX_; x < boxX_ + boxW_; ++x) {
      if (at(x, y) != o.at(x, y)) return false;
    }
  }
  return true;
}

}  // namespace tw::models
