// The DIB row transfer: hand-made 3 x 2 pictures in every depth, both orientations, bitfields,
// alpha, clipping, bands and every way a header or buffer can be unusable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dib.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Every canvas pixel starts as this value, so any pixel that a transfer does not write still reads
// back as it; tests compare against it to prove that rows, columns or whole calls left the target
// alone.
constexpr uint32_t kSentinel = 0x12345678u;

// Copies the four bytes of v in the machine's own order, growing the buffer first when needed;
// with at equal to b.size() it appends a word, which is how Info adds colour tables and masks.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

// A header of `headerSize` bytes followed by `extra` 32-bit words (colour table or masks).
Bytes Info(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
           std::vector<uint32_t> extra = {}, uint32_t clrUsed = 0, uint32_t headerSize = 40) {
    // The buffer is zero-filled to headerSize and the struct is copied over its start, so in a
    // larger header any bytes past the struct stay zero unless masks are written there afterwards.
    Bytes b(headerSize, 0);
    DibInfoHeader h{};
    h.biSize = headerSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = compression;
    h.biClrUsed = clrUsed;
    std::memcpy(b.data(), &h, sizeof h);
    // Extra words go after the whole header. For a 40-byte header this is where the colour table
    // or the three or four bitfield masks sit.
    for (uint32_t word : extra)
        PutU32(b, b.size(), word);
    return b;
}

// Words for a header larger than 40 bytes: the masks sit inside it.
Bytes InfoWithMasks(uint32_t headerSize, uint16_t bpp, uint32_t compression,
                    std::vector<uint32_t> masks, int32_t width = 3, int32_t height = 2) {
    // Builds the header with no extra words, then writes the masks at offset 40 onward, inside the
    // header itself. With four masks this fills 40 + 16 = 56 bytes, the V3 size; a 124-byte header
    // leaves the rest zero.
    Bytes b = Info(width, height, bpp, compression, {}, 0, headerSize);
    for (size_t i = 0; i < masks.size(); ++i)
        PutU32(b, 40 + 4 * i, masks[i]);
    return b;
}

