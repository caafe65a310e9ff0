// Prewarming of the stack images behind the preload splash. The renderer implements it; the game
// runs without one (the splash then ends at once).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw::render {

class Prewarmer {
 public:
  // percent 0..100; status is empty when the step has no text of its own.
  using Progress = std::function<void(int percent, std::string_view status)>;
  // error is set when prewarming failed.
  using Done = std::function<void(const std::optional<std::string>& error)>;

  virtual ~Prewarmer() = default;
  // Starts prewarming every heading of every model. Both callbacks run on the main thread.
  virtual void prewarmAllAngles(Progress progress, Done done) = 0;
  // Stops prewarming; afterwards neither callback runs.
  virtual void stopPrewarming() = 0;
};

}  // namespace tw::render
