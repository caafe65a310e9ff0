/*
 * Checks the message functions of the protocol from both ends. Most cases fill a struct, turn it
 * into JSON text with a builder, read that text back through parseMessage and a typed parser, and
 * compare the result with the struct. Hand-written frames cover what a builder would not produce:
 * missing fields, wrong types and values at or past a limit. Text cleaning and the plain update
 * reader have tables of their own, the latter checked against the full parser. The tests share no
 * state, so each can run alone.
 */
#include "game/net/protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/utf8.h"

namespace tw::net {
namespace {

// Uses EXPECT because gtest's fatal ASSERT macros only work in functions that return void. After a
// failed parse the caller gets an empty object, so the typed parser that follows has something to
// read and the test goes on to report its own mismatch.
Json parsed(std::string_view text) {
  auto m = parseMessage(text);
  EXPECT_TRUE(m.has_value()) << text;
  return m ? *m : Json::object();
}

TEST(Protocol, HexColour) {
  struct Case {
    std::string_view text;
    bool ok;
  };
  // A colour is '#' and six hex digits. "00f0ff0" and "#00f0f\n" are both seven characters long,
  // so a check of the length alone would let them through: the first lacks the '#', the second
  // ends in a line break where a digit belongs.
  for (const Case& c : {Case{"#00f0ff", true},
                        {"#ABCDEF", true},
                        {"#00f0f", false},
                        {"#00f0fff", false},
                        {"00f0ff0", false},
                        {"#00g0ff", false},
                        {"#00f0f\n", false},
                        {"", false},
                        {"red", false}}) {
    EXPECT_EQ(isHexColor(c.text), c.ok) << c.text;
  }
}

TEST(Protocol, NamesAreCleanedTrimmedAndCut) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // The limit is 16 code points, not bytes: the accented name has 17 letters and keeps 16, which
  // take 32 bytes in UTF-8. Only the escape byte of a terminal sequence goes, so its printable
  // rest "[31m" stays. Some literals are split before the "b" because a \x escape takes in every
  // hex digit after it, and b is one.
  for (const Case& c : {Case{"  Ana  ", "Ana"},
                        {"A\x01n\x1b[31ma\x7f", "An[31ma"},
                        {"1234567890123456", "1234567890123456"},
                        {"12345678901234567", "1234567890123456"},
                        {"ÁéíóúÁéíóúÁéíóúÁé", "ÁéíóúÁéíóúÁéíóúÁ"},
                        {"\t\n", ""},
                        {"a\xc2\x85"
                         "b",
                         "ab"},  // C1 next line
                        {"a\xe2\x80\xa8"
                         "b",
                         "ab"}}) {  // line separator
    EXPECT_EQ(cleanName(c.in), c.out) << c.in;
  }
}

TEST(Protocol, ChatIsCutAt140CodePointsAndNeverEmpty) {
  const std::string exact(140, 'x');
  EXPECT_EQ(cleanChatText(exact), exact);
  // One character over the limit is cut off; the message is not refused for its length.
  EXPECT_EQ(cleanChatText(exact + "y"), exact);
  std::string accents;
  for (int i = 0; i < 141; ++i) accents += "é";
  // 141 two-byte letters make 282 bytes. The cut must leave 140 whole letters, so a limit counted
  // in bytes would fail here.
  EXPECT_EQ(utf8::length(*cleanChatText(accents)), 140u);
  // Text with nothing left after cleaning gives no value at all, whereas cleanName gives an empty
  // string for a blank name.
  EXPECT_FALSE(cleanChatText("   \r\n\x07 ").has_value());
  EXPECT_EQ(cleanChatText("oi\x00tudo bem"), "oi");  // a C string ends at the NUL
  // The explicit length 4 carries the NUL into the view, so this is the case in which cleaning has
  // to remove it: 'o', 'i', NUL, '!' becomes "oi!".
  EXPECT_EQ(cleanChatText(std::string_view("oi\0!", 4)), "oi!");
}

TEST(Protocol, FramesMustBeObjectsWithAType) {
  // Valid JSON is not enough: an array, an object without a type and one whose type is a number
  // are refused just like broken text.
  for (std::string_view bad :
       {"", "not json", "[1,2]", "{\"x\":1}", "{\"type\":3}", "{\"type\":"}) {
    EXPECT_FALSE(parseMessage(bad).has_value()) << bad;
  }
  EXPECT_EQ(messageType(parsed(R"({"type":"chat","text":"a"})")), "chat");
}

TEST(Protocol, UpdateRoundTripsEveryField) {
  PlayerUpdate u;
  u.x = 120.5;
  u.y = -33.1;
  u.elevation = 3;
  u.angle = 271.4;
  u.speed = 150.2;
  u.isMoving = true;
  u.vx = 1.5;
  u.mode = "vehicle";
  u.vehicleType = "tuning-sedan";
  u.vehicleId = "417";
  // Tuning is held as JSON text within the struct, and the comparison below is on that text, so
  // building and parsing must give back the same characters.
  u.tuning = R"({"paint":"#ff0000"})";
  u.isDrifting = true;
  u.driftIntensity = 0.45;
  u.equippedWeapon = "pistol";
  u.characterSkin = "beach";
  u.seatedSeatId = "bench-3";
  u.isSunbathing = true;
  u.swimTimer = 2.5;
  auto back = parseUpdate(parsed(buildUpdate(u)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, u);

  // The other extreme: nearly everything is left at its default. Tuning set to the text "null"
  // must come back as that text, and an unset vehicleId must stay unset instead of turning into an
  // empty string.
  PlayerUpdate onFoot;
  onFoot.tuning = "null";
  back = parseUpdate(parsed(buildUpdate(onFoot)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, onFoot);
  EXPECT_FALSE(back->vehicleId.has_value());
}

TEST(Protocol, UpdateRejectsUnusableFields) {
  struct Case {
    std::string_view text;
    bool ok;
  };
  // These strings are named variables because Case holds only views; a temporary would be gone
  // before the loop reads it. The pair sits on either side of the limit: kMaxShortTextCodePoints
  // letters pass, one more fails.
  const std::string longType = R"({"type":"update","x":1,"y":2,"vehicleType":")" +
                               std::string(kMaxShortTextCodePoints + 1, 'a') + "\"}";
  const std::string okType = R"({"type":"update","x":1,"y":2,"vehicleType":")" +
                             std::string(kMaxShortTextCodePoints, 'a') + "\"}";
  // Only x and y are required, but an optional field of the wrong type makes the whole update
  // unusable; it is not skipped. A vehicleId may also be a whole number such as 55, though not 1.5
  // or an object.
  for (const Case& c : {
           Case{R"({"type":"update","x":1,"y":2})", true},
           {R"({"type":"update","x":1,"y":2,"vehicleId":55})", true},
           {R"({"type":"update","x":1})", false},
           {R"({"type":"update","x":"1","y":2})", false},
           {R"({"type":"update","x":1,"y":2,"angle":"north"})", false},
           {R"({"type":"update","x":1,"y":2,"isMoving":1})", false},
           {R"({"type":"update","x":1,"y":2,"vehicleId":1.5})", false},
           {R"({"type":"update","x":1,"y":2,"vehicleId":{}})", false},
           {std::string_view(longType), false},
           {std::string_view(okType), true},
       }) {
    EXPECT_EQ(parseUpdate(parsed(c.text)).has_value(), c.ok) << c.text;
  }
  // Numbers that are not finite never come from text (the parser refuses them) but can from a
  // message built in memory.
  for (const char* key : {"x", "y", "speed", "angle", "fuel"}) {
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
      // Starts from a fresh valid message each time, so the one bad value is the sole reason for
      // the refusal.
      Json m = parsed(R"({"type":"update","x":1,"y":2})");
      m[key] = bad;
      EXPECT_FALSE(parseUpdate(m).has_value()) << key;
    }
  }
  // 1e999 is beyond the largest double (about 1.8e308), so the frame already fails in parseMessage
  // and parseUpdate is not reached.
  EXPECT_FALSE(parseMessage(R"({"type":"update","x":1e999,"y":2})").has_value());
  const std::string bigTuning =
      R"({"type":"update","x":1,"y":2,"tuning":")" + std::string(kMaxTuningBytes, 'a') + "\"}";
  EXPECT_FALSE(parseUpdate(parsed(bigTuning)).has_value());
}