// A packed 32-bit target with no row padding: row y starts at y * width, and y = 0 is the top row
// the tests check first.
struct Canvas {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * h, kSentinel) {}
    // The stride is exactly width * 4 bytes, so consecutive rows touch.
    platform::PixelTarget Target() { return {pixels.data(), size_t(width) * 4, width, height}; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Calls SetDIBits from row 0 with a line count of 0xFFFFFFFF, which asks for every row the picture
// has; the result is the number of picture rows transferred.
int Transfer(Canvas& c, const Bytes& info, const Bytes& bits, bool keepAlpha = false,
             uint32_t start = 0, uint32_t lines = 0xFFFFFFFFu) {
    return platform::SetDIBits(c.Target(), start, lines, bits.data(), bits.size(), info.data(),
                               info.size(), keepAlpha);
}

// Stored rows of a 3 x 2 picture, bottom row first, and the expected pixels top row first.
struct DepthCase {
    std::string name;
    Bytes info;
    Bytes bottomRow, topRow; // padded to four bytes
    std::vector<uint32_t> expectTop, expectBottom;
};

// Four distinct colours for the colour tables. Each byte differs, so a swapped channel or a wrong
// table index shows up in the comparison.
constexpr uint32_t C0 = 0x112233, C1 = 0xAABBCC, C2 = 0x405060, C3 = 0xF0E0D0;
// The transfer writes this alpha unless asked to keep one, so expectations OR it into the colour.
constexpr uint32_t O = 0xFF000000u; // opaque

// Worked checks: at 1 bit, 0xA0 is 1010 0000, giving indices 1, 0, 1 for the bottom row. At 2
// bits, 0xE4 is 11 10 01 00, giving 3, 2, 1. In 5-5-5, bytes 0x10 0x00 form 0x0010, blue 16,
// widened to 16 << 3 | 16 >> 2 = 0x84, and 0x8000 has only the unused top bit set, so it comes out
// black. In 5-6-5, 0x0400 has green 32 of 63, which becomes 0x82. The 32-bit rows carry assorted
// fourth bytes that must not show through.
std::vector<DepthCase> DepthCases() {
    return {
        {"1bpp",
         Info(3, 2, 1, 0, {C0, C1}),
         {0xA0, 0, 0, 0},
         {0x40, 0, 0, 0},
         {O | C0, O | C1, O | C0},
         {O | C1, O | C0, O | C1}},
        {"2bpp",
         Info(3, 2, 2, 0, {C0, C1, C2, C3}),
         {0xE4, 0, 0, 0},
         {0x18, 0, 0, 0},
         {O | C0, O | C1, O | C2},
         {O | C3, O | C2, O | C1}},
        {"4bpp",
         Info(3, 2, 4, 0, {C0, C1, C2}, 3),
         {0x21, 0x00, 0, 0},
         {0x01, 0x20, 0, 0},
         {O | C0, O | C1, O | C2},
         {O | C2, O | C1, O | C0}},
        {"8bpp",
         Info(3, 2, 8, 0, {C0, C1, C2}, 3),
         {2, 1, 0, 0},
         {0, 1, 2, 0},
         {O | C0, O | C1, O | C2},
         {O | C2, O | C1, O | C0}},
        {"16bpp 5-5-5",
         Info(3, 2, 16, 0),
         {0xFF, 0x7F, 0x00, 0x7C, 0x10, 0x00, 0, 0},
         {0x00, 0x00, 0xE0, 0x03, 0x00, 0x80, 0, 0},
         {0xFF000000, 0xFF00FF00, 0xFF000000},
         {0xFFFFFFFF, 0xFFFF0000, 0xFF000084}},
        {"16bpp 5-6-5",
         Info(3, 2, 16, 3, {0xF800, 0x07E0, 0x001F}),
         {0xFF, 0xFF, 0x00, 0xF8, 0x20, 0x00, 0, 0},
         {0x00, 0x00, 0xE0, 0x07, 0x00, 0x04, 0, 0},
         {0xFF000000, 0xFF00FF00, 0xFF008200},
         {0xFFFFFFFF, 0xFFFF0000, 0xFF000000 | 0x04 << 8}},
        {"24bpp",
         Info(3, 2, 24, 0),
         {0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0x60, 0x50, 0x40, 0, 0, 0},
         {0x60, 0x50, 0x40, 0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0, 0, 0},
         {O | C2, O | C0, O | C1},
         {O | C0, O | C1, O | C2}},
        {"32bpp",
         Info(3, 2, 32, 0),
         {0x33, 0x22, 0x11, 0x7F, 0xCC, 0xBB, 0xAA, 0x00, 0x60, 0x50, 0x40, 0x01},
         {0x60, 0x50, 0x40, 0x00, 0x33, 0x22, 0x11, 0xFF, 0xCC, 0xBB, 0xAA, 0x80},
         {O | C2, O | C0, O | C1},
         {O | C0, O | C1, O | C2}},
        {"32bpp bitfields, red in the low byte",
         Info(3, 2, 32, 3, {0xFF, 0xFF00, 0xFF0000}),
         {0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC, 0x00, 0x40, 0x50, 0x60, 0x00},
         {0x40, 0x50, 0x60, 0x00, 0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC, 0x00},
         {O | C2, O | C0, O | C1},
         {O | C0, O | C1, O | C2}},
        {"32bpp V3 header, alpha dropped",
         InfoWithMasks(56, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         {0x33, 0x22, 0x11, 0x00, 0xCC, 0xBB, 0xAA, 0x00, 0x60, 0x50, 0x40, 0x00},
         {0x60, 0x50, 0x40, 0x00, 0x33, 0x22, 0x11, 0x00, 0xCC, 0xBB, 0xAA, 0x00},
         {O | C2, O | C0, O | C1},
         {O | C0, O | C1, O | C2}},
    };
}

// Each case is stored in both row orders from the same row bytes, so a mistake in orientation
// swaps the expected top and bottom rows.
TEST(SetDIBits, EveryDepthInBothOrientations) {
    for (const DepthCase& c : DepthCases()) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(c.name + (topDown ? " top-down" : " bottom-up"));
            Bytes info = c.info;
            Bytes bits = topDown ? c.topRow : c.bottomRow;
            const Bytes& second = topDown ? c.bottomRow : c.topRow;
            bits.insert(bits.end(), second.begin(), second.end());
            // Offset 8 of the info header is biHeight; a negative height marks the rows as stored
            // top row first.
            if (topDown) PutU32(info, 8, uint32_t(-2));
            Canvas canvas(3, 2);
            ASSERT_EQ(Transfer(canvas, info, bits), 2);
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(canvas.At(x, 0), c.expectTop[x]) << "top x=" << x;
                EXPECT_EQ(canvas.At(x, 1), c.expectBottom[x]) << "bottom x=" << x;
            }
        }
    }
}

