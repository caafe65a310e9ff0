/*
 * Checks the chat's rules without drawing anything: parsing and running commands, incoming
 * messages, the log's limit and unread count, the stored minimised state, the input cut, the T key
 * and sender colours. Most tests build a ChatFixture, whose hooks write what the chat asks of the
 * game into plain vectors and counters. A test then acts through submit, onMessage, onInput or the
 * log, and compares those records with the lines, toasts and clock. The table tests that run a
 * ChatSystem build a new fixture for each case, so no line, toast or clock setting carries over.
 */
#include "game/ui/chat.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "common/kv_store.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/toasts.h"

namespace tw::game {
namespace {

using Kind = ChatCommand::Kind;

// The order of the members matters: toasts is built from clock, and chat from store, toasts and
// cycle, so each must be declared after what it refers to. The hooks capture this, so a copied or
// moved fixture would still record into the old object.
struct ChatFixture {
  FakeClock clock{0};
  MemoryKeyValueStore store;
  ToastList toasts{clock};
  render::DayNightCycle cycle;
  ChatSystem chat{store, toasts, cycle};
  // The isConnected hook reads this at each call, so a test can go offline halfway by setting it
  // to false.
  bool connected = true;
  std::vector<std::string> sentChat;
  std::vector<double> sentTimes;
  std::vector<std::string> bubbles;  // "id|text|colour"
  std::vector<std::vector<std::string>> towRequests;
  int clicks = 0;

  // togglePoliceDuty and uncuffNearest stay unset here, which is the state of a city with no
  // police; a test that wants them sets them itself.
  ChatFixture() {
    chat.hooks.isJoined = [] { return true; };
    chat.hooks.isConnected = [this] { return connected; };
    // The incoming-message table relies on this id: a message from 7 counts as the player's own.
    chat.hooks.ownId = [] { return std::string("7"); };
    chat.hooks.ownColor = [] { return std::string("#ff0055"); };
    chat.hooks.sendChat = [this](std::string_view t) { sentChat.emplace_back(t); };
    chat.hooks.sendSetTimeOfDay = [this](double h) { sentTimes.push_back(h); };
    chat.hooks.showBubble = [this](const std::string& id, std::string_view text,
                                   const std::string& colour) {
      bubbles.push_back(id + "|" + std::string(text) + "|" + colour);
    };
    chat.hooks.playClick = [this] { ++clicks; };
    chat.hooks.requestTowTruck = [this](const std::vector<std::string>& words) {
      towRequests.push_back(words);
    };
  }
  std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : toasts.current()) out.push_back(t.message);
    return out;
  }
  // Joins sender and text with one blank, without senderLabel, so the welcome line reads "SISTEMA:
  // Pressione [T]..." only because that sender already carries its colon. back() is valid because
  // the log starts with the welcome line.
  std::string lastLine() const {
    const ChatLine& l = chat.log().lines().back();
    return l.sender + " " + l.text;
  }
};

