// The city protocol shared by the game client, the city server and the bots: message type names,
// field bounds, and one builder and one parser per message family. Every message is one JSON
// object with a text `type`; fields left out are absent, a field set to none is JSON null.
//
// Builders return the message as JSON text. Parsers take the already parsed object (parse the
// frame once with parseMessage) and return nullopt when the message is unusable: a wrong type, a
// missing required field, a number that is not finite, a text over its bound. Optional fields
// that are missing take the struct's defaults. Ids (players, vehicles) are text on this side; a
// number on the wire is read as its decimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::net {

using Json = nlohmann::json;

// ---- message types ----
namespace type {
// session and players
inline constexpr std::string_view kProfile = "profile";
inline constexpr std::string_view kWelcome = "welcome";
inline constexpr std::string_view kInit = "init";  // older name of welcome
inline constexpr std::string_view kAccountData = "account_data";
inline constexpr std::string_view kAuthError = "auth_error";
inline constexpr std::string_view kPlayerJoined = "player_joined";
inline constexpr std::string_view kPlayerLeft = "player_left";
inline constexpr std::string_view kUpdate = "update";
inline constexpr std::string_view kPlayerMoved = "player_moved";
inline constexpr std::string_view kPlayerProfileUpdated = "player_profile_updated";
inline constexpr std::string_view kTrafficView = "traffic_view";
// chat and clock
inline constexpr std::string_view kChat = "chat";
inline constexpr std::string_view kChatMessage = "chat_message";  // older name of chat
inline constexpr std::string_view kSetTimeOfDay = "set_time_of_day";
inline constexpr std::string_view kTimeSync = "time_sync";
// vehicles and seats
inline constexpr std::string_view kVehicleEnter = "vehicle_enter";
inline constexpr std::string_view kVehicleEnterAck = "vehicle_enter_ack";
inline constexpr std::string_view kVehicleEnterDenied = "vehicle_enter_denied";
inline constexpr std::string_view kVehicleExit = "vehicle_exit";
inline constexpr std::string_view kVehicleExitDenied = "vehicle_exit_denied";
inline constexpr std::string_view kVehicleSync = "vehicle_sync";
inline constexpr std::string_view kVehicleDriverChanged = "vehicle_driver_changed";
inline constexpr std::string_view kVehicleRolePromoted = "vehicle_role_promoted";
inline constexpr std::string_view kVehicleDestroyed = "vehicle_destroyed";
inline constexpr std::string_view kVehicleRespawn = "vehicle_respawn";
// a vehicle the server puts into the city for a player, and takes out again
inline constexpr std::string_view kVehicleSpawned = "vehicle_spawned";
inline constexpr std::string_view kVehicleRemoved = "vehicle_removed";
// tow trucks on request
inline constexpr std::string_view kTowTruckRequest = "tow_truck_request";  // client → server
inline constexpr std::string_view kTowTruckAck = "tow_truck_ack";
inline constexpr std::string_view kTowTruckDenied = "tow_truck_denied";
// computer-driven traffic and taking a car from it
inline constexpr std::string_view kTrafficSync = "traffic_sync";
inline constexpr std::string_view kCarjackRequest = "carjack_request";  // client → server
inline constexpr std::string_view kCarjackAck = "carjack_ack";
inline constexpr std::string_view kCarjackDenied = "carjack_denied";
inline constexpr std::string_view kCarjackBroadcast = "carjack_broadcast";
// administration
inline constexpr std::string_view kAdminKicked = "admin_kicked";
inline constexpr std::string_view kAdminTeleport = "admin_teleport";
inline constexpr std::string_view kMapUpdated = "map_updated";
inline constexpr std::string_view kAdminCommand =
    "admin_command";  // client → server, with the token
inline constexpr std::string_view kAdminResult = "admin_result";
// wallet and backpack: the client asks, the server's answer is the account's state
inline constexpr std::string_view kWalletUpdate = "wallet_update";
inline constexpr std::string_view kWalletSynced = "wallet_synced";
inline constexpr std::string_view kInventorySync = "inventory_sync";
inline constexpr std::string_view kInventoryAction = "inventory_action";  // sell, cook, use
inline constexpr std::string_view kInventorySynced = "inventory_synced";
}  // namespace type

