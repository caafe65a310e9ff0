/*
 * Draws the join modal with Dear ImGui, rebuilding it from the modal's state on each call and
 * handing clicks and typed text back to it. drawJoinModal lays a dimming full-screen window, then
 * a centred card with either the saved-session panel or the tabs and one of two forms. The forms
 * edit the modal's strings in place and call its submit methods. Two one-shot flags pass through
 * the modal: focusLoginEmail is cleared once focus is requested, and enterPressed is taken by an
 * active password field or dropped at the end. An ImGui frame must be in progress.
 */
#include "game/ui/join_modal_view.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/utf8.h"
#include "game/ui/join_modal.h"
#include "game/ui/theme.h"

namespace tw::game {

namespace {

constexpr float kCardWidth = 440;
constexpr float kButtonHeight = 44;
// Also sizes the buffer in textField: 254 + 2 leaves room for 255 bytes of text and the
// terminator.
constexpr size_t kMaxEmailBytes = 254;
constexpr size_t kMaxPasswordBytes = 200;
// Named because alertBox uses them twice, as the style's padding and in its own height sum; the
// two must agree.
constexpr float kAlertPadX = 12, kAlertPadY = 8;

// "#rrggbb" as an ImGui colour.
ImU32 hexColour(std::string_view hex) {
  // White stays for text that is not seven characters starting with '#'. The six after it must be
  // hex digits, as std::stoul throws when it finds no number.
  unsigned v = 0xffffff;
  if (hex.size() == 7 && hex[0] == '#')
    v = static_cast<unsigned>(std::stoul(std::string(hex.substr(1)), nullptr, 16));
  // "#00f0ff" gives red 0, green 240, blue 255; the channels are split so that IM_COL32 can pack
  // them in ImGui's own order.
  return IM_COL32((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff, 255);
}

// A text field bound to a string, at most `maxCodePoints` long.
bool textField(const char* id, const char* hint, std::string& value, size_t maxCodePoints,
               ImGuiInputTextFlags flags = 0) {
  // ImGui edits a fixed char array here, so the string is copied in before the call and back out
  // after it.
  char buffer[kMaxEmailBytes + 2];
  const std::string shown = utf8::truncate(value, maxCodePoints);
  const size_t n = std::min(shown.size(), sizeof buffer - 1);
  std::memcpy(buffer, shown.data(), n);
  buffer[n] = '\0';
  // A tiny negative width stretches the field to the right edge of the content area.
  ImGui::SetNextItemWidth(-FLT_MIN);
  const bool entered = ImGui::InputTextWithHint(id, hint, buffer, sizeof buffer, flags);
  // Written back on each call, so the string follows the typing without waiting for Enter. The
  // returned flag means Enter when the caller passed EnterReturnsTrue, otherwise an edit.
  value = utf8::truncate(buffer, maxCodePoints);
  return entered;
}

// A password field; Enter in it submits the form (true), also when the toolkit missed the key.
bool passwordField(const char* id, const char* hint, std::string& value, JoinModal& modal) {
  const bool entered =
      textField(id, hint, value, kMaxPasswordBytes,
                ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
  // Refers to the last widget, so it must directly follow the field.
  const bool active = ImGui::IsItemActive();
  // The exchange takes the key press, so one press submits once.
  return entered || (active && std::exchange(modal.enterPressed, false));
}

void label(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kMuted);
  // Passes both ends because a string_view need not be null-terminated.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

bool wideButton(std::string_view text, const char* id, bool busy, bool primary = true) {
  if (busy) ImGui::BeginDisabled();
  if (primary) {
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 160, 175, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 200, 215, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(5, 10, 20, 255));
  }
  // Pushed before the button and the measuring below, so both use the same glyph widths.
  ImGui::PushFont(ui::font(ui::Font::BodyLarge));
  // The body font has no play triangle: it is drawn before the label instead.
  constexpr std::string_view kPlay = "► ";
  const bool play = text.starts_with(kPlay);
  if (play) text.remove_prefix(kPlay.size());
  // The six spaces make room for the triangle. ImGui does not draw what follows ##, but hashes it
  // into the widget's ID along with the visible text.
  const std::string shown = (play ? "      " : "") + ui::emojiText(text) + "##" + id;
  const bool clicked =
      ImGui::Button(shown.c_str(), {ImGui::GetContentRegionAvail().x, kButtonHeight});
  if (play) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // `true` leaves the ## part out of the width. With a 392 wide button and a 152 wide label, the
    // triangle starts 120 from the left edge, where the leading spaces are.
    const float labelWidth = ImGui::CalcTextSize(shown.c_str(), nullptr, true).x;
    const float left = (min.x + max.x - labelWidth) / 2, mid = (min.y + max.y) / 2;
    // Drawn while the button's text colour and disabled state are still in force, so the triangle
    // is coloured and faded like the label.
    ImGui::GetWindowDrawList()->AddTriangleFilled(
        {left, mid - 7}, {left, mid + 7}, {left + 11, mid}, ImGui::GetColorU32(ImGuiCol_Text));
  }
  ImGui::PopFont();
  if (primary) ImGui::PopStyleColor(3);
  if (busy) ImGui::EndDisabled();
  return clicked && !busy;
}

void swatches(JoinModal& modal, const char* row) {
  label("Cor do avatar");
  ImDrawList* draw = ImGui::GetWindowDrawList();
  constexpr float kSize = 26;
  for (size_t i = 0; i < kAvatarSwatches.size(); ++i) {
    const std::string_view c = kAvatarSwatches[i];
    if (i > 0) ImGui::SameLine(0, 10);
    // All the swatches share the name "swatch", so the row and index go into the ID; without the
    // index ImGui would take them for one widget.
    ImGui::PushID(row);
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("swatch", {kSize, kSize});
    ImGui::PopID();
    ImGui::PopID();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 centre{min.x + kSize / 2, min.y + kSize / 2};
    // The disc has radius 10 and the selection ring 13, which leaves a gap between them.
    draw->AddCircleFilled(centre, kSize / 2 - 3, hexColour(c), 24);
    // Compared as text, so a colour in other letter case gets no ring. A click is applied after
    // this and moves the ring on the next frame.
    if (modal.selectedColor() == c) draw->AddCircle(centre, kSize / 2, IM_COL32_WHITE, 24, 2.5f);
    if (clicked) modal.chooseColor(c);
  }
  ImGui::Spacing();
}

void alertBox(const JoinModal& modal) {
  if (!modal.alert()) return;
  const bool error = modal.alert()->error;
  const ImU32 edge = error ? ui::color::kRed : ui::color::kGreen;
  // Takes the edge colour's alpha out and puts 40 of 255 in, for a faint tint of the same red or
  // green.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, (edge & ~IM_COL32_A_MASK) | IM_COL32(0, 0, 0, 40));
  ImGui::PushStyleColor(ImGuiCol_Border, edge);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kAlertPadX, kAlertPadY});
  // The child window needs its height before it is drawn, so the text is measured first, wrapped
  // at the width less both paddings. Text 50 high gives a box 66 high.
  const std::string text = ui::emojiText(modal.alert()->text);
  const float width = ImGui::GetContentRegionAvail().x;
  const float height =
      ImGui::CalcTextSize(text.c_str(), nullptr, false, width - 2 * kAlertPadX).y + 2 * kAlertPadY;
  // The border flag matters for the size too: ImGui ignores the window padding in a child without
  // a border.
  ImGui::BeginChild("auth-alert", {width, height}, true, ImGuiWindowFlags_NoScrollbar);
  ImGui::PushStyleColor(ImGuiCol_Text, edge);
  // 0 wraps at the right edge of the content area, the width the text was measured with.
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  ImGui::Spacing();
}

