// The PNG writer and the indexed copy of a delivered DIB: what is written reads back with the
// same palette, indices and colours, and a failed write leaves nothing behind.
#include "tests/tools/zorvane-decode/png_reader.h"
#include "tools/zorvane-decode/indexed_dib.h"
#include "tools/zorvane-decode/png_writer.h"

#include "platform/dib_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using decodetest::ReadStoredPng;
using decodetool::IndexedDib;

// Each test gets its own folder under the system temp directory, named with the process id.
// TearDown removes it with everything in it, so FilesInFolder counts only what the current test
// left behind.
class PngWriterTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zorvane-png-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // Counts only the entries directly in the folder, without recursing. The failed-write test
    // uses it to prove that no temporary file stays next to the target.
    size_t FilesInFolder() const {
        return size_t(std::distance(std::filesystem::directory_iterator(folder_),
                                    std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder_;
};

// A DIB as a plug-in delivers it: header, colour table, rows padded to four bytes.
struct TestDib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
};

// The header's biClrUsed and the number of table quads are set separately, so a test can make a
// table shorter than the bit depth allows or cut it short. Indices are packed most significant
// bits first. For example, at 2 bits x = 5 lands in byte 1 with shift 8 - 2*(1+1) = 4.
TestDib MakeDib(int width, int height, int bitDepth, uint32_t coloursUsed, uint32_t tableEntries,
                const std::function<unsigned(int x, int y)>& indexAt, uint32_t compression = 0) {
    DibInfoHeader header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bitDepth);
    header.biCompression = compression;
    header.biClrUsed = coloursUsed;
    TestDib dib;
    dib.info.resize(sizeof header + tableEntries * 4);
    std::memcpy(dib.info.data(), &header, sizeof header);
    // Entry i gets blue i*7, green 255-i and red i*3+1. Green alone differs for every i up to 255,
    // so a palette read back in the wrong order or channel order cannot match.
    for (uint32_t i = 0; i < tableEntries; ++i) { // blue, green, red: distinct per entry
        dib.info[sizeof header + i * 4] = uint8_t(i * 7);
        dib.info[sizeof header + i * 4 + 1] = uint8_t(255 - i);
        dib.info[sizeof header + i * 4 + 2] = uint8_t(i * 3 + 1);
    }
    const int rows = std::abs(height);
    // Rows are rounded up to four bytes. For example, 13 pixels at 1 bit need 2 bytes, so the
    // stride is 4.
    const size_t stride = DibRowStride(uint32_t(width), uint32_t(bitDepth));
    dib.bits.assign(stride * rows, 0);
    for (int y = 0; y < rows; ++y) {
        // A positive height stores rows bottom-up, so picture row y goes to stored row rows-1-y. A
        // negative height stores them top-down in picture order.
        const size_t stored = height > 0 ? size_t(rows - 1 - y) : size_t(y); // from the top
        for (int x = 0; x < width; ++x) {
            const int perByte = 8 / bitDepth;
            const int shift = 8 - bitDepth * (x % perByte + 1);
            dib.bits[stored * stride + x / perByte] |= uint8_t(indexAt(x, y) << shift);
        }
    }
    return dib;
}

