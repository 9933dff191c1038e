// Version 5 BMP files with an embedded colour profile are shown in sRGB; profiles that are sRGB,
// unusable or placed outside the file change nothing.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "imageio/bmp_reader.h"
#include "tests/imageio/bmp_builder.h"
#include "tests/support/colour_profiles.h"

namespace {

using imageio::ReadStatus;
using imageio_test::Bytes;

// Offsets of the colour-space type, profile offset and profile size inside the 124-byte version 5
// info header, which follows the 14-byte file header.
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kColourSpaceType = 56, kProfileOffset = 112, kProfileSize = 116;
constexpr uint32_t kEmbedded = 0x4D424544, kLinked = 0x4C494E4B; // 'MBED', 'LINK'

// Four 24-bit pixels (stored bottom-up in one row: blue, green, red) and `profile` after them.
const Bytes kPixels = {40, 200, 90, 10, 20, 230, 128, 128, 128, 250, 10, 60};

// A 4 × 1, 24-bit file with a version 5 header whose profile fields point at `profile`, appended
// at the end. `type` and `offsetShift` give the cases that must be ignored.
Bytes V5File(const Bytes& profile, uint32_t type = kEmbedded, int64_t offsetShift = 0) {
    Bytes b = imageio_test::BmpFile({.size = 124, .width = 4, .height = 1, .bpp = 24}, {}, kPixels);
    const size_t header = kFileHeaderBytes;
    imageio_test::Set32(b, header + kColourSpaceType, type);
    // The profile offset counts from the start of the info header, so the file's length minus 14
    // points just past the pixels. A shift of +64 points beyond the file; −100000 goes negative
    // and wraps to a very large unsigned offset.
    imageio_test::Set32(b, header + kProfileOffset,
                        uint32_t(int64_t(b.size() - header) + offsetShift));
    // An empty profile gives a size of 0, which the reference file uses.
    imageio_test::Set32(b, header + kProfileSize, uint32_t(profile.size()));
    imageio_test::Append(b, profile);
    return b;
}

// The four pixels as 0xRRGGBB, from the left.
std::vector<uint32_t> Pixels(const QImage& image) {
    std::vector<uint32_t> p;
    for (int x = 0; x < image.width(); ++x)
        p.push_back(image.pixel(x, 0) & 0xFFFFFF);
    return p;
}

TEST(BmpProfile, AdobeRgbPixelsAreShownInSrgb) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = testsupport::ProfileFile("compatibleWithAdobeRGB1998.icc");
    QImage image;
    std::string reason;
    ASSERT_EQ(imageio::ReadBmp(V5File(adobe), image, &reason), ReadStatus::Ok) << reason;
    // The expected colours come from converting the same BGR bytes from the Adobe profile to the
    // built-in sRGB.
    const Bytes expected = testsupport::ConvertPixels(adobe, TYPE_BGR_8, testsupport::BuiltInSrgb(),
                                                      TYPE_BGR_8, kPixels, 4);
    const std::vector<uint32_t> got = Pixels(image);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint32_t g = got[i];
        // The low byte of 0xRRGGBB is blue, matching the first byte of each BGR triple. A
        // tolerance of 1 allows rounding differences between the two conversions.
        EXPECT_NEAR(int(g & 255), expected[i * 3], 1);
        EXPECT_NEAR(int(g >> 8 & 255), expected[i * 3 + 1], 1);
        EXPECT_NEAR(int(g >> 16 & 255), expected[i * 3 + 2], 1);
    }
    // Converting colours must not add an alpha channel.
    EXPECT_EQ(image.format(), QImage::Format_RGB32) << "still opaque";
}

TEST(BmpProfile, ProfilesThatChangeNothing) {
    ZORVANE_REQUIRE_PROFILES();
    const Bytes adobe = testsupport::ProfileFile("compatibleWithAdobeRGB1998.icc");
    QImage plain;
    // The reference: the same pixels with a zero-length profile.
    ASSERT_EQ(imageio::ReadBmp(V5File({}), plain), ReadStatus::Ok);
    const Bytes garbage(300, 0x5A);
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"sRGB", V5File(testsupport::ProfileFile("sRGB.icc"))},
        {"grey profile", V5File(testsupport::ProfileFile("Gray.icc"))},
        {"garbage", V5File(garbage)},
        {"cut in half", V5File(Bytes(adobe.begin(), adobe.begin() + long(adobe.size() / 2)))},
        {"linked, not embedded", V5File(adobe, kLinked)},
        {"placed beyond the file's end", V5File(adobe, kEmbedded, 64)},
        {"placed before the header", V5File(adobe, kEmbedded, -100000)},
    };
    // Each profile must be ignored without error, giving exactly the reference pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image;
        std::string reason;
        ASSERT_EQ(imageio::ReadBmp(c.file, image, &reason), ReadStatus::Ok) << reason;
        EXPECT_EQ(Pixels(image), Pixels(plain));
    }
}

} // namespace
