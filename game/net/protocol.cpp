/*
 * Turns the game's network messages into JSON text and back. The ordinary builders start from
 * message(), fill in fields and dump them through text(); the parsers read an object field by
 * field into a fresh struct and as a rule return nothing when a field breaks its type or bound.
 * Reduced player moves, the players of a welcome and traffic lists take a second path that appends
 * JSON text by hand with rounded numbers, and readPlainUpdate is a quick reader beside
 * parseUpdate. A change to a player field therefore has to be made on both paths.
 */
#include "game/net/protocol.h"

#include <simdjson.h>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/json_util.h"
#include "common/utf8.h"

namespace tw::net {

namespace {

// Readers: an absent field (or null, for values with a default) keeps the default and passes; a
// field of the wrong type, a number that is not finite or a text over its bound fails.
bool readNumber(const Json& m, std::string_view key, double& out) {
  // The result is stored only after the checks have passed, so a failed read leaves the caller's
  // default untouched.
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

// Unlike readNumber it fails on an absent or null field, since null is not a number. The finite
// check is left to readNumber.
bool requireNumber(const Json& m, std::string_view key, double& out) {
  auto it = m.find(key);
  if (it == m.end() || !it->is_number()) return false;
  return readNumber(m, key, out);
}

bool readBool(const Json& m, std::string_view key, bool& out) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

// The bound counts code points, not bytes, so accented letters do not shorten what may be sent.
bool readText(const Json& m, std::string_view key, std::string& out,
              size_t maxCodePoints = kMaxShortTextCodePoints) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  const auto& s = it->get_ref<const std::string&>();
  // The byte test comes first because it is cheap: a code point takes at most four bytes in UTF-8,
  // so with a bound of 64 a text over 256 bytes is refused without being counted.
  if (s.size() > maxCodePoints * 4 || utf8::length(s) > maxCodePoints) return false;
  out = s;
  return true;
}

// Here null has a meaning of its own: it clears the value, while an absent field leaves it as it
// was. The text goes through a local string, so a failed read does not touch the caller's value.
bool readOptionalText(const Json& m, std::string_view key, std::optional<std::string>& out,
                      size_t maxCodePoints = kMaxShortTextCodePoints) {
  auto it = m.find(key);
  if (it == m.end()) return true;
  if (it->is_null()) {
    out.reset();
    return true;
  }
  std::string s;
  if (!readText(m, key, s, maxCodePoints)) return false;
  out = std::move(s);
  return true;
}

// An id sent as text or as an integer.
std::optional<std::string> idText(const Json& v) {
  // Both 42 and "42" become the text "42", so ids can be compared as texts whichever way they were
  // sent. An empty or overlong text is no id.
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > kMaxShortTextCodePoints * 4 ||
        utf8::length(s) > kMaxShortTextCodePoints) {
      return std::nullopt;
    }
    return s;
  }
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A whole number may arrive written as a float: 12.0 becomes "12", while 12.5 is no id. The
    // limit of 9e15 stays below 2^53, up to which a double holds every whole number exactly, and
    // keeps the cast in range.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
      return std::to_string(static_cast<int64_t>(d));
    }
  }
  return std::nullopt;
}

// Absent leaves the value as it was, null clears it, and anything else must be a usable id or the
// read fails.
bool readOptionalId(const Json& m, std::string_view key, std::optional<std::string>& out) {
  auto it = m.find(key);
  if (it == m.end()) return true;
  if (it->is_null()) {
    out.reset();
    return true;
  }
  auto id = idText(*it);
  if (!id) return false;
  out = std::move(id);
  return true;
}

// The id has to be there: absent, null and empty values fail. A failure leaves the output alone,
// which lets callers try a second key afterwards.
bool readId(const Json& m, std::string_view key, std::string& out) {
  auto it = m.find(key);
  if (it == m.end()) return false;
  auto id = idText(*it);
  if (!id) return false;
  out = std::move(*id);
  return true;
}

// A nested value kept as JSON text; absent stays nullopt, null becomes "null".
bool readRaw(const Json& m, std::string_view key, std::optional<std::string>& out) {
  auto it = m.find(key);
  if (it == m.end()) return true;
  // Dumping the value again gives compact text, so the size bound applies without the spacing the
  // sender used.
  std::string text = it->dump();
  if (text.size() > kMaxTuningBytes) return false;
  out = std::move(text);
  return true;
}

// The kept text is parsed again so that it nests as JSON and not as a quoted string. Without a
// value no key is written at all; a text that does not parse is written as null.
void writeRaw(Json& j, const char* key, const std::optional<std::string>& raw) {
  if (!raw) return;
  auto v = json::parse(*raw);
  j[key] = v ? std::move(*v) : Json(nullptr);
}

// Unlike writeRaw, an empty optional still writes its key, as null, and the optional readers take
// that as clearing the field.
void writeOptional(Json& j, const char* key, const std::optional<std::string>& v) {
  if (v) {
    j[key] = *v;
  } else {
    j[key] = nullptr;
  }
}

// Builders start here because parseMessage refuses an object that has no text under "type".
Json message(std::string_view type) {
  Json j = Json::object();
  j["type"] = type;
  return j;
}

// Writes compact JSON. The replace handler puts a replacement character where a text holds broken
// UTF-8; the library's default is to throw, so one bad name could stop a whole message.
std::string text(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Tabs and line breaks count too, as they lie below 0x20. U+2028 and U+2029 are Unicode's line and
// paragraph separators.
bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

// Takes in wide and invisible spaces besides the ordinary one, so a name made up of nothing else
// is trimmed to an empty text.
bool isBlank(char32_t c) {
  return c == U' ' || c == 0xa0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200b) || c == 0xfeff;
}

// Works on whole code points, so the cut cannot split the bytes of a character. Control characters
// are dropped and not replaced: "a", a tab and "b" become "ab".
std::string trimmedAndCut(std::string_view in, size_t maxCodePoints) {
  std::vector<char32_t> cps;
  for (size_t pos = 0; pos < in.size();) {
    const char32_t c = utf8::decodeAt(in, pos);
    if (!isControl(c)) cps.push_back(c);
  }
  size_t begin = 0, end = cps.size();
  while (begin < end && isBlank(cps[begin])) ++begin;
  while (end > begin && isBlank(cps[end - 1])) --end;
  // Trimming comes before counting, so blanks at the front do not use up the limit. The cut can
  // leave a new blank at the end, hence the second trim: with a limit of 5, "abcd efg" is cut to
  // "abcd " and ends as "abcd".
  if (end - begin > maxCodePoints) {
    end = begin + maxCodePoints;
    while (end > begin && isBlank(cps[end - 1])) --end;
  }
  return utf8::encode(std::vector<char32_t>(cps.begin() + static_cast<std::ptrdiff_t>(begin),
                                            cps.begin() + static_cast<std::ptrdiff_t>(end)));
}

// Writes the state flat into the object, beside what it already holds, so that an update and a
// record share one layout. The keys must stay in step with readState, kPlainFields and
// kFieldCodecs.
void writeState(Json& j, const PlayerUpdate& u) {
  j["x"] = u.x;
  j["y"] = u.y;
  j["elevation"] = u.elevation;
  j["angle"] = u.angle;
  j["speed"] = u.speed;
  j["walkTimer"] = u.walkTimer;
  j["isMoving"] = u.isMoving;
  j["vx"] = u.vx;
  j["vy"] = u.vy;
  j["vz"] = u.vz;
  j["av"] = u.av;
  j["mode"] = u.mode;
  j["vehicleRole"] = u.vehicleRole;
  j["vehicleType"] = u.vehicleType;
  writeOptional(j, "vehicleId", u.vehicleId);
  j["fuel"] = u.fuel;
  j["isDrifting"] = u.isDrifting;
  j["driftIntensity"] = u.driftIntensity;
  j["isNitroActive"] = u.isNitroActive;
  writeRaw(j, "tuning", u.tuning);
  j["rotorAngle"] = u.rotorAngle;
  j["rotorRpm"] = u.rotorRpm;
  j["flightAltitude"] = u.flightAltitude;
  j["tiltForward"] = u.tiltForward;
  j["tiltRoll"] = u.tiltRoll;
  j["turretAngle"] = u.turretAngle;
  j["equippedWeapon"] = u.equippedWeapon;
  j["isSprinting"] = u.isSprinting;
  j["isParachuting"] = u.isParachuting;
  j["isFreefalling"] = u.isFreefalling;
  j["isSwimming"] = u.isSwimming;
  j["swimTimer"] = u.swimTimer;
  j["isPoliceOnDuty"] = u.isPoliceOnDuty;
  j["isSanitationOnDuty"] = u.isSanitationOnDuty;
  j["carryingTrashBag"] = u.carryingTrashBag;
  j["characterSkin"] = u.characterSkin;
  j["isSitting"] = u.isSitting;
  j["isSunbathing"] = u.isSunbathing;
  j["isLying"] = u.isLying;
  writeOptional(j, "seatedSeatId", u.seatedSeatId);
}

