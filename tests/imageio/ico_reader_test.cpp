// The icon and cursor reader on hand-made files: the directory, which entry is shown, the AND
// mask and the 32-bit alpha rule, PNG entries, and cut or invalid files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

#include "imageio/ico_reader.h"
#include "tests/imageio/bmp_builder.h"

namespace {

using namespace imageio_test;
using imageio::IcoEntryCount;
using imageio::ReadIco;
using imageio::ReadIcoEntry;
using imageio::ReadStatus;

// Turns a status into its name so that EXPECT_STREQ failures print a word. Any value other than Ok
// or Truncated prints as "Invalid".
const char* Name(ReadStatus s) {
    return s == ReadStatus::Ok ? "Ok" : s == ReadStatus::Truncated ? "Truncated" : "Invalid";
}

// A square BMP entry of `side` pixels: every colour pixel `pixel` (bytes of one pixel, repeated),
// the AND mask with the bottom-left pixel set when `maskCorner`.
Bytes BmpEntry(int side, uint16_t bpp, const Bytes& pixel, bool maskCorner,
               const Bytes& palette = {}) {
    // The header's height is twice the side because an icon bitmap counts its colour rows and its
    // AND-mask rows together. Both are written bottom-up below.
    Bytes b = InfoHeader({.width = side, .height = 2 * side, .bpp = bpp});
    Append(b, palette);
    // Colour rows are padded to whole 32-bit words. For example, side 4 at 24 bits gives (96 + 31)
    // / 32 * 4 = 12 bytes.
    const size_t stride = (size_t(side) * bpp + 31) / 32 * 4;
    for (int y = 0; y < side; ++y) {
        Bytes row;
        // At 8 bits and more, `pixel` is repeated once per pixel. Below that, its first byte fills
        // every packed byte, so at 1 bit 0xFF sets every index to 1, the second palette colour.
        if (bpp >= 8)
            for (int x = 0; x < side; ++x)
                Append(row, pixel);
        else
            row.assign((size_t(side) * bpp + 7) / 8, pixel[0]);
        row.resize(stride, 0);
        Append(b, row);
    }
    // The mask has one bit per pixel and is padded the same way: side 4 and side 32 both give 4
    // bytes per row.
    const size_t maskStride = (size_t(side) + 31) / 32 * 4;
    for (int y = 0; y < side; ++y) {
        Bytes row(maskStride, 0);
        // Row 0 is the bottom row of a bottom-up bitmap and 0x80 is its leftmost bit, so this
        // masks the bottom-left pixel, which is (0, side - 1) in the decoded image.
        if (y == 0 && maskCorner) row[0] = 0x80;
        Append(b, row);
    }
    return b;
}

// Encodes a filled ARGB square with Qt's PNG writer, so PNG entries are real files rather than
// hand-built bytes.
Bytes PngEntry(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(png.begin(), png.end());
}

// Bitwise CRC-32 as PNG chunks use it: start at all ones, shift out one bit at a time, XOR in the
// reflected polynomial whenever the dropped bit is 1, and invert at the end.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header then claims `width` x `height` (its CRC made to match).
Bytes PngClaiming(uint32_t width, uint32_t height) {
    // Width and height sit big-endian at bytes 16 to 23, after the 8-byte signature, the chunk
    // length and the IHDR type. The header chunk's CRC covers its type and 13 data bytes (offset
    // 12, 17 bytes) and is stored at bytes 29 to 32, so it is recomputed to keep the altered
    // header consistent.
    Bytes png = PngEntry(1, 0xFF000000);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = Crc32(png.data() + 12, 4 + 13);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// The directory's own sizes and depths are left 0, as many writers do.
Bytes IcoFile(const std::vector<Bytes>& entries, uint16_t type = 1) {
    // The file starts with six header bytes (reserved 0, type, count), then 16 bytes per directory
    // entry. The first image starts right after them, e.g. at 6 + 2 * 16 = 38 for two entries, and
    // each later image at the previous offset plus its size.
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, uint16_t(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Bytes& e : entries) {
        // Width, height, colour count and reserved byte, then planes and bit depth, are all 0, so
        // the expected choices below depend only on the images' own headers.
        b.insert(b.end(), {0, 0, 0, 0});
        Put16(b, 0);
        Put16(b, 0);
        Put32(b, uint32_t(e.size()));
        Put32(b, offset);
        offset += uint32_t(e.size());
    }
    for (const Bytes& e : entries)
        Append(b, e);
    return b;
}

// One 24-bit pixel stored blue, green, red, so it reads back as opaque blue 0xFF0000FF.
const Bytes kBlue24 = {0xFF, 0, 0};
// A two-colour palette: index 0 is black and index 1 is grey 0x808080.
const Bytes kGrey = Quads({0x000000, 0x808080});

TEST(ReadIco, ShowsTheLargestThenDeepestEntry) {
    // The two 32x32 24-bit entries beat the 32x32 1-bit one by depth and the 16 and 8 pixel ones
    // by size. Between the blue and green 24-bit entries the first one wins, hence blue at (5, 5).
    const Bytes file = IcoFile({
        BmpEntry(16, 32, {1, 2, 3, 0xFF}, false),
        BmpEntry(32, 1, {0xFF}, false, kGrey),
        BmpEntry(32, 24, kBlue24, false),
        BmpEntry(32, 24, {0, 0xFF, 0}, false), // as large and deep: the earlier one wins
        BmpEntry(8, 32, {1, 2, 3, 0xFF}, false),
    });
    ASSERT_EQ(IcoEntryCount(file), 5u);
    QImage image;
    ASSERT_EQ(ReadIco(file, image), ReadStatus::Ok);
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixel(5, 5), 0xFF0000FFu);

    ASSERT_EQ(ReadIcoEntry(file, 0, image), ReadStatus::Ok);
    EXPECT_EQ(image.size(), QSize(16, 16));
    // Indices run 0 to 4 for five entries, so 5 is out of range.
    EXPECT_EQ(ReadIcoEntry(file, 5, image), ReadStatus::Invalid);

    // A PNG entry competes by its own header's size.
    const Bytes withPng = IcoFile({BmpEntry(16, 24, kBlue24, false), PngEntry(48, 0x80FF0000)});
    ASSERT_EQ(ReadIco(withPng, image), ReadStatus::Ok);
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(0, 0), 0x80FF0000u);
}