// The server's own reader of updates never accepts what the full parser refuses, and what it
// accepts is exactly what the full parser reads; the frames position senders write never need
// the full parser.
TEST(Protocol, PlainUpdateReaderAgreesWithTheFullParser) {
  PlayerUpdate walking;
  walking.x = 1234.5;
  walking.y = -2345.6;
  walking.angle = 90.1;
  walking.speed = 85;
  walking.isMoving = true;
  walking.vx = -42.5;
  walking.walkTimer = 3.25;
  walking.seatedSeatId = "bench-3";
  walking.characterSkin = "praia";
  PlayerUpdate driving = walking;
  driving.mode = "vehicle";
  driving.vehicleType = "tuning-sedan";
  driving.vehicleId = "417";
  driving.tuning = "null";
  driving.isNitroActive = true;
  driving.fuel = 12.5;
  // Non-ASCII letters and a skin name of exactly the longest allowed length must still be handled
  // by the plain reader.
  PlayerUpdate accented = walking;
  accented.equippedWeapon = "pistola-ção";
  accented.characterSkin = std::string(kMaxShortTextCodePoints, 'a');
  // The default PlayerUpdate{} covers a frame in which no optional field has been set.
  for (const PlayerUpdate& u : {walking, driving, accented, PlayerUpdate{}}) {
    const std::string text = buildUpdate(u);
    const auto plain = readPlainUpdate(text);
    ASSERT_TRUE(plain.has_value()) << text;
    EXPECT_EQ(*plain, u) << text;
  }

  const std::string longSkin = R"({"type":"update","x":1,"y":2,"characterSkin":")" +
                               std::string(kMaxShortTextCodePoints + 1, 'a') + "\"}";
  const std::string longId = R"({"type":"update","x":1,"y":2,"vehicleId":")" +
                             std::string(kMaxShortTextCodePoints + 1, '7') + "\"}";
  // plain: the reader takes it itself (else it leaves it to the full parser).
  struct Case {
    std::string_view text;
    bool plain;
  };
  for (const Case& c : {
           Case{R"({"type":"update","x":1,"y":2})", true},
           {R"({"y":2.25,"x":-0,"type":"update","unknown":{"a":[1,2]}})", true},
           {R"({"type":"update","x":1,"y":2,"speed":null,"mode":null,"vehicleId":null})", true},
           {R"({"type":"update","x":1,"y":2,"tuning":null,"seatedSeatId":"s"})", true},
           {R"({"type":"update","x":12345678901234567890,"y":2})", true},
           {R"({"type":"chat","x":1,"y":2})", false},
           {R"({"x":1,"y":2})", false},
           {R"({"type":"update","x":1})", false},
           {R"({"type":"update","x":null,"y":2})", false},
           {R"({"type":"update","x":"1","y":2})", false},
           {R"({"type":"update","x":1,"y":2,"isMoving":1})", false},
           {R"({"type":"update","x":1,"y":2,"mode":true})", false},
           {R"({"type":"update","x":1,"y":2,"vehicleId":""})", false},
           {R"({"type":"update","x":1,"y":2,"vehicleId":55})", false},
           {R"({"type":"update","x":1,"y":2,"vehicleId":1.5})", false},
           {R"({"type":"update","x":1,"y":2,"tuning":{"paint":"#ff0000"}})", false},
           {R"({"type":"update","x":1,"y":2,"x":3})", false},
           {R"({"type":"update","x":1,"y":2,"mode":"vehicle","mode":null})", false},
           {R"({"type":"update","x":1,"y":2,"mode":"ve\u0068icle"})", false},
           {R"({"type":"update","x":1,"y":2,"mode":"\ud800"})", false},
           {R"({"type":"update","x":1e999,"y":2})", false},
           {R"({"type":"update","x":1,"y":2)", false},
           {"{\"type\":\"update\",\"x\":1,\"y\":2,\"mode\":\"\xff\"}", false},
           {std::string_view(longSkin), false},
           {std::string_view(longId), false},
           {"[1,2]", false},
       }) {
    const auto plain = readPlainUpdate(c.text);
    EXPECT_EQ(plain.has_value(), c.plain) << c.text;
    const auto m = parseMessage(c.text);
    // The type is compared first, so the chat frame that carries x and y does not count as an
    // update. Testing m before that keeps a failed parse from being dereferenced.
    const auto full = m && messageType(*m) == type::kUpdate ? parseUpdate(*m) : std::nullopt;
    // The check runs one way only. When the plain reader declines, the full parser may go either
    // way: it reads vehicleId 55 but refuses 1.5.
    if (plain) {
      ASSERT_TRUE(full.has_value()) << c.text;
      EXPECT_EQ(*plain, *full) << c.text;
    }
  }
}

