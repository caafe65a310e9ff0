// Captures the status lines written while it lives (tests only), keeping them out of the output.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log.h"

namespace tw::test {

class LogCapture {
 public:
  struct Line {
    log::Level level;
    std::string text;
  };

  LogCapture()
      : previous_(log::setSink([this](log::Level level, std::string_view text) {
          lines_.push_back({level, std::string(text)});
        })) {}
  ~LogCapture() { log::setSink(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) out.push_back(l.text);
    return out;
  }
  // The texts of the lines of one level.
  std::vector<std::string> texts(log::Level level) const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
      if (l.level == level) out.push_back(l.text);
    }
    return out;
  }

 private:
  std::vector<Line> lines_;
  log::Sink previous_;
};

}  // namespace tw::test
