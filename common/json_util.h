// JSON helpers for messages and settings. A field can be absent, an explicit null or a value, and
// the three survive a round trip: absent fields are omitted when writing, explicit nulls are kept.
// Include this only from .cpp files (nlohmann/json is heavy); headers use nlohmann/json_fwd.hpp.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tw::json {

using Json = nlohmann::json;

template <class T>
class Field {
 public:
  enum class State { Absent, Null, Value };

  Field() = default;
  Field(T value) : state_(State::Value), value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Field null() {
    Field f;
    f.state_ = State::Null;
    return f;
  }

  State state() const { return state_; }
  bool isAbsent() const { return state_ == State::Absent; }
  bool isNull() const { return state_ == State::Null; }
  bool hasValue() const { return state_ == State::Value; }
  const T& value() const { return *value_; }
  T valueOr(T fallback) const { return hasValue() ? *value_ : std::move(fallback); }
  bool operator==(const Field&) const = default;

 private:
  State state_ = State::Absent;
  std::optional<T> value_;
};

// Whether a JSON value holds a T without conversion surprises (no bool from numbers, no number
// from text).
template <class T>
bool holds(const Json& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v.is_boolean();
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_integer()) return true;
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    return d == static_cast<double>(static_cast<long long>(d));
  } else if constexpr (std::is_floating_point_v<T>) {
    return v.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.is_string();
  } else {
    return true;
  }
}

// Reads obj[key]: Absent when the key is missing (or obj is not an object) or the value has
// another type, Null for an explicit null.
template <class T>
Field<T> read(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  if (it->is_null()) return Field<T>::null();
  if (!holds<T>(*it)) return {};
  return Field<T>(it->template get<T>());
}

template <class T>
T getOr(const Json& obj, std::string_view key, T fallback) {
  return read<T>(obj, key).valueOr(std::move(fallback));
}

template <class T>
void write(Json& obj, std::string_view key, const Field<T>& field) {
  switch (field.state()) {
    case Field<T>::State::Absent:
      break;
    case Field<T>::State::Null:
      obj[std::string(key)] = nullptr;
      break;
    case Field<T>::State::Value:
      obj[std::string(key)] = field.value();
      break;
  }
}

// Parses without throwing; nullopt on malformed text.
inline std::optional<Json> parse(std::string_view text) {
  Json v = Json::parse(text.begin(), text.end(), nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

}  // namespace tw::json