TEST(Protocol, PlayerRecordsRoundTripThroughMovedJoinedAndWelcome) {
  PlayerRecord r;
  r.id = "7";
  r.name = "Ana";
  r.color = "#112233";
  r.state.x = 10;
  r.state.y = 20;
  r.state.vehicleId = "99";
  r.custody.isHandcuffed = true;
  r.custody.escortedBy = "3";
  // Comparing the parser's result directly with the record also covers a failed parse, since an
  // empty optional equals no value.
  EXPECT_EQ(parsePlayerMoved(parsed(buildPlayerMoved(r))), r);
  EXPECT_EQ(parsePlayerJoined(parsed(buildPlayerJoined(r))), r);

  // A name that needs escaping, and a second record after the first.
  PlayerRecord quoted = r;
  quoted.id = "12";
  quoted.name = "Zé \"Tubarão\" \\o/";
  quoted.state.mode = "vehicle";
  quoted.state.vx = -3.5;
  quoted.state.tuning = R"({"color":"#ff0000"})";
  EXPECT_EQ(parsePlayerMoved(parsed(buildPlayerMoved(quoted))), quoted);

  Welcome w;
  w.playerId = "8";
  // Two players, the second with quotes and backslashes in its name, show that records in a list
  // stay separate and keep their escaping.
  w.players = {r, quoted};
  VehicleState v;
  v.vehicleId = "99";
  v.uniqueId = "veh_99";
  v.vehicleType = "pickup-truck";
  v.driverId = "7";
  v.passengers = {"9"};
  v.tuning = R"({"engine":2})";
  w.vehicles = {v};
  w.timeOfDay = 18.5;
  w.timeScale = 2;
  TrafficCar car;
  car.id = "traffic_41";
  car.type = "police-car";
  car.siren = true;
  w.traffic = {car};
  auto back = parseWelcome(parsed(buildWelcome(w)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->playerId, "8");
  EXPECT_EQ(back->players, w.players);
  EXPECT_EQ(back->vehicles, w.vehicles);
  EXPECT_EQ(back->traffic, w.traffic);
  EXPECT_EQ(back->timeOfDay, 18.5);
  EXPECT_EQ(back->timeScale, 2);
  // The builder takes the message type as an argument, and parseVehicleSync reads the same vehicle
  // body under this type too. The next check makes sure that the type asked for really ends up in
  // the message.
  EXPECT_EQ(parseVehicleSync(parsed(buildVehicleSync(v, type::kVehicleDriverChanged))), v);
  EXPECT_EQ(messageType(parsed(buildVehicleSync(v, type::kVehicleDriverChanged))),
            type::kVehicleDriverChanged);
}

TEST(Protocol, SetTimeOfDayOnlyWithinTheDay) {
  struct Case {
    std::string_view text;
    std::optional<double> hours;
  };
  // Both ends count: 0 and 24 are accepted. A time outside them gives no value and is not clamped
  // to the nearest end.
  for (const Case& c : {Case{R"({"type":"set_time_of_day","time":0})", 0.0},
                        {R"({"type":"set_time_of_day","time":24})", 24.0},
                        {R"({"type":"set_time_of_day","time":13.5})", 13.5},
                        {R"({"type":"set_time_of_day","time":24.01})", std::nullopt},
                        {R"({"type":"set_time_of_day","time":-0.01})", std::nullopt},
                        {R"({"type":"set_time_of_day","time":"12"})", std::nullopt},
                        {R"({"type":"set_time_of_day"})", std::nullopt}}) {
    EXPECT_EQ(parseSetTimeOfDay(parsed(c.text)), c.hours) << c.text;
  }
  Json m = parsed(R"({"type":"set_time_of_day","time":1})");
  // NaN has to be put in by hand, as JSON text cannot express it. It is neither below 0 nor above
  // 24, so a range check that only looks for those two would let it through.
  m["time"] = std::nan("");
  EXPECT_FALSE(parseSetTimeOfDay(m).has_value());
}

TEST(Protocol, ServerTimeStampKeepsTheMessage) {
  const std::string stamped = stampServerTime(buildPlayerLeft("5"), 1234);
  const Json m = parsed(stamped);
  EXPECT_EQ(messageServerTime(m), 1234.0);
  EXPECT_EQ(parsePlayerLeft(m), "5");
  // An empty object has no field to separate from, so the stamp must not leave a comma behind.
  EXPECT_EQ(stampServerTime("{}", 9), R"({"serverTime":9})");
}

TEST(Protocol, SmallFamiliesRoundTrip) {
  auto enter =
      parseVehicleEnter(parsed(buildVehicleEnter({"12", "cyber-car", "passenger", 1, 2, 3})));
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->role, "passenger");
  EXPECT_FALSE(
      parseVehicleEnter(parsed(R"({"type":"vehicle_enter","vehicleId":"1","role":"pilot"})")));
  auto ack = parseVehicleEnterAck(
      parsed(buildVehicleEnterAck({"driver", "cyber-car", "12", "u12", "4", 80, "null"})));
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->driverId, "4");
  EXPECT_EQ(ack->fuel, 80);
  auto chat = parseChatLine(parsed(buildChatLine({"4", "Ana", "#010203", "olá", "12:30"})));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->text, "olá");
  EXPECT_EQ(chat->sender, "Ana");
  auto kicked = parseAdminKicked(parsed(buildAdminKicked({"spam", 1700000000000})));
  ASSERT_TRUE(kicked);
  // This number needs more than 32 bits and must come back exact.
  EXPECT_EQ(kicked->bannedUntil, 1700000000000);
  AccountData ana;
  ana.name = "Ana";
  ana.position = StoredPosition{5, 6, 1, 90};
  auto account = parseAccountData(parsed(buildAccountData(ana)));
  ASSERT_TRUE(account);
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(account->position, (StoredPosition{5, 6, 1, 90}));
  auto map = parseMessage(buildMapUpdated(R"({"width":4})"));
  ASSERT_TRUE(map);
  // The map goes in as JSON text and must arrive as a nested object; were it embedded as a string,
  // looking up "width" would fail.
  EXPECT_EQ((*map)["map"]["width"], 4);
}

