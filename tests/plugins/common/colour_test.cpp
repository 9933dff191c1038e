// Pictures that carry an ICC profile are shown in sRGB: JPEG (APP2 segments) and TIFF (ICCProfile
// tag), RGB, grey and CMYK profiles, and the profiles that must change nothing.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/plugins/codec_fixtures.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/plugin_test.h"
#include "tests/support/spi_host.h"

namespace jgt {

using testsupport::DeliveredDib;
using testsupport::Rgb;
using testsupport::SpiPlugin;

namespace {

// ---- profiles

using testsupport::BuiltInSrgb;
using testsupport::ProfileFile;
using testsupport::SaveProfile;
using Profile = testsupport::ProfileHandle;

// Forwards every argument to testsupport::ConvertPixels unchanged. `from` and `to` are profile
// bytes, the formats are LittleCMS pixel types, and `count` is the number of pixels in `pixels`.
Bytes Convert(const Bytes& from, cmsUInt32Number inFormat, const Bytes& to,
              cmsUInt32Number outFormat, const Bytes& pixels, size_t count) {
    return testsupport::ConvertPixels(from, inFormat, to, outFormat, pixels, count);
}

// A CMYK press that cannot print deep colours: each ink mix gives the plain CMYK colour halfway
// to white. Made here as a lookup-table profile, so that its effect cannot be mistaken for the
// plug-in's own CMYK conversion.
Bytes PaleCmykProfile() {
    // The profile is built by hand: an output-class CMYK profile whose PCS is Lab. Its one
    // transform is the AToB0 pipeline assembled below.
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // `toLab` maps sRGB doubles in 0..1 to Lab. The sampler uses it to express each paled colour
    // in the Lab PCS that the profile declares.
    const Profile srgb(cmsCreate_sRGBProfile()), lab(cmsCreateLab4Profile(nullptr));
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
    // Four inputs (C, M, Y, K) and three outputs (L, a, b), matching the colour space and PCS set
    // above.
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points per ink gives 9^4 = 6561 table nodes, each holding three 16-bit Lab
    // outputs.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    // Ink runs from 0 to 1. The plain formula (1 - ink) * (1 - K) is averaged with white, so pure
    // red ink (0, 1, 1, 0) gives r = (1 + 1) / 2 = 1 and g = b = (0 + 1) / 2 = 0.5, about (255,
    // 128, 128), the colour the CMYK tests expect.
    auto sampler = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> int {
        double ink[4], rgb[3];
        for (int i = 0; i < 4; ++i)
            ink[i] = in[i] / 65535.0;
        for (int c = 0; c < 3; ++c)
            rgb[c] = ((1 - ink[c]) * (1 - ink[3]) + 1) / 2;
        cmsCIELab lab;
        cmsDoTransform(cargo, rgb, &lab, 1);
        // The Lab result is stored in LittleCMS's 16-bit Lab encoding, the form a 16-bit CLUT
        // holds.
        cmsFloat2LabEncoded(out, &lab);
        // A nonzero return lets cmsStageSampleCLut16bit go on to the next grid node.
        return 1;
    };
    // `toLab` reaches the sampler as its cargo pointer. That is why the transform is created
    // before sampling and deleted only at the end.
    cmsStageSampleCLut16bit(clut, sampler, toLab, 0);
    // The table alone cannot be stored: it goes between curves that change nothing.
    cmsPipelineInsertStage(pipe, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The resulting order is the four identity curves, then the table, then the three identity
    // curves.
    cmsPipelineInsertStage(pipe, cmsAT_END, clut);
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, pipe);
    // The profile is serialized before `pipe`, `toLab` and `p` are released. Callers check for an
    // empty result.
    const Bytes bytes = SaveProfile(p);
    cmsPipelineFree(pipe);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(p);
    return bytes;
}

// ---- the test chart

constexpr int kBlock = 16, kColumns = 8, kRows = 4;
// The chart is 128 x 64 pixels: 8 columns by 4 rows of 16-pixel blocks, 32 blocks in all.
constexpr int kChartWidth = kBlock * kColumns, kChartHeight = kBlock * kRows;

// Saturated and mixed colours, greys and skin tones, one per block.
std::vector<Colour> ChartColours() {
    // Every mix of 0, 128 and 255 per channel gives 27 colours, from black first to white at index
    // 26. The 5 extra colours bring the total to 32, exactly one per chart block.
    std::vector<Colour> c;
    const uint8_t levels[] = {0, 128, 255};
    for (uint8_t r : levels)
        for (uint8_t g : levels)
            for (uint8_t b : levels)
                c.push_back({r, g, b});
    c.insert(c.end(),
             {{224, 172, 140}, {141, 85, 36}, {30, 60, 200}, {250, 220, 10}, {60, 179, 113}});
    return c;
}

// Flattens the colours into R, G, B byte triples in the same order, the layout that Convert and
// ChartJpeg read.
Bytes Packed(const std::vector<Colour>& colours) {
    Bytes b;
    for (const Colour& c : colours)
        b.insert(b.end(), {c.r, c.g, c.b});
    return b;
}

// The chart as JPEG, its block colours given as stored numbers.
Bytes ChartJpeg(const Bytes& storedRgb, std::vector<std::pair<int, Bytes>> markers = {}) {
    JpegSpec s;
    s.width = kChartWidth;
    s.height = kChartHeight;
    // `storedRgb` is captured by reference, so it must outlive the MakeJpeg call below and hold 3
    // bytes per block. Example: pixel (40, 20) lies in block row 1, column 2, so it reads bytes
    // from (1 * 8 + 2) * 3 = 30.
    s.pixel = [&](int x, int y) {
        const size_t i = size_t((y / kBlock) * kColumns + x / kBlock) * 3;
        return Colour{storedRgb[i], storedRgb[i + 1], storedRgb[i + 2]};
    };
    s.markers = std::move(markers);
    return MakeJpeg(s);
}

// 0xE2 is the APP2 marker, where JPEG files carry ICC profile segments. Segments keep the order
// given.
std::vector<std::pair<int, Bytes>> App2(const std::vector<Bytes>& segments) {
    std::vector<std::pair<int, Bytes>> m;
    for (const Bytes& s : segments)
        m.push_back({0xE2, s});
    return m;
}

// `got` packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Example: 0x10FF00 against
// (0, 250, 0) gives max(16, 5, 0) = 16.
int ChannelDifference(uint32_t got, const Colour& c) {
    return std::max({std::abs(int(got >> 16 & 255) - c.r), std::abs(int(got >> 8 & 255) - c.g),
                     std::abs(int(got & 255) - c.b)});
}

// The largest difference between each block's centre and its colour; `scale` for previews.
int LargestBlockDifference(const DeliveredDib& p, const std::vector<Colour>& colours,
                           int scale = 1) {
    // Samples only each block's centre, 8 pixels in, away from the block edges. Example: block 9
    // is column 1, row 1, so it is read at (24, 24), or at (6, 6) when `scale` is 4.
    int worst = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        const int x = (int(i) % kColumns * kBlock + kBlock / 2) / scale;
        const int y = (int(i) / kColumns * kBlock + kBlock / 2) / scale;
        worst = std::max(worst, ChannelDifference(p.Bgr(x, y), colours[i]));
    }
    return worst;
}

class JpegProfiles : public testsupport::PluginTest<SpiPlugin> {
protected:
    JpegProfiles() : PluginTest("ifjpeg.spi") {}
};

// The stored numbers are the chart's sRGB colours re-expressed in Adobe RGB. The tagged file must
// therefore show the original colours, and the untagged one must not.
TEST_F(JpegProfiles, AdobeRgbPictureShowsItsSrgbColours) {
    ZORVANE_REQUIRE_PROFILES();
    const std::vector<Colour> colours = ChartColours();
    const Bytes srgb = ProfileFile("sRGB.icc"),
                adobe = ProfileFile("compatibleWithAdobeRGB1998.icc");
    const Bytes stored =
        Convert(srgb, TYPE_RGB_8, adobe, TYPE_RGB_8, Packed(colours), colours.size());
    const Bytes bytes = ChartJpeg(stored, App2(IccSegments(adobe, 1)));
    // Without the profile the Adobe RGB numbers are shown as they are. A difference above 40
    // proves the chart is able to reveal a missing conversion.
    const DeliveredDib asStored = plugin_.Decode(ChartJpeg(stored));
    ASSERT_EQ(asStored.rc, SPI_OK);
    ASSERT_GT(LargestBlockDifference(asStored, colours), 40) << "the chart shows no difference";
    // What LittleCMS makes of the decoded numbers, block by block.
    Bytes decodedAdobe;
    // Reading back the decoded, still-unconverted numbers puts JPEG's loss into the reference.
    // That is why the plug-in's result can be held to within 1.
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint32_t v = asStored.Bgr(int(i) % kColumns * kBlock + kBlock / 2,
                                        int(i) / kColumns * kBlock + kBlock / 2);
        decodedAdobe.insert(decodedAdobe.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    const Bytes reference =
        Convert(adobe, TYPE_RGB_8, BuiltInSrgb(), TYPE_RGB_8, decodedAdobe, colours.size());
    std::vector<Colour> referenceColours;
    for (size_t i = 0; i < colours.size(); ++i)
        referenceColours.push_back({reference[i * 3], reference[i * 3 + 1], reference[i * 3 + 2]});
    const DeliveredDib p = plugin_.Decode(bytes);
    ASSERT_EQ(p.rc, SPI_OK);
    EXPECT_LE(LargestBlockDifference(p, referenceColours), 1);
    // The original colours, but for JPEG's loss in the Adobe RGB numbers, which the conversion
    // to the smaller sRGB gamut spreads.
    EXPECT_LE(LargestBlockDifference(p, colours), 6);
    // The preview's block centres are compared with coordinates divided by 4.
    const DeliveredDib preview = plugin_.Preview(bytes);
    ASSERT_EQ(preview.rc, SPI_OK);
    EXPECT_LE(LargestBlockDifference(preview, colours, 4), 6);
    // Cut inside the picture data: what was decoded is delivered, converted.
    size_t scan = 2;
    while (scan + 1 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA))
        ++scan;
    const DeliveredDib cut = plugin_.Decode(Cut(bytes, (scan + bytes.size()) / 2));
    ASSERT_EQ(cut.rc, SPI_OK);
    EXPECT_LE(ChannelDifference(cut.Bgr(kBlock / 2, kBlock / 2), colours[0]), 6);
}

// Three segments, in order and shuffled, must give the same pixels as one segment. The sequence
// numbers in the segments, not the order in the file, decide how the profile is joined.
TEST_F(JpegProfiles, ProfileSplitOverSeveralSegmentsIsJoined) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = ProfileFile("compatibleWithAdobeRGB1998.icc");
    const Bytes stored = Packed(ChartColours());
    const DeliveredDib whole = plugin_.Decode(ChartJpeg(stored, App2(IccSegments(adobe, 1))));
    ASSERT_EQ(whole.rc, SPI_OK);
    std::vector<Bytes> three = IccSegments(adobe, 3);
    std::vector<Bytes> shuffled = {three[2], three[0], three[1]};
    for (const auto& segments : {three, shuffled}) {
        const DeliveredDib p = plugin_.Decode(ChartJpeg(stored, App2(segments)));
        ASSERT_EQ(p.rc, SPI_OK);
        EXPECT_EQ(p.bits, whole.bits);
    }
    const DeliveredDib untagged = plugin_.Decode(ChartJpeg(stored));
    // The untagged decode differs from the tagged one, which proves that the joined profile was
    // applied at all.
    EXPECT_NE(untagged.bits, whole.bits);
}