TEST_F(PngWriterTest, IndexedPicturesKeepTheirPaletteAndIndices) {
    struct Case {
        int width, height, bitDepth;
        uint32_t coloursUsed, tableEntries;
    };
    // The cases cover all four indexed depths and both row orders (negative heights). Two cases
    // use fewer colours than the depth allows (11 of 16 and 200 of 256). Widths such as 13, 9 and
    // 17 leave the last byte of a row partly used.
    const Case cases[] = {
        {13, 7, 1, 0, 2},  {9, -5, 2, 0, 4},    {17, 6, 4, 0, 16},
        {5, 3, 4, 11, 11}, {31, -9, 8, 0, 256}, {8, 8, 8, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bitDepth);
        // With biClrUsed at 0 the full 1 << bitDepth colours count. The PNG palette must then hold
        // exactly that many entries: 11 for the 5x3 case, 256 for the 31x-9 case.
        const unsigned colours = c.coloursUsed ? c.coloursUsed : 1u << c.bitDepth;
        // Taking the result modulo colours keeps every index inside the table, so this test never
        // reaches the black fill for out-of-range indices.
        const auto indexAt = [&](int x, int y) { return unsigned(x * 5 + y * 3) % colours; };
        const TestDib dib =
            MakeDib(c.width, c.height, c.bitDepth, c.coloursUsed, c.tableEntries, indexAt);
        const auto copy =
            IndexedDib::Copy(dib.info.data(), dib.info.size(), dib.bits.data(), dib.bits.size());
        ASSERT_TRUE(copy);
        std::string error;
        ASSERT_TRUE(decodetool::WriteIndexedPng(Path("i.png"), copy->Picture(), error)) << error;

        // The reader returns the packed rows as stored, without expanding the palette. Index
        // therefore compares the stored indices themselves, not colours that two different
        // palettes could share.
        const auto png = ReadStoredPng(Path("i.png"));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bitDepth, c.bitDepth);
        EXPECT_EQ(png.width, uint32_t(c.width));
        EXPECT_EQ(png.height, uint32_t(std::abs(c.height)));
        ASSERT_EQ(png.palette.size(), colours);
        for (unsigned i = 0; i < colours; ++i) {
            // A DIB quad holds blue, green, red in that order, while a PNG palette entry is red,
            // green, blue. The comparison crosses the channels accordingly.
            const uint8_t* quad = dib.info.data() + sizeof(DibInfoHeader) + i * 4;
            EXPECT_EQ(png.palette[i].red, quad[2]) << i;
            EXPECT_EQ(png.palette[i].green, quad[1]) << i;
            EXPECT_EQ(png.palette[i].blue, quad[0]) << i;
        }
        // PNG rows run top to bottom. The indices match indexAt for both positive and negative
        // heights, which shows the copy undoes the bottom-up order.
        for (int y = 0; y < std::abs(c.height); ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(png.Index(uint32_t(x), uint32_t(y)), indexAt(x, y)) << x << "," << y;
    }
}

// Only four colours are declared but pixel (3,1) holds index 9. The copy's palette grows to ten
// entries, enough to reach index 9, and entries 4 to 9 are black. The written PNG keeps the index
// 9 itself rather than remapping it.
TEST_F(PngWriterTest, IndexBeyondTheTableIsBlackAsTheTransferShowsIt) {
    // Four colours used of a 4-bit picture, and a pixel with index 9.
    const TestDib dib =
        MakeDib(4, 2, 4, 4, 4, [](int x, int y) { return x == 3 && y == 1 ? 9 : x; });
    const auto copy =
        IndexedDib::Copy(dib.info.data(), dib.info.size(), dib.bits.data(), dib.bits.size());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Palette().size(), 10u);
    for (size_t i = 4; i < 10; ++i) {
        EXPECT_EQ(copy->Palette()[i].red, 0);
        EXPECT_EQ(copy->Palette()[i].green, 0);
        EXPECT_EQ(copy->Palette()[i].blue, 0);
    }
    std::string error;
    ASSERT_TRUE(decodetool::WriteIndexedPng(Path("b.png"), copy->Picture(), error)) << error;
    EXPECT_EQ(ReadStoredPng(Path("b.png")).Index(3, 1), 9u);
}

