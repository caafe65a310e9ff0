// Argument tables of the host commands and their validation. Every command declares its named
// arguments; a call is checked against the table before the command body runs, so bodies may read
// their arguments without further checks.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tw::host {

enum class ArgType {
  Boolean,
  Text,
  TextOrNull,    // absent counts as null
  UInt64OrNull,  // a whole JSON number in 0 ... 2^64-1, or null / absent
};

struct ArgSpec {
  std::string_view name;
  ArgType type;
};

// Checks `args` (an object, or null for no arguments) against the table. Extra keys are ignored.
// Returns the rejection text, naming the command and the argument, or nullopt when valid.
std::optional<std::string> validateArgs(std::string_view command, std::span<const ArgSpec> table,
                                        const nlohmann::json& args);

// Readers for validated arguments.
bool boolArg(const nlohmann::json& args, std::string_view name);
std::string textArg(const nlohmann::json& args, std::string_view name);
std::optional<std::string> optionalTextArg(const nlohmann::json& args, std::string_view name);
std::optional<uint64_t> optionalUInt64Arg(const nlohmann::json& args, std::string_view name);

}  // namespace tw::host