// sRGB profiles, and profiles that cannot be used, leave the picture byte for byte as stored.
TEST_F(JpegProfiles, ProfilesThatChangeNothing) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = ProfileFile("compatibleWithAdobeRGB1998.icc");
    // A 600-byte pattern that is not an ICC profile.
    Bytes garbage(600);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 131 + 7);
    Bytes badHeader = adobe;
    badHeader[36] = 'X'; // not "acsp"
    std::vector<Bytes> wrongCount = IccSegments(adobe, 2);
    // In an APP2 payload the 12-byte "ICC_PROFILE" identifier with its NUL comes first. Byte 12 is
    // then the segment's sequence number and byte 13 the segment count.
    wrongCount[1][13] = 3; // segment 2 of 3, and no third
    std::vector<Bytes> twice = IccSegments(adobe, 2);
    twice[1][12] = 1; // two first segments
    struct Case {
        const char* what;
        std::vector<Bytes> segments;
    } cases[] = {
        {"sRGB profile of icc-profiles-free", IccSegments(ProfileFile("sRGB.icc"), 1)},
        {"LittleCMS's own sRGB profile (version 4)", IccSegments(BuiltInSrgb(), 1)},
        {"cut in half", IccSegments(Cut(adobe, adobe.size() / 2), 1)},
        {"header only", IccSegments(Cut(adobe, 128), 1)},
        {"garbage", IccSegments(garbage, 1)},
        {"not an ICC signature", IccSegments(badHeader, 1)},
        {"segment count disagrees", wrongCount},
        {"a segment number twice", twice},
        {"a grey profile for colour pixels", IccSegments(ProfileFile("Gray.icc"), 1)},
        {"empty segment", {Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1}}},
    };
    // Every case is compared byte for byte with the decode of the same chart carrying no APP2
    // segment.
    const Bytes stored = Packed(ChartColours());
    const DeliveredDib untagged = plugin_.Decode(ChartJpeg(stored));
    ASSERT_EQ(untagged.rc, SPI_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeliveredDib p = plugin_.Decode(ChartJpeg(stored, App2(c.segments)));
        ASSERT_EQ(p.rc, SPI_OK);
        EXPECT_EQ(p.bits, untagged.bits);
    }
}

