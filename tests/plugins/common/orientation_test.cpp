// Pictures delivered upright: the EXIF orientation of JPEG pictures and the Orientation tag of
// TIFF pictures, every value, through GetPictureInfo, GetPicture and GetPreview.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <tiffio.h>

#include "tests/plugins/codec_fixtures.h"
#include "tests/support/plugin_test.h"
#include "tests/support/spi_host.h"

namespace jgt {

using testsupport::DeliveredDib;
using testsupport::Rgb;
using testsupport::SpiPlugin;

namespace {

// Corners of the picture as delivered, upright, which OrientationCase's red and green fields name
// and ExpectCorners checks.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Where the stored picture's top-left (red) and top-right (green) corners appear upright.
struct OrientationCase {
    uint16_t tag;
    Corner red, green;
    // True when the upright sides are the stored sides exchanged, as for tags 5 to 8, so the
    // expected width is the stored height.
    bool swapsSides;
};

// Tests index this table by position: entry 0 is tag 1 (as stored), entry 5 is tag 6 and entry 7
// is tag 8. Example: tag 6 puts the stored top-left (red) at the upright top-right and the stored
// top-right (green) at the bottom-right, a clockwise turn.
const OrientationCase kOrientations[] = {
    {1, TopLeft, TopRight, false},
    {2, TopRight, TopLeft, false},
    {3, BottomRight, BottomLeft, false},
    {4, BottomLeft, BottomRight, false},
    {5, TopLeft, BottomLeft, true},
    {6, TopRight, BottomRight, true},
    {7, BottomRight, TopRight, true},
    {8, BottomLeft, TopLeft, true},
    // Missing from the range: as stored.
    {0, TopLeft, TopRight, false},
    {9, TopLeft, TopRight, false},
    {0xFFFF, TopLeft, TopRight, false},
};

// Each channel is either near 20 or near 210, so a tolerance of 24 still separates the three
// colours. In grey the green channel alone tells red (20) from green (220).
const Colour kRed{220, 20, 20}, kGreen{20, 220, 20}, kBlue{30, 30, 200};

// A stored picture with a red block at its top-left and a green one at its top-right corner.
Colour Marked(int x, int y, int width, int block) {
    // Only rows above `block` carry marks, so with block at half the height a picture flipped top
    // to bottom shows blue in both top corners.
    if (y >= block) return kBlue;
    // Example: width 160, block 36: x below 36 is red, x from 124 on is green, and the middle of
    // the top band is blue.
    if (x < block) return kRed;
    if (x >= width - block) return kGreen;
    return kBlue;
}

void ExpectColour(uint32_t got, Colour expected, const char* where) {
    // The delivered pixel is read with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const int r = int(got >> 16 & 255), g = int(got >> 8 & 255), b = int(got & 255);
    constexpr int kTolerance = 24; // JPEG's loss around the blocks' edges
    EXPECT_TRUE(std::abs(r - expected.r) <= kTolerance && std::abs(g - expected.g) <= kTolerance &&
                std::abs(b - expected.b) <= kTolerance)
        << where << ": got " << r << "," << g << "," << b;
}

// The red and green corners where the case puts them, blue in the two others.
void ExpectCorners(const DeliveredDib& p, const OrientationCase& c, int inset) {
    // Points sit `inset` pixels inside each corner, away from the blocks' blurred edges.
    const int w = p.width(), h = p.height();
    const struct {
        Corner corner;
        int x, y;
        const char* name;
    } corners[] = {{TopLeft, inset, inset, "top left"},
                   {TopRight, w - 1 - inset, inset, "top right"},
                   {BottomLeft, inset, h - 1 - inset, "bottom left"},
                   {BottomRight, w - 1 - inset, h - 1 - inset, "bottom right"}};
    // All four corners are checked, so a mirrored picture fails even where one mark happens to
    // land in its place.
    for (const auto& k : corners) {
        const Colour expected = k.corner == c.red ? kRed : k.corner == c.green ? kGreen : kBlue;
        ExpectColour(p.Bgr(k.x, k.y), expected, k.name);
    }
}

class JpegOrientation : public testsupport::PluginTest<SpiPlugin> {
protected:
    JpegOrientation() : PluginTest("ifjpeg.spi") {}

