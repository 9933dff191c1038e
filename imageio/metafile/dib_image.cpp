/*
 * Turns a bitmap header and its pixel rows into a QImage by parsing and checking the header into a
 * DibFormat, then handing the rows to platform::SetDIBits. ReadFormat is the one place that checks
 * size, depth and compression, and both public functions go through it. DecodeDib rewrites headers
 * that use three-byte or two-byte colour tables into a 40-byte header with four-byte entries
 * before the transfer. DecodePackedDib splits one contiguous block into header-with-table and
 * rows, using the same table size, and then calls DecodeDib. Any rejection yields a null QImage.
 */
#include "imageio/metafile/dib_image.h"

#include "imageio/metafile/byte_reader.h"
#include "imageio/metafile/limits.h"
#include "platform/dib.h"
#include "platform/dib_layout.h"

#include <cstring>
#include <optional>

namespace imageio::metafile {
namespace {

constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

// The header facts the decoder needs. The height is stored positive, and the row order is kept in
// topDown.
struct DibFormat {
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorCount = 0;  // colour-table entries
    uint32_t entryBytes = 4;  // 3 for the core header
    // Where the colour table starts. It follows the header, and comes after the masks when a
    // 40-byte header uses bit fields.
    uint32_t tableOffset = 0; // from the start of the header
    bool topDown = false;
};

// Accepts either the 12-byte core header or a header of at least 40 bytes that fits inside `info`.
// The width must be positive and the height non-zero. A height of -100 becomes 100 with topDown
// set.
std::optional<DibFormat> ReadFormat(std::span<const uint8_t> info, bool paletteIndices) {
    ByteReader in(info);
    DibFormat f;
    const uint32_t headerBytes = in.U32();
    if (headerBytes == kCoreHeaderBytes) {
        f.width = in.U16();
        f.height = in.U16();
        in.Skip(2);
        f.bitCount = in.U16();
        f.entryBytes = 3;
    } else if (headerBytes >= kInfoHeaderBytes && headerBytes <= info.size()) {
        f.width = in.I32();
        f.height = in.I32();
        in.Skip(2);
        f.bitCount = in.U16();
        f.compression = in.U32();
        in.Skip(12);
        f.colorCount = in.U32();
    } else {
        return std::nullopt;
    }
    // Ok() catches a span too short to hold the core fields. INT32_MIN is refused because negating
    // it overflows.
    if (!in.Ok() || f.width <= 0 || f.height == 0 || f.height == INT32_MIN) return std::nullopt;
    f.topDown = f.height < 0;
    if (f.topDown) f.height = -f.height;
    // The product is taken in 64 bits so that, for example, 70000 × 70000 cannot wrap before it is
    // compared with the limit.
    if (uint64_t(f.width) * uint64_t(f.height) > kMaxBitmapPixels) return std::nullopt;
    switch (f.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
        // Indexed depths get a table of at most 2^bitCount entries. A count of zero or an
        // oversized count means the full table: at 4 bits, a colorCount of 0 or of 20 both give
        // 16.
        if (f.colorCount == 0 || f.colorCount > (1u << f.bitCount)) f.colorCount = 1u << f.bitCount;
        break;
    case 16:
    case 24:
    case 32:
        // Direct-colour depths carry no colour table here.
        f.colorCount = 0;
        break;
    default:
        return std::nullopt;
    }
    const bool masked = f.compression == DIB_COMPRESSION_BITFIELDS ||
                        f.compression == platform::kDibCompressionAlphaBitfields;
    // Only uncompressed data is accepted, or bit-field masks at 16 or 32 bits.
    if (f.compression != DIB_COMPRESSION_RGB && !(masked && (f.bitCount == 16 || f.bitCount == 32)))
        return std::nullopt;
    f.tableOffset = headerBytes;
    // With a plain 40-byte header the masks follow it (three words for bit fields, four for alpha
    // bit fields), so the table starts after them. Larger headers hold the masks inside
    // themselves.
    if (masked && headerBytes == kInfoHeaderBytes)
        f.tableOffset += f.compression == DIB_COMPRESSION_BITFIELDS ? 12 : 16;
    // Palette-index tables hold two bytes per entry, whichever header was read.
    if (paletteIndices) f.entryBytes = 2;
    return f;
}

// For example, 256 entries × 4 bytes = 1024. The count is at most 256 and the entry size at most
// 4, so the product stays small.
uint32_t TableBytes(const DibFormat& f) {
    return f.colorCount * f.entryBytes;
}

} // namespace

QImage DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits,
                 bool paletteIndices) {
    const std::optional<DibFormat> format = ReadFormat(info, paletteIndices);
    if (!format) return {};
    const DibFormat& f = *format;
    // The colour table must lie wholly inside `info`. The sum is taken in 64 bits so it cannot
    // wrap.
    if (uint64_t(f.tableOffset) + TableBytes(f) > info.size()) return {};

    // The transfer takes a 40-byte header with a table of four-byte colours: rewrite the old
    // 12-byte header, and turn palette indices (a palette we do not have) into grey levels.
    std::vector<uint8_t> rewritten;
    std::span<const uint8_t> header = info;
    // Entries of 3 bytes (core header) or 2 bytes (indices) force a rewritten header. A header of
    // 40 bytes or more with four-byte entries is passed through unchanged.
    if (f.entryBytes != 4) {
        rewritten.resize(kInfoHeaderBytes + size_t(f.colorCount) * 4);
        DibInfoHeader h{};
        h.biSize = kInfoHeaderBytes;
        h.biWidth = f.width;
        h.biHeight = f.topDown ? -f.height : f.height;
        h.biPlanes = 1;
        h.biBitCount = f.bitCount;
        h.biCompression = DIB_COMPRESSION_RGB;
        h.biClrUsed = f.colorCount;
        std::memcpy(rewritten.data(), &h, sizeof h);
        ByteReader colors(info, f.tableOffset);
        for (uint32_t i = 0; i < f.colorCount; ++i) {
            uint8_t* quad = rewritten.data() + kInfoHeaderBytes + 4 * i;
            if (paletteIndices) {
                // Only the low byte of each index becomes the grey level: index 0x0105 gives grey
                // 5.
                quad[0] = quad[1] = quad[2] = static_cast<uint8_t>(colors.U16());
            } else {
                // The three bytes of a core entry are copied in order into the first three bytes
                // of the quad. The fourth byte stays zero from resize().
                quad[0] = colors.U8();
                quad[1] = colors.U8();
                quad[2] = colors.U8();
            }
        }
        header = rewritten;
    }

    // A 32-bit format is what lets bits() be viewed as uint32_t pixels in rows bytesPerLine()
    // bytes apart.
    QImage image(f.width, f.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const platform::PixelTarget target{reinterpret_cast<uint32_t*>(image.bits()),
                                       static_cast<size_t>(image.bytesPerLine()), f.width,
                                       f.height};
    const int rows = platform::SetDIBits(target, 0, static_cast<uint32_t>(f.height), bits.data(),
                                         bits.size(), header.data(), header.size());
    // SetDIBits reports how many rows it transferred. Zero or a negative result rejects the whole
    // image.
    if (rows <= 0) return {};
    return image;
}

QImage DecodePackedDib(std::span<const uint8_t> dib, bool paletteIndices) {
    const std::optional<DibFormat> format = ReadFormat(dib, paletteIndices);
    if (!format) return {};
    // The rows begin right after the header and colour table. For an 8-bit bitmap with a 40-byte
    // header and 256 four-byte entries, that is 40 + 1024 = 1064.
    const uint64_t bitsStart = uint64_t(format->tableOffset) + TableBytes(*format);
    if (bitsStart > dib.size()) return {};
    return DecodeDib(dib.first(static_cast<size_t>(bitsStart)), dib.subspan(bitsStart),
                     paletteIndices);
}

} // namespace imageio::metafile
