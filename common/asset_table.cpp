/*
 * Serves files packed into one blob, found by path and stored Brotli-compressed. A lookup checks
 * the path, then binary-searches the records, so they must stay sorted by path in byte order. A
 * read decompresses the record's slice of the blob into a fresh buffer and compares length and
 * hash before returning it. An unknown path and a damaged entry both give an empty optional.
 */
#include "common/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace tw {

uint64_t fnv1a64(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    // XOR before multiply makes this FNV-1a; the other order gives different hashes, and unpack
    // would then reject entries. The product wraps modulo 2^64.
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

bool isValidAssetPath(std::string_view path) {
  if (path.size() < 2 || path.front() != '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 1;
  // The `<=` lets a trailing slash be seen: for "/a/" start reaches 3, the size, and the empty
  // last segment is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [ext, type] : kTypes) {
    // Case-sensitive suffix match: "/a.PNG" gets the fallback type.
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
  }
  return "application/octet-stream";
}

const AssetRecord* AssetTable::find(std::string_view path) const {
  if (!isValidAssetPath(path)) return nullptr;
  auto it = std::lower_bound(records_.begin(), records_.end(), path,
                             [](const AssetRecord& r, std::string_view p) { return r.path < p; });
  // lower_bound may stop at a neighbour: with "/a" and "/c" stored, "/b" lands on "/c".
  if (it == records_.end() || it->path != path) return nullptr;
  return &*it;
}

namespace {

// Unpacks a record into `out` (resized to fit); false when the entry is damaged.
template <class Bytes>
bool unpack(const AssetRecord& record, const uint8_t* blob, Bytes& out) {
  // One spare byte: a stream that decodes longer than recorded is caught as damaged.
  out.resize(record.size + 1);
  // In: the buffer's capacity; out: the bytes written.
  size_t decodedSize = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(record.compressedSize, blob + record.offset, &decodedSize,
                              reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != record.size) return false;
  out.resize(decodedSize);
  // The hash covers the unpacked bytes, not the compressed ones.
  return fnv1a64(reinterpret_cast<const uint8_t*>(out.data()), out.size()) == record.hash;
}

}  // namespace

std::optional<std::vector<uint8_t>> AssetTable::read(std::string_view path) const {
  const AssetRecord* record = find(path);
  if (!record) return std::nullopt;
  std::vector<uint8_t> out;
  if (!unpack(*record, blob_, out)) return std::nullopt;
  return out;
}

std::optional<std::string> AssetTable::readText(std::string_view path) const {
  // Straight into the text: a large document is not copied once more.
  const AssetRecord* record = find(path);
  if (!record) return std::nullopt;
  std::string out;
  if (!unpack(*record, blob_, out)) return std::nullopt;
  return out;
}

}  // namespace tw
