/*
 * Builds complete example files in PIC, MAG, ICO, WMF and EMF formats as byte vectors. The bitmap
 * writers take an indexed picture whose indices select entries of a palette. The metafile writers
 * take filled shapes whose points are 16-bit values. Bit-packed streams go through a BitWriter and
 * fixed fields through the PutBe/PutLe helpers. The MAG, ICO, WMF and EMF writers build their
 * payload before the header, because header fields carry the payload's sizes, offsets or counts.
 */
#include "tests/examples/example_writers.h"

#include <stdexcept>

#include "tests/support/bit_writer.h"

namespace examples {

using testsupport::BitWriter;
using testsupport::PutBe16;
using testsupport::PutLe16;
using testsupport::PutLe32;
using testsupport::PutText;

namespace {

// PIC's length code: k one bits, a zero, then k + 1 bits of v; length = v + 2^(k+1) - 1.
void PutPicLength(BitWriter& bits, uint32_t length) {
    unsigned k = 0;
    // Picks the smallest k whose codes reach the length, since k ones cover lengths up to 2^(k+2)
    // - 2. For length 5, k = 0 covers only 1..2 and k = 1 covers 3..6, so 5 is written as 1, 0,
    // then v = 2 in two bits.
    while (length > (2u << (k + 1)) - 2)
        ++k;
    for (unsigned i = 0; i < k; ++i)
        bits.PutBit(true);
    bits.PutBit(false);
    bits.Put(length - ((2u << k) - 1), k + 1);
}

// Each channel keeps its top five bits, so 255 becomes 31, and palette colours that differ only in
// their low three bits get the same code.
uint16_t Pic15Bit(const Rgb& c) { // GGGGG RRRRR BBBBB
    return uint16_t((c.g >> 3) << 10 | (c.r >> 3) << 5 | (c.b >> 3));
}

// Red goes in the low byte and blue in the third, the layout of a Windows COLORREF.
uint32_t ColourRef(const Rgb& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

} // namespace

std::vector<uint8_t> WritePic(const IndexedPicture& picture, const Palette& palette) {
    std::vector<uint8_t> file;
    PutText(file, "PICZorvane example");
    file.insert(file.end(), {0x1A, 0x00, 0x00, 0x00}); // end of comment, reserved, X68000 type
    PutBe16(file, 15);
    PutBe16(file, uint32_t(picture.width));
    PutBe16(file, uint32_t(picture.height));
    BitWriter bits;
    // The run before the first pixel has colour 0.
    uint16_t running = 0;
    int64_t lastChange = -1;
    const int64_t total = int64_t(picture.indices.size());
    for (int64_t i = 0; i < total; ++i) {
        const uint16_t colour = Pic15Bit(palette[picture.indices[size_t(i)]]);
        // Runs are compared after the reduction to 15 bits, so neighbouring colours that reduce
        // alike join one run.
        if (colour == running) continue;
        // Each length counts from the previous change, with the first measured from -1. For A, A,
        // B with A nonzero, length 1 precedes A, length 2 precedes B, and the final length is 1.
        // An all-zero picture writes only total + 1.
        PutPicLength(bits, uint32_t(i - lastChange));
        bits.PutBit(false); // a new colour, not one from the cache
        bits.Put(colour, 15);
        bits.PutBit(false); // no chain
        running = colour;
        lastChange = i;
    }
    PutPicLength(bits, uint32_t(total - lastChange)); // runs to the end
    testsupport::Append(file, bits.bytes());
    return file;
}

std::vector<uint8_t> WriteMag(const IndexedPicture& picture, const Palette& palette) {
    // Each flag A bit covers four bytes, eight pixels, of a row.
    if (picture.width % 8) throw std::invalid_argument("MAG width must be a multiple of 8");
    // kDx counts two-byte words, hence 2 * kDx below. Nibble 0 has no reference position and means
    // the two bytes are stored literally.
    static constexpr int kDx[16] = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    static constexpr int kDy[16] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};
    const int bytesPerRow = picture.width / 2;
    std::vector<uint8_t> rows(size_t(bytesPerRow) * picture.height);
    // Two 4-bit indices per byte, with the left pixel in the high nibble.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; x += 2)
            rows[size_t(y) * bytesPerRow + x / 2] =
                uint8_t(picture.at(x, y) << 4 | picture.at(x + 1, y));
    auto word = [&](int y, int column) { // two bytes at a byte column
        const size_t at = size_t(y) * bytesPerRow + column;
        return uint16_t(rows[at] << 8 | rows[at + 1]);
    };
    BitWriter flagA;
    std::vector<uint8_t> flagB, pixels;
    std::vector<uint8_t> previous(size_t(bytesPerRow / 4), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int f = 0; f < bytesPerRow / 4; ++f) {
            uint8_t action = 0;
            for (int half = 0; half < 2; ++half) {
                const int column = f * 4 + half * 2;
                int nibble = 0;
                // Takes the first of positions 1..15 that lies inside the picture and holds the
                // same four pixels, so the table order decides which match wins.
                for (int n = 1; n < 16 && !nibble; ++n)
                    if (y >= kDy[n] && column >= 2 * kDx[n] &&
                        word(y - kDy[n], column - 2 * kDx[n]) == word(y, column))
                        nibble = n;
                if (!nibble) {
                    pixels.push_back(rows[size_t(y) * bytesPerRow + column]);
                    pixels.push_back(rows[size_t(y) * bytesPerRow + column + 1]);
                }
                // The first half lands in the high nibble.
                action = uint8_t(action << 4 | nibble);
            }
            // Each action byte is compared with the one in the same column of the row above, which
            // is zero for the first row. Only a change sets a flag A bit and stores the XOR in
            // flag B, so a repeated row costs one bit per flag.
            flagA.PutBit(action != previous[size_t(f)]);
            if (action != previous[size_t(f)]) flagB.push_back(action ^ previous[size_t(f)]);
            previous[size_t(f)] = action;
        }
    }
    std::vector<uint8_t> file;
    PutText(file, "MAKI02  ZORVZorvane example     \x1A");
    // Offsets count from the header start: 32 header bytes plus 16 palette entries of three bytes
    // each, which assumes the palette holds exactly 16 colours.
    const uint32_t flagAOffset = 32 + 16 * 3;
    const uint32_t flagBOffset = flagAOffset + uint32_t(flagA.bytes().size());
    const uint32_t pixelOffset = flagBOffset + uint32_t(flagB.size());
    file.insert(file.end(), {0x00, 0x00, 0x00, 0x00}); // header start, machine, flags, 16 colours
    // End coordinates are inclusive, hence width - 1 and height - 1.
    for (const int v : {0, 0, picture.width - 1, picture.height - 1})
        PutLe16(file, uint32_t(v));
    for (const uint32_t v :
         {flagAOffset, flagBOffset, uint32_t(flagB.size()), pixelOffset, uint32_t(pixels.size())})
        PutLe32(file, v);
    // Palette entries are stored green, red, blue.
    for (const Rgb& c : palette)
        file.insert(file.end(), {c.g, c.r, c.b});
    testsupport::Append(file, flagA.bytes());
    testsupport::Append(file, flagB);
    testsupport::Append(file, pixels);
    return file;
}

