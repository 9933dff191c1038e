// Files of a few hundred bytes whose headers claim more than their format ever held, or more than
// their bytes can cover, through the real plug-ins: the claim is refused with its result code
// (4 too large, 3 broken) by GetPictureInfo and GetPicture alike, before the picture is
// allocated, and a picture just inside the limit still decodes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/spi.h"
#include "tests/plugins/ifpic/pic_fixtures.h"
#include "tests/plugins/ifpic2/pic2_fixtures.h"
#include "tests/support/bit_writer.h"
#include "tests/support/spi_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pictest::HandBlock;
using pictest::Pic2FileOf;
using pictest::PicFile;
using testsupport::SpiPlugin;

// A refused claim may not cost memory: the process's peak resident size grows by less than this
// over a whole table (the faults this guards against took a gigabyte).
constexpr long kMaxPeakGrowthKiB = 64 * 1024;

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `bits` written most significant first, padded with zero bits to whole bytes.
Bytes Bits(std::string_view bits) {
    testsupport::BitWriter writer;
    writer.Put(bits);
    return writer.bytes();
}

// One length code of k ones, a zero and k + 1 zero bits: a run of 2^(k+1) - 1 pixels.
std::string PicRunOf(int k) {
    return std::string(size_t(k), '1') + "0" + std::string(size_t(k + 1), '0');
}

// X68000 PIC, 15-bit colour: the type byte onwards, then the coded pixels.
Bytes Pic(uint8_t type, uint16_t depth, uint16_t width, uint16_t height, const Bytes& pixels) {
    Bytes rest = {type,           uint8_t(depth >> 8),  uint8_t(depth), uint8_t(width >> 8),
                  uint8_t(width), uint8_t(height >> 8), uint8_t(height)};
    rest.insert(rest.end(), pixels.begin(), pixels.end());
    return PicFile("", rest);
}

HandBlock Raw24(uint16_t width, uint16_t height, int16_t left, int16_t top, Bytes data) {
    return {"P2BM", width, height, left, top, std::move(data)};
}

// A fast-coded block whose few bytes are never reached: refused before decoding.
HandBlock Fast(uint16_t width, uint16_t height) {
    return {"P2SF", width, height, 0, 0, {0, 0, 0, 0}};
}

// MAG, 16 colours, `flagABytes` of flags (all zero: every word from the pixel data).
Bytes Mag(uint16_t width, uint16_t height, size_t flagABytes) {
    Bytes file = {'M', 'A', 'K', 'I', '0', '2', ' ', ' '};
    file.resize(31, ' '); // machine and user name
    file.push_back(0x1A);
    const uint32_t flagA = 32 + 16 * 3, flagB = flagA + uint32_t(flagABytes), pixels = flagB + 2;
    file.resize(file.size() + 4, 0); // header start, machine, machine flags, 16-colour mode
    for (const uint32_t v : {0u, 0u, uint32_t(width - 1), uint32_t(height - 1)})
        testsupport::PutLe16(file, v);
    for (const uint32_t v : {flagA, flagB, 2u, pixels, 2u})
        testsupport::PutLe32(file, v);
    file.insert(file.end(), 16 * 3, 0x77);
    file.insert(file.end(), flagABytes, 0);
    file.insert(file.end(), 4, 0); // flag B and pixel data
    return file;
}

// Pi, 16 colours, default palette, followed by `stream`.
Bytes Pi(uint16_t width, uint16_t height, const Bytes& stream) {
    Bytes file = {'P', 'i', 0x1A, 0x00, 0x80, 0, 0, 4, 'Z', 'O', 'R', 'V', 0, 0};
    testsupport::PutBe16(file, width);
    testsupport::PutBe16(file, height);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// A claim and the result both GetPictureInfo and GetPicture give it.
// GIF with a two-colour table whose one frame is a single pixel at the top left.
Bytes Gif(uint16_t screenWidth, uint16_t screenHeight) {
    Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
    testsupport::PutLe16(file, screenWidth);
    testsupport::PutLe16(file, screenHeight);
    file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}); // two colours
    file.insert(file.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});       // a 1 x 1 frame
    file.insert(file.end(), {2, 2, 0x44, 0x01, 0, 0x3B}); // clear, index 0, end; trailer
    return file;
}

