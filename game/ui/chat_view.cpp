/*
 * Draws the chat box, the clock and the controls hint with ImGui, anew on every frame.
 * drawChatPanel draws the header first and then, unless the chat is minimised, the messages and
 * the input. State flows both ways: the lines, badge and focus request come from ChatSystem, while
 * clicks and the entered text go back to it. The text being typed lives in one buffer shared by
 * the whole file, so it outlasts the frame and there can be only one chat input. The clock and the
 * hint only display, and draw nothing when their text is empty.
 */
#include "game/ui/chat_view.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "common/utf8.h"
#include "game/ui/chat.h"
#include "game/ui/hud_refresh.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

constexpr float kChatWidth = 380;
constexpr float kListHeight = 150;
// Shared by all three panels. Their positions are set on every frame, so nothing is saved, and a
// panel that appears does not take the focus from what the player is doing.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_NoBringToFrontOnFocus;

ImU32 toImColour(const ChatRgb& c) {
  return IM_COL32(c.r, c.g, c.b, 255);
}

// Keeps the typed text within its 140 code points, whatever was pasted.
int clampCallback(ImGuiInputTextCallbackData* data) {
  // ImGui gives lengths in bytes, while the limit is in code points, so the two must not be
  // compared directly.
  const std::string_view text(data->Buf, static_cast<size_t>(data->BufTextLen));
  if (utf8::length(text) <= kChatInputMaxChars) return 0;
  const std::string kept = clampChatInput(text);
  // Position and count are in bytes: 141 times "ã" is 282 bytes, of which 280 are kept, so 2 are
  // deleted from position 280. The change goes through DeleteChars so that ImGui keeps its own
  // length and cursor in step.
  data->DeleteChars(static_cast<int>(kept.size()),
                    data->BufTextLen - static_cast<int>(kept.size()));
  return 0;
}

// The input's text: 140 code points of at most 4 bytes and the terminator.
char inputBuffer[kChatInputMaxChars * 4 + 1] = {};

// Remembers where the title starts, so that the minimised header can later be covered by a click
// area.
void header(ChatSystem& chat) {
  ChatLog& log = chat.log();
  const ImVec2 start = ImGui::GetCursorPos();
  ImGui::PushFont(ui::font(ui::Font::Title));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kCyan);
  ImGui::TextUnformatted(ui::emojiText("💬 CHAT").c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  const std::string badge = log.badgeText();
  if (log.minimized() && !badge.empty()) {
    ImGui::SameLine();
    ImGui::PushFont(ui::font(ui::Font::Mono));
    // Measured while the Mono font is pushed, the same font AddText uses below; otherwise the
    // rectangle would not fit the text.
    const ImVec2 size = ImGui::CalcTextSize(badge.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 min{at.x, at.y + 3}, max{at.x + size.x + 12, at.y + size.y + 7};
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, ui::color::kMagenta, 9);
    ImGui::GetWindowDrawList()->AddText({min.x + 6, min.y + 2}, ui::color::kText, badge.c_str());
    // Shapes added to the draw list take no room in the layout, so this reserves the badge's
    // space.
    ImGui::Dummy({max.x - min.x, max.y - at.y});
    ImGui::PopFont();
  }
  // The toggle, at the right end of the header.
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 30);
  const char* icon = log.minimized() ? "+##btn-chat-toggle" : "\xE2\x88\x92##btn-chat-toggle";
  if (ImGui::Button(icon, {30, 28})) {
    // The toggle also stores the state. The state is read again after it, so only a click that
    // expanded the chat asks for the focus.
    log.toggleMinimized();
    if (!log.minimized()) chat.openInput();
  }
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip("%s", log.minimized() ? "Expandir Chat" : "Minimizar Chat");
  }
  // A click on the header of the minimised chat expands it.
  if (log.minimized()) {
    // Goes back to the title and lays an unseen button over it. It starts at the 12 px padding and
    // is 320 px wide, so it ends at 332, short of the toggle, which starts at 380 - 12 - 30 = 338.
    ImGui::SetCursorPos(start);
    if (ImGui::InvisibleButton("chat-header", {kChatWidth - 60, 28})) chat.openInput();
  }
}

void messages(ChatLog& log) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 60));
  ImGui::BeginChild("chat-messages", {0, kListHeight}, false);
  ImGui::PushTextWrapPos(0);
  for (const ChatLine& line : log.lines()) {
    // The line's id keeps its widgets distinct even when two lines have the same text, and stays
    // the same when older lines drop out.
    ImGui::PushID(static_cast<int>(line.id));
    ImGui::PushFont(ui::font(ui::Font::Body));
    ImGui::PushStyleColor(ImGuiCol_Text, toImColour(chatColour(line.color)));
    const std::string sender = ui::emojiText(senderLabel(line.sender));
    ImGui::TextUnformatted(sender.c_str());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::SameLine();
    const std::string text = ui::emojiText(line.text);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopID();
  }
  ImGui::PopTextWrapPos();
  // Must come after the last line and before EndChild, since it scrolls the child to the item just
  // drawn. Clearing the flag lets the player scroll up afterwards. While the chat is minimised
  // this does not run, so the request waits until it is expanded.
  if (log.scrollToEnd) {
    ImGui::SetScrollHereY(1.0f);
    log.scrollToEnd = false;
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
}