// ---- bounds ----
inline constexpr size_t kMaxNameCodePoints = 16;
inline constexpr size_t kMaxChatCodePoints = 140;
inline constexpr size_t kMaxShortTextCodePoints = 48;  // modes, types, weapons, skins, ids
inline constexpr size_t kMaxTuningBytes = 4096;        // the tuning record as JSON text
inline constexpr size_t kMaxFrameBytes = 32 * 1024;    // a client frame over this closes its socket
inline constexpr std::string_view kDefaultName = "DerozIdavi";
inline constexpr std::string_view kDefaultColor = "#00f0ff";

// Exactly "#rrggbb" with hexadecimal digits of either case.
bool isHexColor(std::string_view text);
// Drops control characters (C0, DEL, C1, the line and paragraph separators); malformed UTF-8
// bytes become U+FFFD.
std::string stripControlChars(std::string_view text);
// Control characters stripped, blanks trimmed, cut to kMaxNameCodePoints; may come back empty.
std::string cleanName(std::string_view text);
// Control characters stripped, blanks trimmed, cut to kMaxChatCodePoints; nullopt when nothing
// is left.
std::optional<std::string> cleanChatText(std::string_view text);

// ---- envelope ----
// The frame as a JSON object with a text `type`; nullopt for anything else (not JSON, not an
// object, no type).
std::optional<Json> parseMessage(std::string_view text);
// The `type` of a parsed message ("" when missing).
std::string_view messageType(const Json& message);
// `serverTime` (else `timestamp`) in ms, when present and finite.
std::optional<double> messageServerTime(const Json& message);
// The text with `"serverTime":ms` added as the object's first field (text must be an object as
// the builders make it).
std::string stampServerTime(std::string_view message, int64_t serverTimeMs);

// ---- session and players ----
struct Profile {
  std::string name{kDefaultName};
  std::string color{kDefaultColor};
  std::optional<std::string> uid, email, idToken;
};
std::string buildProfile(const Profile& p);
// Name and colour are read as sent (the server cleans and checks them).
std::optional<Profile> parseProfile(const Json& m);

// Everything the position sender sends 20 times a second.
struct PlayerUpdate {
  double x = 0, y = 0, elevation = 0, angle = 0, speed = 0, walkTimer = 0;
  bool isMoving = false;
  double vx = 0, vy = 0, vz = 0, av = 0;
  std::string mode = "character";
  std::string vehicleRole = "driver";
  std::string vehicleType = "human-character";
  std::optional<std::string> vehicleId;  // the occupied vehicle; none on foot (sent as null)
  double fuel = 100;
  bool isDrifting = false;
  double driftIntensity = 0;
  bool isNitroActive = false;
  // Raw JSON: the tuning record, "null" for none; nullopt leaves the field out (the server keeps
  // the last one it got).
  std::optional<std::string> tuning;
  double rotorAngle = 0, rotorRpm = 0, flightAltitude = 0, tiltForward = 0, tiltRoll = 0;
  double turretAngle = 0;
  std::string equippedWeapon = "unarmed";
  bool isSprinting = false, isParachuting = false, isFreefalling = false, isSwimming = false;
  double swimTimer = 0;
  bool isPoliceOnDuty = false, isSanitationOnDuty = false, carryingTrashBag = false;
  std::string characterSkin = "default";
  bool isSitting = false, isSunbathing = false, isLying = false;
  std::optional<std::string> seatedSeatId;  // sent as null when none
  bool operator==(const PlayerUpdate&) const = default;
};
std::string buildUpdate(const PlayerUpdate& u);
// Requires finite x and y; every other field is optional.
std::optional<PlayerUpdate> parseUpdate(const Json& m);
// An `update` frame read straight from its text, for the city server, which gets twenty a second
// from every player. For the frames position senders write it gives what parseMessage and
// parseUpdate give; it returns nullopt for everything it leaves to them: another type, a field of
// the wrong type or out of bounds, escapes in texts, a tuning record, an id sent as a number, a
// repeated key, text that is not JSON or numbers beyond double range.
std::optional<PlayerUpdate> readPlainUpdate(std::string_view text);

