// Run-length bitmaps through the built-in reader: their escapes let a few bytes cover any area, so
// the reader bounds them by what such pictures ever were, before allocating, and a picture at the
// bound still reads.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>

#include <string>

#include "imageio/bmp_reader.h"
#include "tests/imageio/bmp_builder.h"

namespace {

using namespace imageio_test;
using imageio::ReadBmp;
using imageio::ReadStatus;

// This caps the peak memory growth across the refused cases. A full 12927 x 16384 picture at four
// bytes per pixel would need about 808 MiB.
constexpr long kMaxPeakGrowthKiB = 64 * 1024;

// ru_maxrss is a high-water mark and never decreases, so a difference between two readings
// measures growth only.
long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The palette has 12 entries of 4 bytes, all 0x80, so every index reads as grey 0x808080.
// Compression 2 goes with 4 bits and 1 with 8.
Bytes RunLengthFile(int32_t width, int32_t height, bool rle4, const Bytes& stream) {
    const DibSpec spec{.width = width,
                       .height = height,
                       .bpp = uint16_t(rle4 ? 4 : 8),
                       .compression = rle4 ? 2u : 1u,
                       .clrUsed = 12};
    return BmpFile(spec, Bytes(12 * 4, 0x80), stream);
}

// Every row skipped by deltas of 255 rows, then the end of the picture.
Bytes DeltasDown(int rows) {
    Bytes stream;
    // Each escape 0, 2 carries a right shift of 0 and a downward shift of up to 255 rows. 4097
    // rows take 16 steps of 255 (4080) and a last step of 17, followed by the end marker 0, 1.
    for (; rows > 0; rows -= 255)
        stream.insert(stream.end(), {0, 2, 0, uint8_t(std::min(rows, 255))});
    stream.insert(stream.end(), {0, 1});
    return stream;
}

TEST(RunLengthBitmaps, ClaimsBeyondWhatSuchPicturesWereAreRefusedBeforeAllocating) {
    const Bytes endAtOnce = {0, 1};
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"RLE4 12927 x 16384 in 104 bytes, found by fuzzing",
         RunLengthFile(12927, 16384, true, endAtOnce)},
        {"RLE8 4097 x 4096 ending at once", RunLengthFile(4097, 4096, false, endAtOnce)},
        {"RLE8 4096 x 4097 skipped by deltas", RunLengthFile(4096, 4097, false, DeltasDown(4097))},
    };
    // The fuzzed file must keep its 104 bytes, so the claim stays that small.
    ASSERT_EQ(cases[0].file.size(), 104u);
    const long peakBefore = PeakResidentKiB();
    // The counts pin the bound: 4096 x 4096 = 16,777,216 pixels must read, while 4097 x 4096 =
    // 16,781,312 must be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image;
        std::string reason;
        EXPECT_EQ(ReadBmp(c.file, image, &reason), ReadStatus::Invalid);
        EXPECT_EQ(reason, "the run-length picture is too large");
        EXPECT_TRUE(image.isNull());
    }
    EXPECT_LT(PeakResidentKiB() - peakBefore, kMaxPeakGrowthKiB);
}

TEST(RunLengthBitmaps, PicturesAtTheBoundStillRead) {
    const struct {
        const char* what;
        Bytes file;
        int width, height;
    } cases[] = {
        {"RLE8 4096 x 4096 ending at once", RunLengthFile(4096, 4096, false, {0, 1}), 4096, 4096},
        {"RLE4 4096 x 4096 skipped by deltas", RunLengthFile(4096, 4096, true, DeltasDown(4096)),
         4096, 4096},
        {"RLE8 16384 x 1024, a wide strip", RunLengthFile(16384, 1024, false, {0, 1}), 16384, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image;
        ASSERT_EQ(ReadBmp(c.file, image), ReadStatus::Ok);
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        // Pixels never written take palette index 0, which is the grey 0x80 at full alpha.
        EXPECT_EQ(image.pixel(c.width - 1, 0), 0xFF808080u) << "skipped pixels are colour 0";
    }
}

} // namespace
