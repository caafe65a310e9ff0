// A scripted HostBridge for tests. Each command answers with its scripted results in order (the
// last one repeats); unscripted commands reject with "unknown command". As with the real bridge,
// completions never run inline: they wait until the test calls runPending().
#pragma once

#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/host_bridge.h"

namespace tw::test {

class FakeHostBridge final : public host::HostBridge {
 public:
  struct Call {
    std::string name;
    nlohmann::json args;
  };

  void script(std::string_view name, host::CommandResult result) {
    scripts_[std::string(name)].push_back(std::move(result));
  }
  void resolveWith(std::string_view name, const nlohmann::json& value) {
    script(name, host::CommandResult::resolve(value.dump()));
  }
  void rejectWith(std::string_view name, std::string text) {
    script(name, host::CommandResult::reject(std::move(text)));
  }

  void invoke(std::string_view name, const nlohmann::json& args,
              host::CommandCallback done) override {
    calls_.push_back({std::string(name), args});
    if (done) pending_.emplace_back(std::move(done), answer(name));
  }

  // Runs the completions queued so far, in call order; returns how many ran.
  size_t runPending() {
    auto batch = std::exchange(pending_, {});
    for (auto& [done, result] : batch) done(result);
    return batch.size();
  }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> callNames() const {
    std::vector<std::string> names;
    for (const Call& c : calls_) names.push_back(c.name);
    return names;
  }

 private:
  host::CommandResult answer(std::string_view name) {
    auto it = scripts_.find(name);
    if (it == scripts_.end() || it->second.empty()) {
      return host::CommandResult::reject("unknown command");
    }
    host::CommandResult result = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return result;
  }

  std::map<std::string, std::deque<host::CommandResult>, std::less<>> scripts_;
  std::vector<Call> calls_;
  std::deque<std::pair<host::CommandCallback, host::CommandResult>> pending_;
};

}  // namespace tw::test