// Custody flags the server owns and adds to a player's state.
struct Custody {
  bool isDetained = false, isHandcuffed = false;
  std::optional<std::string> detainedInVehicle, escortedBy;
  bool operator==(const Custody&) const = default;
};

// A player as others see it: `player_moved`, each entry of `welcome.players` and
// `player_joined.player`.
struct PlayerRecord {
  std::string id;
  std::string name;
  std::string color{kDefaultColor};
  PlayerUpdate state;
  Custody custody;
  bool operator==(const PlayerRecord&) const = default;
};
std::string buildPlayerMoved(const PlayerRecord& r);
std::optional<PlayerRecord> parsePlayerMoved(const Json& m);
std::string buildPlayerJoined(const PlayerRecord& r);
std::optional<PlayerRecord> parsePlayerJoined(const Json& m);
// The fields of a record a player_moved may leave out: a receiver keeps what it has for a field
// that is absent. The motion (x, y, angle, speed, vx, vy, vz, av) is always sent; a velocity
// that is zero is left out, as receivers read a missing one as zero.
enum class RecordField : uint8_t {
  kName,
  kColor,
  kElevation,
  kWalkTimer,
  kIsMoving,
  kMode,
  kVehicleRole,
  kVehicleType,
  kVehicleId,
  kFuel,
  kIsDrifting,
  kDriftIntensity,
  kIsNitroActive,
  kTuning,
  kRotorAngle,
  kRotorRpm,
  kFlightAltitude,
  kTiltForward,
  kTiltRoll,
  kTurretAngle,
  kEquippedWeapon,
  kIsSprinting,
  kIsParachuting,
  kIsFreefalling,
  kIsSwimming,
  kSwimTimer,
  kIsPoliceOnDuty,
  kIsSanitationOnDuty,
  kCarryingTrashBag,
  kCharacterSkin,
  kIsSitting,
  kIsSunbathing,
  kIsLying,
  kSeatedSeatId,
  kIsDetained,
  kIsHandcuffed,
  kDetainedInVehicle,
  kEscortedBy,
  kCount
};
using RecordFields = uint64_t;  // a set of RecordField bits
inline constexpr RecordFields kAllRecordFields =
    (RecordFields{1} << static_cast<int>(RecordField::kCount)) - 1;
constexpr RecordFields fieldBit(RecordField f) {
  return RecordFields{1} << static_cast<int>(f);
}
// Numbers rounded as the position sender rounds them: one decimal, drift intensity and walk
// timer two.
void quantizeUpdate(PlayerUpdate& u);
// The fields in which two records differ.
RecordFields changedRecordFields(const PlayerRecord& a, const PlayerRecord& b);
// A player_moved with the id, the motion and the given fields, numbers rounded as
// quantizeUpdate does. Written directly, without a JSON document: the server builds one per
// accepted update.
std::string buildPlayerMovedFields(const PlayerRecord& r, RecordFields fields);

std::string buildPlayerLeft(std::string_view id);
// The id of `player_left` (`id`, else `playerId`).
std::optional<std::string> parsePlayerLeft(const Json& m);

// A parked or driven world vehicle: `welcome.vehicles`, `vehicle_sync`, `vehicle_driver_changed`.
struct VehicleState {
  std::string vehicleId;
  std::string uniqueId;
  std::string vehicleType;
  double x = 0, y = 0, angle = 0, rotorAngle = 0, elevation = 0, fuel = 100;
  std::optional<std::string> tuning;    // raw JSON, nullopt when none is known
  std::optional<std::string> driverId;  // sent as null when nobody drives
  std::vector<std::string> passengers;
  bool operator==(const VehicleState&) const = default;
};
// `messageType` is kVehicleSync or kVehicleDriverChanged.
std::string buildVehicleSync(const VehicleState& v,
                             std::string_view messageType = type::kVehicleSync);
