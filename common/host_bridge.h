// The host command bridge: the only way the launcher and the game reach native code.
// invoke() names a command and passes a JSON object of named arguments; the completion runs later
// on the main thread (never inline) with the command's result encoded as JSON text, or with a
// plain-text rejection.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tw::host {

struct CommandResult {
  bool ok = false;
  std::string valueJson = "null";  // the resolved value, as JSON text, when ok
  std::string error;               // the rejection text, when not ok

  static CommandResult resolve(std::string json = "null") { return {true, std::move(json), {}}; }
  static CommandResult reject(std::string text) { return {false, "null", std::move(text)}; }
};

using CommandCallback = std::function<void(const CommandResult&)>;

class HostBridge {
 public:
  virtual ~HostBridge() = default;
  // Starts a command. `done` (may be empty) runs on the main thread when the command resolves or
  // rejects; commands that end the program never call it.
  virtual void invoke(std::string_view name, const nlohmann::json& args, CommandCallback done) = 0;
};

}  // namespace tw::host