TEST_F(JpegProfiles, GreyProfileConvertsTheGreyTable) {
    ZORVANE_REQUIRE_PROFILES();
    for (const char* name : {"Gray.icc", "Gray-CIE_L.icc"}) {
        SCOPED_TRACE(name);
        const Bytes grey = ProfileFile(name);
        JpegSpec s;
        s.colour = JpegColour::Grey;
        // With x and y both running 0 to 15, x * 16 + y takes each value from 0 to 255 exactly
        // once on the default 16 x 16 picture.
        s.pixel = [](int x, int y) { return Colour{0, uint8_t(x * 16 + y), 0}; };
        const DeliveredDib untagged = plugin_.Decode(MakeJpeg(s));
        s.markers = App2(IccSegments(grey, 1));
        const DeliveredDib p = plugin_.Decode(MakeJpeg(s));
        ASSERT_EQ(p.rc, SPI_OK);
        // The grey picture stays 8-bit indexed. The profile must change only the colour table, not
        // the pixel indices.
        EXPECT_EQ(p.header.biBitCount, 8);
        EXPECT_EQ(p.bits, untagged.bits) << "the grey levels themselves stay";
        // Converting every level 0 to 255 through the profile yields the table that the plug-in's
        // palette is expected to match entry by entry.
        Bytes ramp(256);
        for (int i = 0; i < 256; ++i)
            ramp[size_t(i)] = uint8_t(i);
        const Bytes expected = Convert(grey, TYPE_GRAY_8, BuiltInSrgb(), TYPE_RGB_8, ramp, 256);
        ASSERT_EQ(p.palette.size(), 256u);
        // `worst` measures the distance from LittleCMS's result. `moved` measures the distance
        // from the plain grey table, so it proves that a conversion took place.
        int worst = 0, moved = 0;
        for (size_t i = 0; i < 256; ++i) {
            const Colour e{expected[i * 3], expected[i * 3 + 1], expected[i * 3 + 2]};
            worst = std::max(worst, ChannelDifference(testsupport::RgbOf(p.palette[i]), e));
            moved = std::max(moved, ChannelDifference(testsupport::RgbOf(p.palette[i]),
                                                      Colour{uint8_t(i), uint8_t(i), uint8_t(i)}));
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(moved, 5) << "the profile's greys are not sRGB's";
    }
}

TEST_F(JpegProfiles, CmykProfileReplacesThePlainInkConversion) {
    // The profile is built in memory, so, unlike the tests that read profile files, this test
    // needs no ZORVANE_REQUIRE_PROFILES.
    const Bytes pale = PaleCmykProfile();
    ASSERT_FALSE(pale.empty());
    struct Case {
        const char* what;
        JpegColour colour;
        bool adobe;
    } cases[] = {{"CMYK, Adobe inverted", JpegColour::Cmyk, true},
                 {"CMYK, plain", JpegColour::Cmyk, false},
                 {"YCCK", JpegColour::Ycck, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegSpec s;
        s.colour = c.colour;
        s.adobeMarker = c.adobe;
        // Magenta and yellow ink with no cyan or black. The pale profile turns this into (255,
        // 128, 128), whereas the plain formula would give full red. Each case stores the ink in
        // its own way.
        const uint8_t red[4] = {0, 255, 255, 0};
        std::memcpy(s.ink, red, 4);
        s.markers = App2(IccSegments(pale, 1));
        const DeliveredDib p = plugin_.Decode(MakeJpeg(s));
        ASSERT_EQ(p.rc, SPI_OK);
        EXPECT_LE(ChannelDifference(p.Bgr(5, 5), Colour{255, 128, 128}), 4);
    }
}

// EXIF orientation 6 turns the 128 x 64 chart into a 64 x 128 picture, and the profile must still
// be applied to it.
TEST_F(JpegProfiles, TurnedAndConverted) {
    ZORVANE_REQUIRE_PROFILES();
    const std::vector<Colour> colours = ChartColours();
    const Bytes srgb = ProfileFile("sRGB.icc"),
                adobe = ProfileFile("compatibleWithAdobeRGB1998.icc");
    const Bytes stored =
        Convert(srgb, TYPE_RGB_8, adobe, TYPE_RGB_8, Packed(colours), colours.size());
    auto markers = App2(IccSegments(adobe, 1));
    markers.push_back({0xE1, MakeExifOrientation(6, false)});
    const DeliveredDib p = plugin_.Decode(ChartJpeg(stored, markers));
    ASSERT_EQ(p.rc, SPI_OK);
    ASSERT_EQ(p.width(), kChartHeight);
    // Turned clockwise: the stored first block is at the top right, the last at the bottom left.
    EXPECT_LE(ChannelDifference(p.Bgr(kChartHeight - 8, 8), colours.front()), 4);
    // The last block, index 31, is at the bottom right of the stored chart.
    const size_t last = size_t(kColumns * kRows - 1);
    EXPECT_LE(ChannelDifference(p.Bgr(8, kChartWidth - 8), colours[last]), 4);
}

class TiffProfiles : public testsupport::PluginTest<SpiPlugin> {
protected:
    TiffProfiles() : PluginTest("iftiff.spi") {}
};

// Every colour of a 16-step cube, one pixel each, in a lossless file: the plug-in's conversion
// against LittleCMS's own, colour by colour.
TEST_F(TiffProfiles, AdobeRgbPictureConvertsLikeLittleCms) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = ProfileFile("compatibleWithAdobeRGB1998.icc");
    TiffSpec s;
    s.width = 64;
    s.height = 64;
    s.samplesPerPixel = 3;
    s.photometric = PHOTOMETRIC_RGB;
    // Pixel i takes its red, green and blue from the three 4-bit digits of i, each scaled by 17 to
    // cover 0 to 255. Example: i = 0x3A5 gives (51, 170, 85) and lies at (37, 14).
    for (int i = 0; i < 64 * 64; ++i)
        s.rows.insert(s.rows.end(), {uint8_t((i >> 8) * 17), uint8_t((i >> 4 & 15) * 17),
                                     uint8_t((i & 15) * 17)});
    s.iccProfile = adobe;
    // TIFF keeps the samples exactly, so the expected colours come straight from the stored rows.
    const Bytes expected = Convert(adobe, TYPE_RGB_8, BuiltInSrgb(), TYPE_RGB_8, s.rows, 64 * 64);
    const DeliveredDib p = plugin_.Decode(MakeTiff(s));
    ASSERT_EQ(p.rc, SPI_OK);
    int worst = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const size_t k = size_t(i) * 3;
        worst = std::max(worst,
                         ChannelDifference(p.Bgr(i % 64, i / 64),
                                           Colour{expected[k], expected[k + 1], expected[k + 2]}));
    }
    EXPECT_LE(worst, 1);
    // An sRGB profile and a profile cut to 300 bytes must each leave the pixels exactly as the
    // untagged file shows them.
    s.iccProfile = ProfileFile("sRGB.icc");
    const DeliveredDib srgbTagged = plugin_.Decode(MakeTiff(s));
    s.iccProfile = Cut(adobe, 300);
    const DeliveredDib cut = plugin_.Decode(MakeTiff(s));
    s.iccProfile.clear();
    const DeliveredDib untagged = plugin_.Decode(MakeTiff(s));
    EXPECT_EQ(srgbTagged.bits, untagged.bits);
    EXPECT_EQ(cut.bits, untagged.bits);
}