TEST_F(PngWriterTest, OnlyWholeUncompressedIndexedDibsAreCopied) {
    // Passes explicit byte counts so that each case can shorten the header, the table or the pixel
    // data independently.
    const auto copyOf = [](const TestDib& dib, size_t infoBytes, size_t bitsBytes) {
        return IndexedDib::Copy(dib.info.data(), infoBytes, dib.bits.data(), bitsBytes);
    };
    const auto zero = [](int, int) { return 0u; };
    const TestDib good = MakeDib(6, 4, 8, 0, 256, zero);
    EXPECT_TRUE(copyOf(good, good.info.size(), good.bits.size()));
    // The last row needs no padding, as in the transfer.
    EXPECT_TRUE(copyOf(good, good.info.size(), good.bits.size() - 2));
    EXPECT_FALSE(copyOf(good, good.info.size(), good.bits.size() - 3));
    // Removing four bytes drops the last of the 256 quads the table needs.
    EXPECT_FALSE(copyOf(good, good.info.size() - 4, good.bits.size())) << "short colour table";
    EXPECT_FALSE(copyOf(good, 20, good.bits.size()));
    const TestDib rle = MakeDib(6, 4, 8, 0, 256, zero, DIB_COMPRESSION_RLE8);
    EXPECT_FALSE(copyOf(rle, rle.info.size(), rle.bits.size()));
    TestDib direct = good;
    // Raising the depth to 24 bits makes the picture direct colour. It is refused even with a byte
    // count large enough for that depth.
    direct.info[14] = 24; // biBitCount
    EXPECT_FALSE(copyOf(direct, direct.info.size(), direct.bits.size() * 3));
    EXPECT_FALSE(IndexedDib::Copy(nullptr, 0, good.bits.data(), good.bits.size()));
}

// Format_RGB32 carries no alpha and is written as colour type RGB. Format_ARGB32 with alpha 50+x
// is written as RGBA. The stored rows are compared byte by byte: three bytes per pixel (red,
// green, blue), or four with alpha last.
TEST_F(PngWriterTest, RgbPicturesHaveAlphaOnlyWhenTheyCarryIt) {
    QImage opaque(3, 2, QImage::Format_RGB32);
    QImage translucent(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            opaque.setPixel(x, y, qRgb(x * 80, y * 100, 7));
            translucent.setPixel(x, y, qRgba(x * 80, y * 100, 7, 50 + x));
        }
    }
    std::string error;
    ASSERT_TRUE(decodetool::WriteRgbPng(Path("o.png"), opaque, error)) << error;
    ASSERT_TRUE(decodetool::WriteRgbPng(Path("t.png"), translucent, error)) << error;
    const auto rgb = ReadStoredPng(Path("o.png"));
    const auto rgba = ReadStoredPng(Path("t.png"));
    ASSERT_TRUE(rgb.ok && rgba.ok);
    EXPECT_EQ(rgb.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(rgba.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = rgb.rows[y].data() + x * 3;
            EXPECT_EQ(qRgb(p[0], p[1], p[2]), opaque.pixel(x, y));
            const uint8_t* q = rgba.rows[y].data() + x * 4;
            EXPECT_EQ(qRgba(q[0], q[1], q[2], q[3]), translucent.pixel(x, y));
        }
    }
}

TEST_F(PngWriterTest, AFailedWriteLeavesNothingAndSpoilsNothing) {
    std::string error;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The folder "missing" does not exist, so the write fails, and the error text must name the
    // path it tried.
    EXPECT_FALSE(decodetool::WriteRgbPng(Path("missing/x.png"), image, error));
    EXPECT_NE(error.find("missing/x.png"), std::string::npos) << error;

    // An existing file stays as it was when the new picture cannot be written.
    std::ofstream(Path("keep.png")) << "precious";
    // The fields in order are width, height, bit depth, palette and row callback. This picture's
    // callback yields no row data. The second picture offers three palette entries, more than one
    // bit can index.
    decodetool::IndexedPicture wrong{2, 2, 4, {}, [](int) { return nullptr; }};
    error.clear();
    EXPECT_FALSE(decodetool::WriteIndexedPng(Path("keep.png"), wrong, error));
    EXPECT_FALSE(error.empty());
    const uint8_t row[1] = {0};
    decodetool::IndexedPicture tooManyColours{2, 1, 1, std::vector<decodetool::PaletteEntry>(3),
                                              [&](int) { return row; }};
    EXPECT_FALSE(decodetool::WriteIndexedPng(Path("keep.png"), tooManyColours, error));
    // Reading with >> stops at whitespace, which "precious" does not contain. The whole old
    // content must come back unchanged, and keep.png must be the folder's only file.
    std::ifstream in(Path("keep.png"));
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left";
}

} // namespace
