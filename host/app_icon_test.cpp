#include "host/app_icon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tw::host {
namespace {

uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

TEST(AppIcon, IcoDirectoryPointsAtWholeImagesOfEachSize) {
  const std::string ico = appIconIco();
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);
  const uint32_t count = le(ico, 4, 2);
  ASSERT_EQ(count, 6u);
  size_t end = 6 + 16 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 6 + 16 * i;
    const uint32_t size = static_cast<uint8_t>(ico[e]) == 0 ? 256 : static_cast<uint8_t>(ico[e]);
    const uint32_t bytes = le(ico, e + 8, 4), offset = le(ico, e + 12, 4);
    SCOPED_TRACE(size);
    EXPECT_EQ(offset, end);  // images follow one another with no gap
    ASSERT_LE(offset + bytes, ico.size());
    EXPECT_EQ(le(ico, offset + 4, 4), size);      // width
    EXPECT_EQ(le(ico, offset + 8, 4), 2 * size);  // colour rows and mask rows
    EXPECT_EQ(bytes, 40 + size * size * 4 + (size + 31) / 32 * 4 * size);
    end = offset + bytes;
  }
  EXPECT_EQ(end, ico.size());
}

TEST(AppIcon, RoundedCornersClearAndTheMiddleOpaqueAtEverySize) {
  for (const int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> px = appIconRgba(size);
    ASSERT_EQ(px.size(), static_cast<size_t>(size * size * 4));
    auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 255);
    EXPECT_EQ(alpha(size / 2, 0), 255);  // the rim runs along the straight edges
  }
}

// The Windows build carries the .ico kept in the tree; it must be the icon this code draws.
TEST(AppIcon, TheIcoInTheTreeIsCurrent) {
  std::ifstream in(TW_APP_ICON_ICO, std::ios::binary);
  ASSERT_TRUE(in) << TW_APP_ICON_ICO;
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(bytes.str() == appIconIco())
      << "regenerate it: tidewell-icon --ico host/platform/windows/tidewell.ico";
}

}  // namespace
}  // namespace tw::host
