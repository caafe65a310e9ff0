// The table of files compiled into the executable: path -> brotli-compressed bytes, with the
// uncompressed size and a hash per entry. Generated at build time by tools/asset_packer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct AssetRecord {
  std::string_view path;    // begins with "/", e.g. "/fonts/orbitron-latin-700-normal.woff"
  uint64_t offset;          // into the blob
  uint64_t compressedSize;  // brotli stream length
  uint64_t size;            // decompressed length
  uint64_t hash;            // fnv1a64 of the decompressed bytes
};

// 64-bit FNV-1a, the hash stored per entry.
uint64_t fnv1a64(const uint8_t* data, size_t size);

// A path may be looked up only when it begins with "/" and has no "." or ".." segment, no
// backslash and no NUL; anything else is never found.
bool isValidAssetPath(std::string_view path);

// Content type served for a path, by extension.
std::string_view contentTypeFor(std::string_view path);

class AssetTable {
 public:
  // records must be sorted by path (the packer writes them so).
  AssetTable(std::span<const AssetRecord> records, const uint8_t* blob)
      : records_(records), blob_(blob) {}

  const AssetRecord* find(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path) != nullptr; }
  // The decompressed bytes; nullopt when the path is not in the table or the entry is damaged
  // (its size or hash does not match).
  std::optional<std::vector<uint8_t>> read(std::string_view path) const;
  std::optional<std::string> readText(std::string_view path) const;
  std::span<const AssetRecord> records() const { return records_; }

 private:
  std::span<const AssetRecord> records_;
  const uint8_t* blob_;
};

// The game's own assets (assets/ served from "/", data/ from "/data/").
const AssetTable& gameAssets();

}  // namespace tw
