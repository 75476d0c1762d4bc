// The procedural window icon: a round, opaque picture on a transparent square.
#include "core/window/KWindowIcon.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns a pointer to the four bytes of one pixel. Rows follow each other from y = 0 with four
// bytes per pixel, so index 3 of the result is the alpha byte. The pointer goes into the vector
// passed in, so that vector must outlive it, and x and y must lie inside the square because the
// index is not checked.
const uint8_t* Pixel(const std::vector<uint8_t>& icon, int32_t x, int32_t y)
{
    return &icon[size_t((y * KWindowIconSize + x) * 4)];
}

} // namespace

TEST(WindowIcon, IsARoundGlowOnATransparentSquare)
{
    const std::vector<uint8_t> icon = KMakeWindowIcon();
    ASSERT_EQ(icon.size(), size_t(KWindowIconSize * KWindowIconSize * 4));
    const int32_t last = KWindowIconSize - 1, middle = KWindowIconSize / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(Pixel(icon, x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(Pixel(icon, middle, middle)[3], 255);
    EXPECT_EQ(Pixel(icon, middle, 2)[3], 255);
    // The spark is brighter than the pool's rim.
    const uint8_t* spark = Pixel(icon, middle, middle - 3);
    const uint8_t* rim = Pixel(icon, middle, 3);
    EXPECT_GT(spark[1], rim[1] + 100);
    // A second call must give the same bytes, so the picture may not depend on chance, time or
    // state left by the first call.
    EXPECT_EQ(KMakeWindowIcon(), icon);
}

TEST(WindowIcon, KeepsItsShapeAtEveryDesktopSize)
{
    for (int32_t side : {16, 24, 48, 64, 128, 256}) {
        const std::vector<uint8_t> icon = KMakeWindowIcon(side);
        ASSERT_EQ(icon.size(), size_t(side) * size_t(side) * 4);
        auto pixel = [&](int32_t x, int32_t y) { return &icon[(size_t(y) * size_t(side) + size_t(x)) * 4]; };
        // Integer division gives 0 for a side below KWindowIconSize. The lower bound of 1 keeps
        // the rim samples below off row 0.
        const int32_t last = side - 1, middle = side / 2, scale = std::max(1, side / KWindowIconSize);
        for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(pixel(x, y)[3], 0) << side << ": " << x << "," << y;
        EXPECT_EQ(pixel(middle, middle)[3], 255) << side;
        EXPECT_EQ(pixel(middle, 2 * scale)[3], 255) << side;
        // The spark's offset is multiplied before it is divided, so it follows the side more
        // closely than scale does. At one and a half times KWindowIconSize the offset is 4, while
        // 3 * scale is still 3.
        EXPECT_GT(pixel(middle, middle - 3 * side / KWindowIconSize)[1], pixel(middle, 3 * scale)[1] + 100) << side;
    }
}
