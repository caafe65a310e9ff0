/*
 * Turns incoming chat messages into log lines and typed text into commands or speech.
 * ChatSystem::onMessage() parses a message, appends it to ChatLog and shows a bubble; submit()
 * trims what was typed, has parseChatCommand() sort it and acts through the hooks, the day cycle
 * and the toasts. Most hooks are tested before use, so the chat runs with some of them unset.
 * ChatLog holds the lines, the unread count and the minimized flag, which it saves in the
 * key-value store.
 */
#include "game/ui/chat.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "common/format.h"
#include "common/kv_store.h"
#include "common/utf8.h"
#include "game/net/protocol.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/toasts.h"

namespace tw::game {

namespace {

constexpr int kKeyT = 't';

// The whitespace of isspace() in the C locale, without its undefined behaviour for negative chars.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string> splitWords(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    // Blanks at the end of the text leave an empty range, which is not a word.
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number at the start of the word, as parseFloat reads it; nothing when there is none.
std::optional<double> leadingNumber(const std::string& word) {
  const char* begin = word.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // Text after the number is ignored, so "12h" reads as 12. isfinite() turns away "inf", "nan" and
  // overflows such as "1e999".
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (text == n) return true;
  }
  return false;
}

}  // namespace

// Accepts #rgb and #rrggbb; other input gives a default ChatRgb.
ChatRgb chatColour(std::string_view css) {
  const ChatRgb fallback;
  // This check comes first: it makes css[0] valid and keeps the digits within the six places of
  // `d`.
  if (css.size() != 7 && css.size() != 4) return fallback;
  if (css[0] != '#') return fallback;
  int d[6];
  const size_t n = css.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    d[i] = hexDigit(css[i + 1]);
    if (d[i] < 0) return fallback;
  }
  // Multiplying by 17 doubles the digit: f is 15 * 17 = 255, the same as ff.
  if (n == 3) {
    return {static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17),
            static_cast<uint8_t>(d[2] * 17)};
  }
  return {static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
          static_cast<uint8_t>(d[4] * 16 + d[5])};
}

std::string unreadBadgeText(int count) {
  if (count <= 0) return {};
  if (count > 9) return "9+";
  return std::to_string(count);
}

std::string clampChatInput(std::string_view text) {
  return utf8::truncate(text, kChatInputMaxChars);
}

std::string senderLabel(std::string_view sender) {
  std::string out(sender);
  if (out.empty() || out.back() != ':') out.push_back(':');
  return out;
}

// Tow matches by prefix so that arguments can follow, and the time commands need a space after the
// name, so a bare "/time" is no command. The rest must equal the whole text, in lower case.
ChatCommand parseChatCommand(std::string_view text) {
  using Kind = ChatCommand::Kind;
  ChatCommand c;
  c.words = splitWords(text);
  if (text.starts_with("/guincho") || text.starts_with("/tow")) {
    c.kind = Kind::Tow;
  } else if (text.starts_with("/time ") || text.starts_with("/tempo ")) {
    const std::optional<double> h = c.words.size() > 1 ? leadingNumber(c.words[1]) : std::nullopt;
    // Both ends count: "/time 24" is valid. "/time 25" and "/time abc" become IgnoredTime, which
    // submit() swallows instead of sending as chat.
    if (h && *h >= 0 && *h <= 24) {
      c.kind = Kind::SetTime;
      c.hours = *h;
    } else {
      c.kind = Kind::IgnoredTime;
    }
  } else if (isOneOf(text, {"/dia", "/day"})) {
    c.kind = Kind::Day;
    c.hours = 12.0;
  } else if (isOneOf(text, {"/noite", "/night"})) {
    c.kind = Kind::Night;
    c.hours = 0.0;
  } else if (isOneOf(text, {"/policia", "/servico", "/duty", "/cop"})) {
    c.kind = Kind::PoliceDuty;
  } else if (isOneOf(text, {"/desalgemar", "/uncuff", "/soltar"})) {
    c.kind = Kind::Uncuff;
  }
  return c;
}

// ---- the log ----

ChatLog::ChatLog(KeyValueStore& store, bool mobile) : store_(store) {
  // On mobile the log starts minimized whatever was stored, and the stored choice is left as it
  // was.
  minimized_ = mobile || store_.get(kChatMinimizedKey) == "true";
  append(std::string(kChatSystemSender), std::string(kChatDefaultColor), std::string(kChatWelcome));
  unread_ = 0;  // the welcome line is not news
}

void ChatLog::append(std::string sender, std::string color, std::string text) {
  // Ids go on rising when old lines are dropped, so an id is not reused for a newer line.
  lines_.push_back({nextId_++, std::move(sender), std::move(color), std::move(text)});
  scrollToEnd = true;
  while (lines_.size() > kChatMaxLines) lines_.pop_front();
  if (minimized_) ++unread_;
}

