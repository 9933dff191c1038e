// Builds small metafiles in memory: a header and records, little-endian.
#pragma once

#include "imageio/metafile/document.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace metafile_test {

// Bytes collects a file in memory. Every setter appends to data and returns *this, so writes chain
// in call order, as in Bytes().U16(1).U32(2).
class Bytes {
public:
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // The low byte goes first: U16(0x1234) appends 0x34 and then 0x12.
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    // A 32-bit value is two 16-bit halves, low half first. U32(0x00010002) appends 02 00 01 00.
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // The float's bit pattern is copied unchanged through memcpy and written as a 32-bit word,
    // with no conversion of the value.
    Bytes& F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    // Appends exactly s.size() bytes and no terminator. Callers that need a fixed width pad the
    // string first, as Font does.
    Bytes& Raw(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // Left public so Wmf, Emf and the tests can splice and patch the bytes directly.
    std::vector<uint8_t> data;
};

// A WMF: placeable header with the given bounds and units, then records of 16-bit words.
class Wmf {
public:
    // The defaults give a 100 x 100 bounding box at 96 units per inch. With placeable false, Build
    // writes no placeable header and starts at the standard header.
    explicit Wmf(int16_t right = 100, int16_t bottom = 100, uint16_t inch = 96,
                 bool placeable = true)
        : right_(right), bottom_(bottom), inch_(inch), placeable_(placeable) {}
    // Parameters as the file stores them (last-first).
    Wmf& Record(uint16_t function, std::initializer_list<int16_t> words) {
        Bytes r;
        // The record size is in 16-bit words. It counts 2 words for the size itself and 1 for the
        // function, plus one per parameter: the four words of Rectangle give 7.
        r.U32(static_cast<uint32_t>(3 + words.size())).U16(function);
        for (int16_t w : words)
            r.I16(w);
        records_.insert(records_.end(), r.data.begin(), r.data.end());
        return *this;
    }
    Wmf& RawRecord(uint16_t function, const std::vector<uint8_t>& params) {
        Bytes r;
        r.U32(static_cast<uint32_t>(3 + (params.size() + 1) / 2)).U16(function);
        r.data.insert(r.data.end(), params.begin(), params.end());
        if (params.size() % 2) r.U8(0);
        records_.insert(records_.end(), r.data.begin(), r.data.end());
        return *this;
    }
    // The width goes in the first word of a point whose second word is 0. The COLORREF follows
    // split low word first: kRefBlue 0xFF0000 gives 0x0000 and then 0x00FF.
    Wmf& Pen(uint16_t style, int16_t width, uint32_t color) {
        return Record(0x02FA,
                      {int16_t(style), width, 0, int16_t(color & 0xFFFF), int16_t(color >> 16)});
    }
    Wmf& Brush(uint16_t style, uint32_t color, uint16_t hatch = 0) {
        return Record(0x02FC, {int16_t(style), int16_t(color & 0xFFFF), int16_t(color >> 16),
                               int16_t(hatch)});
    }
    // Select and Delete both take an index into the object table. Objects are numbered by
    // creation, not by these calls.
    Wmf& Select(uint16_t index) { return Record(0x012D, {int16_t(index)}); }
    Wmf& Delete(uint16_t index) { return Record(0x01F0, {int16_t(index)}); }
    // The words are written reversed to match the last-first order: Rectangle(20, 20, 80, 60)
    // writes 60, 80, 20, 20.
    Wmf& Rectangle(int16_t l, int16_t t, int16_t r, int16_t b) {
        return Record(0x041B, {b, r, t, l});
    }
    // The parameters are five 16-bit fields, eight single bytes with charset in the fourth, and a
    // face name padded or cut to 32 bytes: 50 bytes, or 25 words, for a record size of 28.
    Wmf& Font(int16_t height, uint8_t charset, const std::string& face, int16_t escapement = 0) {
        Bytes p;
        p.I16(height).I16(0).I16(escapement).I16(0).I16(400);
        p.U8(0).U8(0).U8(0).U8(charset).U8(0).U8(0).U8(0).U8(0);
        std::string name = face;
        name.resize(32, '\0');
        p.Raw(name);
        return RawRecord(0x02FB, p.data);
    }

    // Build lays out the optional placeable header, the 9-word standard header, the records, and a
    // 3-word closing record, in that order.
    std::vector<uint8_t> Build() const {
        Bytes out;
        if (placeable_) {
            Bytes h;
            // The fields are the key value, a zero handle, the bounds left = top = 0 up to right_
            // and bottom_, the units per inch, and a zero reserved word. That is 20 bytes before
            // the checksum.
            h.U32(0x9AC6CDD7).U16(0).I16(0).I16(0).I16(right_).I16(bottom_).U16(inch_).U32(0);
            uint16_t sum = 0;
            // The checksum XORs the ten little-endian words of those 20 bytes. It is appended as
            // an eleventh word, so the standard header starts at byte 22.
            for (size_t i = 0; i < h.data.size(); i += 2)
                sum ^= uint16_t(h.data[i] | (h.data[i + 1] << 8));
            h.U16(sum);
            out.data = h.data;
        }
        // records_ holds whole words only, since Record and RawRecord pad. One Rectangle (14
        // bytes, 7 words) gives a file size of 9 + 7 + 3 = 19 words.
        const uint32_t words = static_cast<uint32_t>(9 + records_.size() / 2 + 3);
        out.U16(1).U16(9).U16(0x0300).U32(words).U16(objects).U32(0).U16(0);
        out.data.insert(out.data.end(), records_.begin(), records_.end());
        out.U32(3).U16(0); // end of file
        return out.data;
    }

