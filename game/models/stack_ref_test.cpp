// A stack painted on first use: painted once whoever asks and however many ask at once, never
// seen half-painted, and a painter's failure leaves an empty stack of the stated size.
#include "game/models/stack_ref.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tw::models {
namespace {

// A 3-layer stack that takes a moment to paint, counting its paintings.
StackRef slowStack(std::atomic<int>& paintings) {
  // The painter keeps a reference to the counter, so the counter must outlive any painting.
  return StackRef::deferred(
      [&paintings] {
        ++paintings;
        // Long enough for other readers to arrive while the painting is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto stack = std::make_shared<StackData>();
        stack->width = 12;
        stack->height = 7;
        stack->slices.assign(3, StackSlice(12, 7));
        return std::shared_ptr<const StackData>(stack);
      },
      {"slow", "props", 12, 7});
}

TEST(StackRef, NothingIsPaintedUntilTheStackIsRead) {
  std::atomic<int> paintings = 0;
  const StackRef stack = slowStack(paintings);
  // Copied before any painting, so the checks below show that both share one pending stack.
  const StackRef copy = stack;
  EXPECT_TRUE(static_cast<bool>(copy));
  EXPECT_FALSE(copy.painted());
  EXPECT_EQ(copy.identity(), stack.identity());
  // The checks up to here must not read the stack; the arrow on the next line is what paints it.
  EXPECT_EQ(paintings, 0);
  EXPECT_EQ(copy->layerCount(), 3);
  EXPECT_TRUE(stack.painted());
  EXPECT_EQ(stack.get(), copy.get());
  EXPECT_EQ(stack.shared().get(), copy.get());
  EXPECT_EQ(paintings, 1);
}

TEST(StackRef, ReadersAtOnceWaitForOnePaintingAndSeeItWhole) {
  std::atomic<int> paintings = 0;
  const StackRef stack = slowStack(paintings);
  // Sized up front so that each thread writes only its own element and needs no lock.
  std::vector<const StackData*> seen(8, nullptr);
  std::vector<int> layers(8, 0);
  {
    // jthread joins when destroyed, so the end of this block waits for all readers before the
    // results are checked.
    std::vector<std::jthread> readers;
    for (size_t i = 0; i < seen.size(); ++i) {
      readers.emplace_back([&, i] {
        seen[i] = stack.get();
        layers[i] = seen[i]->layerCount();
      });
    }
  }
  EXPECT_EQ(paintings, 1);
  for (size_t i = 0; i < seen.size(); ++i) {
    // The same address for all 8 readers, not merely equal contents.
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(layers[i], 3);
  }
}

TEST(StackRef, AFailedPaintingLeavesAnEmptyStackOfTheStatedSize) {
  int paintings = 0;
  // The lambda only throws, so without its stated return type it would return void and not fit
  // Painter.
  const StackRef stack = StackRef::deferred(
      [&paintings]() -> std::shared_ptr<const StackData> {
        ++paintings;
        throw std::runtime_error("broken recipe");
      },
      {"broken", "building", 120, 90});
  // Stops the test on null, since the lines below dereference the stack.
  ASSERT_NE(stack.get(), nullptr);
  EXPECT_EQ(stack->id, "broken");
  EXPECT_EQ(stack->category, "building");
  EXPECT_EQ(stack->width, 120);
  EXPECT_EQ(stack->height, 90);
  EXPECT_EQ(stack->layerCount(), 0);
  stack.paint();
  EXPECT_EQ(paintings, 1);
}

TEST(StackRef, APaintedStackAndAnEmptyReferenceNeedNoPainting) {
  auto painted = std::make_shared<const StackData>();
  const StackRef ready = painted;
  EXPECT_TRUE(ready.painted());
  EXPECT_EQ(ready.get(), painted.get());
  const StackRef none;
  EXPECT_FALSE(static_cast<bool>(none));
  EXPECT_EQ(none.get(), nullptr);
  // nullptr converts to an empty reference, and two empty references compare equal.
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace tw::models
