// The chat box (bottom left) and the HUD's small texts: the clock (top right) and the controls
// hint of the vehicle (bottom right).
#pragma once

#include <string>

namespace tw::game {

class ChatSystem;
class ClockDisplay;

// `chat-panel`: the header with the unread badge and the minimise toggle, the message list and
// the input. Names and texts are shown as plain text, never as markup or a format string.
void drawChatPanel(ChatSystem& chat);
// `clock-icon`, `clock-time`, `clock-period`, at the top right, `top` px down. Returns how far
// down the panel reaches (screen px from the viewport's top), `top` when nothing is drawn.
float drawClock(const ClockDisplay& clock, float top);
// `hud-controls-hint` at the bottom right, above the `bottomSpace` px the gauge takes; nothing
// when the text is empty (on foot).
void drawControlsHint(const std::string& text, float bottomSpace);

}  // namespace tw::game