// Baseline JPEG, one grey component, whose Huffman tables give every block one bit for its DC
// difference and one for its end of block; `data` is the coded scan.
Bytes Jpeg(uint16_t width, uint16_t height, const Bytes& data) {
    Bytes file = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    file.insert(file.end(), 64, 1); // quantisation table 0
    file.insert(file.end(), {0xFF, 0xC0, 0, 11, 8});
    testsupport::PutBe16(file, height);
    testsupport::PutBe16(file, width);
    file.insert(file.end(), {1, 1, 0x11, 0});
    for (const uint8_t tableClass : {0x00, 0x10}) { // one 1-bit code: DC 0, AC end of block
        file.insert(file.end(), {0xFF, 0xC4, 0, 20, tableClass, 1});
        file.insert(file.end(), 15, 0);
        file.push_back(0);
    }
    file.insert(file.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

struct Claim {
    const char* plugin;
    const char* what;
    Bytes file;
    int32_t expected;
};

const std::vector<Claim>& RefusedClaims() {
    static const std::vector<Claim> claims = {
        // PIC: 2048 x 2048 at most.
        {"ifpic.spi", "4097 x 1", Pic(0x00, 15, 4097, 1, Bits(PicRunOf(12))), SPI_NO_MEMORY},
        {"ifpic.spi", "2049 x 2048", Pic(0x00, 15, 2049, 2048, Bits(PicRunOf(22))), SPI_NO_MEMORY},
        {"ifpic.spi", "16000 x 16000, once accepted",
         Pic(0x00, 15, 16000, 16000, Bits(PicRunOf(28))), SPI_NO_MEMORY},
        {"ifpic.spi", "tiled, 2048 x 1025 values delivered as 2050 rows",
         Pic(0x21, 16, 2048, 1025, Bits(PicRunOf(22))), SPI_NO_MEMORY},
        // PIC2: 4096 x 2048 at most, on the canvas and in the blocks decoded.
        {"ifpic2.spi", "3072 x 64511 canvas around one pixel, found by fuzzing",
         Pic2FileOf(24, 0, 0, 3072, 64511, {Raw24(1, 1, 0, 0, {1, 2, 3})}), SPI_NO_MEMORY},
        {"ifpic2.spi", "4097 x 1 canvas",
         Pic2FileOf(24, 0, 0, 4097, 1, {Raw24(1, 1, 0, 0, {1, 2, 3})}), SPI_NO_MEMORY},
        {"ifpic2.spi", "4096 x 2049 canvas",
         Pic2FileOf(24, 0, 0, 4096, 2049, {Raw24(1, 1, 0, 0, {1, 2, 3})}), SPI_NO_MEMORY},
        {"ifpic2.spi", "a block placed to stretch the canvas to 2049 rows",
         Pic2FileOf(24, 0, 0, 4096, 1, {Raw24(1, 1, 0, 2048, {1, 2, 3})}), SPI_NO_MEMORY},
        {"ifpic2.spi", "three overlapping blocks of 4096 x 2048",
         Pic2FileOf(24, 0, 0, 4096, 2048, {Fast(4096, 2048), Fast(4096, 2048), Fast(4096, 2048)}),
         SPI_NO_MEMORY},
        {"ifpic2.spi", "a raw block of 4096 x 2048 in three bytes",
         Pic2FileOf(24, 0, 0, 0, 0, {Raw24(4096, 2048, 0, 0, {1, 2, 3})}), SPI_BROKEN_DATA},
        // MAG: 2048 x 2048 at most; each flag bit stands for 8 pixels of one row.
        {"ifmag.spi", "4097 x 1", Mag(4097, 1, 64), SPI_NO_MEMORY},
        {"ifmag.spi", "2048 x 2049", Mag(2048, 2049, 64), SPI_NO_MEMORY},
        {"ifmag.spi", "2048 x 2048 with 256 bytes of flags", Mag(2048, 2048, 256), SPI_BROKEN_DATA},
        // GIF keeps the photographic limit, but a screen no frame of the file could paint
        // (4096 pixels at most for each 12 bits) is no picture.
        {"ifgif.spi",
         "11390 x 12595 screen in 26 bytes, a sample",
         {'G',  'I',  'F',  '8',  '9',  'a',  0x7E, 0x2C, 0x33, 0x31, 0x39, 0x61, 0x7E,
          0x2C, 0x33, 0x31, 0x38, 0x35, 0x37, 0xFB, 0x38, 0,    0,    0,    0xFB, 0x38},
         SPI_BROKEN_DATA},
        {"ifgif.spi", "8192 x 8192 screen around one pixel", Gif(8192, 8192), SPI_BROKEN_DATA},
        // JPEG keeps the photographic limit, but each 8 x 8 block takes at least one bit.
        {"ifjpeg.spi", "16000 x 16000 from 16 bytes of scan", Jpeg(16000, 16000, Bytes(16, 0)),
         SPI_BROKEN_DATA},
        {"ifjpeg.spi", "1024 x 1024, 16384 blocks, in a file of fewer bits",
         Jpeg(1024, 1024, Bytes(16, 0)), SPI_BROKEN_DATA},
        // Pi: 2048 x 2048 at most.
        {"ifpi.spi", "4097 x 1", Pi(4097, 1, {0xA0, 0, 0, 0}), SPI_NO_MEMORY},
        {"ifpi.spi", "2048 x 2049", Pi(2048, 2049, {0xA0, 0, 0, 0}), SPI_NO_MEMORY},
    };
    return claims;
}

TEST(HostileHeaders, ClaimsBeyondTheFormatOrTheBytesAreRefusedBeforeAllocating) {
    const long peakBefore = PeakResidentKiB();
    for (const Claim& c : RefusedClaims()) {
        SCOPED_TRACE(std::string(c.plugin) + ": " + c.what);
        ASSERT_LT(c.file.size(), 400u) << "a few hundred bytes";
        const SpiPlugin plugin(c.plugin);
        ASSERT_TRUE(plugin.complete());
        SpiPictureInfo info{};
        EXPECT_EQ(plugin.Info(c.file, info), c.expected);
        const testsupport::DeliveredDib dib = plugin.Decode(c.file);
        EXPECT_EQ(dib.rc, c.expected);
        EXPECT_FALSE(dib.handlesOnFailure);
    }
    EXPECT_LT(PeakResidentKiB() - peakBefore, kMaxPeakGrowthKiB);
}

// A picture of exactly the largest size a format allows, coded in a few bytes, decodes.
TEST(HostileHeaders, PicturesAtTheLimitStillDecode) {
    // Pi: two colour codes, position 0, then 2^21 pairs: 21 ones, a zero and 21 zero bits.
    const Bytes piStream = Bits("10 10 00" + std::string(21, '1') + "0" + std::string(21, '0'));
    const struct {
        const char* plugin;
        const char* what;
        Bytes file;
        int32_t width, height;
    } cases[] = {
        {"ifpic.spi", "2048 x 2048 in one run", Pic(0x00, 15, 2048, 2048, Bits(PicRunOf(22))), 2048,
         2048},
        {"ifpic.spi", "4096 x 1024 in one run", Pic(0x00, 15, 4096, 1024, Bits(PicRunOf(22))), 4096,
         1024},
        {"ifpic2.spi", "4096 x 2048 canvas around one pixel",
         Pic2FileOf(24, 0, 0, 4096, 2048, {Raw24(1, 1, 0, 0, {1, 2, 3})}), 4096, 2048},
        {"ifmag.spi", "2048 x 2048 with half its flags", Mag(2048, 2048, 32768), 2048, 2048},
        {"ifpi.spi", "2048 x 2048 in one copy", Pi(2048, 2048, piStream), 2048, 2048},
        {"ifgif.spi", "2048 x 2048 screen around one pixel", Gif(2048, 2048), 2048, 2048},
        {"ifjpeg.spi", "64 x 64 from 8 bytes of scan", Jpeg(64, 64, Bytes(8, 0)), 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + ": " + c.what);
        const SpiPlugin plugin(c.plugin);
        ASSERT_TRUE(plugin.complete());
        SpiPictureInfo info{};
        ASSERT_EQ(plugin.Info(c.file, info), SPI_OK);
        EXPECT_EQ(+info.width, c.width);
        EXPECT_EQ(+info.height, c.height);
        const testsupport::DeliveredDib dib = plugin.Decode(c.file);
        ASSERT_EQ(dib.rc, SPI_OK);
        EXPECT_EQ(dib.width(), c.width);
        EXPECT_EQ(dib.height(), c.height);
    }
}

} // namespace