std::optional<VehicleState> parseVehicleSync(const Json& m);

// One car of the server's traffic fleet as a client sees it. `stuck` and `yielding` (waiting behind
// something for a while, pulling over for a siren) are what the client's horns are played from.
struct TrafficCar {
  std::string id;
  std::string type = "sedan";
  double x = 0, y = 0, angle = 0, speed = 0, lateralOffset = 0, elevation = 0;
  bool siren = false;
  std::string policeState;
  std::string driverNpcModel;
  bool stuck = false;
  bool yielding = false;
  bool operator==(const TrafficCar&) const = default;
};

struct Welcome {
  std::string playerId;
  std::vector<PlayerRecord> players;
  std::vector<VehicleState> vehicles;
  std::vector<TrafficCar> traffic;
  double timeOfDay = 12;
  double timeScale = 1;
};
std::string buildWelcome(const Welcome& w);
// Also reads `init` and `myId`.
std::optional<Welcome> parseWelcome(const Json& m);

struct StoredPosition {
  double x = 0, y = 0, elevation = 0, angle = 0;
  bool operator==(const StoredPosition&) const = default;
};
// One backpack entry as the wire carries it: the item table's fields with the entry's own
// quantity, price and weight.
struct ItemRecord {
  std::string id, name, icon, category, rarity, desc;
  double weight = 1;
  int64_t price = 50;
  int heal = 0;
  int quantity = 1;
  bool operator==(const ItemRecord&) const = default;
};
struct AccountData {
  std::string name;
  std::optional<StoredPosition> position;  // none for a first visit
  // A signed-in account's wallet and backpack (none for a guest).
  std::optional<int64_t> cash, bankBalance;
  std::optional<std::vector<ItemRecord>> inventory;
};
std::string buildAccountData(const AccountData& a);
std::optional<AccountData> parseAccountData(const Json& m);

struct AuthError {
  std::string reason, message;
};
std::string buildAuthError(const AuthError& e);
std::optional<AuthError> parseAuthError(const Json& m);

// ---- wallet and backpack ----
// A client's wallet request. Only `cashChange` below zero (a payment) and `requestId` mean
// anything to the server; `newCash` is read for the record and never trusted.
struct WalletUpdate {
  double cashChange = 0;
  std::optional<double> newCash;
  std::string reason;
  std::optional<std::string> requestId;
};
std::string buildWalletUpdate(const WalletUpdate& w);
std::optional<WalletUpdate> parseWalletUpdate(const Json& m);

struct WalletSynced {
  int64_t cash = 0;
  int64_t version = 0;  // rises with every change: an answer of a lower version is stale
  std::optional<std::string> requestId;
  std::optional<std::string> error;  // why the request changed nothing
};
std::string buildWalletSynced(const WalletSynced& w);
std::optional<WalletSynced> parseWalletSynced(const Json& m);

// A backpack request: "sell", "cook" or "use" one item kind.
struct InventoryAction {
  std::string action, itemId, requestId;
};
std::string buildInventoryAction(const InventoryAction& a);
std::optional<InventoryAction> parseInventoryAction(const Json& m);
// inventory_sync as a client sends it; the list is read for its request id only.
std::string buildInventorySync(const std::vector<ItemRecord>& items,
                               const std::optional<std::string>& requestId);
std::optional<std::string> parseRequestId(const Json& m);

// The stored backpack, after a request or on its own.
struct InventorySynced {
  std::vector<ItemRecord> inventory;
  int64_t version = 0;
  std::optional<std::string> requestId;
  std::optional<std::string> error;
  int heal = 0;  // HP a meal restores
};
std::string buildInventorySynced(const InventorySynced& s);
std::optional<InventorySynced> parseInventorySynced(const Json& m);

// The camera's view circle a client reports a few times a second (world px).
struct TrafficView {
  double x = 0, y = 0, radius = 0;
};
std::string buildTrafficView(const TrafficView& v);
// Only with finite x, y and a finite radius above zero.
std::optional<TrafficView> parseTrafficView(const Json& m);