TEST(Protocol, TowTruckFamilyRoundTrips) {
  auto request = parseTowTruckRequest(parsed(buildTowTruckRequest({10.5, -4, 90})));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->x, 10.5);
  EXPECT_EQ(request->angle, 90);
  // A request without a position, or with one that is not a number, is unusable.
  EXPECT_FALSE(parseTowTruckRequest(parsed(R"({"type":"tow_truck_request","x":1})")));
  EXPECT_FALSE(parseTowTruckRequest(parsed(R"({"type":"tow_truck_request","x":"1","y":2})")));

  VehicleState truck;
  truck.vehicleId = truck.uniqueId = "tow-3-1";
  truck.vehicleType = "tow-truck";
  truck.x = 40;
  truck.y = -26;
  truck.angle = 180;
  // Both messages carry the same vehicle body, so one parser serves them; only their types differ,
  // which is checked after the loop.
  for (const std::string& text : {buildTowTruckAck(truck), buildVehicleSpawned(truck)}) {
    SCOPED_TRACE(text);
    const Json m = parsed(text);
    EXPECT_EQ(parseVehicleSync(m), truck);
  }
  EXPECT_EQ(messageType(parsed(buildTowTruckAck(truck))), type::kTowTruckAck);
  EXPECT_EQ(messageType(parsed(buildVehicleSpawned(truck))), type::kVehicleSpawned);
  EXPECT_EQ(parseVehicleRemoved(parsed(buildVehicleRemoved("tow-3-1"))), "tow-3-1");
  EXPECT_FALSE(parseVehicleRemoved(parsed(R"({"type":"vehicle_removed"})")));
  EXPECT_EQ(parseTowTruckDenied(parsed(buildTowTruckDenied("Aguarde."))), "Aguarde.");
}

}  // namespace
}  // namespace tw::net