    static Bytes Make(int width, int height, const Bytes& exif, bool grey = false) {
        JpegSpec s;
        s.width = width;
        s.height = height;
        s.colour = grey ? JpegColour::Grey : JpegColour::Rgb;
        // The two blocks stay apart only while width exceeds twice the block: 160 > 2 × 36.
        const int block = height / 2;
        s.pixel = [=](int x, int y) { return Marked(x, y, width, block); };
        // APP1 (0xE1) carries the EXIF block; an empty `exif` adds no marker, which the "no EXIF
        // block" case relies on.
        if (!exif.empty()) s.markers.push_back({0xE1, exif});
        return MakeJpeg(s);
    }
};

TEST_F(JpegOrientation, EveryValueInBothByteOrders) {
    // Tall enough that turned rows are gathered in more than one band, the last one partial.
    constexpr int kWidth = 160, kHeight = 72;
    for (const OrientationCase& c : kOrientations)
        for (bool bigEndian : {false, true}) {
            // II is the little-endian TIFF byte order inside EXIF, MM the big-endian one.
            SCOPED_TRACE("orientation " + std::to_string(c.tag) + (bigEndian ? " MM" : " II"));
            const Bytes bytes = Make(kWidth, kHeight, MakeExifOrientation(c.tag, bigEndian));
            SpiPictureInfo info{};
            ASSERT_EQ(plugin_.Info(bytes, info), SPI_OK);
            // Unary plus yields a plain value of the record's field for the comparison.
            EXPECT_EQ(+info.width, c.swapsSides ? kHeight : kWidth);
            EXPECT_EQ(+info.height, c.swapsSides ? kWidth : kHeight);
            const DeliveredDib p = plugin_.Decode(bytes);
            ASSERT_EQ(p.rc, SPI_OK);
            ASSERT_EQ(p.width(), info.width);
            ASSERT_EQ(p.height(), info.height);
            ExpectCorners(p, c, 3);
        }
}

TEST_F(JpegOrientation, PreviewIsTheQuarterOfTheUprightPicture) {
    // 130 x 66 stored: the quarter is 33 x 17, so a side turned wrongly shows in the size.
    constexpr int kWidth = 130, kHeight = 66;
    for (const OrientationCase& c : kOrientations) {
        SCOPED_TRACE("orientation " + std::to_string(c.tag));
        const DeliveredDib p =
            plugin_.Preview(Make(kWidth, kHeight, MakeExifOrientation(c.tag, false)));
        ASSERT_EQ(p.rc, SPI_OK);
        // Turned cases exchange the quarter's sides, 17 wide and 33 tall.
        EXPECT_EQ(p.width(), c.swapsSides ? 17 : 33);
        EXPECT_EQ(p.height(), c.swapsSides ? 33 : 17);
        // The stored 33-row block is about 8 rows in the preview, so an inset of 2 stays inside
        // the marks.
        ExpectCorners(p, c, 2);
    }
}

TEST_F(JpegOrientation, GreyPicturesTurnToo) {
    const OrientationCase& c = kOrientations[5]; // 6: turned clockwise
    // The last two arguments ask for big-endian EXIF and a grey picture.
    const DeliveredDib p = plugin_.Decode(Make(64, 32, MakeExifOrientation(c.tag, true), true));
    ASSERT_EQ(p.rc, SPI_OK);
    // A grey picture is delivered as 8-bit indices, not turned into colour.
    EXPECT_EQ(p.header.biBitCount, 8);
    EXPECT_EQ(p.width(), 32);
    EXPECT_EQ(p.height(), 64);
    // Grey keeps the green channel: the red block is dark, the green one light.
    EXPECT_NEAR(int(p.Index(28, 3)), kRed.g, 24);
    EXPECT_NEAR(int(p.Index(28, 60)), kGreen.g, 24);
}

// A damaged EXIF block is no reason to refuse the picture: it is shown as stored.
TEST_F(JpegOrientation, DamagedExifMeansAsStored) {
    // Built from tag 6, so any damaged block still read as valid would turn the picture and fail
    // the corner check.
    const Bytes good = MakeExifOrientation(6, false);
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // The TIFF header follows the 6-byte "Exif" signature, the directory starts 8 bytes into it,
    // and the orientation is the second 12-byte entry: 6, 14 and 28. Within an entry the type sits
    // at +2 and the count at +4, written little-endian.
    const size_t tiff = 6, entries = tiff + 8, orientationEntry = entries + 2 + 12;
    struct Case {
        const char* what;
        Bytes exif;
    } cases[] = {
        {"no EXIF block", {}},
        {"signature only", Bytes{'E', 'x', 'i', 'f', 0, 0}},
        {"cut inside the directory", Cut(good, orientationEntry + 6)},
        {"directory beyond the end", with([&](Bytes& b) { b[tiff + 4] = 0xF0; })},
        {"directory offset wraps",
         with([&](Bytes& b) { b[tiff + 4] = b[tiff + 5] = b[tiff + 6] = b[tiff + 7] = 0xFF; })},
        {"entry count beyond the end", with([&](Bytes& b) { b[entries] = 0xFF; })},
        {"unknown byte order", with([&](Bytes& b) { b[tiff] = b[tiff + 1] = 'X'; })},
        {"wrong magic number", with([&](Bytes& b) { b[tiff + 2] = 43; })},
        {"tag of type ASCII", with([&](Bytes& b) { b[orientationEntry + 2] = 2; })},
        {"tag with no value", with([&](Bytes& b) { b[orientationEntry + 4] = 0; })},
        {"XMP, not EXIF", Bytes{'h', 't', 't', 'p', ':', '/', '/'}},
    };
    // Every damaged case must keep the stored 64-pixel width and the tag-1 corners.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = Make(64, 32, c.exif);
        SpiPictureInfo info{};
        ASSERT_EQ(plugin_.Info(bytes, info), SPI_OK);
        EXPECT_EQ(+info.width, 64);
        const DeliveredDib p = plugin_.Decode(bytes);
        ASSERT_EQ(p.rc, SPI_OK);
        ExpectCorners(p, kOrientations[0], 3);
    }
}

TEST_F(JpegOrientation, TheFirstExifBlockCounts) {
    JpegSpec s;
    s.width = 64;
    s.height = 32;
    s.pixel = [](int x, int y) { return Marked(x, y, 64, 16); };
    // The XMP block is skipped as not EXIF, then tag 8 is taken and the later tag 3 ignored; tag 3
    // would show red bottom-right.
    s.markers = {{0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/'}},
                 {0xE1, MakeExifOrientation(8, false)},
                 {0xE1, MakeExifOrientation(3, false)}};
    const DeliveredDib p = plugin_.Decode(MakeJpeg(s));
    ASSERT_EQ(p.rc, SPI_OK);
    ExpectCorners(p, kOrientations[7], 3);
}

class TiffOrientation : public testsupport::PluginTest<SpiPlugin> {
protected:
    TiffOrientation() : PluginTest("iftiff.spi") {}
};

// Rows are written interleaved: three samples per pixel for RGB, or only the green channel for
// grey, matching what the JPEG grey test compares.
TiffSpec MarkedTiff(uint32_t width, uint32_t height, uint16_t samples) {
    TiffSpec s;
    s.width = width;
    s.height = height;
    s.samplesPerPixel = samples;
    s.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Colour c = Marked(int(x), int(y), int(width), int(height / 2));
            if (samples == 3)
                s.rows.insert(s.rows.end(), {c.r, c.g, c.b});
            else
                s.rows.push_back(c.g);
        }
    return s;
}

TEST_F(TiffOrientation, EveryValue) {
    constexpr uint32_t kWidth = 24, kHeight = 10;
    for (const OrientationCase& c : kOrientations)
        for (bool tiled : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(c.tag) + (tiled ? " tiled" : ""));
            TiffSpec s = MarkedTiff(kWidth, kHeight, 3);
            // 16-pixel tiles on 24 × 10 leave a partial tile both across and down.
            if (tiled) s.tileSize = 16;
            // Values outside 1 to 8 are not set through the spec but patched into the written file
            // afterwards.
            const bool valid = c.tag >= 1 && c.tag <= 8;
            if (valid) s.orientation = c.tag;
            Bytes bytes = MakeTiff(s);
            if (!valid) PatchTiffTag(bytes, TIFFTAG_ORIENTATION, c.tag);
            SpiPictureInfo info{};
            ASSERT_EQ(plugin_.Info(bytes, info), SPI_OK);
            EXPECT_EQ(uint32_t(info.width), c.swapsSides ? kHeight : kWidth);
            EXPECT_EQ(uint32_t(info.height), c.swapsSides ? kWidth : kHeight);
            const DeliveredDib p = plugin_.Decode(bytes);
            ASSERT_EQ(p.rc, SPI_OK);
            ASSERT_EQ(p.width(), info.width);
            ASSERT_EQ(p.height(), info.height);
            // With 10 rows the blocks are 5 pixels, so the inset is 1.
            ExpectCorners(p, c, 1);
        }
}

TEST_F(TiffOrientation, GreyTurnedOnItsSide) {
    TiffSpec s = MarkedTiff(24, 10, 1);
    s.orientation = ORIENTATION_LEFTBOT; // 8: turned anticlockwise
    const DeliveredDib p = plugin_.Decode(MakeTiff(s));
    ASSERT_EQ(p.rc, SPI_OK);
    EXPECT_EQ(p.width(), 10);
    EXPECT_EQ(p.height(), 24);
    // Stored 24 × 10, blocks of 5, turned anticlockwise to 10 × 24: red covers upright x 0 to 4
    // and y 19 to 23, green x 0 to 4 and y 0 to 4. Grey is delivered with all three channels
    // equal.
    EXPECT_EQ(p.Bgr(1, 22), Rgb(kRed.g, kRed.g, kRed.g)) << "stored top left at the bottom left";
    EXPECT_EQ(p.Bgr(1, 1), Rgb(kGreen.g, kGreen.g, kGreen.g));
}

} // namespace
} // namespace jgt