TEST_F(TiffProfiles, CmykProfileReplacesThePlainInkConversion) {
    const Bytes pale = PaleCmykProfile();
    ASSERT_FALSE(pale.empty());
    TiffSpec s;
    s.width = 6;
    s.height = 4;
    s.samplesPerPixel = 4;
    s.photometric = PHOTOMETRIC_SEPARATED;
    // RIGHTTOP swaps the axes: the stored first row becomes the right-hand column, and the picture
    // is shown 4 wide and 6 high.
    s.orientation = ORIENTATION_RIGHTTOP; // turned too: 4 x 6
    for (int i = 0; i < 24; ++i)          // red ink in the stored first row, no ink elsewhere
        s.rows.insert(s.rows.end(), {0, uint8_t(i < 6 ? 255 : 0), uint8_t(i < 6 ? 255 : 0), 0});
    const DeliveredDib plain = plugin_.Decode(MakeTiff(s));
    ASSERT_EQ(plain.rc, SPI_OK);
    // Pixel (3, 0) is the top of the right-hand column, so it comes from the inked stored first
    // row. Without a profile that ink shows as pure red.
    EXPECT_LE(ChannelDifference(plain.Bgr(3, 0), Colour{255, 0, 0}), 1) << "the plain formula";
    s.iccProfile = pale;
    const DeliveredDib p = plugin_.Decode(MakeTiff(s));
    ASSERT_EQ(p.rc, SPI_OK);
    ASSERT_EQ(p.width(), 4);
    ASSERT_EQ(p.height(), 6);
    EXPECT_LE(ChannelDifference(p.Bgr(3, 0), Colour{255, 128, 128}), 4)
        << "stored first row, right";
    // The bottom-left pixel comes from a stored pixel with no ink, which the pale profile leaves
    // white.
    EXPECT_LE(ChannelDifference(p.Bgr(0, 5), Colour{255, 255, 255}), 4);
    s.iccProfile = Cut(pale, pale.size() / 2);
    EXPECT_EQ(plugin_.Decode(MakeTiff(s)).bits, plain.bits) << "a cut profile changes nothing";
}

