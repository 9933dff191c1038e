// The GIF plug-in: the first frame on its screen, interlacing, colour tables, cut data.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/codec_fixtures.h"
#include "tests/support/plugin_test.h"
#include "tests/support/spi_host.h"

namespace jgt {

using testsupport::DeliveredDib;
using testsupport::Rgb;
using testsupport::SpiPlugin;

namespace {

// plugin_, which every test below uses, comes from the PluginTest base and wraps "ifgif.spi";
// tests call its Decode and Info on bytes held in memory.
class GifPlugin : public testsupport::PluginTest<SpiPlugin> {
protected:
    GifPlugin() : PluginTest("ifgif.spi") {}
};

// Black, red, green and blue: the tests paint frames with index 1 and use index 2 as the screen
// background, so frame and background pixels can be told apart.
const std::vector<Colour> kFourColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Every pixel of the frame holds the same index. The frame is not interlaced, has no local table,
// and has no transparent index (-1).
GifFrame Solid(int left, int top, int width, int height, uint8_t index) {
    return GifFrame{left,   top,   width,
                    height, false, std::vector<uint8_t>(size_t(width * height), index),
                    {},     -1};
}

// Row y of the frame holds index y % 16, so a row in the wrong place shows.
GifFrame Rows(int width, int height, bool interlace) {
    GifFrame f{0, 0, width, height, interlace, {}, {}, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.indices.push_back(uint8_t(y % 16));
    return f;
}

// Entry i is (i × 16, i, 255 − i), and the red byte wraps past 255, so entry 200 is (128, 200,
// 55); green alone keeps all 256 entries distinct.
std::vector<Colour> Ramp(int n) {
    std::vector<Colour> t;
    for (int i = 0; i < n; ++i)
        t.push_back({uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
    return t;
}

// GIF interlacing stores every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd
// from 1, so heights below 8 leave passes empty; height 5 stores rows 0, 4, 2, 1, 3. Each height
// is checked both plain and interlaced.
TEST_F(GifPlugin, InterlacedRowsArePutInPlace) {
    for (int height : {1, 2, 5, 8, 11, 29}) {
        for (bool interlace : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + (interlace ? " interlaced" : ""));
            GifSpec s{3, height, 0, 0, Ramp(16), {Rows(3, height, interlace)}};
            const DeliveredDib p = plugin_.Decode(MakeGif(s));
            ASSERT_EQ(p.rc, SPI_OK);
            // Every pixel of a row holds the same index, so checking column 1 is enough.
            for (int y = 0; y < height; ++y)
                EXPECT_EQ(p.Index(1, y), unsigned(y % 16)) << y;
        }
    }
}

TEST_F(GifPlugin, FrameIsPlacedOnItsScreenAndClipped) {
    struct Case {
        const char* what;
        int left, top, width, height;
    } cases[] = {
        {"inside", 3, 2, 4, 3},          {"over the right edge", 8, 1, 5, 2},
        {"over the bottom", 2, 6, 3, 5}, {"beyond the screen", 20, 20, 4, 4},
        {"whole screen", 0, 0, 10, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen is 10 × 8 with background 2 and one frame of index 1. "over the right edge"
        // keeps only columns 8 and 9; "beyond the screen" leaves every pixel as background.
        GifSpec s{10, 8, 2, 0, kFourColours, {Solid(c.left, c.top, c.width, c.height, 1)}};
        const Bytes bytes = MakeGif(s);
        const DeliveredDib p = plugin_.Decode(bytes);
        ASSERT_EQ(p.rc, SPI_OK);
        ASSERT_EQ(p.width(), 10);
        ASSERT_EQ(p.height(), 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inFrame =
                    x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                EXPECT_EQ(p.Index(x, y), inFrame ? 1u : 2u) << x << "," << y;
            }
        SpiPictureInfo info{};
        ASSERT_EQ(plugin_.Info(bytes, info), SPI_OK);
        // Info reports the screen, not the frame. Unary plus copies each field of the packed
        // record, because EXPECT_EQ would bind a reference to it.
        EXPECT_EQ(+info.width, 10);
        EXPECT_EQ(+info.height, 8);
        EXPECT_EQ(+info.bitsPerPixel, 8);
    }
}

TEST_F(GifPlugin, OnlyTheFirstFrameIsShownAndTransparencyKeepsTheBackground) {
    GifFrame first = Solid(0, 0, 4, 4, 1);
    first.transparent = 1;
    first.indices[5] = 3; // one opaque pixel at (1, 1)
    // The second frame covers the whole screen with index 0; had it been drawn, (0,0) would read 0
    // rather than the background 2.
    GifSpec s{4, 4, 2, 0, kFourColours, {first, Solid(0, 0, 4, 4, 0)}};
    const DeliveredDib p = plugin_.Decode(MakeGif(s));
    ASSERT_EQ(p.rc, SPI_OK);
    EXPECT_EQ(p.Index(1, 1), 3u);
    // Pixels holding the transparent index 1 show the background index 2.
    EXPECT_EQ(p.Index(0, 0), 2u);
    EXPECT_EQ(p.Index(3, 3), 2u);
}

TEST_F(GifPlugin, ColourTableIsTheOneTheFrameUses) {
    GifFrame local = Solid(0, 0, 2, 2, 1);
    local.localTable = {{1, 2, 3}, {4, 5, 6}};
    GifFrame bilevel = Solid(0, 0, 2, 2, 1);
    bilevel.indices[0] = 0;
    GifFrame sixShades = Solid(0, 0, 2, 2, 5);
    GifFrame beyond = Solid(0, 0, 2, 2, 3); // index 3 in a two-colour table
    struct Case {
        const char* what;
        GifSpec spec;
        uint32_t entries;
        uint32_t colourOfPixel;
    } cases[] = {
        {"global", {2, 2, 0, 0, kFourColours, {Solid(0, 0, 2, 2, 3)}}, 4, Rgb(0, 0, 255)},
        {"local over global", {2, 2, 0, 0, kFourColours, {local}}, 2, Rgb(4, 5, 6)},
        {"none: black and white", {2, 2, 0, 0, {}, {bilevel}}, 2, Rgb(255, 255, 255)},
        {"none: a grey ramp", {2, 2, 0, 0, {}, {sixShades}}, 8, Rgb(182, 182, 182)},
        {"index beyond the table is black",
         {2, 2, 0, 0, {{9, 9, 9}, {8, 8, 8}}, {beyond}},
         4,
         Rgb(0, 0, 0)},
        {"256 colours",
         {2, 2, 0, 0, Ramp(256), {Solid(0, 0, 2, 2, 200)}},
         256,
         Rgb(uint8_t(200 * 16), 200, 55)},
    };
    // The expected entry counts are the smallest power of two that holds the highest index used: 1
    // → 2, 5 → 8, and 3 → 4 with black in the missing entries. 182 is 5 × 255 / 7 rounded down,
    // the sixth step of an eight-step grey ramp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeliveredDib p = plugin_.Decode(MakeGif(c.spec));
        ASSERT_EQ(p.rc, SPI_OK);
        // Every case is delivered at 8 bits per pixel, even with a two-entry table.
        EXPECT_EQ(p.header.biBitCount, 8);
        EXPECT_EQ(p.header.biClrUsed, c.entries);
        EXPECT_EQ(p.Bgr(1, 1), c.colourOfPixel);
    }
}

TEST_F(GifPlugin, BackgroundOutsideTheTableFallsBackToIndexZero) {
    // Background 9 lies past the four-entry table. (3,3) is outside the 2 × 2 frame and must read
    // index 0, and the table is not grown to reach 9.
    GifSpec s{4, 4, 9, 0, kFourColours, {Solid(0, 0, 2, 2, 1)}};
    const DeliveredDib p = plugin_.Decode(MakeGif(s));
    ASSERT_EQ(p.rc, SPI_OK);
    EXPECT_EQ(p.Index(3, 3), 0u);
    EXPECT_EQ(p.header.biClrUsed, 4u);
}

TEST_F(GifPlugin, ScreenWithoutASizeTakesTheFrames) {
    // With a 0 × 0 screen, the size comes from the frame's far edges: 1 + 3 = 4 wide and 2 + 4 = 6
    // high, so (3,5) is the frame's bottom-right pixel.
    GifSpec s{0, 0, 0, 0, kFourColours, {Solid(1, 2, 3, 4, 1)}};
    const DeliveredDib p = plugin_.Decode(MakeGif(s));
    ASSERT_EQ(p.rc, SPI_OK);
    EXPECT_EQ(p.width(), 4);
    EXPECT_EQ(p.height(), 6);
    EXPECT_EQ(p.Index(3, 5), 1u);
}

// giflib reads pixel data a sub-block (up to 255 bytes) at a time: what precedes the sub-block
// that is cut is kept.
TEST_F(GifPlugin, CutPixelDataKeepsTheRowsDecoded) {
    constexpr int kWidth = 64, kHeight = 128;
    constexpr uint8_t kBackground = 15;
    GifFrame noise{0, 0, kWidth, kHeight, false, {}, {}, -1};
    uint32_t seed = 12345;
    // The fixed seed gives the same noise on every run. Indices run from 0 to 14, so the
    // background 15 marks rows that were never decoded.
    for (int i = 0; i < kWidth * kHeight; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.indices.push_back(uint8_t((seed >> 16) % 15));
    }
    GifSpec s{kWidth, kHeight, kBackground, 0, Ramp(16), {noise}};
    const Bytes whole = MakeGif(s);
    // GifPixelDataOffset returns the offset just past the LZW minimum code size byte, which
    // StructureFailures patches at data − 1; the first sub-block starts here.
    const size_t data = GifPixelDataOffset(whole);
    // With over 2000 bytes of data, cutting halfway leaves roughly a thousand bytes, several whole
    // 255-byte sub-blocks, before the cut.
    ASSERT_GT(whole.size() - data, 2000u);
    const DeliveredDib p = plugin_.Decode(Cut(whole, data + (whole.size() - data) / 2));
    ASSERT_EQ(p.rc, SPI_OK);
    ASSERT_EQ(p.height(), kHeight);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(p.Index(x, y), noise.indices[size_t(y * kWidth + x)]) << x << "," << y;
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(p.Index(x, kHeight - 1), kBackground);
    // Cut right at the start of the data: the screen alone.
    EXPECT_EQ(plugin_.Decode(Cut(whole, data)).rc, SPI_OK);
}

TEST_F(GifPlugin, StructureFailures) {
    // The 13 bytes of signature and screen descriptor plus 12 bytes of table end at offset 25; 25
    // + 5 falls inside the 10-byte image descriptor.
    GifSpec s{4, 4, 0, 0, kFourColours, {Solid(0, 0, 4, 4, 1)}};
    const Bytes whole = MakeGif(s);
    const size_t data = GifPixelDataOffset(whole);
    Bytes noFrame = Cut(whole, 13 + 12);
    noFrame.push_back(0x3B); // the trailer right after the colour table
    Bytes bigCodes = whole;
    bigCodes[data - 1] = 12; // LZW minimum code size beyond 8
    Bytes strayRecord = Cut(whole, 13 + 12);
    // 0x77 is none of the block introducers (0x21 extension, 0x2C image, 0x3B trailer).
    strayRecord.insert(strayRecord.end(), {0x77, 1, 2, 3});
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t rc;
    } cases[] = {
        {"screen descriptor cut", Cut(whole, 10), SPI_FILE_READ_ERROR},
        {"colour table cut", Cut(whole, 20), SPI_FILE_READ_ERROR},
        {"ends after the colour table", Cut(whole, 13 + 12), SPI_FILE_READ_ERROR},
        {"frame descriptor cut", Cut(whole, 13 + 12 + 5), SPI_FILE_READ_ERROR},
        {"no LZW code size", Cut(whole, data - 1), SPI_FILE_READ_ERROR},
        {"no frame at all", noFrame, SPI_BROKEN_DATA},
        {"LZW code size 12", bigCodes, SPI_BROKEN_DATA},
        {"unknown record", strayRecord, SPI_BROKEN_DATA},
        {"signature only", Bytes{'G', 'I', 'F'}, SPI_FILE_READ_ERROR},
    };
    // Files that end early give SPI_FILE_READ_ERROR, while complete but wrong bytes give
    // SPI_BROKEN_DATA. A file ending after the table is a read error, but adding the trailer makes
    // it broken data. Info and Decode must agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpiPictureInfo info{};
        EXPECT_EQ(plugin_.Info(c.bytes, info), c.rc);
        EXPECT_EQ(plugin_.Decode(c.bytes).rc, c.rc);
    }
}

TEST_F(GifPlugin, AspectByteGivesTheDensities) {
    struct Case {
        uint8_t aspect;
        uint16_t x, y;
    } cases[] = {{0, 1, 1}, {49, 1, 1}, {17, 2, 1}, {113, 1, 2}};
    // An aspect byte N means width / height = (N + 15) / 64, and 0 means none. 49 gives 64/64,
    // square. 17 gives 32/64, so pixels are half as wide as tall: density (2, 1). 113 gives
    // 128/64: density (1, 2).
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.aspect));
        GifSpec s{4, 4, 0, c.aspect, kFourColours, {Solid(0, 0, 4, 4, 1)}};
        SpiPictureInfo info{};
        ASSERT_EQ(plugin_.Info(MakeGif(s), info), SPI_OK);
        EXPECT_EQ(+info.xDensity, c.x);
        EXPECT_EQ(+info.yDensity, c.y);
    }
}

} // namespace
} // namespace jgt