// The tow commands match by prefix, so "/towel please" is one too, while "/dia!" is chat because
// the day words must match exactly. Both ends of the hour range count: 0 and 24 are set, -0.5 and
// 24.01 are ignored. Kinds that carry no hour must leave it at 0.
TEST(ChatCommands, TextsMapToTheirCommandInOrder) {
  struct Case {
    std::string text;
    Kind kind;
    double hours;
  };
  const Case cases[] = {
      {"/tow", Kind::Tow, 0},
      {"/towel please", Kind::Tow, 0},  // any text beginning with /tow
      {"/guincho carro", Kind::Tow, 0},
      {"/time 6.5", Kind::SetTime, 6.5},
      {"/tempo 0", Kind::SetTime, 0},
      {"/tempo 24", Kind::SetTime, 24},
      {"/time 24.01", Kind::IgnoredTime, 0},
      {"/time -0.5", Kind::IgnoredTime, 0},
      {"/time 25", Kind::IgnoredTime, 0},
      {"/time abc", Kind::IgnoredTime, 0},
      {"/time", Kind::Say, 0},  // no blank: not the time command
      {"/timex 5", Kind::Say, 0},
      {"/dia", Kind::Day, 12},
      {"/day", Kind::Day, 12},
      {"/dia!", Kind::Say, 0},  // exact words only
      {"/noite", Kind::Night, 0},
      {"/night", Kind::Night, 0},
      {"/policia", Kind::PoliceDuty, 0},
      {"/servico", Kind::PoliceDuty, 0},
      {"/duty", Kind::PoliceDuty, 0},
      {"/cop", Kind::PoliceDuty, 0},
      {"/desalgemar", Kind::Uncuff, 0},
      {"/uncuff", Kind::Uncuff, 0},
      {"/soltar", Kind::Uncuff, 0},
      {"olá pessoal", Kind::Say, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ChatCommand command = parseChatCommand(c.text);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_DOUBLE_EQ(command.hours, c.hours);
  }
  // Two blanks in a row must not produce an empty word between the two real ones.
  EXPECT_EQ(parseChatCommand("/guincho  carro").words,
            (std::vector<std::string>{"/guincho", "carro"}));
}

// The cycle starts at 14, so a clock still at 14 shows that a command left the time alone. An
// ignored "/time 25" is not sent as chat either.
TEST(ChatCommands, SubmitRunsEachCommandAndSaysTheRest) {
  struct Case {
    std::string typed;
    std::vector<double> sent;       // set_time_of_day
    std::vector<std::string> said;  // chat
    std::vector<std::string> toasts;
    double clock;                              // the cycle afterwards (starts at 14)
    std::string lastLine;                      // empty: still the welcome line
    std::vector<std::string> towRequest = {};  // the words handed to the tow-truck request
  };
  const std::string welcome = "SISTEMA: Pressione [T] para abrir o chat.";
  // The toast rounds the hour to one decimal but the full value is sent and set: 6.25 goes out as
  // 6.25 and reads "6.3h". That value lies exactly between 6.2 and 6.3, so formatting that rounds
  // halves to even would print 6.2 and fail here.
  const Case cases[] = {
      {"/time 6.25", {6.25}, {}, {"Horário alterado: 6.3h"}, 6.25, welcome},
      {"  /tempo 18  ", {18}, {}, {"Horário alterado: 18.0h"}, 18, welcome},
      {"/time 25", {}, {}, {}, 14, welcome},
      {"/dia", {12}, {}, {"Horário alterado para o Dia (12:00)"}, 12, welcome},
      {"/noite", {0}, {}, {"Horário alterado para a Noite (00:00)"}, 0, welcome},
      {"/duty", {}, {}, {}, 14, "SISTEMA: " + std::string(kPoliceUnavailable)},
      {"/soltar", {}, {}, {}, 14, "SISTEMA: " + std::string(kPoliceUnavailable)},
      {"/tow", {}, {}, {}, 14, welcome, {"/tow"}},
      {"/towtruck teste", {}, {}, {}, 14, welcome, {"/towtruck", "teste"}},
      {"/guincho carro", {}, {}, {}, 14, welcome, {"/guincho", "carro"}},
      {" oi <b>gente</b> ", {}, {"oi <b>gente</b>"}, {}, 14, welcome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChatFixture f;
    // True even for the ignored "/time 25": the result tells that the text was not empty, not that
    // a command took effect.
    EXPECT_TRUE(f.chat.submit(c.typed));
    EXPECT_EQ(f.sentTimes, c.sent);
    EXPECT_EQ(f.sentChat, c.said);
    EXPECT_EQ(f.toastTexts(), c.toasts);
    EXPECT_DOUBLE_EQ(f.cycle.time(), c.clock);
    EXPECT_EQ(f.lastLine(), c.lastLine);
    using Requests = std::vector<std::vector<std::string>>;
    // An empty towRequest expects no call at all; otherwise exactly one call with those words.
    EXPECT_EQ(f.towRequests, c.towRequest.empty() ? Requests{} : Requests{c.towRequest});
  }
}

TEST(ChatCommands, TowWithoutTheServersRequestAnswersALine) {
  ChatFixture f;
  // Assigning nullptr empties the std::function, which puts the chat back in the state where no
  // tow request can be made.
  f.chat.hooks.requestTowTruck = nullptr;
  EXPECT_TRUE(f.chat.submit("/guincho"));
  EXPECT_EQ(f.lastLine(), "SISTEMA: " + std::string(kTowUnavailable));
}

// A text of blanks is empty once trimmed, so it returns false before the click sound. Offline,
// "/dia" still moves the local cycle to 12 and only the message to the server is held back.
TEST(ChatCommands, EmptyTextDoesNothingAndTimeIsNotSentOffline) {
  ChatFixture f;
  EXPECT_FALSE(f.chat.submit("   "));
  EXPECT_TRUE(f.sentChat.empty());
  EXPECT_EQ(f.clicks, 0);
  f.connected = false;
  EXPECT_TRUE(f.chat.submit("/dia"));
  EXPECT_TRUE(f.sentTimes.empty());
  EXPECT_DOUBLE_EQ(f.cycle.time(), 12);
}

// A set hook that returns false gives a toast, unlike an unset one, which answers with a line in
// the log. The duty toggle is a separate hook and is called once for one command.
TEST(ChatCommands, UncuffWithoutSuspectWarns) {
  ChatFixture f;
  f.chat.hooks.uncuffNearest = [] { return false; };
  f.chat.submit("/uncuff");
  EXPECT_EQ(f.toastTexts(), std::vector<std::string>{std::string(kNoCuffedSuspect)});
  int toggles = 0;
  f.chat.hooks.togglePoliceDuty = [&] { ++toggles; };
  f.chat.submit("/cop");
  EXPECT_EQ(toggles, 1);
}

// The bubble appears at once, under the local id and in the player's own colour. Adding the line
// here as well would show it twice when the server sends it back.
TEST(ChatCommands, OwnTextShowsTheLocalBubbleOnlyAndWaitsForTheEcho) {
  ChatFixture f;
  const size_t before = f.chat.log().lines().size();
  f.chat.submit("bom dia");
  EXPECT_EQ(f.bubbles, std::vector<std::string>{"local|bom dia|#ff0055"});
  EXPECT_EQ(f.chat.log().lines().size(), before);  // the line comes back from the server
  EXPECT_EQ(f.clicks, 1);
}

// The second case has the number 7 as its id, which must match the own id "7" and so lead to the
// local bubble. It also shows "name" standing in for a lacking "sender", and the default colour
// for a lacking "color". Without an id the line is still logged, under "Jogador", but there is no
// bubble to attach. Markup and percent signs must come through unchanged.
TEST(ChatIncoming, LinesAndBubblesGoToTheSender) {
  struct Case {
    nlohmann::json message;
    std::string line, bubble;
  };
  const Case cases[] = {
      {{{"type", "chat"}, {"id", "9"}, {"sender", "Ana"}, {"color", "#123456"}, {"text", "oi"}},
       "Ana oi",
       "9|oi|#123456"},
      {{{"type", "chat"}, {"id", 7}, {"name", "Eu"}, {"text", "voltei"}},
       "Eu voltei",
       "local|voltei|#00f0ff"},
      {{{"type", "chat_message"}, {"text", "sem id"}}, "Jogador sem id", ""},
      {{{"type", "chat"}, {"id", "3"}, {"sender", "<i>%s%n</i>"}, {"text", "[b]x[/b] %d"}},
       "<i>%s%n</i> [b]x[/b] %d",
       "3|[b]x[/b] %d|#00f0ff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.dump());
    ChatFixture f;
    f.chat.onMessage(c.message);
    EXPECT_EQ(f.lastLine(), c.line);
    EXPECT_EQ(f.bubbles,
              c.bubble.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.bubble});
    EXPECT_EQ(f.clicks, 1);
  }
}

TEST(ChatLog, KeepsTheLastFiftyLines) {
  ChatFixture f;
  ChatLog& log = f.chat.log();
  // With the welcome line already there, 49 more make exactly 50, so nothing has been dropped yet.
  for (int i = 1; i <= 49; ++i) log.append("A", "#fff", std::to_string(i));
  ASSERT_EQ(log.lines().size(), 50u);
  EXPECT_EQ(log.lines().front().text, std::string(kChatWelcome));
  log.append("A", "#fff", "50");  // the 51st line removes the first
  ASSERT_EQ(log.lines().size(), 50u);
  EXPECT_EQ(log.lines().front().text, "1");
  EXPECT_EQ(log.lines().back().text, "50");
}

// Eleven lines arrive while minimised: the ninth still shows "9", the tenth and eleventh show
// "9+". Expanding resets the count, and lines added after that do not raise it.
TEST(ChatLog, UnreadBadgeWhileMinimized) {
  EXPECT_EQ(unreadBadgeText(0), "");
  ChatFixture f;
  ChatLog& log = f.chat.log();
  log.setMinimized(true);
  const std::string expected[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "9+", "9+"};
  for (const std::string& badge : expected) {
    log.append("A", "#fff", "x");
    EXPECT_EQ(log.badgeText(), badge) << log.unreadCount();
  }
  log.setMinimized(false);
  EXPECT_EQ(log.unreadCount(), 0);
  EXPECT_EQ(log.badgeText(), "");
  log.append("A", "#fff", "x");  // expanded: nothing unread
  EXPECT_EQ(log.unreadCount(), 0);
}

// With nothing stored, the mobile flag decides: minimised on mobile, expanded otherwise. Later
// ChatLog objects on the same store must then read back what setMinimized wrote as "true" or
// "false".
TEST(ChatLog, MinimizedStateIsKeptInTheStore) {
  MemoryKeyValueStore store;
  EXPECT_FALSE(ChatLog(store).minimized());
  EXPECT_TRUE(ChatLog(store, /*mobile=*/true).minimized());
  ChatLog log(store);
  log.setMinimized(true);
  EXPECT_EQ(store.get(kChatMinimizedKey), "true");
  EXPECT_TRUE(ChatLog(store).minimized());
  log.setMinimized(false);
  EXPECT_EQ(store.get(kChatMinimizedKey), "false");
  EXPECT_FALSE(ChatLog(store).minimized());
}

// The limit counts code points while size() counts bytes: 141 times "ã" is 282 bytes, and the 140
// that are kept take 280.
TEST(ChatInput, CutAtOneHundredFortyCodePoints) {
  struct Case {
    std::string text;
    size_t bytes;
  };
  const Case cases[] = {
      {std::string(139, 'a'), 139},
      {std::string(140, 'a'), 140},
      {std::string(141, 'a'), 140},
      {[] {
         std::string s;
         for (int i = 0; i < 141; ++i) s += "ã";  // two bytes each
         return s;
       }(),
       280},
  };
  for (const Case& c : cases) EXPECT_EQ(clampChatInput(c.text).size(), c.bytes);
}

// The log starts minimised to show that a refused T changes nothing, while an accepted one both
// expands the chat and asks for the focus. The joined hook captures its flag by reference, so one
// fixture covers both states.
TEST(ChatSystemKeys, TOpensTheInputOnlyWhenJoined) {
  ChatFixture f;
  f.chat.log().setMinimized(true);
  InputEvent t;
  t.keycode = 't';
  bool joined = false;
  f.chat.hooks.isJoined = [&] { return joined; };
  EXPECT_FALSE(f.chat.onInput(t));
  EXPECT_FALSE(f.chat.takeFocusRequest());
  joined = true;
  EXPECT_TRUE(f.chat.onInput(t));
  EXPECT_FALSE(f.chat.log().minimized());
  EXPECT_TRUE(f.chat.takeFocusRequest());
  EXPECT_FALSE(f.chat.takeFocusRequest());  // taken once
  t.keycode = 'y';
  EXPECT_FALSE(f.chat.onInput(t));
}

// In the short form each digit is doubled, so "#F0a" becomes ff, 00, aa. An empty ChatRgb is the
// default cyan, expected even when a valid colour is followed by more text.
TEST(ChatColour, OnlyHexColoursAreColours) {
  struct Case {
    std::string css;
    ChatRgb rgb;
  };
  const Case cases[] = {
      {"#ff0055", {0xff, 0x00, 0x55}},
      {"#F0a", {0xff, 0x00, 0xaa}},
      {"red", {}},
      {"#ff0055; font-size: 90px", {}},
      {"#gg0000", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(chatColour(c.css), c.rgb) << c.css;
}

}  // namespace
}  // namespace tw::game