void tabs(JoinModal& modal) {
  const float half = (ImGui::GetContentRegionAvail().x - 8) / 2;
  struct TabButton {
    const char* text;
    JoinModal::Tab tab;
  };
  for (const TabButton& t : {TabButton{"ENTRAR##tab-login", JoinModal::Tab::Login},
                             TabButton{"CRIAR CONTA##tab-register", JoinModal::Tab::Register}}) {
    if (t.tab == JoinModal::Tab::Register) ImGui::SameLine(0, 8);
    // Kept for this pass because the click below may change the tab; the underline then matches
    // the colours already used.
    const bool active = modal.tab() == t.tab;
    ImGui::PushStyleColor(ImGuiCol_Button,
                          active ? IM_COL32(0, 240, 255, 60) : IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, active ? ui::color::kCyan : ui::color::kMuted);
    ImGui::PushFont(ui::font(ui::Font::Title));
    if (ImGui::Button(t.text, {half, 40})) modal.showTab(t.tab);
    ImGui::PopFont();
    ImGui::PopStyleColor(2);
    if (active) {
      const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
      ImGui::GetWindowDrawList()->AddLine({min.x, max.y}, {max.x, max.y}, ui::color::kCyan, 2);
    }
  }
  ImGui::Spacing();
}

void loginForm(JoinModal& modal) {
  label("E-mail");
  // The focus request applies to the next widget, so it must come before the field. Left set, the
  // flag would pull the keyboard back here on each frame.
  if (modal.focusLoginEmail) {
    ImGui::SetKeyboardFocusHere();
    modal.focusLoginEmail = false;
  }
  textField("##login-email", "seu@email.com", modal.loginEmail, kMaxEmailBytes);
  label("Senha");
  const bool entered = passwordField("##login-password", "••••••", modal.loginPassword, modal);
  ImGui::Checkbox("Lembrar meu e-mail e manter conectado##login-remember", &modal.remember);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kCyan);
  ImGui::TextUnformatted("Esqueceu a senha?");
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Plain text is not a button, but the hover and click queries work on it as the last item;
  // nothing may be drawn in between.
  if (ImGui::IsItemClicked()) modal.forgotPassword();
  ImGui::Spacing();
  swatches(modal, "login-colors");
  // The button stands left of || so that it is drawn even when Enter was hit. Enter gets through
  // while the button is disabled, so submitLogin itself has to ignore a repeat.
  if (wideButton(modal.loginButtonText(), "btn-submit-login", modal.loginBusy()) || entered) {
    modal.submitLogin();
  }
}

