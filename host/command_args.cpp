/*
 * Checks a command's JSON arguments against its table and reads them back as C++ values.
 * validateArgs goes through the table in order and returns the text for the first mismatch, and
 * the readers count on that check having passed. Both sides look values up through findArg, so an
 * absent key and an explicit null mean the same everywhere.
 */
#include "host/command_args.h"

#include <nlohmann/json.hpp>

namespace tw::host {
namespace {

using Json = nlohmann::json;

// The pointer refers into args and lasts only as long as that object. Null args give nullptr for
// every name, just as an empty object does.
const Json* findArg(const Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

// Floats are refused even when whole: a lobby id that arrives as a float has lost precision or is
// out of range (2^64 and above parse as floats).
bool isUInt64(const Json& v) {
  // Tested first because values above the int64_t maximum, such as 18446744073709551615, fit only
  // the unsigned form. The signed test below accepts a non-negative number stored as signed.
  if (v.is_number_unsigned()) return true;
  return v.is_number_integer() && v.get<int64_t>() >= 0;
}

std::string_view expected(ArgType type) {
  switch (type) {
    case ArgType::Boolean:
      return "um booleano";
    case ArgType::Text:
      return "um texto";
    case ArgType::TextOrNull:
      return "um texto ou null";
    case ArgType::UInt64OrNull:
      return "um inteiro sem sinal de 64 bits ou null";
  }
  return "";
}

bool required(ArgType type) {
  return type == ArgType::Boolean || type == ArgType::Text;
}

bool matches(ArgType type, const Json& v) {
  switch (type) {
    case ArgType::Boolean:
      return v.is_boolean();
    case ArgType::Text:
    case ArgType::TextOrNull:
      return v.is_string();
    case ArgType::UInt64OrNull:
      return isUInt64(v);
  }
  return false;
}

}  // namespace

std::optional<std::string> validateArgs(std::string_view command, std::span<const ArgSpec> table,
                                        const nlohmann::json& args) {
  if (!args.is_null() && !args.is_object()) {
    return std::string(command) + ": os argumentos devem ser um objeto";
  }
  for (const ArgSpec& spec : table) {
    const Json* value = findArg(args, spec.name);
    const std::string where =
        std::string(command) + ": argumento '" + std::string(spec.name) + "' ";
    // An absent optional argument is valid and has no value to type-check.
    if (!value) {
      if (required(spec.type)) return where + "ausente";
      continue;
    }
    if (!matches(spec.type, *value)) return where + "deve ser " + std::string(expected(spec.type));
  }
  return std::nullopt;
}

bool boolArg(const nlohmann::json& args, std::string_view name) {
  // Dereferences without a null test, so the argument must be of a required type and already
  // validated.
  return findArg(args, name)->get<bool>();
}

std::string textArg(const nlohmann::json& args, std::string_view name) {
  return findArg(args, name)->get<std::string>();
}

std::optional<std::string> optionalTextArg(const nlohmann::json& args, std::string_view name) {
  const Json* v = findArg(args, name);
  if (!v) return std::nullopt;
  return v->get<std::string>();
}

std::optional<uint64_t> optionalUInt64Arg(const nlohmann::json& args, std::string_view name) {
  const Json* v = findArg(args, name);
  if (!v) return std::nullopt;
  return v->get<uint64_t>();
}

}  // namespace tw::host
