/*
 * Paints a deferred stack on its first read and keeps the result for every copy of the reference.
 * Copies share one Pending, which runs the painter under call_once and then publishes the stack
 * through an atomic pointer. A reference made from a finished stack has no Pending and returns its
 * pointer directly.
 */
#include "game/models/stack_ref.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "common/log.h"

namespace tw::models {

struct StackRef::Pending {
  Painter painter;
  StackOutline outline;
  std::once_flag once;
  std::shared_ptr<const StackData> stack;
  // Set once `stack` is complete; readers that see it need no lock.
  std::atomic<const StackData*> ready{nullptr};

  const StackData* get() {
    if (const StackData* done = ready.load(std::memory_order_acquire)) return done;
    std::call_once(once, [this] {
      // An exception leaving call_once would let the next reader run the painter again, so
      // failures end here.
      try {
        stack = painter();
      } catch (const std::exception& e) {
        log::error("[Modelos] Erro ao gerar o modelo " + outline.id + ": " + e.what());
      } catch (...) {
        log::error("[Modelos] Erro ao gerar o modelo " + outline.id);
      }
      if (!stack) {
        // A model that could not be painted draws nothing and blocks nothing, at its size.
        auto empty = std::make_shared<StackData>();
        empty->id = outline.id;
        empty->category = outline.category;
        empty->width = outline.width;
        empty->height = outline.height;
        stack = std::move(empty);
      }
      painter = nullptr;  // whatever it captured is no longer needed
      // Comes after `stack` is filled: the release store pairs with the acquire loads, so whoever
      // sees the pointer sees the whole stack.
      ready.store(stack.get(), std::memory_order_release);
    });
    return ready.load(std::memory_order_acquire);
  }
};

StackRef::StackRef(std::shared_ptr<const StackData> stack) : stack_(std::move(stack)) {}

StackRef StackRef::deferred(Painter painter, StackOutline outline) {
  StackRef ref;
  ref.pending_ = std::make_shared<Pending>();
  ref.pending_->painter = std::move(painter);
  ref.pending_->outline = std::move(outline);
  return ref;
}

const StackData* StackRef::get() const {
  if (pending_) return pending_->get();
  return stack_.get();
}

std::shared_ptr<const StackData> StackRef::shared() const {
  if (!pending_) return stack_;
  // Paints or waits first; `stack` is not written again afterwards, so it can be copied without a
  // lock.
  pending_->get();
  return pending_->stack;
}

bool StackRef::painted() const {
  return !pending_ || pending_->ready.load(std::memory_order_acquire) != nullptr;
}

}  // namespace tw::models