    // objects is written into the header as the object table size. Tests may change it before
    // Build; the default of 8 makes slot 7 a valid but empty slot.
    uint16_t objects = 8;

private:
    int16_t right_, bottom_;
    uint16_t inch_;
    bool placeable_;
    std::vector<uint8_t> records_;
};

// An EMF with a frame of the given size in pixels of a 96-dpi reference device.
class Emf {
public:
    // width and height are pixels of the 96-dpi reference device. They set both the inclusive
    // bounds and the frame.
    explicit Emf(int width = 100, int height = 100) : width_(width), height_(height) {}
    // The size field counts the 8-byte type and size prefix plus the parameters. count_ feeds the
    // record count in the header.
    Emf& Record(uint32_t type, const Bytes& params) {
        Bytes r;
        r.U32(type).U32(static_cast<uint32_t>(8 + params.data.size()));
        records_.insert(records_.end(), r.data.begin(), r.data.end());
        records_.insert(records_.end(), params.data.begin(), params.data.end());
        ++count_;
        return *this;
    }
    Emf& Ints(uint32_t type, std::initializer_list<int32_t> values) {
        Bytes p;
        for (int32_t v : values)
            p.I32(v);
        return Record(type, p);
    }
    std::vector<uint8_t> Build() const {
        // Reference device of exactly 96 pixels per inch: 960 px over 254 mm.
        Bytes h;
        // The frame is in hundredths of a millimetre: 100 px gives 100 * 2540 / 96 = 2645.83,
        // truncated to 2645.
        const int frameW = static_cast<int>(width_ * 2540 / 96.0);
        const int frameH = static_cast<int>(height_ * 2540 / 96.0);
        h.U32(1).U32(88);
        // The bounds are inclusive, so a 100-pixel picture spans 0 to 99.
        h.I32(0).I32(0).I32(width_ - 1).I32(height_ - 1);
        h.I32(0).I32(0).I32(frameW).I32(frameH);
        h.U32(0x464D4520).U32(0x10000);
        // The total size in bytes is the 88-byte header, the records and the 20-byte closing
        // record. The record count adds 2 for the header and that closing record.
        const uint32_t total = static_cast<uint32_t>(88 + records_.size() + 20);
        h.U32(total).U32(count_ + 2).U16(16).U16(0).U32(0).U32(0).U32(0);
        h.I32(960).I32(960).I32(254).I32(254);
        h.data.insert(h.data.end(), records_.begin(), records_.end());
        // The closing record has type 14 and size 20. Its last field repeats the size 20.
        h.U32(14).U32(20).U32(0).U32(0).U32(20); // end of file
        return h.data;
    }

private:
    int width_, height_;
    uint32_t count_ = 0;
    std::vector<uint8_t> records_;
};

// Plays `file` into a white image of the given size.
inline QImage Render(const std::vector<uint8_t>& file, int width = 100, int height = 100) {
    // The background is filled white so untouched pixels read as kWhite.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    imageio::metafile::Document doc;
    // A file that fails to load yields a null QImage, which CheckDrawCase asserts against.
    if (imageio::metafile::Document::Load(file, doc) != imageio::metafile::LoadStatus::Ok)
        return {};
    QPainter painter(&image);
    // Playing into the whole image rectangle scales the picture to width x height.
    doc.Play(painter, QRectF(0, 0, width, height));
    // The painter is ended before the image is returned, so nothing is still pending on it.
    painter.end();
    return image;
}

// The alpha byte is masked off because Format_RGB32 stores 0xFF there, while the k colour
// constants carry none.
inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// One drawing case of a table: a metafile and the colours expected at some pixels.
struct Probe {
    int x, y;
    QRgb color;
};

struct DrawCase {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<Probe> probes;
};

// Renders the case and checks every probe, each channel within `tolerance` levels.
inline void CheckDrawCase(const DrawCase& c, int tolerance = 0) {
    const QImage image = Render(c.file);
    ASSERT_FALSE(image.isNull()) << c.name;
    // Each channel is compared separately. With the default tolerance of 0 this is exact equality.
    auto near = [tolerance](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance &&
               std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    for (const Probe& p : c.probes)
        EXPECT_PRED2(near, Pixel(image, p.x, p.y), p.color)
            << c.name << " at " << p.x << "," << p.y;
}

// These are 0xRRGGBB values without alpha, matching what Pixel returns.
inline constexpr QRgb kWhite = 0xFFFFFF;
inline constexpr QRgb kBlack = 0x000000;
inline constexpr QRgb kRed = 0xFF0000;
inline constexpr QRgb kBlue = 0x0000FF;
// COLORREF values (0x00BBGGRR).
inline constexpr uint32_t kRefRed = 0x0000FF;
// COLORREF keeps red in the low byte, so file colours are the reverse of QRgb: kRefBlue in a file
// renders as kBlue.
inline constexpr uint32_t kRefBlue = 0xFF0000;

} // namespace metafile_test