TEST(ReadIco, FallsBackWhenTheBestEntryIsBroken) {
    Bytes broken = BmpEntry(64, 24, kBlue24, false);
    // Offset 14 of the info header holds the bit count. With 7 the 64-pixel entry, though largest,
    // fails, and the 16-pixel green entry is shown instead.
    broken[14] = 7; // bits per pixel
    const Bytes file = IcoFile({BmpEntry(16, 24, {0, 0xFF, 0}, false), broken});
    QImage image;
    ASSERT_EQ(ReadIco(file, image), ReadStatus::Ok);
    EXPECT_EQ(image.size(), QSize(16, 16));

    // With nothing readable the best entry's failure is reported.
    std::string reason;
    // With the broken entry alone the status is Invalid, and the optional reason string is filled.
    EXPECT_EQ(ReadIco(IcoFile({broken}), image, &reason), ReadStatus::Invalid);
    EXPECT_FALSE(reason.empty());
}

TEST(ReadIco, MaskAndAlpha) {
    struct Case {
        std::string name;
        Bytes entry;
        QImage::Format format;
        QRgb corner, inside; // bottom-left pixel, and one elsewhere
    } cases[] = {
        {"24 bits, masked corner", BmpEntry(4, 24, kBlue24, true), QImage::Format_ARGB32, 0,
         0xFF0000FF},
        {"24 bits, empty mask", BmpEntry(4, 24, kBlue24, false), QImage::Format_RGB32, 0xFF0000FF,
         0xFF0000FF},
        {"1 bit, masked corner", BmpEntry(4, 1, {0xFF}, true, kGrey), QImage::Format_ARGB32, 0,
         0xFF808080},
        {"32 bits with alpha: the mask is ignored", BmpEntry(4, 32, {0xFF, 0, 0, 0x40}, true),
         QImage::Format_ARGB32, 0x400000FF, 0x400000FF},
        {"32 bits, every alpha 0: the mask decides", BmpEntry(4, 32, {0xFF, 0, 0, 0}, true),
         QImage::Format_ARGB32, 0, 0xFF0000FF},
    };
    // A 24-bit entry with an empty mask comes back as RGB32, and any masked pixel makes it ARGB32.
    // A 32-bit entry with some nonzero alpha keeps that alpha and ignores the mask, while all-zero
    // alpha falls back to the mask and makes unmasked pixels opaque.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image;
        ASSERT_EQ(ReadIco(IcoFile({c.entry}), image), ReadStatus::Ok);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(qAlpha(image.pixel(0, 3)), qAlpha(c.corner));
        // For a fully transparent corner only its alpha is checked, not its colour bits.
        if (qAlpha(c.corner) != 0) {
            EXPECT_EQ(image.pixel(0, 3), c.corner);
        }
        EXPECT_EQ(image.pixel(2, 1), c.inside);
    }
}