// ---- chat and clock ----
std::string buildChat(std::string_view text);  // client → server
// The text of a client's chat (as sent; the server cleans it).
std::optional<std::string> parseChatRequest(const Json& m);
struct ChatLine {
  std::string id, sender, color, text, time;
};
std::string buildChatLine(const ChatLine& c);
std::optional<ChatLine> parseChatLine(const Json& m);

std::string buildSetTimeOfDay(double hours);
// The hours, only when finite and within [0, 24].
std::optional<double> parseSetTimeOfDay(const Json& m);
struct TimeSync {
  double timeOfDay = 12;
  double timeScale = 1;
  std::optional<std::string> setterId, setterName;
};
std::string buildTimeSync(const TimeSync& t);
std::optional<TimeSync> parseTimeSync(const Json& m);

// ---- vehicles and seats ----
struct VehicleEnter {
  std::string vehicleId;
  std::string vehicleType;
  std::string role = "driver";  // or "passenger"
  double x = 0, y = 0, angle = 0;
};
std::string buildVehicleEnter(const VehicleEnter& v);
std::optional<VehicleEnter> parseVehicleEnter(const Json& m);

struct VehicleEnterAck {
  std::string role, vehicleType, vehicleId, uniqueId;
  std::optional<std::string> driverId;
  double fuel = 100;
  std::optional<std::string> tuning;  // raw JSON
};
std::string buildVehicleEnterAck(const VehicleEnterAck& a);
std::optional<VehicleEnterAck> parseVehicleEnterAck(const Json& m);

struct VehicleDenied {
  std::string vehicleId;
  std::string reason;
};
std::string buildVehicleEnterDenied(const VehicleDenied& d);
std::string buildVehicleExitDenied(const VehicleDenied& d);
std::optional<VehicleDenied> parseVehicleDenied(const Json& m);

struct VehicleExit {
  std::string vehicleId, vehicleType, role = "driver";
  double x = 0, y = 0, angle = 0, rotorAngle = 0, elevation = 0, fuel = 100;
};
std::string buildVehicleExit(const VehicleExit& v);
std::optional<VehicleExit> parseVehicleExit(const Json& m);

struct RolePromoted {
  std::string vehicleId, vehicleType;
};
std::string buildVehicleRolePromoted(const RolePromoted& r);
std::optional<RolePromoted> parseVehicleRolePromoted(const Json& m);

// A vehicle lost (sunk, burnt out). A client tells the sink point; the server's relay carries its
// own id, unique id, type and pose for the vehicle.
struct VehicleDestroyed {
  std::string vehicleId, uniqueId, vehicleType;
  double x = 0, y = 0, elevation = 0;
  std::optional<std::string> cause;  // "sunken" whenever isSunken
  bool isSunken = false;
};
std::string buildVehicleDestroyed(const VehicleDestroyed& d);
// Requires the vehicle id; a cause of "sunken" counts as sunk.
std::optional<VehicleDestroyed> parseVehicleDestroyed(const Json& m);

// A lost vehicle parked again. Written with both `id` and `vehicleId`; read from either.
struct VehicleRespawn {
  std::string vehicleId, uniqueId, vehicleType;
  double x = 0, y = 0, angle = 0;
};
std::string buildVehicleRespawn(const VehicleRespawn& r);
// Requires an id and a finite x and y.
std::optional<VehicleRespawn> parseVehicleRespawn(const Json& m);

// A vehicle the server placed (`vehicle_spawned`, to everyone but the one it was placed for, who
// gets `tow_truck_ack` with the same fields) and one it took out of the city for good.
std::string buildVehicleSpawned(const VehicleState& v);
std::string buildVehicleRemoved(std::string_view vehicleId);
// The id of `vehicle_removed` (`vehicleId`, else `id`).
std::optional<std::string> parseVehicleRemoved(const Json& m);

