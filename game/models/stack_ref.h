// A model's stack as its owner holds it: either painted already, or painted the first time anyone
// reads it (on whichever thread asks first; others asking meanwhile wait for the finished stack,
// so no reader ever sees a half-painted model). Copies share the one stack.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "game/models/stack.h"

namespace tw::models {

// What a deferred stack is known to be before it is painted: it stands in for the stack when the
// painter fails (an empty stack of this size, with the failure logged).
struct StackOutline {
  std::string id;
  std::string category;
  int width = 32;
  int height = 32;
};

class StackRef {
 public:
  using Painter = std::function<std::shared_ptr<const StackData>()>;

  StackRef() = default;
  StackRef(std::nullptr_t) {}                        // NOLINT: reads like the pointer it replaces
  StackRef(std::shared_ptr<const StackData> stack);  // NOLINT: a painted stack converts implicitly
  // A stack painted by `painter` on first use.
  static StackRef deferred(Painter painter, StackOutline outline);

  // The stack, painting it first when it is not yet painted; null only for an empty reference.
  const StackData* get() const;
  std::shared_ptr<const StackData> shared() const;
  operator std::shared_ptr<const StackData>() const { return shared(); }  // NOLINT
  const StackData* operator->() const { return get(); }
  const StackData& operator*() const { return *get(); }
  // Whether there is a stack, painted or not; never paints.
  explicit operator bool() const { return stack_ || pending_; }
  // Whether reading the stack would return at once.
  bool painted() const;
  // Paints the stack unless it is painted already (or being painted: then waits for it).
  void paint() const { get(); }

  // The same for every copy of one reference, null for an empty one; never paints.
  const void* identity() const {
    return pending_ ? static_cast<const void*>(pending_.get()) : stack_.get();
  }

  friend bool operator==(const StackRef& a, const StackRef& b) {
    return a.stack_ == b.stack_ && a.pending_ == b.pending_;
  }

 private:
  struct Pending;
  std::shared_ptr<const StackData> stack_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace tw::models