namespace tw::net {
namespace {

TEST(Protocol, TrafficSyncKeepsEveryUsableCar) {
  TrafficCar a;
  a.id = "traffic_7";
  a.type = "bus";
  a.x = 812.25;  // positions go to a tenth of a pixel
  a.y = -40;
  a.angle = 270;
  a.speed = 42.5;
  a.lateralOffset = -24;
  a.policeState = "pursuit";
  a.driverNpcModel = "npc-old-man";
  a.stuck = true;
  TrafficCar b;
  b.id = "traffic_8";
  b.driverNpcModel = "npc-business-man";
  b.yielding = true;
  auto back = parseTrafficSync(parsed(buildTrafficSync({a, b})));
  ASSERT_TRUE(back.has_value());
  // The expected value changes only after the message is built from 812.25. That number is an
  // exact tie between two tenths, and it goes up to 812.3.
  a.x = 812.3;
  EXPECT_EQ(*back, (std::vector<TrafficCar>{a, b}));
  // An empty list is a valid message and gives an empty vector; a message without the "vehicles"
  // key gives no value, as the last check of this test shows.
  EXPECT_EQ(parseTrafficSync(parsed(buildTrafficSync({}))), std::vector<TrafficCar>{});
  // Written entry by entry, the message is the same text.
  const std::string ea = buildTrafficCarEntry(a), eb = buildTrafficCarEntry(b);
  EXPECT_EQ(buildTrafficSyncFromEntries({ea, eb}), buildTrafficSync({a, b}));
  EXPECT_EQ(buildTrafficSyncFromEntries({}), buildTrafficSync({}));

  // One bad entry does not cost the others; a type left out reads as a sedan.
  auto mixed = parseTrafficSync(parsed(
      R"({"type":"traffic_sync","vehicles":[{"x":1,"y":2},{"id":"t1","x":1,"y":2},)"
      R"({"id":"t2","x":"far","y":2},{"id":"t3","y":2},7,{"id":"t4","x":1,"y":2,"siren":1}]})"));
  ASSERT_TRUE(mixed.has_value());
  // Of six entries only t1 survives: the others lack an id, have text for x, have no x, are not an
  // object, or give siren as a number. ASSERT stops the test here, so element 0 is not read from
  // an empty vector.
  ASSERT_EQ(mixed->size(), 1u);
  EXPECT_EQ((*mixed)[0].id, "t1");
  EXPECT_EQ((*mixed)[0].type, "sedan");
  EXPECT_FALSE(parseTrafficSync(parsed(R"({"type":"traffic_sync"})")).has_value());
}

TEST(Protocol, CarjackFamilyRoundTrips) {
  EXPECT_EQ(parseCarjackRequest(parsed(buildCarjackRequest("traffic_3"))), "traffic_3");
  EXPECT_FALSE(parseCarjackRequest(parsed(R"({"type":"carjack_request"})")).has_value());

  Carjack c;
  c.vehicleId = "traffic_3";
  c.vehicleType = "taxi";
  c.newEntityId = "jack_12";
  c.x = 400;
  c.y = 320.5;
  c.angle = 90;
  c.playerId = "5";
  c.npc = NpcRecord{.id = "npc-drv-traffic_3", .x = 380, .y = 320, .model = "npc-taxi-driver"};
  const Json ack = parsed(buildCarjackAck(c));
  EXPECT_EQ(messageType(ack), type::kCarjackAck);
  // The acknowledgement leaves out playerId while the broadcast carries it. A parsed
  // acknowledgement therefore has an empty playerId, and the expected copy is cleared to match.
  EXPECT_FALSE(ack.contains("playerId"));
  Carjack fromAck = c;
  fromAck.playerId.clear();
  EXPECT_EQ(parseCarjack(ack), fromAck);
  EXPECT_EQ(parseCarjack(parsed(buildCarjackBroadcast(c))), c);
  EXPECT_FALSE(parseCarjack(parsed(R"({"type":"carjack_ack","vehicleId":"t","x":1,"y":2})")));

  EXPECT_EQ(parseCarjackDenied(parsed(buildCarjackDenied("Longe demais."))), "Longe demais.");
  // The reason is optional: a denial without one still reads, as an empty string, whereas a
  // request without its vehicle id is refused.
  EXPECT_EQ(parseCarjackDenied(parsed(R"({"type":"carjack_denied"})")), "");
}

TEST(Protocol, WalletAndBackpackFamilyRoundTrips) {
  AccountData a{"Ana", std::nullopt, 50000, 1250,
                std::vector<ItemRecord>{{"ammo_pistol", "Munição 9mm", "🟡", "ammo", "common",
                                         "Balas.", 0.1, 15, 0, 48}}};
  auto account = parseAccountData(*parseMessage(buildAccountData(a)));
  ASSERT_TRUE(account);
  EXPECT_EQ(account->cash, 50000);
  EXPECT_EQ(account->bankBalance, 1250);
  // Has to hold before the next line dereferences the inventory, which an account may lack.
  ASSERT_TRUE(account->inventory);
  EXPECT_EQ(*account->inventory, *a.inventory);

  auto synced = parseWalletSynced(*parseMessage(buildWalletSynced({120, 7, "r-1", std::nullopt})));
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->cash, 120);
  EXPECT_EQ(synced->version, 7);
  EXPECT_EQ(synced->requestId, "r-1");

  auto update = parseWalletUpdate(*parseMessage(buildWalletUpdate({-30, 999999, "debit", "r-2"})));
  ASSERT_TRUE(update);
  // The change is signed: spending 30 travels as -30.
  EXPECT_EQ(update->cashChange, -30);
  EXPECT_EQ(update->requestId, "r-2");
  // A request id longer than its bound, or a change that is not a number, is unusable.
  EXPECT_FALSE(parseWalletUpdate(*parseMessage(
      R"({"type":"wallet_update","cashChange":1,"requestId":")" + std::string(65, 'x') + "\"}")));
  EXPECT_FALSE(parseWalletUpdate(*parseMessage(R"({"type":"wallet_update","cashChange":"5"})")));

  auto action = parseInventoryAction(*parseMessage(buildInventoryAction({"sell", "molotov", "r"})));
  ASSERT_TRUE(action);
  EXPECT_EQ(action->itemId, "molotov");
  // An action that names no item is unusable, even when the action itself is a known one.
  EXPECT_FALSE(
      parseInventoryAction(*parseMessage(R"({"type":"inventory_action","action":"sell"})")));
}

}  // namespace
}  // namespace tw::net