// ---- tow trucks ----
// A player on foot asks for a tow truck beside it. The position is where the client thinks it
// stands; the server places the truck by its own record of the player.
struct TowTruckRequest {
  double x = 0, y = 0, angle = 0;
};
std::string buildTowTruckRequest(const TowTruckRequest& r);
// Only with finite x and y.
std::optional<TowTruckRequest> parseTowTruckRequest(const Json& m);
// The truck placed for the requester (the fields of vehicle_sync); it then asks for the wheel with
// vehicle_enter like for any other vehicle.
std::string buildTowTruckAck(const VehicleState& truck);
std::optional<VehicleState> parseTowTruckAck(const Json& m);
// A refusal, with the reason in words the player reads.
std::string buildTowTruckDenied(std::string_view reason);
// The reason ("" when the message has none).
std::optional<std::string> parseTowTruckDenied(const Json& m);

// ---- traffic ----
// The fleet's cars inside the receiver's view, the complete set (a car missing from it is gone).
// Written by hand: the server sends one to every client ten times a second.
std::string buildTrafficSync(const std::vector<TrafficCar>& cars);
// The same message from entries written one by one: a server that sends a car to many clients
// writes its entry once per round.
std::string buildTrafficCarEntry(const TrafficCar& car);
std::string buildTrafficSyncFromEntries(const std::vector<std::string_view>& entries);
// Entries without an id, or with a number that is not finite, are left out; the message is
// unusable only without a `vehicles` list.
std::optional<std::vector<TrafficCar>> parseTrafficSync(const Json& m);

// A driver thrown out of a car (the carjack messages' `npc`).
struct NpcRecord {
  std::string id;
  double x = 0, y = 0, elevation = 0, angle = 0;
  std::string state = "EJECTING";
  std::string model = "npc-business-man";
  bool operator==(const NpcRecord&) const = default;
};

std::string buildCarjackRequest(std::string_view vehicleId);
// The traffic car's id.
std::optional<std::string> parseCarjackRequest(const Json& m);

// A traffic car that became a world vehicle: `carjack_ack` to the player who took it,
// `carjack_broadcast` (with `playerId`) to everybody else.
struct Carjack {
  std::string vehicleId;  // the traffic car's id
  std::string vehicleType;
  std::string newEntityId;  // the world vehicle it is now
  double x = 0, y = 0, angle = 0, elevation = 0;
  std::string playerId;  // the new driver (broadcast only)
  std::optional<NpcRecord> npc;
  bool operator==(const Carjack&) const = default;
};
std::string buildCarjackAck(const Carjack& c);
std::string buildCarjackBroadcast(const Carjack& c);
// Reads either; requires both ids and a finite x and y.
std::optional<Carjack> parseCarjack(const Json& m);
std::string buildCarjackDenied(std::string_view reason);
// The reason ("" when the message has none).
std::optional<std::string> parseCarjackDenied(const Json& m);

// ---- administration ----
struct AdminKicked {
  std::string reason;
  std::optional<int64_t> bannedUntil;  // epoch ms
};
std::string buildAdminKicked(const AdminKicked& k);
std::optional<AdminKicked> parseAdminKicked(const Json& m);

struct AdminTeleport {
  double x = 0, y = 0, elevation = 0;
};
std::string buildAdminTeleport(const AdminTeleport& t);
// Only with finite x and y.
std::optional<AdminTeleport> parseAdminTeleport(const Json& m);

// `map` is the map document as JSON text; it is embedded as is.
std::string buildMapUpdated(std::string_view mapDocument);

// An administrator's request over the socket, carrying the server's admin token.
struct AdminCommand {
  std::string token;
  std::string action;  // "kick", "ban", "unban", "teleport", "reload_map"
  std::string targetId;
  std::string reason;
  double minutes = 0;  // ban length; 0 = until lifted
  double x = 0, y = 0, elevation = 0;
};
std::string buildAdminCommand(const AdminCommand& c);
std::optional<AdminCommand> parseAdminCommand(const Json& m);
struct AdminResult {
  bool ok = false;
  std::string message;
};
std::string buildAdminResult(const AdminResult& r);
std::optional<AdminResult> parseAdminResult(const Json& m);

}  // namespace tw::net