void registerForm(JoinModal& modal) {
  label("Apelido");
  // The limit counts code points, so an accented letter uses up one, not two.
  textField("##register-nickname", "Ex: DerozIdavi", modal.registerNickname,
            kNicknameMaxCodePoints);
  label("E-mail");
  textField("##register-email", "seu@email.com", modal.registerEmail, kMaxEmailBytes);
  label("Senha");
  const bool entered =
      passwordField("##register-password", "mínimo 6 caracteres", modal.registerPassword, modal);
  ImGui::Spacing();
  swatches(modal, "register-colors");
  if (wideButton(modal.registerButtonText(), "btn-submit-register", modal.registerBusy()) ||
      entered) {
    modal.submitRegister();
  }
}

void quickJoinPanel(JoinModal& modal) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Taken before anything is laid out: shapes on the draw list do not move the cursor, so the
  // Dummy below reserves the avatar's 56 by 56 square.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  constexpr float kAvatar = 56;
  draw->AddCircleFilled({at.x + kAvatar / 2, at.y + kAvatar / 2}, kAvatar / 2,
                        hexColour(modal.selectedColor()), 32);
  // Cuts by code point, so a name starting with "Á" gives the whole letter and not its first byte.
  const std::string initial = utf8::truncate(modal.quickUserName(), 1);
  ImGui::PushFont(ui::font(ui::Font::Title));
  const ImVec2 size = ImGui::CalcTextSize(initial.c_str());
  draw->AddText({at.x + (kAvatar - size.x) / 2, at.y + (kAvatar - size.y) / 2},
                IM_COL32(5, 10, 20, 255), initial.c_str());
  ImGui::PopFont();
  ImGui::Dummy({kAvatar, kAvatar});
  ImGui::SameLine(0, 14);
  // The group makes the three lines count as one item, which keeps them all to the right of the
  // avatar.
  ImGui::BeginGroup();
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kGreen);
  ImGui::TextUnformatted("Conectado com Tidewell Contas");
  ImGui::PopStyleColor();
  ImGui::PushFont(ui::font(ui::Font::BodyLarge));
  ImGui::TextUnformatted(modal.quickUserName().c_str());
  ImGui::PopFont();
  label(modal.quickUserEmail());
  ImGui::EndGroup();
  ImGui::Spacing();
  swatches(modal, "quick-colors");
  if (wideButton(modal.quickJoinButtonText(), "btn-quick-join", modal.quickJoinBusy())) {
    modal.quickJoin();
  }
  if (wideButton("Trocar de Conta", "btn-switch-account", false, false)) modal.switchAccount();
}

}  // namespace

void drawJoinModal(JoinModal& modal) {
  if (!modal.visible) return;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  constexpr ImGuiWindowFlags kFixed =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(3, 6, 12, 120));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  // NoBringToFrontOnFocus keeps a click on the backdrop from raising it over the card.
  ImGui::Begin("auth-backdrop", nullptr,
               kFixed | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Begin has already read these styles, so they can be popped before End.
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::End();

  // The pivot {0.5, 0.5} puts the card's centre on the point; setting it on each frame keeps the
  // card centred when its height or the viewport changes.
  ImGui::SetNextWindowPos(
      {viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f},
      ImGuiCond_Always, {0.5f, 0.5f});
  // Equal minimum and maximum fix the width at 440 while the height follows the content. The
  // padding of 24 a side leaves 392 for widgets.
  ImGui::SetNextWindowSizeConstraints({kCardWidth, 0}, {kCardWidth, FLT_MAX});
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::color::kPanel);
  ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 240, 255, 90));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {24, 20});
  ImGui::Begin("auth-modal", nullptr, kFixed | ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::PushFont(ui::font(ui::Font::Title));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::color::kCyan);
  ImGui::TextUnformatted("TIDEWELL DUDU");
  ImGui::PopStyleColor();
  ImGui::PopFont();
  label("Mundo Aberto Multiplayer • Cidade Viva & Ação Sandbox");
  ImGui::Separator();
  ImGui::Spacing();
  if (modal.showsQuickJoin()) {
    alertBox(modal);
    quickJoinPanel(modal);
  } else {
    tabs(modal);
    alertBox(modal);
    // Asked after tabs() has run, so a click on a tab shows its form in the same frame.
    if (modal.tab() == JoinModal::Tab::Login) {
      loginForm(modal);
    } else {
      registerForm(modal);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  modal.enterPressed = false;  // not in a password field: nothing to submit
}

}  // namespace tw::game
