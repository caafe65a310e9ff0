// Running numbers for ids that must never be handed out twice, not even by a later run of the
// server: a client remembers the ids of cars that were taken or destroyed and never shows them
// again. With a store the numbers come from it in blocks (what a run leaves of its last block is
// skipped by the next); without one, or when the store fails, they start at the clock's epoch
// milliseconds, which a later run is past as long as a run draws fewer than one number a
// millisecond on average.
#pragma once

#include <cstdint>
#include <string>

namespace tw::server {

class ServerStore;

class IdSequence {
 public:
  // `name` is the sequence's key in the store.
  IdSequence(ServerStore* store, std::string name, int64_t epochMs, int64_t blockSize = 32);
  int64_t next();

 private:
  ServerStore* store_;
  std::string name_;
  int64_t blockSize_;
  int64_t next_ = 0;
  int64_t end_ = 0;       // first number past the block in hand
  int64_t fallback_ = 0;  // the epoch milliseconds of the start
};

}  // namespace tw::server
