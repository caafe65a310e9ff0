#include "tools/model_sheet/sheet_render.h"

#include <gtest/gtest.h>

namespace tw::sheet {
namespace {

constexpr uint32_t kRed = 0xff0000ffu, kGrey = 0xff808080u;

// A 5 x 5 plate with a red nose on its front (+x) edge, `layers` high.
models::StackData plate(int layers) {
  models::StackData s;
  s.width = 5;
  s.height = 5;
  for (int z = 0; z < layers; ++z) {
    models::Slice slice(5, 5);
    for (auto& p : slice.pixels) p = kGrey;
    slice.at(4, 2) = kRed;
    s.slices.push_back(slice);
  }
  return s;
}

// Centre of mass of the red pixels relative to the pivot's screen point.
std::pair<double, double> redOffset(const Image& img, int groundY) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y) == kRed) sx += x + 0.5 - img.width / 2.0, sy += y + 0.5 - groundY, ++n;
    }
  }
  return n ? std::pair{sx / n, sy / n} : std::pair{0.0, 0.0};
}

TEST(SheetRender, TheFrontFollowsTheHeadingCounterClockwise) {
  const auto s = plate(1);
  const struct {
    double heading;
    int dx, dy;  // sign of the nose's screen offset
  } cases[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
  for (const auto& c : cases) {
    int ground = 0;
    const Image img = renderStack(s, {c.heading, 90, 4}, &ground);
    const auto [dx, dy] = redOffset(img, ground);
    SCOPED_TRACE(c.heading);
    EXPECT_EQ((dx > 4) - (dx < -4), c.dx);
    EXPECT_EQ((dy > 4) - (dy < -4), c.dy);
  }
}

TEST(SheetRender, LayersRiseWithTiltAndCollapseTopDown) {
  const auto s = plate(10);
  int groundTilted = 0, groundTop = 0;
  const Image tilted = renderStack(s, {0, 52, 2}, &groundTilted);
  const Image top = renderStack(s, {0, 90, 2}, &groundTop);
  // Top-down every layer lands on the ground rows; at 52 degrees the top layer is about
  // 10 layers x 2 px x cos 52 = 12 px above them.
  EXPECT_NEAR(redOffset(top, groundTop).second, 0, 1);
  EXPECT_LT(redOffset(tilted, groundTilted).second, -3);
}

TEST(SheetRender, ComposedSheetKeepsEveryCellAndItsLabel) {
  const auto s = plate(2);
  std::vector<SheetRow> rows = {{"abc", {renderStack(s, {}), renderStack(s, {90, 52, 2})}},
                                {"x", {renderStack(s, {})}}};
  const Image sheet = composeSheet(rows, 0xff000000u);
  int red = 0, white = 0;
  for (uint32_t p : sheet.pixels) red += p == kRed, white += p == 0xffffffffu;
  EXPECT_GT(red, 0);
  EXPECT_GT(white, 10);  // label ink
  EXPECT_GE(sheet.width, rows[0].cells[0].width + rows[0].cells[1].width);
}

}  // namespace
}  // namespace tw::sheet