std::vector<uint8_t> WriteIco(const IndexedPicture& picture, const Palette& palette,
                              const std::vector<bool>& opaque) {
    const int w = picture.width, h = picture.height;
    // Rows pad to four bytes. For w = 32, a colour row is (128 + 31) / 32 * 4 = 16 bytes and a
    // mask row is 4.
    const size_t colourRow = size_t((w * 4 + 31) / 32 * 4), maskRow = size_t((w + 31) / 32 * 4);
    std::vector<uint8_t> dib;
    // The height is doubled because the colour rows are followed by the mask rows.
    for (const uint32_t v : {40u, uint32_t(w), uint32_t(2 * h)})
        PutLe32(dib, v);
    PutLe16(dib, 1);
    PutLe16(dib, 4);
    for (const uint32_t v : {0u, uint32_t((colourRow + maskRow) * h), 0u, 0u, 16u, 0u})
        PutLe32(dib, v);
    for (const Rgb& c : palette)
        dib.insert(dib.end(), {c.b, c.g, c.r, 0});
    for (int y = h - 1; y >= 0; --y) { // bottom row first
        std::vector<uint8_t> row(colourRow, 0);
        // A transparent pixel keeps index 0 in the colour rows and gets a set bit in the mask.
        for (int x = 0; x < w; ++x)
            if (opaque[size_t(y) * w + x])
                row[size_t(x / 2)] |= uint8_t(picture.at(x, y) << (x % 2 ? 0 : 4));
        testsupport::Append(dib, row);
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int x = 0; x < w; ++x)
            if (!opaque[size_t(y) * w + x]) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        testsupport::Append(dib, row);
    }
    std::vector<uint8_t> file;
    for (const uint32_t v : {0u, 1u, 1u})
        PutLe16(file, v);
    file.insert(file.end(), {uint8_t(w), uint8_t(h), 16, 0});
    PutLe16(file, 1);
    PutLe16(file, 4);
    PutLe32(file, uint32_t(dib.size()));
    // 22 is the 6-byte directory header plus one 16-byte entry, which is where the DIB starts.
    PutLe32(file, 22);
    testsupport::Append(file, dib);
    return file;
}