// Opening the log marks everything as read and scrolls to the newest line.
void ChatLog::setMinimized(bool minimized) {
  minimized_ = minimized;
  store_.set(kChatMinimizedKey, minimized ? "true" : "false");
  if (!minimized) {
    unread_ = 0;
    scrollToEnd = true;
  }
}

// ---- the system ----

ChatSystem::ChatSystem(KeyValueStore& store, ToastList& toasts, render::DayNightCycle& cycle,
                       bool mobile)
    : log_(store, mobile), toasts_(toasts), cycle_(cycle) {}

std::vector<std::string> ChatSystem::messageTypes() const {
  return {std::string(net::type::kChat), std::string(net::type::kChatMessage)};
}

void ChatSystem::onMessage(const nlohmann::json& message) {
  const std::optional<net::ChatLine> line = net::parseChatLine(message);
  if (!line) return;
  log_.append(line->sender, line->color, line->text);
  const std::string own = hooks.ownId ? hooks.ownId() : std::string();
  // Lines without an id get no bubble, which also keeps an empty `own` from matching. The own id
  // becomes kLocalBubbleId, the same key say() uses.
  if (hooks.showBubble && !line->id.empty()) {
    hooks.showBubble(line->id == own ? std::string(kLocalBubbleId) : line->id, line->text,
                     line->color);
  }
  if (hooks.playClick) hooks.playClick();
}

// True means the key was used. Repeats of a held T are used up without asking for focus again, and
// without an isJoined hook the player counts as joined.
bool ChatSystem::onInput(const InputEvent& event) {
  if (event.kind != InputEvent::Kind::KeyDown || event.keycode != kKeyT) return false;
  if (hooks.isJoined && !hooks.isJoined()) return false;
  if (!event.repeat) openInput();
  return true;
}

void ChatSystem::openInput() {
  if (log_.minimized()) log_.setMinimized(false);
  focusRequested_ = true;
}

// Reading clears the request, so each one is handed out once.
bool ChatSystem::takeFocusRequest() {
  const bool requested = focusRequested_;
  focusRequested_ = false;
  return requested;
}

// False only for blank input; a command that was ignored or is unavailable still returns true.
bool ChatSystem::submit(std::string_view typed) {
  const std::string text(trim(typed));
  if (text.empty()) return false;
  using Kind = ChatCommand::Kind;
  const ChatCommand command = parseChatCommand(text);
  switch (command.kind) {
    case Kind::Tow:
      // The truck must be one the whole city sees, so it is the server's to hand out.
      if (hooks.requestTowTruck) {
        hooks.requestTowTruck(command.words);
      } else {
        systemLine(kTowUnavailable);
      }
      break;
    case Kind::SetTime:
      setTime(command.hours, "Horário alterado: " + fmt::fixed(command.hours, 1) + "h");
      break;
    case Kind::IgnoredTime:
      break;
    case Kind::Day:
      setTime(command.hours, "Horário alterado para o Dia (12:00)");
      break;
    case Kind::Night:
      setTime(command.hours, "Horário alterado para a Noite (00:00)");
      break;
    case Kind::PoliceDuty:
      if (hooks.togglePoliceDuty) {
        hooks.togglePoliceDuty();
      } else {
        systemLine(kPoliceUnavailable);
      }
      break;
    case Kind::Uncuff:
      if (!hooks.uncuffNearest) {
        // A missing hook gives a system line, while a hook that returns false gives the warning
        // toast.
        systemLine(kPoliceUnavailable);
      } else if (!hooks.uncuffNearest()) {
        toasts_.show(kNoCuffedSuspect, ToastType::Warning);
      }
      break;
    case Kind::Say:
      say(text);
      break;
  }
  return true;
}

void ChatSystem::systemLine(std::string_view text) {
  log_.append(std::string(kChatSystemSender), std::string(kChatDefaultColor), std::string(text));
}

// The local clock changes at once; the server is told only while connected.
void ChatSystem::setTime(double hours, std::string toast) {
  cycle_.setTime(hours);
  if (hooks.sendSetTimeOfDay && hooks.isConnected && hooks.isConnected()) {
    hooks.sendSetTimeOfDay(hours);
  }
  toasts_.show(toast);
}

void ChatSystem::say(const std::string& text) {
  // The own line comes back from the server like everyone else's; only the bubble shows now.
  if (hooks.sendChat) hooks.sendChat(text);
  const std::string color = hooks.ownColor ? hooks.ownColor() : std::string();
  if (hooks.showBubble) {
    hooks.showBubble(std::string(kLocalBubbleId), text,
                     color.empty() ? std::string(kChatDefaultColor) : color);
  }
  if (hooks.playClick) hooks.playClick();
}

}  // namespace tw::game