// Rows of whole bytes followed by a partly used one, and a target narrower than the picture.
TEST(SetDIBits, PackedPixelsOfWholeAndPartBytes) {
    // Width 13 leaves a partly used last byte at every depth: 1 bit gives 1 whole byte plus 5
    // bits, 2 bits gives 3 bytes plus 2 bits, and 4 bits gives 6 bytes plus 4 bits. A target 7
    // pixels wide checks that clipping stops mid-byte.
    for (const uint16_t bpp : {1, 2, 4}) {
        for (const int32_t targetWidth : {13, 7}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits into " << targetWidth);
            const uint32_t colours = 1u << bpp;
            std::vector<uint32_t> table;
            for (uint32_t i = 0; i < colours; ++i)
                table.push_back(0x010203u * (i + 1));
            // A height of -1 makes a single top-down row. The table entries are multiples of
            // 0x010203, so every index maps to its own colour.
            const Bytes info = Info(13, -1, bpp, 0, table);
            const Bytes bits = {0xA5, 0x3C, 0x96, 0x5A, 0xF0, 0x0F, 0x81, 0x7E};
            Canvas canvas(targetWidth, 1);
            ASSERT_EQ(Transfer(canvas, info, bits), 1);
            for (int x = 0; x < targetWidth; ++x) {
                // The expected index is read most significant bits first. For example, at 2 bits
                // with x = 5, the pixel sits in byte 1 (0x3C) at a shift of 8 - 2 * 2 = 4, giving
                // (0x3C >> 4) & 3 = 3.
                const int perByte = 8 / bpp;
                const uint32_t index =
                    (bits[x / perByte] >> (8 - bpp * (x % perByte + 1))) & (colours - 1);
                EXPECT_EQ(canvas.At(x, 0), O | table[index]) << "x=" << x;
            }
        }
    }
}

// Narrow channels widen by repeating their bits. A 3-bit 101 becomes 10110110 = 0xB6, and 4-bit 8
// becomes 0x88. Wider channels keep their top eight bits: 10-bit 0x201 gives 0x80, and the 16-bit
// field 0xABCD gives 0xAB. An empty mask yields 0.
TEST(SetDIBits, ChannelsWidenByRepeatingTheirBits) {
    struct Case {
        uint32_t redMask, pixel;
        uint32_t expectRed;
    } cases[] = {
        {0x0000001F, 0x1F, 0xFF},       {0x0000001F, 0x10, 0x84},       {0x0000001F, 0x01, 0x08},
        {0x0000003F, 0x20, 0x82},       {0x0000000F, 0x08, 0x88},       {0x00000001, 0x01, 0xFF},
        {0x00000007, 0x05, 0xB6},       {0x000003FF, 0x3FF, 0xFF},      {0x000003FF, 0x201, 0x80},
        {0xFFFF0000, 0xABCD0000, 0xAB}, {0x00000000, 0xFFFFFFFF, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "mask " << c.redMask << " pixel " << c.pixel);
        // Green and blue masks are zero, so only the red channel reaches the output, and a zero
        // mask is accepted rather than rejected.
        const Bytes info = Info(1, 1, 32, 3, {c.redMask, 0, 0});
        Bytes bits(4);
        PutU32(bits, 0, c.pixel);
        Canvas canvas(1, 1);
        ASSERT_EQ(Transfer(canvas, info, bits), 1);
        // Red lands in bits 16 to 23 of the target pixel.
        EXPECT_EQ(canvas.At(0, 0), O | c.expectRed << 16);
    }
}