// Only x and y have to be present; the other fields keep what u starts with. Once ok is false
// nothing more is read, which leaves u half filled, so callers must drop it on failure.
bool readState(const Json& m, PlayerUpdate& u) {
  bool ok = requireNumber(m, "x", u.x) && requireNumber(m, "y", u.y);
  for (auto [key, field] : {std::pair{"elevation", &u.elevation},
                            {"angle", &u.angle},
                            {"speed", &u.speed},
                            {"walkTimer", &u.walkTimer},
                            {"vx", &u.vx},
                            {"vy", &u.vy},
                            {"vz", &u.vz},
                            {"av", &u.av},
                            {"fuel", &u.fuel},
                            {"driftIntensity", &u.driftIntensity},
                            {"rotorAngle", &u.rotorAngle},
                            {"rotorRpm", &u.rotorRpm},
                            {"flightAltitude", &u.flightAltitude},
                            {"tiltForward", &u.tiltForward},
                            {"tiltRoll", &u.tiltRoll},
                            {"turretAngle", &u.turretAngle},
                            {"swimTimer", &u.swimTimer}}) {
    ok = ok && readNumber(m, key, *field);
  }
  for (auto [key, field] : {std::pair{"isMoving", &u.isMoving},
                            {"isDrifting", &u.isDrifting},
                            {"isNitroActive", &u.isNitroActive},
                            {"isSprinting", &u.isSprinting},
                            {"isParachuting", &u.isParachuting},
                            {"isFreefalling", &u.isFreefalling},
                            {"isSwimming", &u.isSwimming},
                            {"isPoliceOnDuty", &u.isPoliceOnDuty},
                            {"isSanitationOnDuty", &u.isSanitationOnDuty},
                            {"carryingTrashBag", &u.carryingTrashBag},
                            {"isSitting", &u.isSitting},
                            {"isSunbathing", &u.isSunbathing},
                            {"isLying", &u.isLying}}) {
    ok = ok && readBool(m, key, *field);
  }
  for (auto [key, field] : {std::pair{"mode", &u.mode},
                            {"vehicleRole", &u.vehicleRole},
                            {"vehicleType", &u.vehicleType},
                            {"equippedWeapon", &u.equippedWeapon},
                            {"characterSkin", &u.characterSkin}}) {
    ok = ok && readText(m, key, *field);
  }
  return ok && readOptionalId(m, "vehicleId", u.vehicleId) &&
         readOptionalId(m, "seatedSeatId", u.seatedSeatId) && readRaw(m, "tuning", u.tuning);
}

// The record's own fields, its state and its custody go into one flat object. In player_moved that
// object is the message itself; in player_joined it sits under "player".
void writeRecord(Json& j, const PlayerRecord& r) {
  j["id"] = r.id;
  j["name"] = r.name;
  j["color"] = r.color;
  writeState(j, r.state);
  j["isDetained"] = r.custody.isDetained;
  j["isHandcuffed"] = r.custody.isHandcuffed;
  writeOptional(j, "detainedInVehicle", r.custody.detainedInVehicle);
  writeOptional(j, "escortedBy", r.custody.escortedBy);
}

// Needs an object with an id, plus the x and y that readState asks for. The other fields may be
// absent.
bool readRecord(const Json& m, PlayerRecord& r) {
  if (!m.is_object() || !readId(m, "id", r.id)) return false;
  // The key "nickname" is read only when there is no "name"; with both present, "name" wins.
  if (m.contains("nickname") && !m.contains("name")) {
    if (!readText(m, "nickname", r.name, kMaxNameCodePoints)) return false;
  } else if (!readText(m, "name", r.name, kMaxNameCodePoints)) {
    return false;
  }
  return readText(m, "color", r.color) && readState(m, r.state) &&
         readBool(m, "isDetained", r.custody.isDetained) &&
         readBool(m, "isHandcuffed", r.custody.isHandcuffed) &&
         readOptionalId(m, "detainedInVehicle", r.custody.detainedInVehicle) &&
         readOptionalId(m, "escortedBy", r.custody.escortedBy);
}

// The id goes out under both "vehicleId" and "id", so a reader may look for either.
void writeVehicle(Json& j, const VehicleState& v) {
  j["vehicleId"] = v.vehicleId;
  j["id"] = v.vehicleId;
  j["uniqueId"] = v.uniqueId;
  j["vehicleType"] = v.vehicleType;
  j["x"] = v.x;
  j["y"] = v.y;
  j["angle"] = v.angle;
  j["rotorAngle"] = v.rotorAngle;
  j["elevation"] = v.elevation;
  j["fuel"] = v.fuel;
  writeRaw(j, "tuning", v.tuning);
  writeOptional(j, "driverId", v.driverId);
  j["passengers"] = v.passengers;
}

// Accepts the id under either key, trying "vehicleId" first. No position is demanded here: missing
// numbers keep the values v starts with.
bool readVehicle(const Json& m, VehicleState& v) {
  if (!m.is_object()) return false;
  if (!readId(m, "vehicleId", v.vehicleId) && !readId(m, "id", v.vehicleId)) return false;
  std::optional<std::string> uniqueId;
  bool ok = readOptionalId(m, "uniqueId", uniqueId) && readText(m, "vehicleType", v.vehicleType);
  // An absent and a null uniqueId both end as an empty text.
  v.uniqueId = uniqueId.value_or("");
  for (auto [key, field] : {std::pair{"x", &v.x},
                            {"y", &v.y},
                            {"angle", &v.angle},
                            {"rotorAngle", &v.rotorAngle},
                            {"elevation", &v.elevation},
                            {"fuel", &v.fuel}}) {
    ok = ok && readNumber(m, key, *field);
  }
  ok = ok && readRaw(m, "tuning", v.tuning) && readOptionalId(m, "driverId", v.driverId);
  // readRaw turns a null into the text "null". Here that counts as no tuning, so writing the
  // vehicle out again leaves the key away.
  if (v.tuning && *v.tuning == "null") v.tuning.reset();
  // A "passengers" value that is not a list is passed over, but a list with one entry that is no
  // id fails the whole vehicle.
  if (auto it = m.find("passengers"); ok && it != m.end() && it->is_array()) {
    for (const auto& p : *it) {
      auto id = idText(p);
      if (!id) return false;
      v.passengers.push_back(std::move(*id));
    }
  }
  return ok;
}

}  // namespace

// ---- bounds ----
bool isHexColor(std::string_view text) {
  // The length is fixed at seven characters: "#1aF09c" passes, while the short form "#fff" is
  // refused.
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Only drops control characters; unlike cleanName it neither trims blanks nor cuts to a length.
std::string stripControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::decodeAt(text, pos);
    if (!isControl(c)) utf8::append(out, c);
  }
  return out;
}

// The result may be empty, when nothing but blanks and control characters came in, so the caller
// needs an answer for that.
std::string cleanName(std::string_view text) {
  return trimmedAndCut(text, kMaxNameCodePoints);
}

// Input that cleans down to nothing gives no value, so a returned chat text has at least one
// character.
std::optional<std::string> cleanChatText(std::string_view text) {
  std::string out = trimmedAndCut(text, kMaxChatCodePoints);
  if (out.empty()) return std::nullopt;
  return out;
}

// ---- envelope ----
std::optional<Json> parseMessage(std::string_view text) {
  // The gate in front of the parse functions: what passes is an object whose type is a text.
  auto j = json::parse(text);
  if (!j || !j->is_object()) return std::nullopt;
  auto it = j->find("type");
  if (it == j->end() || !it->is_string()) return std::nullopt;
  return j;
}