std::vector<uint8_t> WriteWmf(int width, int height, const std::vector<Shape>& shapes) {
    std::vector<uint8_t> records;
    uint32_t largest = 0;
    // WMF record sizes count 16-bit words: two for the size, one for the function, then the
    // parameters. The largest size feeds the header's maximum-record field.
    auto record = [&](uint16_t function, const std::vector<int16_t>& words) {
        PutLe32(records, uint32_t(3 + words.size()));
        PutLe16(records, function);
        for (const int16_t w : words)
            PutLe16(records, uint16_t(w));
        largest = std::max(largest, uint32_t(3 + words.size()));
    };
    record(0x02FA, {5, 0, 0, 0, 0}); // a null pen in object 0: no outlines
    record(0x012D, {0});
    for (const Shape& s : shapes) {
        const uint32_t colour = ColourRef(s.colour);
        record(0x02FC, {0, int16_t(colour & 0xFFFF), int16_t(colour >> 16), 0}); // object 1
        record(0x012D, {1});
        const int16_t* p = s.points;
        if (s.kind == Shape::Triangle)
            record(0x0324, {3, p[0], p[1], p[2], p[3], p[4], p[5]});
        else // parameters stored last first
            record(s.kind == Shape::Rectangle ? 0x041B : 0x0418, {p[3], p[2], p[1], p[0]});
        // Deleting brush 1 after each shape frees its slot, so the next shape's brush takes index
        // 1 again and the header's object count of 2 holds.
        record(0x01F0, {1});
    }
    record(0x0000, {});
    std::vector<uint8_t> file;
    // Placeable header: bounds in units of 96 an inch, then its checksum.
    std::vector<uint8_t> placeable;
    PutLe32(placeable, 0x9AC6CDD7);
    for (const uint32_t v : {0u, 0u, 0u, uint32_t(width), uint32_t(height), 96u})
        PutLe16(placeable, v);
    PutLe32(placeable, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (size_t i = 0; i < placeable.size(); i += 2)
        sum ^= uint16_t(placeable[i] | placeable[i + 1] << 8);
    PutLe16(placeable, sum);
    testsupport::Append(file, placeable);
    for (const uint32_t v : {1u, 9u, 0x300u})
        PutLe16(file, v);
    // The size is counted in words: the 9-word header plus the records, without the placeable
    // header.
    PutLe32(file, uint32_t(9 + records.size() / 2));
    PutLe16(file, 2); // objects: the pen and one brush at a time
    PutLe32(file, largest);
    PutLe16(file, 0);
    testsupport::Append(file, records);
    return file;
}

std::vector<uint8_t> WriteEmf(int width, int height, const std::vector<Shape>& shapes) {
    std::vector<uint8_t> records;
    uint32_t count = 0;
    auto record = [&](uint32_t type, const std::vector<int32_t>& values,
                      const std::vector<int16_t>& shorts = {}) {
        PutLe32(records, type);
        // EMF record sizes count bytes: 8 for the type and size, then the payload.
        PutLe32(records, uint32_t(8 + 4 * values.size() + 2 * shorts.size()));
        for (const int32_t v : values)
            PutLe32(records, uint32_t(v));
        for (const int16_t v : shorts)
            PutLe16(records, uint16_t(v));
        ++count;
    };
    record(38, {1, 5, 0, 0, 0}); // CREATEPEN: a null pen in object 1
    record(37, {1});
    for (const Shape& s : shapes) {
        record(39, {2, 0, int32_t(ColourRef(s.colour)), 0}); // CREATEBRUSHINDIRECT in object 2
        record(37, {2});
        const int16_t* p = s.points;
        if (s.kind == Shape::Triangle)
            record(86, {0, 0, width, height, 3}, {p[0], p[1], p[2], p[3], p[4], p[5]}); // POLYGON16
        else
            record(s.kind == Shape::Rectangle ? 43 : 42, {p[0], p[1], p[2], p[3]});
        record(40, {2}); // DELETEOBJECT
    }
    // The 20 repeats this record's own size, 8 + 3 * 4.
    record(14, {0, 0, 20}); // EOF: no palette
    std::vector<uint8_t> file;
    // For a width of 160 this gives 160 * 2540 / 96 = 4233 hundredths of a millimetre, rounded
    // down by integer division.
    const int32_t frameW = width * 2540 / 96, frameH = height * 2540 / 96; // 0.01 mm
    // The 88-byte header is these fourteen values, two 16-bit fields and seven more values. Its
    // record count adds one for the header itself.
    for (const int32_t v : {1, 88, 0, 0, width - 1, height - 1, 0, 0, frameW, frameH, 0x464D4520,
                            0x10000, int32_t(88 + records.size()), int32_t(count + 1)})
        PutLe32(file, uint32_t(v));
    PutLe16(file, 3); // handles: the table's unused slot 0, the pen, the brush
    PutLe16(file, 0);
    for (const int32_t v : {0, 0, 0, 960, 960, 254, 254}) // 960 pixels to 254 mm: 96 an inch
        PutLe32(file, uint32_t(v));
    testsupport::Append(file, records);
    return file;
}

} // namespace examples