void input(ChatSystem& chat) {
  if (chat.takeFocusRequest()) {
    // The key that opened the input does not type itself.
    ImGui::GetIO().ClearInputCharacters();
    // Applies to the next widget, so it must stay ahead of the input field.
    ImGui::SetKeyboardFocusHere();
  }
  ImGui::SetNextItemWidth(-1);
  const ImGuiInputTextFlags flags =
      ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit;
  const std::string hint(kChatPlaceholder);
  const bool entered = ImGui::InputTextWithHint("##chat-input", hint.c_str(), inputBuffer,
                                                sizeof inputBuffer, flags, clampCallback);
  // A key the toolkit missed between two frames (see ChatSystem::onInputFieldKey).
  const ChatSystem::InputKey missed = chat.takeInputFieldKey();
  // Refers to the last widget drawn, so nothing may be drawn between the field and this line. The
  // kept key has been taken by now whether or not it is used, so it cannot act in a later frame.
  const bool active = ImGui::IsItemActive();
  // One condition covers both routes, so an Enter seen by ImGui and by the window in the same
  // frame submits once.
  if (entered || (active && missed == ChatSystem::InputKey::Enter)) {
    chat.submit(inputBuffer);
    inputBuffer[0] = '\0';
    if (active) ImGui::SetWindowFocus(nullptr);  // the input lets go of the keyboard
  } else if (active && missed == ChatSystem::InputKey::Escape) {
    ImGui::SetWindowFocus(nullptr);
  }
}

}  // namespace

void drawChatPanel(ChatSystem& chat) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The pivot {0, 1} pins the lower left corner 12 px from the screen's edges, so the panel grows
  // upwards when it expands.
  ImGui::SetNextWindowPos({viewport->Pos.x + 12, viewport->Pos.y + viewport->Size.y - 12},
                          ImGuiCond_Always, {0, 1});
  ImGui::SetNextWindowSize({kChatWidth, 0});
  ImGui::PushStyleColor(ImGuiCol_WindowBg,
                        (ui::color::kPanel & ~IM_COL32_A_MASK) | IM_COL32(0, 0, 0, 200));
  ImGui::PushStyleColor(ImGuiCol_Border, ui::color::kCyan);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12, 8});
  ImGui::Begin("chat-panel", nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize);
  header(chat);
  // Read after the header, so a click on the toggle takes effect in the same frame.
  if (!chat.log().minimized()) {
    messages(chat.log());
    input(chat);
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
}

float drawClock(const ClockDisplay& clock, float top) {
  if (clock.time().empty()) return top;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x - 12, viewport->Pos.y + top},
                          ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowBgAlpha(0.8f);
  ImGui::PushStyleColor(ImGuiCol_Border, ui::color::kCyan);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12, 6});
  ImGui::Begin("hud-clock", nullptr,
               kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
  ImGui::PushFont(ui::font(ui::Font::TitleLarge));
  // The scale holds for the whole window, so it is set back to 1 before the time is drawn.
  ImGui::SetWindowFontScale(0.75f);
  ImGui::TextUnformatted(ui::emojiText(clock.icon()).c_str());
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopFont();
  ImGui::SameLine();
  // The group stacks time and period as one block beside the icon.
  ImGui::BeginGroup();
  ImGui::PushFont(ui::font(ui::Font::Title));
  ImGui::TextUnformatted(clock.time().c_str());
  ImGui::PopFont();
  // The pixel font squeezes its accented capitals into one cell, so "PÔR" would read "P8R".
  ImGui::PushFont(ui::font(ui::Font::Body));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kAmber);
  ImGui::TextUnformatted(clock.period().c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::EndGroup();
  // Must be read before End, while the clock is still the current window. Subtracting the
  // viewport's position makes it relative like `top`: from 12 with a height of 50 it returns 62.
  const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y - viewport->Pos.y;
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return bottom;
}

void drawControlsHint(const std::string& text, float bottomSpace) {
  if (text.empty()) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // With the pivot {1, 1} this is the lower right corner: in a viewport 720 px high with 100 px
  // taken by the gauge, the hint ends at 608.
  ImGui::SetNextWindowPos({viewport->Pos.x + viewport->Size.x - 12,
                           viewport->Pos.y + viewport->Size.y - 12 - bottomSpace},
                          ImGuiCond_Always, {1, 1});
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("hud-controls-hint", nullptr,
               kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
  ImGui::PushFont(ui::font(ui::Font::Body));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kMuted);
  ImGui::TextUnformatted(ui::emojiText(text).c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  ImGui::End();
}

}  // namespace tw::game