TEST(ReadIco, CursorsReadLikeIcons) {
    QImage image;
    // Type 2 in the directory marks a cursor; the same BMP entry still reads back at 4 x 4.
    ASSERT_EQ(ReadIco(IcoFile({BmpEntry(4, 24, kBlue24, true)}, 2), image), ReadStatus::Ok);
    EXPECT_EQ(image.size(), QSize(4, 4));
}

TEST(ReadIco, CutAndInvalidFiles) {
    // The whole file is 6 + 16 + 40 + 48 + 16 = 126 bytes, so every length listed, up to 125, cuts
    // it somewhere and must report Truncated rather than Invalid.
    const Bytes whole = IcoFile({BmpEntry(4, 24, kBlue24, true)});
    // 6 directory + 16 entry + 40 header + 4 rows of 12 colour bytes + 4 rows of 4 mask bytes.
    for (const size_t length : {0, 1, 3, 5, 6, 10, 21, 22, 30, 61, 62, 100, 109, 110, 125}) {
        SCOPED_TRACE(length);
        QImage image;
        EXPECT_STREQ(Name(ReadIco(Bytes(whole.begin(), whole.begin() + length), image)),
                     "Truncated");
    }

    // Each copy corrupts one field: byte 0 is the reserved word, byte 2 the type, and byte 4 the
    // low byte of the count. Bytes 18 to 21 are the first entry's offset, 12 bytes into its
    // 16-byte record.
    Bytes badReserved = whole, badType = whole, noEntries = whole, farOffset = whole;
    badReserved[0] = 1;
    badType[2] = 3;
    noEntries[4] = 0;
    // An offset of 2^30 points past the end of the file, which counts as Truncated, not Invalid.
    Set32(farOffset, 6 + 12, 1u << 30);
    struct Case {
        std::string name;
        Bytes file;
        ReadStatus status;
    } cases[] = {
        {"reserved word not 0", badReserved, ReadStatus::Invalid},
        {"type 3", badType, ReadStatus::Invalid},
        {"no entries", noEntries, ReadStatus::Invalid},
        {"garbage", Bytes(64, 0xEE), ReadStatus::Invalid},
        {"a BMP file", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}, ReadStatus::Invalid},
        {"entry beyond the file", farOffset, ReadStatus::Truncated},
        {"top-down image", IcoFile({[] {
             Bytes e = BmpEntry(4, 24, kBlue24, false);
             // A negative height at offset 8 marks a top-down bitmap, which the reader rejects.
             Set32(e, 8, uint32_t(-8));
             return e;
         }()}),
         ReadStatus::Invalid},
        {"compressed image", IcoFile({[] {
             Bytes e = BmpEntry(4, 8, {0}, false, Quads({0}));
             // Offset 16 is the compression field; a value of 1 makes the entry Invalid.
             Set32(e, 16, 1);
             return e;
         }()}),
         ReadStatus::Invalid},
        {"broken PNG", IcoFile({[] {
             Bytes png = PngEntry(4, 0xFF000000);
             // The PNG is cut to 40 bytes, which keeps the signature and the complete header chunk
             // but loses the rest of the image.
             png.resize(40);
             return png;
         }()}),
         ReadStatus::Invalid},
        {"PNG claiming 16000 x 16000 in a few bytes", IcoFile({PngClaiming(16000, 16000)}),
         ReadStatus::Invalid},
        {"PNG claiming 40000 x 1", IcoFile({PngClaiming(40000, 1)}), ReadStatus::Invalid},
        {"100000 x 100000 image", IcoFile({InfoHeader({.width = 100000, .height = 200000})}),
         ReadStatus::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image;
        // Statuses are compared as names so a mismatch prints both of them.
        EXPECT_STREQ(Name(ReadIco(c.file, image)), Name(c.status));
    }
}

} // namespace
