#include "server/id_sequence.h"

#include <algorithm>
#include <optional>

#include "server/store.h"

namespace tw::server {

IdSequence::IdSequence(ServerStore* store, std::string name, int64_t epochMs, int64_t blockSize)
    : store_(store), name_(std::move(name)), blockSize_(std::max<int64_t>(1, blockSize)) {
  next_ = end_ = fallback_ = std::max<int64_t>(1, epochMs);
}

int64_t IdSequence::next() {
  if (next_ >= end_) {
    if (const std::optional<int64_t> first =
            store_ ? store_->reserveNumbers(name_, blockSize_) : std::nullopt) {
      next_ = *first;
      end_ = *first + blockSize_;
    } else {
      // No store: the clock's numbers, never the store's, which a later run may still hand out.
      next_ = std::max(next_, fallback_);
      end_ = next_ + blockSize_;
    }
  }
  return next_++;
}

}  // namespace tw::server
