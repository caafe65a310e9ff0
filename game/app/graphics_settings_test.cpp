/*
 * Feeds stored strings to the settings loaders and checks the values they fall back to, clamp to
 * or accept, then checks the pause menu badges that show those settings. The tests are tables of
 * cases run in a loop, with an in-memory store built afresh for each case, so no row sees what
 * another one wrote. An absent optional in a row means the key is never set, which is a different
 * case from an empty string.
 */
#include "game/app/graphics_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "common/kv_store.h"
#include "game/ui/pause_menu_badges.h"

namespace tw::game {
namespace {

// Leaves the key unset when value is nullopt, so the loaders meet a missing key and not an empty
// one.
std::unique_ptr<MemoryKeyValueStore> storeWith(std::string_view key,
                                               const std::optional<std::string>& value) {
  auto store = std::make_unique<MemoryKeyValueStore>();
  if (value) store->set(key, *value);
  return store;
}

TEST(GraphicsSettings, LoadsStoredValuesWithDefaults) {
  struct Case {
    std::optional<std::string> stored;
    int fps;
    bool showFps;
    bool showMinimap;
  };
  // One text goes to three loaders, each under its own key, so a row also shows how a loader
  // treats text meant for another: "true" is no number and gives 60 FPS, while "120" is neither
  // "true" nor "false" and leaves both switches at their defaults. The "30" row shows that a cap
  // outside the 60, 120, 0 cycle is accepted.
  const Case cases[] = {
      {std::nullopt, 60, false, true}, {"true", 60, true, true},  {"false", 60, false, false},
      {"120", 120, false, true},       {"0", 0, false, true},     {"30", 30, false, true},
      {"-5", 60, false, true},         {"30.5", 60, false, true}, {"abc", 60, false, true},
      {"90fps", 60, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    EXPECT_EQ(loadTargetFps(*storeWith(settings_keys::kFpsLimit, c.stored)), c.fps);
    EXPECT_EQ(loadShowFpsCounter(*storeWith(settings_keys::kShowFps, c.stored)), c.showFps);
    EXPECT_EQ(loadShowMinimap(*storeWith(settings_keys::kShowMinimap, c.stored)), c.showMinimap);
  }
}

TEST(GraphicsSettings, AvatarColourFromTheFirstKeyHoldingOne) {
  struct Case {
    std::optional<std::string> current;
    std::optional<std::string> legacy;
    std::string expected;
  };
  // The last row has an empty current colour, which must not hide the legacy one.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "#00f0ff"},
      {std::nullopt, "#123456", "#123456"},
      {"#abcdef", "#123456", "#abcdef"},
      {"", "#123456", "#123456"},
  };
  for (const Case& c : cases) {
    MemoryKeyValueStore store;
    if (c.current) store.set(settings_keys::kAvatarColor, *c.current);
    if (c.legacy) store.set(settings_keys::kLegacyAvatarColor, *c.legacy);
    EXPECT_EQ(loadAvatarColor(store), c.expected);
  }
}

TEST(GraphicsSettings, RenderScaleClampsAndStores) {
  struct Case {
    std::optional<std::string> stored;
    double loaded;
    double set;
    double kept;
    std::string storedAfter;
  };
  // The rows go past both ends of the range, on loading and on setting. In the third, "2" loads as
  // 1.0, then 0.1 is raised to 0.25, and it is the clamped 0.25 that reaches the store.
  const Case cases[] = {
      {std::nullopt, 1.0, 0.75, 0.75, "0.75"},
      {"0.5", 0.5, 1.0, 1.0, "1"},
      {"2", 1.0, 0.1, 0.25, "0.25"},
      {"0.1", 0.25, 3.0, 1.0, "1"},
      {"x", 1.0, 0.5, 0.5, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    auto store = storeWith(settings_keys::kRenderScale, c.stored);
    RenderScale scale(*store);
    EXPECT_DOUBLE_EQ(scale.renderScale(), c.loaded);
    scale.setRenderScale(c.set);
    EXPECT_DOUBLE_EQ(scale.renderScale(), c.kept);
    EXPECT_EQ(store->get(settings_keys::kRenderScale), c.storedAfter);
  }
}

TEST(PauseMenuBadges, TextsStatesAndIcons) {
  struct Case {
    Badge badge;
    std::string text;
    BadgeState state;
    std::string_view icon;
  };
  // The 0.95 and 0.70 rows sit on the limits that nextRenderScale uses, so the badge names the
  // same step the cycle starts from. audioBadge takes the muted state: false reads "LIGADO".
  const Case cases[] = {
      {fpsBadge(60), "60 FPS", BadgeState::On, "⚡"},
      {fpsBadge(120), "120 FPS", BadgeState::On, "⚡"},
      {fpsBadge(30), "30 FPS", BadgeState::On, "⚡"},  // a stored cap shows its own number
      {fpsBadge(0), "ILIMITADO", BadgeState::Off, "🚀"},
      {showFpsBadge(true), "EXIBINDO", BadgeState::On, "🟢"},
      {showFpsBadge(false), "OCULTO", BadgeState::Off, "📊"},
      {renderScaleBadge(1.0), "100% NATIVA", BadgeState::On, ""},
      {renderScaleBadge(0.95), "100% NATIVA", BadgeState::On, ""},
      {renderScaleBadge(0.75), "75% EQUILIBRADA", BadgeState::On, ""},
      {renderScaleBadge(0.70), "75% EQUILIBRADA", BadgeState::On, ""},
      {renderScaleBadge(0.5), "50% PERFORMANCE", BadgeState::Warn, ""},
      {minimapBadge(true), "EXIBIDO", BadgeState::On, "🗺️"},
      {minimapBadge(false), "OCULTO", BadgeState::Off, "🚫"},
      {fullscreenBadge(true), "ATIVADA [F11]", BadgeState::On, "🗗"},
      {fullscreenBadge(false), "DESATIVADA [F11]", BadgeState::Off, "⛶"},
      {audioBadge(false), "LIGADO [M]", BadgeState::On, "🔊"},
      {audioBadge(true), "DESLIGADO [M]", BadgeState::Off, "🔇"},
      {shadowsBadge(true), "ATIVADAS", BadgeState::On, "☀️"},
      {shadowsBadge(false), "DESATIVADAS", BadgeState::Off, "🌑"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.badge.text, c.text);
    EXPECT_EQ(c.badge.state, c.state);
    EXPECT_EQ(c.badge.icon, c.icon);
  }
}

}  // namespace
}  // namespace tw::game