// The view points into m, so it is valid only while m lives unchanged. Without a text type the
// view is empty, which matches no message name.
std::string_view messageType(const Json& m) {
  if (!m.is_object()) return {};
  auto it = m.find("type");
  if (it == m.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

// Tries "serverTime" first and "timestamp" second. A first value that is not a finite number does
// not end the search.
std::optional<double> messageServerTime(const Json& m) {
  if (!m.is_object()) return std::nullopt;
  for (const char* key : {"serverTime", "timestamp"}) {
    auto it = m.find(key);
    if (it != m.end() && it->is_number()) {
      const double v = it->get<double>();
      if (std::isfinite(v)) return v;
    }
  }
  return std::nullopt;
}

// Puts the time in front of a finished message without parsing it: {"type":"chat"} with 5 becomes
// {"serverTime":5,"type":"chat"}. The text must therefore be a compact object that starts with its
// brace. Up to two characters count as an empty object, where a comma would break the JSON.
std::string stampServerTime(std::string_view message, int64_t serverTimeMs) {
  std::string out = "{\"serverTime\":" + std::to_string(serverTimeMs);
  if (message.size() <= 2) return out + '}';
  out += ',';
  out.append(message.substr(1));
  return out;
}

// ---- session and players ----
std::string buildProfile(const Profile& p) {
  Json j = message(type::kProfile);
  j["name"] = p.name;
  j["color"] = p.color;
  writeOptional(j, "uid", p.uid);
  writeOptional(j, "email", p.email);
  writeOptional(j, "idToken", p.idToken);
  return text(j);
}

// Name and color are cleared first, so an absent one comes back empty and not as a default that
// Profile may carry.
std::optional<Profile> parseProfile(const Json& m) {
  Profile p;
  p.name.clear();
  p.color.clear();
  // Names are cleaned by the receiver; read a generous amount so that a long name is cut there.
  if (!readText(m, "name", p.name, 256) || !readText(m, "color", p.color, 16) ||
      !readOptionalText(m, "uid", p.uid, 128) || !readOptionalText(m, "email", p.email, 254) ||
      !readOptionalText(m, "idToken", p.idToken, 4096)) {
    return std::nullopt;
  }
  return p;
}

std::string buildUpdate(const PlayerUpdate& u) {
  Json j = message(type::kUpdate);
  writeState(j, u);
  return text(j);
}

std::optional<PlayerUpdate> parseUpdate(const Json& m) {
  PlayerUpdate u;
  if (!readState(m, u)) return std::nullopt;
  return u;
}

namespace {

// How readPlainUpdate takes one field of an update.
struct PlainField {
  // Only the member pointer that fits the kind is set; the others are null and must not be used.
  // kType and kTuning have none, because readPlainUpdate deals with them directly.
  enum Kind : uint8_t { kType, kNumber, kBool, kText, kOptionalId, kTuning };
  std::string_view key;
  Kind kind;
  double PlayerUpdate::*number;
  bool PlayerUpdate::*flag;
  std::string PlayerUpdate::*text;
  std::optional<std::string> PlayerUpdate::*optional;
};

constexpr PlainField num(std::string_view key, double PlayerUpdate::*m) {
  return {key, PlainField::kNumber, m, nullptr, nullptr, nullptr};
}
constexpr PlainField flag(std::string_view key, bool PlayerUpdate::*m) {
  return {key, PlainField::kBool, nullptr, m, nullptr, nullptr};
}
constexpr PlainField txt(std::string_view key, std::string PlayerUpdate::*m) {
  return {key, PlainField::kText, nullptr, nullptr, m, nullptr};
}
constexpr PlainField optId(std::string_view key, std::optional<std::string> PlayerUpdate::*m) {
  return {key, PlainField::kOptionalId, nullptr, nullptr, nullptr, m};
}
constexpr PlainField special(std::string_view key, PlainField::Kind kind) {
  return {key, kind, nullptr, nullptr, nullptr, nullptr};
}

// The fields readState reads, and the type; sorted by key for the search.
constexpr PlainField kPlainFields[] = {
    num("angle", &PlayerUpdate::angle),
    num("av", &PlayerUpdate::av),
    flag("carryingTrashBag", &PlayerUpdate::carryingTrashBag),
    txt("characterSkin", &PlayerUpdate::characterSkin),
    num("driftIntensity", &PlayerUpdate::driftIntensity),
    num("elevation", &PlayerUpdate::elevation),
    txt("equippedWeapon", &PlayerUpdate::equippedWeapon),
    num("flightAltitude", &PlayerUpdate::flightAltitude),
    num("fuel", &PlayerUpdate::fuel),
    flag("isDrifting", &PlayerUpdate::isDrifting),
    flag("isFreefalling", &PlayerUpdate::isFreefalling),
    flag("isLying", &PlayerUpdate::isLying),
    flag("isMoving", &PlayerUpdate::isMoving),
    flag("isNitroActive", &PlayerUpdate::isNitroActive),
    flag("isParachuting", &PlayerUpdate::isParachuting),
    flag("isPoliceOnDuty", &PlayerUpdate::isPoliceOnDuty),
    flag("isSanitationOnDuty", &PlayerUpdate::isSanitationOnDuty),
    flag("isSitting", &PlayerUpdate::isSitting),
    flag("isSprinting", &PlayerUpdate::isSprinting),
    flag("isSunbathing", &PlayerUpdate::isSunbathing),
    flag("isSwimming", &PlayerUpdate::isSwimming),
    txt("mode", &PlayerUpdate::mode),
    num("rotorAngle", &PlayerUpdate::rotorAngle),
    num("rotorRpm", &PlayerUpdate::rotorRpm),
    optId("seatedSeatId", &PlayerUpdate::seatedSeatId),
    num("speed", &PlayerUpdate::speed),
    num("swimTimer", &PlayerUpdate::swimTimer),
    num("tiltForward", &PlayerUpdate::tiltForward),
    num("tiltRoll", &PlayerUpdate::tiltRoll),
    special("tuning", PlainField::kTuning),
    num("turretAngle", &PlayerUpdate::turretAngle),
    special("type", PlainField::kType),
    optId("vehicleId", &PlayerUpdate::vehicleId),
    txt("vehicleRole", &PlayerUpdate::vehicleRole),
    txt("vehicleType", &PlayerUpdate::vehicleType),
    num("vx", &PlayerUpdate::vx),
    num("vy", &PlayerUpdate::vy),
    num("vz", &PlayerUpdate::vz),
    num("walkTimer", &PlayerUpdate::walkTimer),
    num("x", &PlayerUpdate::x),
    num("y", &PlayerUpdate::y),
};
// readPlainUpdate marks a field by shifting one bit by its place in the table, and its mask has 64
// bits. The table now takes 41 of them.
static_assert(std::size(kPlainFields) <= 64, "one bit per field for repeated keys");

// Evaluated at compile time. A row out of order would make the binary search miss fields, and
// because the comparison is strict, a key listed twice stops the build as well.
constexpr bool sortedByKey() {
  for (size_t i = 1; i < std::size(kPlainFields); ++i) {
    if (!(kPlainFields[i - 1].key < kPlainFields[i].key)) return false;
  }
  return true;
}
static_assert(sortedByKey());

// A text field's bound as readText checks it.
bool withinBound(std::string_view s) {
  return s.size() <= kMaxShortTextCodePoints * 4 && utf8::length(s) <= kMaxShortTextCodePoints;
}

}  // namespace

// A quick reader for plain updates that builds no Json tree. No result means only that this reader
// does not decide: the text may still be a valid update for parseMessage and parseUpdate. Its
// rules follow readState's, so a rule changed there has to be changed here too.
std::optional<PlayerUpdate> readPlainUpdate(std::string_view text) {
  // Escapes are left to the full parser, which is the one that decides what they mean.
  if (text.find('\\') != std::string_view::npos) return std::nullopt;
  // Parser and buffer belong to the thread, so their memory is reused from call to call and no
  // lock is needed.
  thread_local simdjson::dom::parser parser;
  thread_local std::string padded;
  padded.assign(text);
  // simdjson may read beyond the end of the text, so SIMDJSON_PADDING bytes of room must lie
  // behind it. With that given, the false below tells the parser not to make a padded copy of its
  // own.
  padded.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  simdjson::dom::object object;
  if (parser.parse(padded.data(), padded.size(), false).get_object().get(object) !=
      simdjson::SUCCESS) {
    return std::nullopt;
  }
  // Table positions of the keys that must occur. A row added in front of them shifts them, and the
  // static_assert then stops the build until the numbers are adjusted.
  constexpr size_t kX = 39, kY = 40, kType = 31;
  static_assert(kPlainFields[kX].key == "x" && kPlainFields[kY].key == "y" &&
                kPlainFields[kType].key == "type");
  constexpr uint64_t kRequired = (uint64_t{1} << kX) | (uint64_t{1} << kY);
  PlayerUpdate u;
  uint64_t seen = 0;
  for (const auto [key, value] : object) {
    // lower_bound gives the first key not below the wanted one, so an unknown key lands on a
    // neighbour or on the end and the equality test has to follow.
    const auto* f =
        std::lower_bound(std::begin(kPlainFields), std::end(kPlainFields), key,
                         [](const PlainField& a, std::string_view k) { return a.key < k; });
    if (f == std::end(kPlainFields) || f->key != key) continue;  // not read by parseUpdate either
    const uint64_t bit = uint64_t{1} << static_cast<size_t>(f - std::begin(kPlainFields));
    // A repeated key is left to the full parser, so that only one place decides which of the
    // values counts.
    if (seen & bit) return std::nullopt;
    seen |= bit;
    // For a field with a default, null means the same as absent, as in readNumber, readBool and
    // readText.
    const bool null = value.is_null();
    switch (f->kind) {
      case PlainField::kType: {
        std::string_view t;
        if (value.get_string().get(t) != simdjson::SUCCESS || t != type::kUpdate) {
          return std::nullopt;
        }
        break;
      }
      case PlainField::kNumber: {
        if (null) {
          if (bit & kRequired) return std::nullopt;  // x and y must be numbers
          break;
        }
        double d = 0;
        if (!value.is_number() || value.get_double().get(d) != simdjson::SUCCESS ||
            !std::isfinite(d)) {
          return std::nullopt;
        }
        // The row holds a pointer to member, so this assignment reaches whichever field of u the
        // key named.
        u.*(f->number) = d;
        break;
      }
      case PlainField::kBool: {
        if (null) break;
        bool b = false;
        if (value.get_bool().get(b) != simdjson::SUCCESS) return std::nullopt;
        u.*(f->flag) = b;
        break;
      }
      case PlainField::kText: {
        if (null) break;
        std::string_view s;
        if (value.get_string().get(s) != simdjson::SUCCESS || !withinBound(s)) return std::nullopt;
        u.*(f->text) = s;
        break;
      }
      case PlainField::kOptionalId: {
        if (null) {
          (u.*(f->optional)).reset();
          break;
        }
        std::string_view s;
        // Only the text form of an id is taken. A number, which idText would accept, ends the
        // quick path here.
        if (value.get_string().get(s) != simdjson::SUCCESS || s.empty() || !withinBound(s)) {
          return std::nullopt;
        }
        u.*(f->optional) = std::string(s);
        break;
      }
      case PlainField::kTuning:
        if (!null) return std::nullopt;  // a record: kept as the full parser writes it
        // The same text that readRaw keeps for a null tuning, so both readers give equal results.
        u.tuning = "null";
        break;
    }
  }
  // The mask tells only that a key occurred, not that it had a value. That is enough for x and y,
  // because a null there has already ended the read.
  const uint64_t needed = kRequired | (uint64_t{1} << kType);
  if ((seen & needed) != needed) return std::nullopt;
  return u;
}

// The full form of player_moved: it goes through a Json tree and sends numbers unrounded, while
// buildPlayerMovedFields writes rounded numbers and chosen fields.
std::string buildPlayerMoved(const PlayerRecord& r) {
  Json j = message(type::kPlayerMoved);
  writeRecord(j, r);
  return text(j);
}

std::optional<PlayerRecord> parsePlayerMoved(const Json& m) {
  PlayerRecord r;
  if (!readRecord(m, r)) return std::nullopt;
  return r;
}

namespace {

// Rounds to steps of 1/scale: with scale 10, 12.34 becomes 123 tenths and so 12.3. A value such as
// -0.04 rounds to minus zero, which the last line turns into a plain 0.
double roundTo(double v, double scale) {
  const double r = std::round(v * scale) / scale;
  return r == 0 ? 0 : r;  // no "-0"
}

// Appends `"key":` to a JSON text being written by hand.
void appendKey(std::string& out, std::string_view key) {
  // The comma is written even before a first field. Callers either have text in front of it or
  // overwrite it with the opening brace.
  out += ",\"";
  out += key;
  out += "\":";
}

// The default scale of 10 sends tenths. to_chars writes the shortest text that reads back as the
// same double, which takes at most 24 characters, so the buffer is large enough.
void appendNumber(std::string& out, std::string_view key, double v, double scale = 10) {
  appendKey(out, key);
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, roundTo(v, scale));
  out.append(buf, res.ptr);
}

void appendBool(std::string& out, std::string_view key, bool v) {
  appendKey(out, key);
  out += v ? "true" : "false";
}

// A JSON string. Names, ids and modes are nearly always plain printable ASCII, written as they
// stand; anything else goes through the full writer.
void appendJsonString(std::string& out, std::string_view v) {
  // Quotes and backslashes need an escape and take the slower way. Bytes of non-ASCII characters
  // do too, whether char is signed or not: they are either negative or above the upper limit.
  const bool plain = std::all_of(
      v.begin(), v.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    out += Json(v).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += v;
  out += '"';
}

void appendText(std::string& out, std::string_view key, std::string_view v) {
  appendKey(out, key);
  appendJsonString(out, v);
}

void appendOptionalText(std::string& out, std::string_view key,
                        const std::optional<std::string>& v) {
  if (v) {
    appendText(out, key, *v);
  } else {
    appendKey(out, key);
    out += "null";
  }
}

// One optional field of a record: how it is written and compared.
struct FieldCodec {
  // The field picks the bit in a RecordFields mask. The same function must compare what the write
  // function would send, or a change could be missed or sent without any effect.
  RecordField field;
  void (*write)(std::string&, const PlayerRecord&);
  bool (*same)(const PlayerRecord&, const PlayerRecord&);
};

// Compares after rounding with the scale used for writing: at scale 10 both 5.01 and 5.04 go out
// as 5, so they count as equal and the field is not sent again.
#define TW_NUM(F, KEY, MEMBER, SCALE)                                              \
  FieldCodec {                                                                     \
    RecordField::F,                                                                \
        [](std::string& o, const PlayerRecord& r) {                                \
          appendNumber(o, KEY, r.state.MEMBER, SCALE);                             \
        },                                                                         \
        [](const PlayerRecord& a, const PlayerRecord& b) {                         \
          return roundTo(a.state.MEMBER, SCALE) == roundTo(b.state.MEMBER, SCALE); \
        }                                                                          \
  }
// EXPR is a path from the record, such as state.mode, while MEMBER in TW_NUM is looked up inside
// r.state. Values are compared exactly, since they are also written exactly.
#define TW_FIELD(F, KEY, EXPR, APPEND)                                                     \
  FieldCodec {                                                                             \
    RecordField::F, [](std::string& o, const PlayerRecord& r) { APPEND(o, KEY, r.EXPR); }, \
        [](const PlayerRecord& a, const PlayerRecord& b) { return a.EXPR == b.EXPR; }      \
  }

// The order of the rows is the order in which fields are written. Position, angle, speed and the
// velocities have no row: appendRecordFields writes them itself, so a change in them does not show
// in the mask.
const FieldCodec kFieldCodecs[] = {
    TW_FIELD(kName, "name", name, appendText),
    TW_FIELD(kColor, "color", color, appendText),
    TW_NUM(kElevation, "elevation", elevation, 10),
    TW_NUM(kWalkTimer, "walkTimer", walkTimer, 100),
    TW_FIELD(kIsMoving, "isMoving", state.isMoving, appendBool),
    TW_FIELD(kMode, "mode", state.mode, appendText),
    TW_FIELD(kVehicleRole, "vehicleRole", state.vehicleRole, appendText),
    TW_FIELD(kVehicleType, "vehicleType", state.vehicleType, appendText),
    TW_FIELD(kVehicleId, "vehicleId", state.vehicleId, appendOptionalText),
    TW_NUM(kFuel, "fuel", fuel, 10),
    TW_FIELD(kIsDrifting, "isDrifting", state.isDrifting, appendBool),
    TW_NUM(kDriftIntensity, "driftIntensity", driftIntensity, 100),
    TW_FIELD(kIsNitroActive, "isNitroActive", state.isNitroActive, appendBool),
    FieldCodec{RecordField::kTuning,
               [](std::string& o, const PlayerRecord& r) {
                 appendKey(o, "tuning");
                 // The tuning is JSON text already, so it goes in without quotes or escapes.
                 o += r.state.tuning.value_or("null");
               },
               [](const PlayerRecord& a, const PlayerRecord& b) {
                 // No tuning and a null tuning are written alike, so they have to compare as
                 // equal.
                 return a.state.tuning.value_or("null") == b.state.tuning.value_or("null");
               }},
    TW_NUM(kRotorAngle, "rotorAngle", rotorAngle, 10),
    TW_NUM(kRotorRpm, "rotorRpm", rotorRpm, 10),
    TW_NUM(kFlightAltitude, "flightAltitude", flightAltitude, 10),
    TW_NUM(kTiltForward, "tiltForward", tiltForward, 10),
    TW_NUM(kTiltRoll, "tiltRoll", tiltRoll, 10),
    TW_NUM(kTurretAngle, "turretAngle", turretAngle, 10),
    TW_FIELD(kEquippedWeapon, "equippedWeapon", state.equippedWeapon, appendText),
    TW_FIELD(kIsSprinting, "isSprinting", state.isSprinting, appendBool),
    TW_FIELD(kIsParachuting, "isParachuting", state.isParachuting, appendBool),
    TW_FIELD(kIsFreefalling, "isFreefalling", state.isFreefalling, appendBool),
    TW_FIELD(kIsSwimming, "isSwimming", state.isSwimming, appendBool),
    TW_NUM(kSwimTimer, "swimTimer", swimTimer, 10),
    TW_FIELD(kIsPoliceOnDuty, "isPoliceOnDuty", state.isPoliceOnDuty, appendBool),
    TW_FIELD(kIsSanitationOnDuty, "isSanitationOnDuty", state.isSanitationOnDuty, appendBool),
    TW_FIELD(kCarryingTrashBag, "carryingTrashBag", state.carryingTrashBag, appendBool),
    TW_FIELD(kCharacterSkin, "characterSkin", state.characterSkin, appendText),
    TW_FIELD(kIsSitting, "isSitting", state.isSitting, appendBool),
    TW_FIELD(kIsSunbathing, "isSunbathing", state.isSunbathing, appendBool),
    TW_FIELD(kIsLying, "isLying", state.isLying, appendBool),
    TW_FIELD(kSeatedSeatId, "seatedSeatId", state.seatedSeatId, appendOptionalText),
    TW_FIELD(kIsDetained, "isDetained", custody.isDetained, appendBool),
    TW_FIELD(kIsHandcuffed, "isHandcuffed", custody.isHandcuffed, appendBool),
    TW_FIELD(kDetainedInVehicle, "detainedInVehicle", custody.detainedInVehicle,
             appendOptionalText),
    TW_FIELD(kEscortedBy, "escortedBy", custody.escortedBy, appendOptionalText),
};
#undef TW_NUM
#undef TW_FIELD
// A field added to RecordField needs its row in the table, or the build stops here.
static_assert(std::size(kFieldCodecs) == static_cast<size_t>(RecordField::kCount));

}  // namespace

// Uses the same steps as the table and appendRecordFields: hundredths for driftIntensity and
// walkTimer, tenths for the other numbers. Afterwards the numbers held in memory are the ones that
// go out.
void quantizeUpdate(PlayerUpdate& u) {
  for (double* v : {&u.x, &u.y, &u.elevation, &u.angle, &u.speed, &u.vx, &u.vy, &u.vz, &u.av,
                    &u.fuel, &u.rotorAngle, &u.rotorRpm, &u.flightAltitude, &u.tiltForward,
                    &u.tiltRoll, &u.turretAngle, &u.swimTimer}) {
    *v = roundTo(*v, 10);
  }
  u.driftIntensity = roundTo(u.driftIntensity, 100);
  u.walkTimer = roundTo(u.walkTimer, 100);
}

// Sets one bit for each row whose written form differs. A result of 0 does not mean that the
// player stood still, because position, angle, speed and velocities are not compared.
RecordFields changedRecordFields(const PlayerRecord& a, const PlayerRecord& b) {
  RecordFields changed = 0;
  for (const FieldCodec& c : kFieldCodecs) {
    if (!c.same(a, b)) changed |= fieldBit(c.field);
  }
  return changed;
}

namespace {

// A record's id, position and the chosen fields, each written as `,"key":value`.
void appendRecordFields(std::string& out, const PlayerRecord& r, RecordFields fields) {
  // Writing the id without any condition gives the output a known start: a comma, which
  // buildWelcome replaces with the brace of the record.
  appendText(out, "id", r.id);
  const PlayerUpdate& u = r.state;
  appendNumber(out, "x", u.x);
  appendNumber(out, "y", u.y);
  appendNumber(out, "angle", u.angle);
  appendNumber(out, "speed", u.speed);
  for (auto [key, v] : {std::pair{"vx", u.vx}, {"vy", u.vy}, {"vz", u.vz}, {"av", u.av}}) {
    // A velocity that would go out as 0, such as 0.04, is left out, which shortens the moves of
    // players standing still. The reader then keeps its default for that field.
    if (roundTo(v, 10) != 0) appendNumber(out, key, v);
  }
  for (const FieldCodec& c : kFieldCodecs) {
    if (fields & fieldBit(c.field)) c.write(out, r);
  }
}

}  // namespace

// The type stands in front, so the leading comma of each field is right as it is. The literal must
// stay equal to type::kPlayerMoved. The reserved sizes are only estimates; a longer message still
// grows the string.
std::string buildPlayerMovedFields(const PlayerRecord& r, RecordFields fields) {
  std::string out;
  out.reserve(fields == kAllRecordFields ? 900 : 160);
  out += "{\"type\":\"player_moved\"";
  appendRecordFields(out, r, fields);
  out += '}';
  return out;
}

std::string buildPlayerJoined(const PlayerRecord& r) {
  Json j = message(type::kPlayerJoined);
  Json p = Json::object();
  writeRecord(p, r);
  j["player"] = std::move(p);
  return text(j);
}

// Only the absence of "player" is checked here, since readRecord itself refuses a value that is
// not an object.
std::optional<PlayerRecord> parsePlayerJoined(const Json& m) {
  auto it = m.find("player");
  if (it == m.end()) return std::nullopt;
  PlayerRecord r;
  if (!readRecord(*it, r)) return std::nullopt;
  return r;
}

// The id goes out under two keys, and parsePlayerLeft takes "id" first and "playerId" after it.
std::string buildPlayerLeft(std::string_view id) {
  Json j = message(type::kPlayerLeft);
  j["id"] = id;
  j["playerId"] = id;
  return text(j);
}

std::optional<std::string> parsePlayerLeft(const Json& m) {
  std::string id;
  if (readId(m, "id", id) || readId(m, "playerId", id)) return id;
  return std::nullopt;
}

// The type is a parameter because spawned vehicles and tow truck answers send the same body under
// their own names.
std::string buildVehicleSync(const VehicleState& v, std::string_view messageType) {
  Json j = message(messageType);
  writeVehicle(j, v);
  return text(j);
}

std::optional<VehicleState> parseVehicleSync(const Json& m) {
  VehicleState v;
  if (!readVehicle(m, v)) return std::nullopt;
  return v;
}

namespace {

void appendTrafficCar(std::string& out, const TrafficCar& c) {
  // Remembers where the first field begins, because appendText starts with a comma that has to
  // become the opening brace: ,"id":"7" turns into {"id":"7".
  const size_t open = out.size();
  appendText(out, "id", c.id);
  out[open] = '{';  // the first field, written after its comma
  appendText(out, "type", c.type);
  appendNumber(out, "x", c.x);
  appendNumber(out, "y", c.y);
  appendNumber(out, "angle", c.angle);
  appendNumber(out, "speed", c.speed);
  appendNumber(out, "lateralOffset", c.lateralOffset);
  appendNumber(out, "elevation", c.elevation);
  appendBool(out, "siren", c.siren);
  // An empty police state is left out, as are stuck and yielding when false. readTrafficCar passes
  // missing keys and keeps what the car starts with.
  if (!c.policeState.empty()) appendText(out, "policeState", c.policeState);
  appendText(out, "driverNpcModel", c.driverNpcModel);
  if (c.stuck) appendBool(out, "stuck", true);
  if (c.yielding) appendBool(out, "yielding", true);
  out += '}';
}

void appendTrafficList(std::string& out, const std::vector<TrafficCar>& cars) {
  out += '[';
  for (size_t i = 0; i < cars.size(); ++i) {
    if (i > 0) out += ',';
    appendTrafficCar(out, cars[i]);
  }
  out += ']';
}

bool readTrafficCar(const Json& e, TrafficCar& c) {
  if (!e.is_object() || !readId(e, "id", c.id)) return false;
  std::string type;
  bool ok = readText(e, "type", type) && readText(e, "policeState", c.policeState) &&
            readText(e, "driverNpcModel", c.driverNpcModel) && readBool(e, "siren", c.siren) &&
            readBool(e, "stuck", c.stuck) && readBool(e, "yielding", c.yielding);
  // The type is read into a local text first, so that an absent or empty one keeps the type a
  // TrafficCar starts with.
  if (!type.empty()) c.type = std::move(type);
  for (auto [key, field] : {std::pair{"x", &c.x},
                            {"y", &c.y},
                            {"angle", &c.angle},
                            {"speed", &c.speed},
                            {"lateralOffset", &c.lateralOffset},
                            {"elevation", &c.elevation}}) {
    ok = ok && readNumber(e, key, *field);
  }
  // readNumber lets an absent field pass, so the keys x and y need a check of their own. A car
  // without them is not taken into the list.
  return ok && e.contains("x") && e.contains("y");
}

// Usable entries of a traffic list; false when it is no list.
bool readTrafficList(const Json& list, std::vector<TrafficCar>& out) {
  if (!list.is_array()) return false;
  // A bad car costs only itself. Players and vehicles in a welcome are stricter: there one bad
  // entry fails the whole message.
  for (const Json& e : list) {
    TrafficCar c;
    if (readTrafficCar(e, c)) out.push_back(std::move(c));
  }
  return true;
}

}  // namespace

// Joins three pieces in a fixed order: the players written by hand, then vehicles and clock
// through Json, then the traffic by hand. The commas and braces between them are patched below, so
// moving a piece means redoing those joints.
std::string buildWelcome(const Welcome& w) {
  // The players are written by hand: a crowd's welcome holds hundreds of whole records, and a
  // join must not hold up everyone else's moves.
  std::string out = "{\"type\":\"welcome\"";
  out.reserve(64 + w.players.size() * 900 + w.vehicles.size() * 300);
  appendText(out, "playerId", w.playerId);
  out += ",\"players\":[";
  for (size_t i = 0; i < w.players.size(); ++i) {
    if (i > 0) out += ',';
    const PlayerRecord& r = w.players[i];
    const size_t open = out.size();
    // A player who never sent a tuning has none, rather than a null one.
    appendRecordFields(
        out, r,
        r.state.tuning ? kAllRecordFields : kAllRecordFields & ~fieldBit(RecordField::kTuning));
    out[open] = '{';  // the record's first field, written after its comma
    out += '}';
  }
  out += ']';
  Json j = Json::object();
  Json vehicles = Json::array();
  for (const auto& v : w.vehicles) {
    Json e = Json::object();
    writeVehicle(e, v);
    vehicles.push_back(std::move(e));
  }
  j["vehicles"] = std::move(vehicles);
  j["timeOfDay"] = w.timeOfDay;
  j["timeScale"] = w.timeScale;
  std::string rest = text(j);
  // The text starts as an object of its own; turning its opening brace into a comma makes its keys
  // continue the message begun above. It always holds the vehicles and the clock, so the comma is
  // never left without a key behind it.
  rest[0] = ',';
  rest.pop_back();  // the closing brace: the traffic list follows
  out += rest;
  out += ",\"traffic\":";
  appendTrafficList(out, w.traffic);
  out += '}';
  return out;
}

// The receiver's own id is required, under "playerId" or else "myId". Players or vehicles that are
// missing or not a list leave those lists empty.
std::optional<Welcome> parseWelcome(const Json& m) {
  Welcome w;
  if (!readId(m, "playerId", w.playerId) && !readId(m, "myId", w.playerId)) return std::nullopt;
  if (auto it = m.find("players"); it != m.end() && it->is_array()) {
    for (const auto& p : *it) {
      PlayerRecord r;
      if (!readRecord(p, r)) return std::nullopt;
      w.players.push_back(std::move(r));
    }
  }
  if (auto it = m.find("vehicles"); it != m.end() && it->is_array()) {
    for (const auto& e : *it) {
      VehicleState v;
      if (!readVehicle(e, v)) return std::nullopt;
      w.vehicles.push_back(std::move(v));
    }
  }
  if (!readNumber(m, "timeOfDay", w.timeOfDay) || !readNumber(m, "timeScale", w.timeScale)) {
    return std::nullopt;
  }
  // The result is not looked at, because a welcome without a usable traffic list still counts.
  if (auto it = m.find("traffic"); it != m.end()) readTrafficList(*it, w.traffic);
  return w;
}

namespace {

constexpr size_t kMaxRequestIdCodePoints = 64;
// A longer list is refused as a whole by readItemList, not cut to this length.
constexpr size_t kMaxItems = 64;

// Reads through a double and rounds to the nearest whole number, so 12.6 becomes 13. The bound
// lies below 2^53, where doubles are still exact, and keeps the conversion in range. Absent and
// null leave the value as it was.
bool readOptionalInteger(const Json& m, std::string_view key, std::optional<int64_t>& out) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::abs(v) > 9e15) return false;
  out = static_cast<int64_t>(std::llround(v));
  return true;
}

// The keys written here are the ones readItemList looks for, so the two must be changed together.
Json itemList(const std::vector<ItemRecord>& items) {
  Json list = Json::array();
  for (const ItemRecord& i : items) {
    list.push_back({{"id", i.id},
                    {"name", i.name},
                    {"icon", i.icon},
                    {"category", i.category},
                    {"rarity", i.rarity},
                    {"weight", i.weight},
                    {"price", i.price},
                    {"heal", i.heal},
                    {"desc", i.desc},
                    {"quantity", i.quantity}});
  }
  return list;
}

// One bad item fails the whole list. The output may then already hold the items before it, so
// callers have to drop it on failure.
bool readItemList(const Json& list, std::vector<ItemRecord>& out) {
  if (!list.is_array() || list.size() > kMaxItems) return false;
  for (const Json& e : list) {
    if (!e.is_object()) return false;
    ItemRecord i;
    // Price, heal and quantity are read as doubles first, so that their bounds are checked before
    // the casts to whole numbers. The casts drop a fraction, so a quantity of 2.7 becomes 2; an
    // absent quantity counts as 1.
    double weight = i.weight, price = static_cast<double>(i.price), heal = 0, quantity = 1;
    if (!readText(e, "id", i.id) || i.id.empty() || !readText(e, "name", i.name, 64) ||
        !readText(e, "icon", i.icon, 8) || !readText(e, "category", i.category) ||
        !readText(e, "rarity", i.rarity) || !readText(e, "desc", i.desc, 200) ||
        !readNumber(e, "weight", weight) || !readNumber(e, "price", price) ||
        !readNumber(e, "heal", heal) || !readNumber(e, "quantity", quantity) ||
        std::abs(price) > 1e12 || quantity < 1 || quantity > 1e6 || std::abs(heal) > 1e6) {
      return false;
    }
    i.weight = weight;
    i.price = static_cast<int64_t>(price);
    i.heal = static_cast<int>(heal);
    i.quantity = static_cast<int>(quantity);
    out.push_back(std::move(i));
  }
  return true;
}

}  // namespace

