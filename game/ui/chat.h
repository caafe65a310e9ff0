// The chat box: its 50-line log, the unread badge, the minimised state kept in the key-value
// store, the 140-character input and the slash commands. Headless: the ImGui panel draws what
// ChatSystem holds and hands it the text the player typed. The system owns the `chat` message
// (and its older name `chat_message`) and the T key.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/game_system.h"

namespace tw {
class KeyValueStore;
}
namespace tw::render {
class DayNightCycle;
}

namespace tw::game {

class ToastList;

inline constexpr std::string_view kChatMinimizedKey = "tidewell_chat_minimized";
inline constexpr size_t kChatMaxLines = 50;
inline constexpr size_t kChatInputMaxChars = 140;  // code points
inline constexpr std::string_view kChatSystemSender = "SISTEMA:";
inline constexpr std::string_view kChatDefaultColor = "#00f0ff";
inline constexpr std::string_view kChatPlaceholder = "Digite uma mensagem e pressione Enter...";
inline constexpr std::string_view kChatWelcome = "Pressione [T] para abrir o chat.";
// The bubble id of the local player (remote players use their own ids).
inline constexpr std::string_view kLocalBubbleId = "local";

// Until their systems exist these commands answer with a line of their own.
inline constexpr std::string_view kPoliceUnavailable =
    "🚓 O serviço policial ainda não está disponível nesta cidade.";
inline constexpr std::string_view kTowUnavailable =
    "🚛 Guincho indisponível: a central da cidade ainda não libera guinchos.";
inline constexpr std::string_view kNoCuffedSuspect =
    "Nenhum suspeito algemado próximo para desalgemar.";

struct ChatLine {
  uint64_t id = 0;  // stable while the line lives (widget identity)
  std::string sender, color, text;
};

struct ChatRgb {
  uint8_t r = 0, g = 0xF0, b = 0xFF;
  bool operator==(const ChatRgb&) const = default;
};
// "#rrggbb" or "#rgb" as a colour; anything else is the default cyan. A sender's colour is only
// ever used as a colour value.
ChatRgb chatColour(std::string_view css);

// The badge over the minimised chat: the count, "9+" above nine; empty (hidden) at zero.
std::string unreadBadgeText(int count);
// The input cut to its 140 code points.
std::string clampChatInput(std::string_view text);
// How a sender is shown: the name and a colon (a name that already ends in one keeps it).
std::string senderLabel(std::string_view sender);

// What a submitted (trimmed, non-empty) text asks for, in the order the rules try them.
struct ChatCommand {
  enum class Kind {
    Tow,          // begins with "/guincho" or "/tow"
    SetTime,      // "/time h" or "/tempo h" with 0 <= h <= 24
    IgnoredTime,  // "/time" or "/tempo" with anything else: nothing happens
    Day,          // exactly "/dia" or "/day"
    Night,        // exactly "/noite" or "/night"
    PoliceDuty,   // exactly "/policia", "/servico", "/duty" or "/cop"
    Uncuff,       // exactly "/desalgemar", "/uncuff" or "/soltar"
    Say,          // anything else is chat
  };
  Kind kind = Kind::Say;
  double hours = 0;                // SetTime, Day, Night
  std::vector<std::string> words;  // the text split at white space
};
ChatCommand parseChatCommand(std::string_view text);

// The lines and the minimised state.
class ChatLog {
 public:
  // Reads the saved minimised state; the log starts with the welcome line.
  ChatLog(KeyValueStore& store, bool mobile = false);

  void append(std::string sender, std::string color, std::string text);
  // Stores the state; expanding clears the unread count and scrolls to the end.
  void setMinimized(bool minimized);
  void toggleMinimized() { setMinimized(!minimized_); }

  const std::deque<ChatLine>& lines() const { return lines_; }
  bool minimized() const { return minimized_; }
  int unreadCount() const { return unread_; }
  std::string badgeText() const { return unreadBadgeText(unread_); }
  // Set when the list must scroll to its end; the view clears it once done.
  bool scrollToEnd = true;

 private:
  KeyValueStore& store_;
  std::deque<ChatLine> lines_;
  bool minimized_ = false;
  int unread_ = 0;
  uint64_t nextId_ = 1;
};

// What the chat asks of the rest of the game; every hook is optional.
struct ChatHooks {
  std::function<bool()> isJoined;
  std::function<bool()> isConnected;
  std::function<std::string()> ownId;
  std::function<std::string()> ownColor;
  std::function<void(std::string_view text)> sendChat;
  std::function<void(double hours)> sendSetTimeOfDay;
  std::function<void(const std::string& playerId, std::string_view text, const std::string& color)>
      showBubble;
  std::function<void()> playClick;
  // The police system's duty toggle and uncuffing (false: no suspect to uncuff); left unset
  // while the city has no police.
  std::function<void()> togglePoliceDuty;
  std::function<bool()> uncuffNearest;
  // The tow-truck request (the words of the command); unset while the server hands out none.
  std::function<void(const std::vector<std::string>& words)> requestTowTruck;
};

class ChatSystem final : public GameSystem {
 public:
  ChatSystem(KeyValueStore& store, ToastList& toasts, render::DayNightCycle& cycle,
             bool mobile = false);

  ChatHooks hooks;

  // ---- GameSystem ----
  std::vector<std::string> messageTypes() const override;
  void onMessage(const nlohmann::json& message) override;
  // T opens the input (while joined).
  bool onInput(const InputEvent& event) override;

  // Enter in the input: runs the trimmed text. Returns false for an empty text (nothing
  // happens); otherwise the input is to be cleared and to lose the focus.
  bool submit(std::string_view text);
  // Expands the chat when needed and asks the view to focus the input.
  void openInput();
  // The view takes the request once: true when the input must get the focus this frame.
  bool takeFocusRequest();
  // Enter or Escape pressed while the chat input has the keyboard. The panel's toolkit reads keys
  // once a frame, so a key pressed and released between two slow frames would be missed; the
  // window's own key event is kept here until the view takes it.
  enum class InputKey { None, Enter, Escape };
  void onInputFieldKey(InputKey key) { pendingKey_ = key; }
  InputKey takeInputFieldKey() { return std::exchange(pendingKey_, InputKey::None); }

  void appendChatMessage(std::string sender, std::string color, std::string text) {
    log_.append(std::move(sender), std::move(color), std::move(text));
  }
  ChatLog& log() { return log_; }
  const ChatLog& log() const { return log_; }

 private:
  void systemLine(std::string_view text);
  void setTime(double hours, std::string toast);
  void say(const std::string& text);

  ChatLog log_;
  ToastList& toasts_;
  render::DayNightCycle& cycle_;
  bool focusRequested_ = false;
  InputKey pendingKey_ = InputKey::None;
};

}  // namespace tw::game