// Alpha survives only when keepAlpha is set and the format has an alpha source: the fourth byte of
// plain 32-bit, or a fourth mask. A 40-byte header with three masks has none, so even a kept
// result is opaque. In 4-4-4-4, 0x8123 widens each nibble to 0x88, 0x11, 0x22 and 0x33.
TEST(SetDIBits, AlphaOnlyWhenAskedAndPresent) {
    struct Case {
        std::string name;
        Bytes info;
        uint32_t pixel;
        uint32_t expectKept;
    } cases[] = {
        {"32bpp BI_RGB keeps its fourth byte", Info(1, 1, 32, 0), 0x80112233, 0x80112233},
        {"40-byte bitfields have no alpha mask", Info(1, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF}),
         0x80112233, 0xFF112233},
        {"V3 alpha mask", InfoWithMasks(56, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 1, 1),
         0x40112233, 0x40112233},
        {"V5 alpha mask", InfoWithMasks(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 1, 1),
         0x00112233, 0x00112233},
        {"four masks after a 40-byte header",
         Info(1, 1, 32, platform::kDibCompressionAlphaBitfields,
              {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         0x7F112233, 0x7F112233},
        {"16bpp 4-4-4-4", InfoWithMasks(56, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 1, 1), 0x8123,
         0x88112233},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bits(4);
        PutU32(bits, 0, c.pixel);
        for (const bool keep : {false, true}) {
            Canvas canvas(1, 1);
            ASSERT_EQ(Transfer(canvas, c.info, bits, keep), 1);
            // Without keepAlpha the expected pixel is the kept one with alpha forced to 0xFF.
            EXPECT_EQ(canvas.At(0, 0), keep ? c.expectKept : (c.expectKept | O));
        }
    }
}

// Indices past biClrUsed come out opaque black instead of being rejected. At 4 bits, 0x23 0xF1
// gives indices 2, 3, 15 and 1 against three colours.
TEST(SetDIBits, IndicesBeyondTheColourTableAreBlack) {
    struct Case {
        std::string name;
        Bytes info;
        Bytes bits;
        std::vector<uint32_t> expect;
    } cases[] = {
        {"8bpp, two colours",
         Info(4, 1, 8, 0, {C0, C1}, 2),
         {0, 1, 2, 255},
         {O | C0, O | C1, O, O}},
        {"4bpp, three colours",
         Info(4, 1, 4, 0, {C0, C1, C2}, 3),
         {0x23, 0xF1, 0, 0},
         {O | C2, O, O, O | C1}},
        {"1bpp, one colour", Info(2, 1, 1, 0, {C1}, 1), {0x40, 0, 0, 0}, {O | C1, O}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(int32_t(c.expect.size()), 1);
        ASSERT_EQ(Transfer(canvas, c.info, c.bits), 1);
        for (size_t x = 0; x < c.expect.size(); ++x)
            EXPECT_EQ(canvas.pixels[x], c.expect[x]) << x;
    }
}

// A 2 x 4 8-bit picture whose pixel values are 10 * row-from-bottom + column.
struct Tall {
    Bytes info;
    Bytes rows[4];
    Tall(bool topDown) {
        std::vector<uint32_t> palette;
        for (uint32_t i = 0; i < 256; ++i)
            palette.push_back(i);
        // The height's sign alone picks the storage order.
        info = Info(2, topDown ? -4 : 4, 8, 0, palette);
        for (int r = 0; r < 4; ++r)
            rows[r] = {uint8_t(10 * r), uint8_t(10 * r + 1), 0, 0};
    }
    // The band of rows [first, first + n) from the bottom, in storage order.
    Bytes Band(bool topDown, int first, int n) const {
        Bytes out;
        for (int i = 0; i < n; ++i) {
            // Bottom-up storage holds the lowest requested row first, and top-down storage the
            // highest, so a band's bytes match what SetDIBits reads from the given start.
            const Bytes& r = rows[topDown ? first + n - 1 - i : first + i];
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    }
};

TEST(SetDIBits, BandsCountRowsFromTheBottom) {
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const Tall tall(topDown);
        Canvas canvas(2, 4);
        // The band starts at row 1 from the bottom and holds 2 rows. On a 4-row canvas, row r from
        // the bottom lands at y = 3 - r, so rows 1 and 2 fill y = 2 and y = 1.
        ASSERT_EQ(Transfer(canvas, tall.info, tall.Band(topDown, 1, 2), false, 1, 2), 2);
        // Rows 1 and 2 from the bottom are rows 2 and 1 from the top; the rest is untouched.
        EXPECT_EQ(canvas.At(0, 0), kSentinel);
        EXPECT_EQ(canvas.At(1, 1), O | 21);
        EXPECT_EQ(canvas.At(0, 2), O | 10);
        EXPECT_EQ(canvas.At(1, 3), kSentinel);

        // More lines than the picture has above startScan: only those that exist.
        Canvas rest(2, 4);
        // Starting at row 2 of 4 leaves rows 2 and 3, which fill y = 1 and y = 0. The huge line
        // count is cut to those 2.
        EXPECT_EQ(Transfer(rest, tall.info, tall.Band(topDown, 2, 2), false, 2, 0xFFFFFFFCu), 2);
        EXPECT_EQ(rest.At(1, 0), O | 31);
        EXPECT_EQ(rest.At(0, 1), O | 20);
        EXPECT_EQ(rest.At(0, 2), kSentinel);

        Canvas none(2, 4);
        // A start equal to the height, or a line count of zero, transfers nothing and writes
        // nothing.
        EXPECT_EQ(Transfer(none, tall.info, tall.Band(topDown, 0, 4), false, 4, 1), 0);
        EXPECT_EQ(Transfer(none, tall.info, tall.Band(topDown, 0, 4), false, 0, 0), 0);
        EXPECT_EQ(none.At(0, 0), kSentinel);
    }
}

TEST(SetDIBits, PixelsOutsideTheTargetAreClipped) {
    const Tall tall(false);
    const Bytes all = tall.Band(false, 0, 4);

    Canvas small(1, 2); // the top-left corner only
    // The count is the picture rows transferred, 4, even though the target has room for only 2 of
    // them.
    EXPECT_EQ(Transfer(small, tall.info, all), 4);
    EXPECT_EQ(small.At(0, 0), O | 30);
    EXPECT_EQ(small.At(0, 1), O | 20);

    Canvas large(3, 5); // the picture sits top-left, the rest is untouched
    EXPECT_EQ(Transfer(large, tall.info, all), 4);
    EXPECT_EQ(large.At(1, 0), O | 31);
    // Row 0 from the bottom lands at y = 3 in a 5-row target, because the picture's top row aligns
    // with the target's top row.
    EXPECT_EQ(large.At(1, 3), O | 1);
    EXPECT_EQ(large.At(2, 0), kSentinel);
    EXPECT_EQ(large.At(0, 4), kSentinel);

    // A target stride wider than its rows.
    std::vector<uint32_t> wide(2 * 8, kSentinel);
    // The stride is 8 pixels but rows are 2 wide, so row 1 starts at wide[8] and entries 2 to 7 of
    // each row must stay untouched.
    const platform::PixelTarget padded{wide.data(), 8 * 4, 2, 2};
    EXPECT_EQ(platform::SetDIBits(padded, 0, 4, all.data(), all.size(), tall.info.data(),
                                  tall.info.size()),
              4);
    EXPECT_EQ(wide[0], O | 30);
    EXPECT_EQ(wide[8 + 1], O | 21);
    EXPECT_EQ(wide[2], kSentinel);
}

// Each case must return 0 and leave pixel (0, 0) untouched. Examples: 8 bits with biClrUsed 0
// implies 256 entries, 1024 bytes. Two 24-bit rows of 3 pixels need 12 + 9 = 21 bytes, so 20 falls
// short. A height of INT32_MIN has no positive counterpart. 0xF00F is not one contiguous run of
// bits.
TEST(SetDIBits, UnusableHeadersAndShortBuffersTransferNothing) {
    const Bytes rows8(8, 0); // two padded 3-pixel rows of 8 bits
    std::vector<uint32_t> table(256, C1);
    struct Case {
        std::string name;
        Bytes info;
        Bytes bits;
        size_t infoBytes = 0; // 0: all of info
    } cases[] = {
        {"header cut short", Info(3, 2, 8, 0, {C0}, 1), rows8, 39},
        {"colour table cut short", Info(3, 2, 8, 0, {C0, C1}, 2), rows8, 40 + 7},
        {"256 colours implied, 255 readable", Info(3, 2, 8, 0, std::vector<uint32_t>(255, C1)),
         rows8},
        {"bitfield masks missing", Info(3, 2, 16, 3, {0xF800, 0x07E0}), Bytes(16)},
        {"alpha mask missing", Info(3, 2, 32, 6, {0xFF0000, 0xFF00, 0xFF}), Bytes(24)},
        {"header size 41", Info(3, 2, 24, 0, {}, 0, 41), Bytes(24)},
        {"width 0", Info(0, 2, 24, 0), Bytes(24)},
        {"negative width", Info(-3, 2, 24, 0), Bytes(24)},
        {"height 0", Info(3, 0, 24, 0), Bytes(24)},
        {"most negative height", Info(3, INT32_MIN, 24, 0), Bytes(24)},
        {"7 bits per pixel", Info(3, 2, 7, 0, table), Bytes(24)},
        {"0 bits per pixel", Info(3, 2, 0, 0), Bytes(24)},
        {"run-length compression", Info(3, 2, 8, 1, table), rows8},
        {"bitfields on 24 bits", Info(3, 2, 24, 3, {0xFF0000, 0xFF00, 0xFF}), Bytes(24)},
        {"mask with a gap", Info(3, 2, 16, 3, {0xF00F, 0x07E0, 0x001F}), Bytes(16)},
        {"pixel rows one byte short", Info(3, 2, 24, 0), Bytes(12 + 8)},
        {"no pixel rows", Info(3, 2, 24, 0), Bytes()},
        {"rows beyond any buffer", Info(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), Bytes(64)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(3, 2);
        // An infoBytes of zero stands for the whole header buffer; other values pass fewer bytes
        // than Info built.
        const size_t infoBytes = c.infoBytes ? c.infoBytes : c.info.size();
        EXPECT_EQ(platform::SetDIBits(canvas.Target(), 0, 2, c.bits.data(), c.bits.size(),
                                      c.info.data(), infoBytes),
                  0);
        EXPECT_EQ(canvas.At(0, 0), kSentinel);
    }

    Canvas canvas(3, 2);
    const Bytes info = Info(3, 2, 24, 0);
    // Null bits, a null header, a target without pixels, and a stride of 8 bytes, narrower than 3
    // pixels at 4 bytes each, are all refused.
    EXPECT_EQ(platform::SetDIBits(canvas.Target(), 0, 2, nullptr, 24, info.data(), info.size()), 0);
    EXPECT_EQ(platform::SetDIBits(canvas.Target(), 0, 2, rows8.data(), 24, nullptr, 40), 0);
    const platform::PixelTarget noPixels{nullptr, 12, 3, 2};
    EXPECT_EQ(platform::SetDIBits(noPixels, 0, 2, Bytes(24).data(), 24, info.data(), info.size()),
              0);
    const platform::PixelTarget narrowStride{canvas.pixels.data(), 8, 3, 2};
    EXPECT_EQ(
        platform::SetDIBits(narrowStride, 0, 2, Bytes(24).data(), 24, info.data(), info.size()), 0);
}

TEST(SetDIBits, LastRowNeedsNoPadding) {
    // Two rows of three 24-bit pixels: 12 bytes with padding, 9 without.
    const Bytes info = Info(3, 2, 24, 0);
    Canvas canvas(3, 2);
    // The last stored row is the top row in bottom-up order, and it ends exactly at byte 21 with
    // no padding after it.
    Bytes bits(12 + 9, 0x80);
    EXPECT_EQ(Transfer(canvas, info, bits), 2);
    // Pixel (2, 0) uses the final three bytes of the buffer.
    EXPECT_EQ(canvas.At(2, 0), 0xFF808080u);
}

TEST(SetDIBits, ColourTableLongerThanTheDepthIsCappedNotRequired) {
    // biClrUsed 300 for 8 bits: 256 entries are used and only they must be readable.
    const Bytes info = Info(1, 1, 8, 0, std::vector<uint32_t>(256, C2), 300);
    Canvas canvas(1, 1);
    EXPECT_EQ(Transfer(canvas, info, Bytes{255, 0, 0, 0}), 1);
    EXPECT_EQ(canvas.At(0, 0), O | C2);
}

// Rows read one at a time, as a downscale reads them: the pixels of the transfer, and the stored
// bytes themselves where they already are blue, green, red.
TEST(DibRows, EachRowAsTheTransferConvertsIt) {
    for (const DepthCase& c : DepthCases()) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(c.name + (topDown ? " top-down" : " bottom-up"));
            Bytes info = c.info;
            Bytes bits = topDown ? c.topRow : c.bottomRow;
            const Bytes& second = topDown ? c.bottomRow : c.topRow;
            bits.insert(bits.end(), second.begin(), second.end());
            if (topDown) PutU32(info, 8, uint32_t(-2));
            platform::DibRows rows;
            // DibRows takes the same start, line count, bits and header as SetDIBits, but converts
            // one row at a time on request.
            ASSERT_TRUE(
                rows.Open(0, 0xFFFFFFFFu, bits.data(), bits.size(), info.data(), info.size()));
            EXPECT_EQ(rows.Width(), 3);
            EXPECT_EQ(rows.Height(), 2u);
            for (uint64_t y = 0; y < 2; ++y) {
                std::vector<uint32_t> row(3, kSentinel);
                // ReadRow counts rows from the top, like the canvas, whatever the storage order.
                ASSERT_TRUE(rows.ReadRow(y, row.data(), 3));
                EXPECT_EQ(row, y == 0 ? c.expectTop : c.expectBottom);
            }
            EXPECT_FALSE(rows.ReadRow(2, nullptr, 3));
            // Among these cases only plain 24-bit rows are already blue, green, red bytes in
            // storage, so only they expose StoredRow. It returns the top row's 9 stored bytes
            // whichever order the file uses.
            const bool bgr = c.name == "24bpp";
            EXPECT_EQ(rows.StoredAsBgr(), bgr);
            if (bgr) {
                EXPECT_EQ(std::memcmp(rows.StoredRow(0), c.topRow.data(), 9), 0);
            }
        }
    }
}

TEST(DibRows, OnlyTheBandsRowsAreThere) {
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const Tall tall(topDown);
        const Bytes band = tall.Band(topDown, 1, 2);
        platform::DibRows rows;
        // Open takes the band from row 1 from the bottom, 2 rows; Height stays the picture's 4
        // while BandRows is 2.
        ASSERT_TRUE(rows.Open(1, 2, band.data(), band.size(), tall.info.data(), tall.info.size()));
        EXPECT_EQ(rows.BandRows(), 2u);
        uint32_t pixel = kSentinel;
        // Rows 1 and 2 from the bottom are rows 2 and 1 from the top.
        EXPECT_FALSE(rows.ReadRow(0, &pixel, 1));
        EXPECT_TRUE(rows.ReadRow(1, &pixel, 1));
        EXPECT_EQ(pixel, O | 20);
        EXPECT_TRUE(rows.ReadRow(2, &pixel, 1));
        EXPECT_EQ(pixel, O | 10);
        EXPECT_FALSE(rows.ReadRow(3, &pixel, 1));
        EXPECT_EQ(rows.StoredRow(3), nullptr);
        // A buffer short of the band's rows opens nothing.
        EXPECT_FALSE(
            rows.Open(1, 2, band.data(), band.size() - 4, tall.info.data(), tall.info.size()));
        // After the failed Open, rows from the earlier successful one are no longer readable.
        EXPECT_FALSE(rows.ReadRow(1, &pixel, 1));
    }
}

} // namespace