// Cash, balance and inventory are left out when they are not set, while a missing position is sent
// as null. An empty inventory is still sent, which keeps "no items" apart from "not given".
std::string buildAccountData(const AccountData& a) {
  Json j = message(type::kAccountData);
  j["name"] = a.name;
  if (a.position) {
    j["position"] = {{"x", a.position->x},
                     {"y", a.position->y},
                     {"elevation", a.position->elevation},
                     {"angle", a.position->angle}};
  } else {
    j["position"] = nullptr;
  }
  if (a.cash) j["cash"] = *a.cash;
  if (a.bankBalance) j["bankBalance"] = *a.bankBalance;
  if (a.inventory) j["inventory"] = itemList(*a.inventory);
  return text(j);
}

std::optional<AccountData> parseAccountData(const Json& m) {
  AccountData a;
  if (!readText(m, "name", a.name, kMaxNameCodePoints)) return std::nullopt;
  // A position that is absent, null or not an object means that there is none. An object, however,
  // must have x and y, or the whole message fails.
  if (auto it = m.find("position"); it != m.end() && it->is_object()) {
    StoredPosition p;
    if (!requireNumber(*it, "x", p.x) || !requireNumber(*it, "y", p.y) ||
        !readNumber(*it, "elevation", p.elevation) || !readNumber(*it, "angle", p.angle)) {
      return std::nullopt;
    }
    a.position = p;
  }
  if (!readOptionalInteger(m, "cash", a.cash) ||
      !readOptionalInteger(m, "bankBalance", a.bankBalance)) {
    return std::nullopt;
  }
  if (auto it = m.find("inventory"); it != m.end() && !it->is_null()) {
    // The list is created before reading, so an empty one ends as a given but empty inventory and
    // not as a missing one.
    a.inventory.emplace();
    if (!readItemList(*it, *a.inventory)) return std::nullopt;
  }
  return a;
}

