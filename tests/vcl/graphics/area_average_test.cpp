// The area average read a row at a time: every destination pixel is the rounded mean of the
// source pixels of its area, whatever the row layout, on one band or two, with narrow or wide
// column sums.
#include "vcl/graphics/area_average.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A picture of random blue, green, red bytes, `bytesPerPixel` a pixel (the fourth byte random
// too: it must not count).
struct Noise {
    QSize size;
    int bytesPerPixel;
    std::vector<uint8_t> bytes;
    Noise(QSize s, int bpp) : size(s), bytesPerPixel(bpp) {
        std::mt19937 random(uint32_t(s.width() * 31 + s.height() + bpp));
        bytes.resize(size_t(s.width()) * size_t(s.height()) * size_t(bpp));
        for (uint8_t& b : bytes)
            b = uint8_t(random());
    }
    const uint8_t* Row(int y) const {
        return bytes.data() + size_t(y) * size_t(size.width()) * size_t(bytesPerPixel);
    }
    // The mean of the area destination pixel (dx, dy) covers, each channel rounded.
    QRgb Expected(QSize out, int dx, int dy) const {
        const auto edge = [](int d, int source, int dest) {
            return int(int64_t{d} * source / dest);
        };
        const int x0 = edge(dx, size.width(), out.width()),
                  x1 = edge(dx + 1, size.width(), out.width());
        const int y0 = edge(dy, size.height(), out.height()),
                  y1 = edge(dy + 1, size.height(), out.height());
        uint64_t sum[3] = {};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += Row(y)[size_t(x) * size_t(bytesPerPixel) + size_t(c)];
        const uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
        return qRgb(int((sum[2] + n / 2) / n), int((sum[1] + n / 2) / n),
                    int((sum[0] + n / 2) / n));
    }
};

struct AverageCase {
    std::string what;
    QSize source;
    QSize out;
    int bytesPerPixel;
};

TEST(AreaAverage, EveryPixelIsTheRoundedMeanOfItsArea) {
    const AverageCase cases[] = {
        {"blue, green, red rows, row length no multiple of sixteen", {101, 37}, {13, 5}, 3},
        {"32-bit rows", {64, 48}, {7, 6}, 4},
        {"two bands on two threads, an odd number of rows", {1500, 800}, {69, 61}, 3},
        {"more rows to a destination row than narrow sums hold", {9, 1200}, {2, 3}, 4},
        {"one destination pixel", {40, 30}, {1, 1}, 3},
        {"no reduction at all", {5, 4}, {5, 4}, 4},
    };
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Noise noise(c.source, c.bytesPerPixel);
        std::vector<int> reads(size_t(c.source.height()), 0);
        const QImage out = vcl::AreaAverage(
            vcl::SourceRows{c.source, c.bytesPerPixel,
                            [&](int y, uint8_t*) {
                                ++reads[size_t(y)]; // each row once: no two threads share one
                                return noise.Row(y);
                            }},
            c.out);
        ASSERT_EQ(out.size(), c.out);
        int wrong = 0;
        for (int dy = 0; dy < c.out.height(); ++dy)
            for (int dx = 0; dx < c.out.width(); ++dx)
                if (out.pixel(dx, dy) != noise.Expected(c.out, dx, dy) && wrong++ == 0)
                    ADD_FAILURE() << "pixel " << dx << "," << dy;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(reads, std::vector<int>(size_t(c.source.height()), 1));
    }
}

TEST(AreaAverage, RowsMayBeWrittenIntoTheRoomGiven) {
    // A source that has no rows of its own: each is made in the room the average offers.
    const QSize source(40, 20);
    const QImage out =
        vcl::AreaAverage(vcl::SourceRows{source, 4,
                                         [&](int y, uint8_t* room) -> const uint8_t* {
                                             auto* pixels = reinterpret_cast<uint32_t*>(room);
                                             for (int x = 0; x < source.width(); ++x)
                                                 pixels[x] = y < 10 ? 0xFF000000u : 0xFFFFFFFFu;
                                             return room;
                                         }},
                         QSize(4, 2));
    EXPECT_EQ(out.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(out.pixel(0, 1), qRgb(255, 255, 255));
}

TEST(AreaAverage, LargerThanTheSourceIsRefused) {
    const Noise noise(QSize(4, 4), 4);
    const vcl::SourceRows rows{noise.size, 4, [&](int y, uint8_t*) { return noise.Row(y); }};
    EXPECT_TRUE(vcl::AreaAverage(rows, QSize(5, 2)).isNull());
    EXPECT_TRUE(vcl::AreaAverage(rows, QSize(0, 2)).isNull());
}

} // namespace
