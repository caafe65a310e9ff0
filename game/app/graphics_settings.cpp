/*
 * Turns the text kept in a key-value store into usable graphics settings, falling back to a
 * default where the text is missing or malformed. The load functions read and never write; of this
 * code, setRenderScale alone writes to the store. The next and toast functions depend on nothing
 * but their argument, so applying a step is left to the caller.
 */
#include "game/app/graphics_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/kv_store.h"

namespace tw::game {

namespace {

// from_chars stops at the first character it cannot use, so the end must be reached too: "90fps"
// parses as 90 but leaves "fps", and the result is nullopt. Empty or out-of-range text gives
// nullopt as well.
template <class T>
std::optional<T> parseWhole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int loadTargetFps(const KeyValueStore& store) {
  const auto stored = store.get(settings_keys::kFpsLimit);
  const auto fps = stored ? parseWhole<int>(*stored) : std::nullopt;
  return fps && *fps >= 0 ? *fps : kDefaultFpsLimit;
}

bool loadShowFpsCounter(const KeyValueStore& store) {
  // An absent key equals no string, so it reads as hidden here and as shown in loadShowMinimap.
  return store.get(settings_keys::kShowFps) == "true";
}

bool loadShowMinimap(const KeyValueStore& store) {
  return store.get(settings_keys::kShowMinimap) != "false";
}

std::string loadAvatarColor(const KeyValueStore& store) {
  for (std::string_view key : {settings_keys::kAvatarColor, settings_keys::kLegacyAvatarColor}) {
    auto value = store.get(key);
    // An empty string counts as unset, so the legacy key still gets its turn.
    if (value && !value->empty()) return *value;
  }
  return std::string(kDefaultAvatarColor);
}

int nextFpsLimit(int targetFps) {
  switch (targetFps) {
    case 60:
      return 120;
    case 120:
      return 0;
    default:
      return 60;
  }
}

std::string fpsLimitToast(int targetFps) {
  if (targetFps == 0) return "⚡ Taxa de FPS: ILIMITADO";
  return "⚡ Taxa de FPS: Travado em " + std::to_string(targetFps) + " FPS";
}

std::string_view showFpsToast(bool shown) {
  return shown ? "📊 Contador de FPS: EXIBINDO" : "📊 Contador de FPS: OCULTO";
}

std::string_view minimapToast(bool shown) {
  return shown ? "🗺️ Minimapa Radar: EXIBIDO" : "🚫 Minimapa Radar: OCULTO";
}

RenderScale::RenderScale(KeyValueStore& store) : store_(store) {
  const auto stored = store.get(settings_keys::kRenderScale);
  const auto scale = stored ? parseWhole<double>(*stored) : std::nullopt;
  // from_chars accepts "nan" and "inf" for a double; those leave value_ at kMax.
  if (scale && std::isfinite(*scale)) value_ = std::clamp(*scale, kMin, kMax);
}

void RenderScale::setRenderScale(double scale) {
  value_ = std::isfinite(scale) ? std::clamp(scale, kMin, kMax) : kMax;
  char text[32];
  // Writes the shortest text that reads back as the same double, so 1.0 is stored as "1"; 32
  // characters are enough for any double.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value_);
  store_.set(settings_keys::kRenderScale, std::string_view(text, end - text));
}

RenderScaleStep nextRenderScale(double scale) {
  // The limits lie between the steps, so an off-step scale also moves on: 0.8 goes to 0.50, 0.6 to
  // 1.0.
  if (scale >= 0.95) return {0.75, "🖥️ Escala: 75% Equilibrada (GPU Otimizada)"};
  if (scale >= 0.70) return {0.50, "🖥️ Escala: 50% Performance (Máxima Fluidez)"};
  return {1.0, "🖥️ Escala: 100% Nativa (Qualidade Máxima)"};
}

}  // namespace tw::game