std::string buildAuthError(const AuthError& e) {
  Json j = message(type::kAuthError);
  j["reason"] = e.reason;
  j["message"] = e.message;
  return text(j);
}

// Absent texts pass and keep what AuthError starts with; only a wrong type or a text over its
// bound gives no result.
std::optional<AuthError> parseAuthError(const Json& m) {
  AuthError e;
  if (!readText(m, "reason", e.reason, 64) || !readText(m, "message", e.message, 200)) {
    return std::nullopt;
  }
  return e;
}

// ---- wallet and backpack ----
std::string buildWalletUpdate(const WalletUpdate& w) {
  Json j = message(type::kWalletUpdate);
  j["cashChange"] = w.cashChange;
  // Left out when not set, because the parser tells "no value" from a sum of 0 by whether the key
  // holds a number.
  if (w.newCash) j["newCash"] = *w.newCash;
  j["reason"] = w.reason;
  writeOptional(j, "requestId", w.requestId);
  return text(j);
}

std::optional<WalletUpdate> parseWalletUpdate(const Json& m) {
  WalletUpdate w;
  double newCash = 0;
  if (!requireNumber(m, "cashChange", w.cashChange) || !readNumber(m, "newCash", newCash) ||
      !readText(m, "reason", w.reason, 64) ||
      !readOptionalText(m, "requestId", w.requestId, kMaxRequestIdCodePoints)) {
    return std::nullopt;
  }
  // The local newCash was checked above, but it is 0 both for an absent key and for a 0 that was
  // sent. Looking at the key again settles which it was.
  if (auto it = m.find("newCash"); it != m.end() && it->is_number()) w.newCash = newCash;
  return w;
}

