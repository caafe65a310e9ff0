/*
 * Pins down the HUD's text rules and the day cycle they read from, mostly with tables of inputs
 * and expected results run through one loop. The stateless lookups are checked at their boundaries
 * and fallbacks. The stateful displays are fed a sequence of updates in which each expectation
 * depends on the calls before it. The last test joins a fake clock, the toast list and the day
 * cycle, and feeds server messages through `DayClock` to see both the resulting time and the
 * toast.
 */
#include "game/ui/hud_refresh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "game/render/day_night_cycle.h"
#include "game/ui/day_clock.h"
#include "game/ui/toasts.h"

namespace tw::game {
namespace {

using render::DayNightCycle;

TEST(ControlsHint, ByVehicleType) {
  const std::string police =
      "WASD: Dirigir • ESPAÇO: Freio de Mão • H: Sirene • G: Custódia • F: Sair";
  const std::string tank = "WASD: Mover • Mouse: Mirar • Clique: Canhão • F: Sair";
  const std::string heli = "W/S: Inclinar • A/D: Girar • ESPAÇO: Subir • SHIFT: Descer • F: Pousar";
  const std::string other = "WASD: Dirigir • ESPAÇO: Freio de Mão • H: Buzina • F: Sair";
  // The expected texts are written out again rather than shared with the tables under test, so an
  // accidental edit there fails here. The last rows cover the fallback, with the empty type among
  // them.
  const std::pair<std::string, std::string> cases[] = {
      {"police-cruiser", police},
      {"police-transport-van", police},
      {"police-car", police},
      {"tow-truck", "WASD: Dirigir • ESPAÇO/G: Engatar/Soltar • H: Buzina • F: Sair"},
      {"fire-truck", "WASD: Dirigir • ESPAÇO: Esguicho de Água • H: Sirene • F: Sair"},
      {"retro-tank", tank},
      {"tank", tank},
      {"helicopter", heli},
      {"military-helicopter", heli},
      {"military-cargo-plane",
       "W/S: Acelerar/Freio • A/D: Manobrar • ESPAÇO: Decolar (100km/h) • F: Sair"},
      {"police-horse", other},  // only the listed police types have the custody hint
      {"classic-sedan", other},
      {"", other},
  };
  for (const auto& [type, hint] : cases) EXPECT_EQ(controlsHintFor(type), hint) << type;
}

TEST(ControlsHint, EmptyOnFootAndRewrittenOnlyOnChange) {
  ControlsHint hint;
  // A new hint already holds the empty text, so being on foot at the start is no change, even with
  // a vehicle type passed in.
  EXPECT_FALSE(hint.update(false, "tank"));
  EXPECT_EQ(hint.text(), "");
  EXPECT_TRUE(hint.update(true, "tank"));
  EXPECT_FALSE(hint.update(true, "retro-tank"));  // same text
  EXPECT_TRUE(hint.update(true, "classic-sedan"));
  // The type stays the same here; leaving the vehicle alone empties the text and so counts as a
  // change.
  EXPECT_TRUE(hint.update(false, "classic-sedan"));
  EXPECT_EQ(hint.text(), "");
}

TEST(SirenLabels, EmergencyTypesAndLabels) {
  struct Case {
    std::string type;
    bool emergency;
    std::string label;
  };
  // `police-helicopter` is in no table and passes by its prefix, while `xpolice-car` shows that
  // the prefix must stand at the start. The `tow-truck` row shows that `sirenLabel` does not check
  // for an emergency type: it gives its fallback to any unlisted one.
  const Case cases[] = {
      {"police-car", true, "🚓 Sirene Policial"},
      {"police-cruiser", true, "🚓 Sirene do Interceptor TCPD"},
      {"police-transport-van", true, "🚓 Sirene do Furgão de Presos"},
      {"ambulance", true, "🚑 Sirene da Ambulância"},
      {"fire-truck", true, "🚒 Sirene dos Bombeiros"},
      {"police-helicopter", true, "🚨 Sirene Policial"},
      {"tow-truck", false, "🚨 Sirene Policial"},
      {"xpolice-car", false, "🚨 Sirene Policial"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isEmergencyVehicle(c.type), c.emergency) << c.type;
    EXPECT_EQ(sirenLabel(c.type), c.label) << c.type;
  }
}

TEST(FpsMeter, ClassesAtTheirBoundaries) {
  // Both thresholds are inclusive: 55 is still good and 30 still a warning, while 54.9 and 29.9
  // fall to the class below.
  const std::pair<double, FpsMeterClass> cases[] = {
      {120, {"fps-good", "🟢"}}, {55, {"fps-good", "🟢"}}, {54.9, {"fps-warn", "🟡"}},
      {30, {"fps-warn", "🟡"}},  {29.9, {"fps-bad", "🔴"}},   {0, {"fps-bad", "🔴"}},
  };
  for (const auto& [fps, cls] : cases) EXPECT_EQ(fpsMeterClass(fps), cls) << fps;
}

TEST(ClockText, TimePeriodAndIcon) {
  struct Case {
    double hours;
    std::string time, period, icon;
  };
  // Pairs of rows sit on either side of a period's start. Minutes are cut, not rounded: 6.79 h is
  // 6 h and 47.4 min, shown as 06:47, and 23.9999 h stays 23:59 instead of reaching 24:00.
  const Case cases[] = {
      {0, "00:00", "MADRUGADA", "🌙"},        {4.999, "04:59", "MADRUGADA", "🌙"},
      {5.0, "05:00", "AMANHECER", "🌄"},      {6.79, "06:47", "AMANHECER", "🌄"},
      {6.8, "06:48", "MANHÃ", "☀️"},     {11.49, "11:29", "MANHÃ", "☀️"},
      {11.5, "11:30", "MEIO-DIA", "☀️"}, {13.5, "13:30", "TARDE", "☀️"},
      {16.99, "16:59", "TARDE", "☀️"},   {17.0, "17:00", "PÔR DO SOL", "🌅"},
      {19.49, "19:29", "PÔR DO SOL", "🌅"},   {19.5, "19:30", "NOITE", "🌙"},
      {23.49, "23:29", "NOITE", "🌙"},        {23.5, "23:30", "MADRUGADA", "🌙"},
      {23.9999, "23:59", "MADRUGADA", "🌙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours);
    DayNightCycle cycle;
    cycle.setTime(c.hours);
    EXPECT_EQ(cycle.timeFormatted(), c.time);
    EXPECT_EQ(cycle.periodName(), c.period);
    EXPECT_EQ(cycle.icon(), c.icon);
  }
}

TEST(ClockText, RewrittenOncePerGameMinute) {
  DayNightCycle cycle;  // 14:00, one game minute = 50/60 s
  cycle.setTime(14.0);
  ClockDisplay display;
  // The first update fills the empty display and returns true. It stays outside the `rewrites`
  // count but accounts for the single icon change expected at the end.
  EXPECT_TRUE(display.update(cycle));
  EXPECT_EQ(display.time(), "14:00");
  int rewrites = 0;
  // 245 frames at 60 per real second: 4.9 game minutes.
  for (int frame = 0; frame < 245; ++frame) {
    // Each frame adds 1/60 s, so 245 frames make about 4.08 s; divided by 50/60 s per game minute,
    // that is 4.9 minutes and four minute boundaries crossed.
    cycle.update(1.0 / 60);
    rewrites += display.update(cycle);
  }
  EXPECT_EQ(rewrites, 4);  // 14:01 .. 14:04 in 4.9 game minutes
  EXPECT_EQ(display.iconChanges(), 1);
}

TEST(DayNightCycle, PresetsAndWrap) {
  // Each pair is a start time and the preset it jumps to. The steps change at 5.5, 11, 17 and 21,
  // and from 21 on the jump wraps round to 6.
  const std::pair<double, double> cases[] = {
      {0, 6},      {5.49, 6}, {5.5, 12},   {10.99, 12}, {11, 18},
      {16.99, 18}, {17, 22},  {20.99, 22}, {21, 6},     {23.9, 6},
  };
  for (const auto& [from, to] : cases) {
    DayNightCycle cycle;
    cycle.setTime(from);
    EXPECT_DOUBLE_EQ(cycle.cyclePreset(), to) << from;
  }
  DayNightCycle cycle;
  // Times outside the day wrap into 0 up to but not including 24: -1 becomes 23 and 24 becomes 0.
  cycle.setTime(-1);
  EXPECT_DOUBLE_EQ(cycle.time(), 23);
  cycle.setTime(24);
  EXPECT_DOUBLE_EQ(cycle.time(), 0);
}

TEST(DayClock, SyncsFromTheServer) {
  FakeClock clock;
  ToastList toasts(clock);
  DayNightCycle cycle;
  DayClock day(cycle, toasts);
  // The own id is what tells the player's own setting, which shows no toast, from another
  // player's.
  day.ownId = [] { return std::string("me"); };
  struct Case {
    nlohmann::json message;
    double after;
    std::string toast;
  };
  // Every case starts at 14.0, so 14.1 is 0.1 h away and ignored without a setter, while 14.25 is
  // past the 0.2 h tolerance. A setter without a name is announced as "Outro piloto", and a
  // message without a time leaves the clock alone.
  const Case cases[] = {
      {{{"type", "time_sync"}, {"timeOfDay", 14.1}}, 14.0, ""},    // within 0.2 h: ignored
      {{{"type", "time_sync"}, {"timeOfDay", 14.25}}, 14.25, ""},  // further: taken silently
      // A setter is always followed, even within 0.2 h; the own setting shows no toast.
      {{{"type", "time_sync"}, {"timeOfDay", 14.1}, {"setterId", "me"}}, 14.1, ""},
      {{{"type", "time_sync"}, {"timeOfDay", 20}, {"setterId", "x"}, {"setterName", "Ana"}},
       20,
       "🕒 Ana ajustou o horário para 20:00 (NOITE)"},
      {{{"type", "time_sync"}, {"timeOfDay", 6}, {"setterId", "x"}},
       6,
       "🕒 Outro piloto ajustou o horário para 06:00 (AMANHECER)"},
      {{{"type", "time_sync"}}, 14.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.dump());
    // Resetting the time keeps the cases independent of their order.
    cycle.setTime(14.0);
    clock.advance(10'000);  // the earlier toast is gone
    day.onMessage(c.message);
    EXPECT_NEAR(cycle.time(), c.after, 1e-9);
    const auto live = toasts.current();
    EXPECT_EQ(live.empty() ? std::string() : live.back().message, c.toast);
  }
}

}  // namespace
}  // namespace tw::game