// Ink amounts that differ from pixel to pixel, as 8-bit samples.
Bytes InkChart(uint32_t width, uint32_t height) {
    // Each pixel gets C, M, Y and K in that order. For 20 x 12 no value exceeds 255. Example: (3,
    // 2) gives (39, 42, 35, 30).
    Bytes ink;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            ink.insert(ink.end(), {uint8_t(x * 13), uint8_t(y * 21), uint8_t((x + y) * 7),
                                   uint8_t((x * y) % 5 * 30)});
    return ink;
}

// The same samples at 16 bits: v becomes v * 257, which narrows back to v exactly.
Bytes Widened(const Bytes& samples) {
    // Each sample becomes two equal bytes, so 0x7B turns into 0x7B7B whichever byte order the file
    // uses.
    Bytes wide;
    for (const uint8_t v : samples)
        wide.insert(wide.end(), {v, v}); // v * 257 in either byte order
    return wide;
}

// However the ink samples are arranged, the picture is what the interleaved 8-bit strips give,
// with the profile (which visibly changes it) and without.
TEST_F(TiffProfiles, CmykProfileAppliesToEveryArrangementOfInk) {
    const Bytes pale = PaleCmykProfile();
    ASSERT_FALSE(pale.empty());
    // With 16-pixel tiles this needs 2 x 1 tiles, both partly empty. With 5 rows per strip the
    // file has 3 strips, the last holding 2 rows.
    constexpr uint32_t kWidth = 20, kHeight = 12; // not a whole number of tiles
    struct Case {
        const char* what;
        uint32_t tileSize;
        bool planar;
        uint16_t bits;
        uint16_t orientation;
        uint16_t compression;
    } cases[] = {
        {"tiled", 16, false, 8, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"tiled, LZW", 16, false, 8, ORIENTATION_TOPLEFT, COMPRESSION_LZW},
        {"planar strips", 0, true, 8, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"planar strips, Deflate", 0, true, 8, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE},
        {"planar tiles, turned", 16, true, 8, ORIENTATION_RIGHTTOP, COMPRESSION_NONE},
        {"16 bits", 0, false, 16, ORIENTATION_TOPLEFT, COMPRESSION_NONE},
        {"16 bits, tiled, turned", 16, false, 16, ORIENTATION_LEFTBOT, COMPRESSION_LZW},
        {"16 bits, planar", 0, true, 16, ORIENTATION_BOTLEFT, COMPRESSION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference is the simplest layout: interleaved 8-bit strips with the same ink,
        // orientation and profile. The case under test differs from it only in how the samples are
        // arranged and compressed.
        TiffSpec reference;
        reference.width = kWidth;
        reference.height = kHeight;
        reference.samplesPerPixel = 4;
        reference.photometric = PHOTOMETRIC_SEPARATED;
        reference.orientation = c.orientation;
        reference.rowsPerStrip = 5;
        reference.rows = InkChart(kWidth, kHeight);
        reference.iccProfile = pale;
        TiffSpec s = reference;
        s.tileSize = c.tileSize;
        s.planar = c.planar;
        s.bitsPerSample = c.bits;
        s.compression = c.compression;
        // Only `s` is widened, after it has been copied, so the reference stays 8-bit.
        if (c.bits == 16) s.rows = Widened(s.rows);
        // `expected` is decoded with the profile and `plain` without it. The case under test must
        // match `expected` exactly.
        const DeliveredDib expected = plugin_.Decode(MakeTiff(reference));
        reference.iccProfile.clear();
        const DeliveredDib plain = plugin_.Decode(MakeTiff(reference));
        const DeliveredDib p = plugin_.Decode(MakeTiff(s));
        ASSERT_EQ(p.rc, SPI_OK);
        ASSERT_EQ(expected.rc, SPI_OK);
        EXPECT_EQ(p.width(), expected.width());
        EXPECT_EQ(p.height(), expected.height());
        EXPECT_EQ(p.bits, expected.bits);
        // The same arrangement without the profile must differ from the converted result, yet stay
        // within 1 of the plain reference.
        s.iccProfile.clear();
        const DeliveredDib unconverted = plugin_.Decode(MakeTiff(s));
        ASSERT_EQ(unconverted.rc, SPI_OK);
        EXPECT_NE(unconverted.bits, p.bits) << "the profile must show";
        ASSERT_EQ(unconverted.bits.size(), plain.bits.size());
        int worst = 0; // 16-bit ink is rounded to the nearest level, 8-bit ink down
        for (size_t i = 0; i < plain.bits.size(); ++i)
            worst = std::max(worst, std::abs(int(unconverted.bits[i]) - int(plain.bits[i])));
        EXPECT_LE(worst, 1) << "without it, the plain ink formula";
    }
}

// A grey profile with a straight tone curve: mid greys come out far lighter in sRGB.
Bytes LinearGreyProfile() {
    // A gamma of 1.0 together with the D50 white gives a grey profile whose values are linear
    // light.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    const Bytes bytes = SaveProfile(p);
    cmsCloseProfile(p);
    cmsFreeToneCurve(linear);
    return bytes;
}

// Grey pictures with alpha, turned, deep or tiled show the grey profile as the indexed ones do;
// the alpha is no grey and goes through no profile. Without the profile each row shows its grey.
TEST_F(TiffProfiles, GreyProfileAppliesWhateverTheLayout) {
    const Bytes profile = LinearGreyProfile();
    ASSERT_FALSE(profile.empty());
    constexpr uint32_t kSide = 8;
    struct Case {
        const char* what;
        uint16_t samples, bits, photometric, orientation, extraSample;
        uint32_t tileSize;
        bool planar;
    } cases[] = {
        {"grey and alpha", 2, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"grey and associated alpha", 2, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_ASSOCALPHA, 0, false},
        {"grey and alpha, tiled", 2, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_UNASSALPHA, 16, false},
        {"grey and alpha, planar", 2, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_UNASSALPHA, 0, true},
        {"grey and alpha, 16 bits", 2, 16, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"grey and alpha, turned", 2, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_RIGHTBOT,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"white is zero, with alpha", 2, 8, PHOTOMETRIC_MINISWHITE, ORIENTATION_TOPLEFT,
         EXTRASAMPLE_UNASSALPHA, 0, false},
        {"grey, 16 bits", 1, 16, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT, 0, 0, false},
        {"grey, 16 bits, tiled", 1, 16, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT, 0, 16, false},
        {"grey, turned", 1, 8, PHOTOMETRIC_MINISBLACK, ORIENTATION_LEFTTOP, 0, 0, false},
        {"grey, 4 bits, turned", 1, 4, PHOTOMETRIC_MINISBLACK, ORIENTATION_LEFTTOP, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each stored row one grey, from black to white as shown; the alpha, where there is
        // one, alternates between opaque and half column by column.
        auto shown = [&](uint32_t y) {
            // For 8 and 16 bits the greys run from 0 to 255 in 7 steps, so row 3 is 109. For 4
            // bits, row y is level 2y of 15 scaled by 17, so row 3 is 102 and white is never
            // reached.
            return c.bits == 4 ? uint8_t(y * 2 * 17) : uint8_t(y * 255 / (kSide - 1));
        };
        TiffSpec s;
        s.width = s.height = kSide;
        s.samplesPerPixel = c.samples;
        s.bitsPerSample = c.bits;
        s.photometric = c.photometric;
        s.orientation = c.orientation;
        s.extraSample = c.extraSample;
        s.tileSize = c.tileSize;
        s.planar = c.planar;
        Bytes stored;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                // White-is-zero files store the inverse, so once decoded every case should show
                // the same greys.
                const uint8_t v =
                    c.photometric == PHOTOMETRIC_MINISWHITE ? 255 - shown(y) : shown(y);
                if (c.bits == 4) {
                    // Each byte holds two 4-bit pixels of level 2y. Example: row 3 is 0x66, and an
                    // 8-pixel row takes 4 bytes.
                    if (x % 2 == 0) stored.push_back(uint8_t(y * 2 * 0x11)); // two pixels
                    continue;
                }
                stored.push_back(v);
                // Even columns get alpha 255 and odd columns 127.
                if (c.samples == 2) stored.push_back(uint8_t(255 >> (x % 2)));
            }
        // Widening also repeats each alpha byte.
        s.rows = c.bits == 16 ? Widened(stored) : stored;
        const DeliveredDib unconverted = plugin_.Decode(MakeTiff(s));
        s.iccProfile = profile;
        const DeliveredDib p = plugin_.Decode(MakeTiff(s));
        ASSERT_EQ(p.rc, SPI_OK);
        ASSERT_EQ(unconverted.rc, SPI_OK);
        ASSERT_EQ(p.width(), int(kSide));
        // Stored row y lies on a column once turned upright, counted from the right when
        // flipped too.
        const bool turned = c.orientation >= ORIENTATION_LEFTTOP;
        const bool flipped = c.orientation == ORIENTATION_RIGHTBOT;
        // Returns the pixel at position `along` on stored row y. Every stored row is one grey, so
        // which end `along` starts from does not matter.
        auto at = [&](const DeliveredDib& d, uint32_t y, uint32_t along) {
            const auto line = int32_t(flipped ? kSide - 1 - y : y);
            return turned ? d.Bgr(line, int32_t(along)) : d.Bgr(int32_t(along), line);
        };
        int worst = 0, worstUnconverted = 0, moved = 0;
        for (uint32_t y = 0; y < kSide; ++y) {
            // LittleCMS's sRGB value for each stored row's grey is the reference for the converted
            // picture.
            const Bytes e =
                Convert(profile, TYPE_GRAY_8, BuiltInSrgb(), TYPE_RGB_8, Bytes{shown(y)}, 1);
            const Colour g{shown(y), shown(y), shown(y)};
            for (uint32_t along = 0; along < kSide; ++along) {
                worst = std::max(worst, ChannelDifference(at(p, y, along), {e[0], e[1], e[2]}));
                worstUnconverted =
                    std::max(worstUnconverted, ChannelDifference(at(unconverted, y, along), g));
                moved = std::max(moved, ChannelDifference(at(p, y, along), g));
            }
        }
        EXPECT_LE(worst, 1) << "through the profile";
        EXPECT_LE(worstUnconverted, 1) << "without it";
        // A linear grey shown in sRGB is much lighter in the middle, so the converted result must
        // move more than 10 away from the plain grey.
        EXPECT_GT(moved, 10) << "the profile must show";
    }
}

TEST_F(TiffProfiles, IndexedPicturesConvertTheirTable) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = ProfileFile("compatibleWithAdobeRGB1998.icc"),
                grey = ProfileFile("Gray.icc");
    TiffSpec palette;
    palette.bitsPerSample = 8;
    palette.photometric = PHOTOMETRIC_PALETTE;
    // The table holds 256 16-bit entries for red, then for green, then for blue, and each 8-bit
    // value is scaled by 257.
    palette.colormap.assign(768, 0);
    palette.colormap[1] = 100 * 257; // entry 1: a green, far more saturated in Adobe RGB
    palette.colormap[256 + 1] = 200 * 257;
    palette.colormap[512 + 1] = 100 * 257;
    // The default TIFF size is 4 x 4 with one byte per pixel here, so the 4 bytes fill only the
    // first row.
    palette.rows = {1, 1, 1, 1};
    palette.iccProfile = adobe;
    TiffSpec greySpec;
    // 16 bytes fill the default 4 x 4 grey picture with level 128.
    greySpec.rows.assign(16, 128);
    greySpec.iccProfile = grey;
    struct Case {
        const char* what;
        TiffSpec spec;
        unsigned index;
        Bytes profile;
        cmsUInt32Number format;
        Bytes value;
    } cases[] = {{"palette, Adobe RGB", palette, 1, adobe, TYPE_RGB_8, {100, 200, 100}},
                 {"grey, grey profile", greySpec, 128, grey, TYPE_GRAY_8, {128}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeliveredDib p = plugin_.Decode(MakeTiff(c.spec));
        ASSERT_EQ(p.rc, SPI_OK);
        EXPECT_EQ(p.header.biBitCount, 8);
        // The index stays the stored value: 1 for the palette picture and 128 for the grey one.
        // Only the table entry behind it is converted.
        EXPECT_EQ(p.Index(0, 0), c.index);
        const Bytes e = Convert(c.profile, c.format, BuiltInSrgb(), TYPE_RGB_8, c.value, 1);
        EXPECT_LE(ChannelDifference(p.Bgr(0, 0), Colour{e[0], e[1], e[2]}), 1);
        // value[size > 1] picks the second byte for RGB and the first byte for grey. The
        // comparison colour is therefore (100, 200, 100) or (128, 128, 128), and the converted
        // colour must lie more than 10 away from it.
        EXPECT_GT(ChannelDifference(
                      p.Bgr(0, 0), Colour{c.value[0], c.value[c.value.size() > 1], c.value.back()}),
                  10);
    }
}

} // namespace
} // namespace jgt