std::string buildWalletSynced(const WalletSynced& w) {
  Json j = message(type::kWalletSynced);
  j["cash"] = w.cash;
  j["version"] = w.version;
  writeOptional(j, "requestId", w.requestId);
  writeOptional(j, "error", w.error);
  return text(j);
}

std::optional<WalletSynced> parseWalletSynced(const Json& m) {
  WalletSynced w;
  std::optional<int64_t> cash, version;
  // readOptionalInteger lets an absent or null cash pass, so the test behind it is what makes the
  // value required. A missing version counts as 0.
  if (!readOptionalInteger(m, "cash", cash) || !cash ||
      !readOptionalInteger(m, "version", version) ||
      !readOptionalText(m, "requestId", w.requestId, kMaxRequestIdCodePoints) ||
      !readOptionalText(m, "error", w.error)) {
    return std::nullopt;
  }
  w.cash = *cash;
  w.version = version.value_or(0);
  return w;
}

std::string buildInventoryAction(const InventoryAction& a) {
  Json j = message(type::kInventoryAction);
  j["action"] = a.action;
  j["itemId"] = a.itemId;
  j["requestId"] = a.requestId;
  return text(j);
}

std::optional<InventoryAction> parseInventoryAction(const Json& m) {
  InventoryAction a;
  // readText lets absent fields pass, so the tests for empty texts at the end are what refuse an
  // action, item or request that was left blank.
  if (!readText(m, "action", a.action) || !readText(m, "itemId", a.itemId) ||
      !readText(m, "requestId", a.requestId, kMaxRequestIdCodePoints) || a.action.empty() ||
      a.itemId.empty() || a.requestId.empty()) {
    return std::nullopt;
  }
  return a;
}

std::string buildInventorySync(const std::vector<ItemRecord>& items,
                               const std::optional<std::string>& requestId) {
  Json j = message(type::kInventorySync);
  j["inventory"] = itemList(items);
  writeOptional(j, "requestId", requestId);
  return text(j);
}

// Nothing comes back for an absent, a null and an overlong id alike, so the caller cannot tell
// these apart.
std::optional<std::string> parseRequestId(const Json& m) {
  std::optional<std::string> id;
  if (!readOptionalText(m, "requestId", id, kMaxRequestIdCodePoints)) return std::nullopt;
  return id;
}

std::string buildInventorySynced(const InventorySynced& s) {
  Json j = message(type::kInventorySynced);
  j["inventory"] = itemList(s.inventory);
  j["version"] = s.version;
  writeOptional(j, "requestId", s.requestId);
  writeOptional(j, "error", s.error);
  // Sent only when there is something to heal; the parser reads a missing "heal" as 0.
  if (s.heal > 0) j["heal"] = s.heal;
  return text(j);
}

std::optional<InventorySynced> parseInventorySynced(const Json& m) {
  InventorySynced s;
  std::optional<int64_t> version;
  double heal = 0;
  auto it = m.find("inventory");
  // The inventory is the one key that must be there, even on an error answer. Version, request id,
  // error and heal may be absent.
  if (it == m.end() || !readItemList(*it, s.inventory) ||
      !readOptionalInteger(m, "version", version) ||
      !readOptionalText(m, "requestId", s.requestId, kMaxRequestIdCodePoints) ||
      !readOptionalText(m, "error", s.error) || !readNumber(m, "heal", heal)) {
    return std::nullopt;
  }
  s.version = version.value_or(0);
  s.heal = static_cast<int>(heal);
  return s;
}

std::string buildTrafficView(const TrafficView& v) {
  Json j = message(type::kTrafficView);
  j["x"] = v.x;
  j["y"] = v.y;
  j["radius"] = v.radius;
  return text(j);
}

std::optional<TrafficView> parseTrafficView(const Json& m) {
  TrafficView v;
  // The numbers must all be sent, and a radius of zero or below is refused, so a parsed view
  // covers some area.
  if (!requireNumber(m, "x", v.x) || !requireNumber(m, "y", v.y) ||
      !requireNumber(m, "radius", v.radius) || !(v.radius > 0)) {
    return std::nullopt;
  }
  return v;
}

// ---- chat and clock ----
std::string buildChat(std::string_view chatText) {
  Json j = message(type::kChat);
  j["text"] = chatText;
  return text(j);
}

