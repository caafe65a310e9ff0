// The stadium's seat table and the stadium model: the table holds the seats the stands have, and
// every seat of the table is a chair of the model with clear legroom in front of it.
#include "game/models/stadium_seats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "game/models/catalog.h"

namespace tw::models::stadium {
namespace {

const StackData& stadiumStack() {
  static const std::shared_ptr<const StackData> stack = [] {
    for (const ModelRecipe& r : catalogRecipes()) {
      if (r.id == "soccer-stadium") return r.generate();
    }
    throw std::out_of_range("soccer-stadium");
  }();
  return *stack;
}

bool solid(const StackData& s, double x, double y, int layer) {
  return s.slices[layer].alphaAt(static_cast<int>(x), static_cast<int>(y)) > 45;
}

TEST(StadiumSeatsTest, ChairsAndAislesAlongASegment) {
  // The south stand's west segment, 87..297.
  const struct {
    int u;
    std::optional<int> chair;
  } cases[] = {
      {87, {}},    // the end aisle
      {96, {}},    //
      {97, 97},    // the first chair
      {104, 97},   // its last pixel
      {105, {}},   // the gap to the next chair
      {107, 107},  //
      {154, 147},  // the sixth chair of the block
      {157, {}},   // the aisle after six chairs
      {167, 167},  // the next block
      {277, 277},  // the last chair that fits
      {287, {}},   // would reach into the end aisle
      {297, {}},   //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u);
    EXPECT_EQ(chairAt(c.u, 87, 297), c.chair);
    EXPECT_EQ(inAisle(c.u, 87, 297), !c.chair && c.u != 105 && c.u != 106);
  }
}

TEST(StadiumSeatsTest, LayoutHoldsFiveHundredFiftySeatsInStandOrder) {
  const std::vector<Seat>& seats = seatLayout();
  ASSERT_EQ(seats.size(), 550u);
  std::map<char, int> perStand;
  for (size_t i = 0; i < seats.size(); ++i) {
    EXPECT_EQ(seats[i].number, static_cast<int>(i));
    ++perStand[seats[i].stand];
  }
  EXPECT_EQ(perStand, (std::map<char, int>{{'S', 170}, {'N', 170}, {'W', 105}, {'E', 105}}));
  // The first seat: front row of the south stand's first chair, facing north.
  const Seat& first = seats.front();
  EXPECT_EQ(first.stand, 'S');
  EXPECT_EQ(first.row, 0);
  EXPECT_DOUBLE_EQ(first.at.x, 100.5);
  EXPECT_DOUBLE_EQ(first.at.y, 364.5);
  EXPECT_DOUBLE_EQ(first.up.y, 357.5);
  EXPECT_EQ(first.elevation, 5);
  EXPECT_EQ(first.facing, 90);
  // Rows climb five layers each, front to back.
  for (int k = 0; k < kRows; ++k) EXPECT_EQ(seats[k].elevation, 5 + 5 * k);
  // The last seat: the east stand's back row.
  const Seat& last = seats.back();
  EXPECT_EQ(last.stand, 'E');
  EXPECT_EQ(last.row, kRows - 1);
  EXPECT_DOUBLE_EQ(last.at.x, 554 + 16 * 4 + 10.5);
  EXPECT_EQ(last.facing, 180);
}

TEST(StadiumSeatsTest, ModelHasTheTablesSizeAndCanopy) {
  const StackData& s = stadiumStack();
  EXPECT_EQ(s.width, kWidth);
  EXPECT_EQ(s.height, kHeight);
  EXPECT_EQ(s.layerCount(), kLayerCount);
  EXPECT_EQ(s.roofStartLayer, kCanopyZ);
  // The canopy covers the stands and leaves the pitch open to the sky.
  EXPECT_TRUE(solid(s, 320, 420, kCanopyZ));
  EXPECT_FALSE(solid(s, 320, 220, kCanopyZ));
  // The turf is two layers deep, as the pitch's fixed surface says.
  EXPECT_TRUE(solid(s, 300, 200, 1));
  EXPECT_FALSE(solid(s, 300, 200, 2));
}

TEST(StadiumSeatsTest, EverySeatIsAChairWithLegroomInFront) {
  const StackData& s = stadiumStack();
  for (const Seat& seat : seatLayout()) {
    SCOPED_TRACE(std::string(1, seat.stand) + " seat " + std::to_string(seat.number));
    const int floor = rowFloorTop(seat.row);
    ASSERT_EQ(seat.elevation, floor + 1);
    // The seat pan under the fan, the back behind the fan.
    ASSERT_TRUE(solid(s, seat.at.x, seat.at.y, floor + 5));
    const Stand& stand = *std::find_if(kStands.begin(), kStands.end(),
                                       [&](const Stand& st) { return st.id == seat.stand; });
    const CanvasPoint back = stand.at(seat.u + 3.5, kRowDepth * seat.row + 14.5);
    ASSERT_TRUE(solid(s, back.x, back.y, floor + 10));
    // The legroom: the row's floor underfoot and nothing above it up to the canopy.
    ASSERT_TRUE(solid(s, seat.up.x, seat.up.y, floor));
    for (int l = floor + 1; l < kCanopyZ; ++l) {
      ASSERT_FALSE(solid(s, seat.up.x, seat.up.y, l)) << "layer " << l;
    }
  }
}

}  // namespace
}  // namespace tw::models::stadium
