// The HUD: the panels drawn over the world, in the order they were added (later ones on top).
// A panel registers once where it is built; the HUD step of the frame loop draws them all.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tw::game {

class Hud {
 public:
  using Panel = std::function<void()>;

  void add(std::string id, Panel draw) { panels_.push_back({std::move(id), std::move(draw)}); }
  void draw() const {
    for (const auto& panel : panels_) panel.draw();
  }

 private:
  struct Entry {
    std::string id;
    Panel draw;
  };
  std::vector<Entry> panels_;
};

}  // namespace tw::game