// The text comes back as sent, neither trimmed nor bounded; cleanChatText is the step that does
// both. An empty text passes here.
std::optional<std::string> parseChatRequest(const Json& m) {
  auto it = m.find("text");
  if (it == m.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string buildChatLine(const ChatLine& c) {
  Json j = message(type::kChat);
  j["id"] = c.id;
  j["sender"] = c.sender;
  // The sender goes out a second time as "name"; parseChatLine prefers "sender" when both are
  // there.
  j["name"] = c.sender;
  j["color"] = c.color;
  j["text"] = c.text;
  j["time"] = c.time;
  return text(j);
}

std::optional<ChatLine> parseChatLine(const Json& m) {
  ChatLine c;
  // Set before reading, so a line that comes without a sender or color still has both.
  c.sender = "Jogador";
  c.color = std::string(kDefaultColor);
  std::optional<std::string> id;
  // The bound for the text is twice what cleanChatText allows, so a line cleaned by it fits with
  // room to spare.
  if (!readOptionalId(m, "id", id) || !readText(m, "text", c.text, kMaxChatCodePoints * 2) ||
      !readText(m, "color", c.color) || !readText(m, "time", c.time)) {
    return std::nullopt;
  }
  // The choice rests on the key being there, not on its value: with a null "sender" the default
  // stays and "name" is not looked at.
  if (!readText(m, m.contains("sender") ? "sender" : "name", c.sender, kMaxNameCodePoints * 2)) {
    return std::nullopt;
  }
  c.id = id.value_or("");
  return c;
}

std::string buildSetTimeOfDay(double hours) {
  Json j = message(type::kSetTimeOfDay);
  j["time"] = hours;
  return text(j);
}

std::optional<double> parseSetTimeOfDay(const Json& m) {
  double t = 0;
  // Both ends are allowed: 0 and 24 pass, while -1 and 24.5 are refused.
  if (!requireNumber(m, "time", t) || t < 0 || t > 24) return std::nullopt;
  return t;
}

std::string buildTimeSync(const TimeSync& t) {
  Json j = message(type::kTimeSync);
  j["timeOfDay"] = t.timeOfDay;
  j["timeScale"] = t.timeScale;
  // The setter's id and name are written only when set, and the parser accepts a message without
  // them.
  if (t.setterId) j["setterId"] = *t.setterId;
  if (t.setterName) j["setterName"] = *t.setterName;
  return text(j);
}

std::optional<TimeSync> parseTimeSync(const Json& m) {
  TimeSync t;
  // Only the time of day has to be sent; without a time scale the one TimeSync starts with stays.
  if (!requireNumber(m, "timeOfDay", t.timeOfDay) || !readNumber(m, "timeScale", t.timeScale) ||
      !readOptionalId(m, "setterId", t.setterId) ||
      !readOptionalText(m, "setterName", t.setterName, kMaxNameCodePoints * 2)) {
    return std::nullopt;
  }
  return t;
}

// ---- vehicles and seats ----
std::string buildVehicleEnter(const VehicleEnter& v) {
  Json j = message(type::kVehicleEnter);
  j["vehicleId"] = v.vehicleId;
  j["vehicleType"] = v.vehicleType;
  j["role"] = v.role;
  j["x"] = v.x;
  j["y"] = v.y;
  j["angle"] = v.angle;
  return text(j);
}

std::optional<VehicleEnter> parseVehicleEnter(const Json& m) {
  VehicleEnter v;
  if (!readId(m, "vehicleId", v.vehicleId) || !readText(m, "vehicleType", v.vehicleType) ||
      !readText(m, "role", v.role) || !readNumber(m, "x", v.x) || !readNumber(m, "y", v.y) ||
      !readNumber(m, "angle", v.angle)) {
    return std::nullopt;
  }
  // Refuses other words, so code behind this parser has just two roles to handle. A message
  // without a role is judged by the one VehicleEnter starts with.
  if (v.role != "driver" && v.role != "passenger") return std::nullopt;
  return v;
}

std::string buildVehicleEnterAck(const VehicleEnterAck& a) {
  Json j = message(type::kVehicleEnterAck);
  j["role"] = a.role;
  j["vehicleType"] = a.vehicleType;
  j["vehicleId"] = a.vehicleId;
  j["uniqueId"] = a.uniqueId;
  writeOptional(j, "driverId", a.driverId);
  j["fuel"] = a.fuel;
  writeRaw(j, "tuning", a.tuning);
  return text(j);
}

// The vehicleId is the only key that must be there. An absent or null uniqueId comes back as an
// empty text.
std::optional<VehicleEnterAck> parseVehicleEnterAck(const Json& m) {
  VehicleEnterAck a;
  std::optional<std::string> uniqueId;
  if (!readText(m, "role", a.role) || !readText(m, "vehicleType", a.vehicleType) ||
      !readId(m, "vehicleId", a.vehicleId) || !readOptionalId(m, "uniqueId", uniqueId) ||
      !readOptionalId(m, "driverId", a.driverId) || !readNumber(m, "fuel", a.fuel) ||
      !readRaw(m, "tuning", a.tuning)) {
    return std::nullopt;
  }
  a.uniqueId = uniqueId.value_or("");
  return a;
}

std::string buildVehicleEnterDenied(const VehicleDenied& d) {
  Json j = message(type::kVehicleEnterDenied);
  j["vehicleId"] = d.vehicleId;
  j["reason"] = d.reason;
  return text(j);
}

std::string buildVehicleExitDenied(const VehicleDenied& d) {
  Json j = message(type::kVehicleExitDenied);
  j["vehicleId"] = d.vehicleId;
  j["reason"] = d.reason;
  return text(j);
}

// Reads the refusals of both entering and leaving, which have the same body. The vehicle id may be
// missing and is then empty.
std::optional<VehicleDenied> parseVehicleDenied(const Json& m) {
  VehicleDenied d;
  std::optional<std::string> id;
  if (!readOptionalId(m, "vehicleId", id) || !readText(m, "reason", d.reason, 200)) {
    return std::nullopt;
  }
  d.vehicleId = id.value_or("");
  return d;
}

std::string buildVehicleExit(const VehicleExit& v) {
  Json j = message(type::kVehicleExit);
  j["vehicleId"] = v.vehicleId;
  j["vehicleType"] = v.vehicleType;
  j["role"] = v.role;
  j["x"] = v.x;
  j["y"] = v.y;
  j["angle"] = v.angle;
  j["rotorAngle"] = v.rotorAngle;
  j["elevation"] = v.elevation;
  j["fuel"] = v.fuel;
  return text(j);
}

// Only the vehicleId is required; numbers that are absent keep what VehicleExit starts with, so a
// missing fuel is not an error.
std::optional<VehicleExit> parseVehicleExit(const Json& m) {
  VehicleExit v;
  bool ok = readId(m, "vehicleId", v.vehicleId) && readText(m, "vehicleType", v.vehicleType) &&
            readText(m, "role", v.role);
  for (auto [key, field] : {std::pair{"x", &v.x},
                            {"y", &v.y},
                            {"angle", &v.angle},
                            {"rotorAngle", &v.rotorAngle},
                            {"elevation", &v.elevation},
                            {"fuel", &v.fuel}}) {
    ok = ok && readNumber(m, key, *field);
  }
  if (!ok) return std::nullopt;
  return v;
}

std::string buildVehicleRolePromoted(const RolePromoted& r) {
  Json j = message(type::kVehicleRolePromoted);
  j["vehicleId"] = r.vehicleId;
  j["vehicleType"] = r.vehicleType;
  return text(j);
}

// The id may be absent or null and then comes back empty, so a caller that looks the vehicle up
// has to expect that.
std::optional<RolePromoted> parseVehicleRolePromoted(const Json& m) {
  RolePromoted r;
  std::optional<std::string> id;
  if (!readOptionalId(m, "vehicleId", id) || !readText(m, "vehicleType", r.vehicleType)) {
    return std::nullopt;
  }
  r.vehicleId = id.value_or("");
  return r;
}

std::string buildVehicleDestroyed(const VehicleDestroyed& d) {
  Json j = message(type::kVehicleDestroyed);
  j["vehicleId"] = d.vehicleId;
  if (!d.uniqueId.empty()) j["uniqueId"] = d.uniqueId;
  j["vehicleType"] = d.vehicleType;
  // The position is sent in tenths: 12.34 goes out as 12.3. The elevation is sent as it is.
  j["x"] = std::round(d.x * 10) / 10;
  j["y"] = std::round(d.y * 10) / 10;
  j["elevation"] = d.elevation;
  // The flag decides over the text: a sunken vehicle goes out with the cause "sunken" whatever
  // cause holds. With neither set the key is left out.
  if (d.isSunken) {
    j["cause"] = "sunken";
  } else if (d.cause) {
    j["cause"] = *d.cause;
  }
  j["isSunken"] = d.isSunken;
  return text(j);
}

std::optional<VehicleDestroyed> parseVehicleDestroyed(const Json& m) {
  VehicleDestroyed d;
  std::optional<std::string> uniqueId;
  if (!readId(m, "vehicleId", d.vehicleId) || !readOptionalId(m, "uniqueId", uniqueId) ||
      !readText(m, "vehicleType", d.vehicleType) || !readNumber(m, "x", d.x) ||
      !readNumber(m, "y", d.y) || !readNumber(m, "elevation", d.elevation) ||
      !readOptionalText(m, "cause", d.cause) || !readBool(m, "isSunken", d.isSunken)) {
    return std::nullopt;
  }
  d.uniqueId = uniqueId.value_or("");
  // These two lines make flag and cause agree whichever of them was sent: "sunken" sets the flag,
  // and the flag sets the cause, replacing another text such as "crash".
  if (d.cause == "sunken") d.isSunken = true;
  if (d.isSunken) d.cause = "sunken";
  return d;
}

std::string buildVehicleRespawn(const VehicleRespawn& r) {
  Json j = message(type::kVehicleRespawn);
  j["id"] = r.vehicleId;
  j["vehicleId"] = r.vehicleId;
  if (!r.uniqueId.empty()) j["uniqueId"] = r.uniqueId;
  j["vehicleType"] = r.vehicleType;
  j["x"] = r.x;
  j["y"] = r.y;
  j["angle"] = r.angle;
  return text(j);
}

std::optional<VehicleRespawn> parseVehicleRespawn(const Json& m) {
  VehicleRespawn r;
  std::optional<std::string> uniqueId;
  // Tries "id" before "vehicleId", the reverse of readVehicle; buildVehicleRespawn writes the same
  // id under both.
  if (!readId(m, "id", r.vehicleId) && !readId(m, "vehicleId", r.vehicleId)) return std::nullopt;
  // Unlike in readVehicle, x and y are required, so a respawn that does not say where is refused.
  if (!readOptionalId(m, "uniqueId", uniqueId) || !readText(m, "vehicleType", r.vehicleType) ||
      !requireNumber(m, "x", r.x) || !requireNumber(m, "y", r.y) ||
      !readNumber(m, "angle", r.angle)) {
    return std::nullopt;
  }
  r.uniqueId = uniqueId.value_or("");
  return r;
}

// Sends the whole vehicle in the body of a vehicle sync, so parseVehicleSync can read it back.
std::string buildVehicleSpawned(const VehicleState& v) {
  return buildVehicleSync(v, type::kVehicleSpawned);
}

std::string buildVehicleRemoved(std::string_view vehicleId) {
  Json j = message(type::kVehicleRemoved);
  j["vehicleId"] = vehicleId;
  return text(j);
}

std::optional<std::string> parseVehicleRemoved(const Json& m) {
  std::string id;
  // The builder writes only "vehicleId", but an id under "id" is taken as well.
  if (readId(m, "vehicleId", id) || readId(m, "id", id)) return id;
  return std::nullopt;
}

// ---- tow trucks ----
std::string buildTowTruckRequest(const TowTruckRequest& r) {
  Json j = message(type::kTowTruckRequest);
  j["x"] = r.x;
  j["y"] = r.y;
  j["angle"] = r.angle;
  return text(j);
}

std::optional<TowTruckRequest> parseTowTruckRequest(const Json& m) {
  TowTruckRequest r;
  // The place must be sent; the angle may be left out and then keeps what TowTruckRequest starts
  // with.
  if (!requireNumber(m, "x", r.x) || !requireNumber(m, "y", r.y) ||
      !readNumber(m, "angle", r.angle)) {
    return std::nullopt;
  }
  return r;
}

std::string buildTowTruckAck(const VehicleState& truck) {
  return buildVehicleSync(truck, type::kTowTruckAck);
}

std::optional<VehicleState> parseTowTruckAck(const Json& m) {
  return parseVehicleSync(m);
}

std::string buildTowTruckDenied(std::string_view reason) {
  Json j = message(type::kTowTruckDenied);
  j["reason"] = reason;
  return text(j);
}

std::optional<std::string> parseTowTruckDenied(const Json& m) {
  std::string reason;
  // A refusal without a reason gives an empty text, not a failed parse. Nothing is returned only
  // for a reason of the wrong type or over 200 code points.
  if (!readText(m, "reason", reason, 200)) return std::nullopt;
  return reason;
}

// ---- traffic ----
std::string buildTrafficSync(const std::vector<TrafficCar>& cars) {
  // The same head stands in buildTrafficSyncFromEntries, and the two must stay equal for both to
  // give one format.
  std::string out = "{\"type\":\"traffic_sync\",\"vehicles\":";
  out.reserve(40 + cars.size() * 200);
  appendTrafficList(out, cars);
  out += '}';
  return out;
}

// Gives one car as a finished object for buildTrafficSyncFromEntries, so a car that goes into
// several messages needs to be formatted only once.
std::string buildTrafficCarEntry(const TrafficCar& car) {
  std::string out;
  appendTrafficCar(out, car);
  return out;
}

// Gives the same text as buildTrafficSync for the same cars. The entries are joined unchecked, so
// each must be a whole object as buildTrafficCarEntry writes it, and the texts behind the views
// must live until the call returns.
std::string buildTrafficSyncFromEntries(const std::vector<std::string_view>& entries) {
  // The fixed text takes 37 characters, and each entry is counted with one comma, so the loop
  // below never has to grow the string.
  size_t size = 48;
  for (std::string_view e : entries) size += e.size() + 1;
  std::string out = "{\"type\":\"traffic_sync\",\"vehicles\":[";
  out.reserve(size);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += entries[i];
  }
  out += "]}";
  return out;
}

std::optional<std::vector<TrafficCar>> parseTrafficSync(const Json& m) {
  std::vector<TrafficCar> cars;
  auto it = m.find("vehicles");
  // Fails only when the list is missing or is no list. Bad cars inside are skipped, so the result
  // can be shorter than what was sent.
  if (it == m.end() || !readTrafficList(*it, cars)) return std::nullopt;
  return cars;
}

std::string buildCarjackRequest(std::string_view vehicleId) {
  Json j = message(type::kCarjackRequest);
  j["vehicleId"] = vehicleId;
  return text(j);
}

std::optional<std::string> parseCarjackRequest(const Json& m) {
  std::string id;
  if (!readId(m, "vehicleId", id)) return std::nullopt;
  return id;
}

namespace {

// The common body of the ack and the broadcast. Only the broadcast names the player, since it
// passes true for withPlayer.
std::string buildCarjackMessage(std::string_view messageType, const Carjack& c, bool withPlayer) {
  Json j = message(messageType);
  j["vehicleId"] = c.vehicleId;
  j["vehicleType"] = c.vehicleType;
  j["newEntityId"] = c.newEntityId;
  j["x"] = c.x;
  j["y"] = c.y;
  j["angle"] = c.angle;
  j["elevation"] = c.elevation;
  if (withPlayer) j["playerId"] = c.playerId;
  // Without an npc the key is left out, and parseCarjack then leaves c.npc unset.
  if (c.npc) {
    j["npc"] = {{"id", c.npc->id},       {"x", c.npc->x},
                {"y", c.npc->y},         {"elevation", c.npc->elevation},
                {"angle", c.npc->angle}, {"state", c.npc->state},
                {"model", c.npc->model}};
  }
  return text(j);
}

}  // namespace

std::string buildCarjackAck(const Carjack& c) {
  return buildCarjackMessage(type::kCarjackAck, c, false);
}

std::string buildCarjackBroadcast(const Carjack& c) {
  return buildCarjackMessage(type::kCarjackBroadcast, c, true);
}

// Reads both the ack and the broadcast, so playerId may be absent or null. When it has a value,
// that must be a usable id or the whole message fails.
std::optional<Carjack> parseCarjack(const Json& m) {
  Carjack c;
  if (!readId(m, "vehicleId", c.vehicleId) || !readId(m, "newEntityId", c.newEntityId) ||
      !readText(m, "vehicleType", c.vehicleType) || !requireNumber(m, "x", c.x) ||
      !requireNumber(m, "y", c.y) || !readNumber(m, "angle", c.angle) ||
      !readNumber(m, "elevation", c.elevation)) {
    return std::nullopt;
  }
  if (auto it = m.find("playerId"); it != m.end() && !it->is_null()) {
    if (!readId(m, "playerId", c.playerId)) return std::nullopt;
  }
  if (auto it = m.find("npc"); it != m.end() && it->is_object()) {
    NpcRecord n;
    // An npc with a bad field is dropped and the carjack still stands. It is moved into the result
    // only after its fields have been read, so a half-read one does not get through.
    if (readId(*it, "id", n.id) && readNumber(*it, "x", n.x) && readNumber(*it, "y", n.y) &&
        readNumber(*it, "elevation", n.elevation) && readNumber(*it, "angle", n.angle) &&
        readText(*it, "state", n.state) && readText(*it, "model", n.model)) {
      c.npc = std::move(n);
    }
  }
  return c;
}

std::string buildCarjackDenied(std::string_view reason) {
  Json j = message(type::kCarjackDenied);
  j["reason"] = reason;
  return text(j);
}

std::optional<std::string> parseCarjackDenied(const Json& m) {
  std::string reason;
  // As with tow trucks, a missing reason gives an empty text and still counts as a refusal.
  if (!readText(m, "reason", reason, 200)) return std::nullopt;
  return reason;
}

// ---- administration ----
std::string buildAdminKicked(const AdminKicked& k) {
  Json j = message(type::kAdminKicked);
  j["reason"] = k.reason;
  // The key is written in both cases, as null when no time is set.
  if (k.bannedUntil) {
    j["bannedUntil"] = *k.bannedUntil;
  } else {
    j["bannedUntil"] = nullptr;
  }
  return text(j);
}

std::optional<AdminKicked> parseAdminKicked(const Json& m) {
  AdminKicked k;
  if (!readText(m, "reason", k.reason, 200)) return std::nullopt;
  double until = 0;
  // Anything but a number leaves bannedUntil unset, so a null or a text there does not fail the
  // message.
  if (auto it = m.find("bannedUntil"); it != m.end() && it->is_number()) {
    if (!readNumber(m, "bannedUntil", until)) return std::nullopt;
    k.bannedUntil = static_cast<int64_t>(until);
  }
  return k;
}

std::string buildAdminTeleport(const AdminTeleport& t) {
  Json j = message(type::kAdminTeleport);
  j["x"] = t.x;
  j["y"] = t.y;
  j["elevation"] = t.elevation;
  return text(j);
}

std::optional<AdminTeleport> parseAdminTeleport(const Json& m) {
  AdminTeleport t;
  if (!requireNumber(m, "x", t.x) || !requireNumber(m, "y", t.y)) return std::nullopt;
  // A bad elevation does not stop the teleport but falls back to 0, while x and y must be numbers.
  if (!readNumber(m, "elevation", t.elevation)) t.elevation = 0;
  return t;
}

std::string buildMapUpdated(std::string_view mapDocument) {
  // Embedded as text to avoid re-encoding a large document: {"type":"map_updated","map":<doc>}.
  std::string out = "{\"type\":\"map_updated\",\"map\":";
  // The document goes in unchecked, so it must be valid JSON by itself. An empty one would leave
  // the key without a value and break the message, hence the null.
  out += mapDocument.empty() ? std::string_view("null") : mapDocument;
  out += '}';
  return out;
}

// One shape serves every action: the same keys are sent whether or not the action uses them.
std::string buildAdminCommand(const AdminCommand& c) {
  Json j = message(type::kAdminCommand);
  j["token"] = c.token;
  j["action"] = c.action;
  j["targetId"] = c.targetId;
  j["reason"] = c.reason;
  j["minutes"] = c.minutes;
  j["x"] = c.x;
  j["y"] = c.y;
  j["elevation"] = c.elevation;
  return text(j);
}

// Checks types and lengths only. Token and action come back as sent for the caller to judge, and a
// missing target gives an empty targetId.
std::optional<AdminCommand> parseAdminCommand(const Json& m) {
  AdminCommand c;
  std::optional<std::string> target;
  if (!readText(m, "token", c.token, 256) || !readText(m, "action", c.action) ||
      !readOptionalId(m, "targetId", target) || !readText(m, "reason", c.reason, 200) ||
      !readNumber(m, "minutes", c.minutes) || !readNumber(m, "x", c.x) ||
      !readNumber(m, "y", c.y) || !readNumber(m, "elevation", c.elevation)) {
    return std::nullopt;
  }
  c.targetId = target.value_or("");
  return c;
}

std::string buildAdminResult(const AdminResult& r) {
  Json j = message(type::kAdminResult);
  j["ok"] = r.ok;
  j["message"] = r.message;
  return text(j);
}

std::optional<AdminResult> parseAdminResult(const Json& m) {
  AdminResult r;
  // Both keys may be absent; the result then keeps what AdminResult starts with.
  if (!readBool(m, "ok", r.ok) || !readText(m, "message", r.message, 400)) return std::nullopt;
  return r;
}

}  // namespace tw::net
