/*
 * Reads BMP files and bare DIBs into a QImage. ReadBmp checks the 'BM' signature and the 14-byte
 * file header, then hands off to ReadDibAt, which parses the header (ParseHeader) and classifies
 * its compression (Classify). ReadDibAt then applies the size limits and places the bitfield
 * masks, colour table and pixel rows against the buffer's length. Embedded PNG and JPEG data goes
 * to DecodeEmbedded. Other pictures get a canonical 40-byte header plus table words and go through
 * platform::SetDIBits; run-length data is first expanded to 8-bit indices. Icon masks, the alpha
 * decision, sRGB conversion and SettleFormat finish the picture. PNG decoding runs on libpng with
 * a setjmp error path.
 */
#include "imageio/bmp_reader.h"

#include <QtGlobal>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "imageio/bmp_profile.h"
#include "platform/byte_order.h"
#include "platform/dib.h"
#include "platform/dib_layout.h"

namespace imageio {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kShortestOs2HeaderBytes = 16;
constexpr uint32_t kLongestOs2HeaderBytes = 64;
constexpr uint32_t kMaxHeaderBytes = 4096; // a larger unknown header is read as its first 40 bytes
// Caps the number of colour entries a header may declare before anything is allocated.
constexpr uint32_t kMaxColourEntries = 65536;
// The bitfield masks start right after the 40 bytes of the basic header fields, whether they lie
// inside a longer header or follow a 40-byte one.
constexpr size_t kMasksOffset = 40;
constexpr uint32_t kCompressionJpeg = 4; // RLE24 with an OS/2 header
constexpr uint32_t kCompressionPng = 5;
constexpr uint32_t kCompressionAlphaBitfields = platform::kDibCompressionAlphaBitfields;
constexpr uint64_t kMaxDeflateRatio = 1100; // output bytes per input byte, with some room
// An upper bound on any single PNG chunk buffer, 16 MiB, whatever the data's length.
constexpr size_t kMaxPngChunkBytes = size_t(16) << 20;

using Bytes = std::span<const uint8_t>;
using platform::LittleEndian16;
using platform::LittleEndian32;

// Stores the text when a reason string was given and returns the status, so a caller can write
// `return Fail(...)` directly.
ReadStatus Fail(ReadStatus status, std::string* reason, const char* text) {
    if (reason) *reason = text;
    return status;
}

// The information header, whatever its variant, in the fields of the 40-byte one.
struct Header {
    // The header's declared length; the colour table's start is counted from it.
    uint32_t size = 0;
    bool core = false; // 12 bytes, 3-byte colour entries
    bool os2 = false;  // 16..64 bytes
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};

// Header sizes are accepted as exactly 12 (core) or 16 to 4096. Within that range, 40, 52 and 56,
// and anything above 64, are read as Windows layouts; every other size from 16 to 64 is treated as
// OS/2, for example 64. Fields a short header lacks stay 0, so a 16-byte header reads as
// uncompressed with no declared colour count.
ReadStatus ParseHeader(Bytes b, size_t at, Header& h, std::string* reason) {
    if (b.size() < at + 4)
        return Fail(ReadStatus::Truncated, reason, "the file ends before its header");
    h.size = LittleEndian32(&b[at]);
    if (h.size == kCoreHeaderBytes) {
        h.core = true;
    } else if (h.size < kShortestOs2HeaderBytes || h.size > kMaxHeaderBytes) {
        return Fail(ReadStatus::Invalid, reason, "unknown information header size");
    } else {
        h.os2 = h.size <= kLongestOs2HeaderBytes && h.size != 40 && h.size != 52 && h.size != 56;
    }
    // Cannot wrap: the check above guarantees at + 4 <= b.size().
    if (b.size() - at < h.size)
        return Fail(ReadStatus::Truncated, reason, "the file ends inside the information header");
    if (h.core) {
        // Core headers hold unsigned 16-bit sizes, so the width and height read here are never
        // negative.
        h.width = LittleEndian16(&b[at + 4]);
        h.height = LittleEndian16(&b[at + 6]);
        h.planes = LittleEndian16(&b[at + 8]);
        h.bitsPerPixel = LittleEndian16(&b[at + 10]);
        return ReadStatus::Ok;
    }
    h.width = int32_t(LittleEndian32(&b[at + 4]));
    h.height = int32_t(LittleEndian32(&b[at + 8]));
    h.planes = LittleEndian16(&b[at + 12]);
    h.bitsPerPixel = LittleEndian16(&b[at + 14]);
    if (h.size >= 20) h.compression = LittleEndian32(&b[at + 16]);
    if (h.size >= 24) h.sizeImage = LittleEndian32(&b[at + 20]);
    if (h.size >= 36) h.clrUsed = LittleEndian32(&b[at + 32]);
    return ReadStatus::Ok;
}

enum class Kind { Indexed, Direct, Bitfields, Rle8, Rle4, Jpeg, Png };

// Decides how the pixel data is read, from the compression code and the bit depth. Compression
// codes 3 and 6 (bitfields) and 4 are refused with an OS/2 header, where those codes carry other
// encodings; 5 is refused with an OS/2 header as well. JPEG and PNG data is not checked against
// the bit depth.
ReadStatus Classify(const Header& h, Kind& kind, std::string* reason) {
    const uint16_t bpp = h.bitsPerPixel;
    const bool indexedDepth = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
    switch (h.compression) {
    case DIB_COMPRESSION_RGB:
        if (indexedDepth)
            kind = Kind::Indexed;
        else if (bpp == 16 || bpp == 24 || bpp == 32)
            kind = Kind::Direct;
        else
            return Fail(ReadStatus::Invalid, reason, "unsupported bits per pixel");
        return ReadStatus::Ok;
    case DIB_COMPRESSION_RLE8:
        if (bpp != 8) return Fail(ReadStatus::Invalid, reason, "RLE8 needs 8 bits per pixel");
        kind = Kind::Rle8;
        return ReadStatus::Ok;
    case DIB_COMPRESSION_RLE4:
        if (bpp != 4) return Fail(ReadStatus::Invalid, reason, "RLE4 needs 4 bits per pixel");
        kind = Kind::Rle4;
        return ReadStatus::Ok;
    case DIB_COMPRESSION_BITFIELDS:
    case kCompressionAlphaBitfields:
        if (h.os2) return Fail(ReadStatus::Invalid, reason, "unsupported OS/2 Huffman compression");
        if (bpp != 16 && bpp != 32)
            return Fail(ReadStatus::Invalid, reason, "bitfields need 16 or 32 bits per pixel");
        kind = Kind::Bitfields;
        return ReadStatus::Ok;
    case kCompressionJpeg:
        if (h.os2) return Fail(ReadStatus::Invalid, reason, "unsupported OS/2 RLE24 compression");
        kind = Kind::Jpeg;
        return ReadStatus::Ok;
    case kCompressionPng:
        if (h.os2) return Fail(ReadStatus::Invalid, reason, "unknown compression");
        kind = Kind::Png;
        return ReadStatus::Ok;
    default:
        return Fail(ReadStatus::Invalid, reason, "unknown compression");
    }
}

// What the pixel transfer needs: a 40-byte header and a full colour table or four masks.
struct Canonical {
    // Holds a DibInfoHeader followed by 4-byte words: colour entries for indexed data, masks for
    // bitfields.
    std::vector<uint8_t> info;
    DibInfoHeader* header() { return reinterpret_cast<DibInfoHeader*>(info.data()); }
};

// The buffer is zero-filled, so table words that are never written read as 0. A negative biHeight
// marks the rows as top-down.
Canonical MakeCanonical(int32_t width, int32_t rows, bool topDown, uint16_t bpp,
                        uint32_t compression, size_t tableWords) {
    Canonical c;
    c.info.assign(sizeof(DibInfoHeader) + 4 * tableWords, 0);
    DibInfoHeader h{};
    h.biSize = sizeof(DibInfoHeader);
    h.biWidth = width;
    h.biHeight = topDown ? -rows : rows;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = compression;
    // biClrUsed is set only for uncompressed indexed data; for bitfields the words are masks, not
    // colours. Example: 4 bits per pixel with 16 table words gives biClrUsed 16; run-length data
    // passes 256.
    h.biClrUsed = compression == DIB_COMPRESSION_RGB && bpp <= 8 ? uint32_t(tableWords) : 0;
    std::memcpy(c.info.data(), &h, sizeof h);
    return c;
}

// index counts 4-byte words after the header; the word is copied in native byte order.
void PutWord(Canonical& c, size_t index, uint32_t word) {
    std::memcpy(c.info.data() + sizeof(DibInfoHeader) + 4 * index, &word, 4);
}

// Writes rows from scan 0 through the image's height, and succeeds only when SetDIBits reports
// that every one of those rows was written.
bool Transfer(QImage& image, const Canonical& c, Bytes rows, bool keepAlpha) {
    const platform::PixelTarget target{reinterpret_cast<uint32_t*>(image.bits()),
                                       size_t(image.bytesPerLine()), image.width(), image.height()};
    return platform::SetDIBits(target, 0, uint32_t(image.height()), rows.data(), rows.size(),
                               c.info.data(), c.info.size(), keepAlpha) == image.height();
}

// Run-length data expanded into 8-bit indices, bottom row first. Pixels the stream never
// writes (skipped by a delta or an early end of line) keep index 0.
ReadStatus ExpandRle(Bytes data, bool rle4, int32_t width, int32_t rows, std::vector<uint8_t>& out,
                     size_t stride, std::string* reason) {
    // p is the read position. x and y are 64-bit, so repeated deltas cannot overflow them. Row y =
    // 0 of out is the bottom row.
    size_t p = 0;
    int64_t x = 0, y = 0;
    auto put = [&](uint8_t index) {
        // Pixels beyond the width or below the last row are dropped rather than wrapped, but x
        // still advances, so the rest of the run stays aligned.
        if (x < width && y < rows) out[size_t(y) * stride + size_t(x)] = index;
        ++x;
    };
    // A delta that moves y past the last row ends decoding just as the end-of-line escape would.
    while (y < rows) {
        // p never passes data.size(): every advance is either checked first or clamped, so this
        // subtraction cannot wrap.
        if (data.size() - p < 2)
            return Fail(ReadStatus::Truncated, reason, "the run-length data ends early");
        const uint8_t count = data[p], value = data[p + 1];
        p += 2;
        // An encoded run repeats value count times. For RLE4 it alternates the high and low
        // nibble: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(rle4 ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return ReadStatus::Ok;
        // Moves right by the first byte and up by the second; rows count from the bottom here.
        case 2: // delta
            if (data.size() - p < 2)
                return Fail(ReadStatus::Truncated, reason, "the run-length data ends early");
            x += data[p];
            y += data[p + 1];
            p += 2;
            break;
        default: { // literal pixels, padded to a whole number of 16-bit words
            // RLE4 packs two indices per byte. Example: value 5 needs 3 bytes and, padded to a
            // whole word, advances p by 4. RLE8 with value 3 also advances by 4.
            const size_t bytes = rle4 ? (value + 1u) / 2u : value;
            if (data.size() - p < bytes)
                return Fail(ReadStatus::Truncated, reason, "the run-length data ends early");
            for (int i = 0; i < value; ++i) {
                const uint8_t b = data[p + (rle4 ? i / 2 : i)];
                put(rle4 ? uint8_t((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            // The min lets the data end without its padding byte.
            p += std::min(data.size() - p, (bytes + 1) & ~size_t(1));
        }
        }
    }
    return ReadStatus::Ok;
}

// Format_ARGB32 when some pixel is not opaque, else Format_RGB32 (same bytes, alpha 0xFF).
void SettleFormat(QImage& image) {
    // Returns at the first pixel whose alpha is not 0xFF, leaving Format_ARGB32. Otherwise the
    // bytes are kept and only the format label changes.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] >> 24) != 0xFF) return;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

// True when any alpha byte is non-zero. This tells whether a decoded alpha channel carries
// anything at all.
bool AnyAlpha(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] >> 24) != 0) return true;
    }
    return false;
}

void MakeOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
}

// The icon's AND mask: a set bit makes the pixel transparent.
void ApplyMask(QImage& image, Bytes mask, size_t stride) {
    // Mask rows are stored bottom first, so mask row r lands on image row rows - 1 - r. Bit 7 of
    // each byte is the leftmost pixel: x = 10 reads byte 1 with a shift of 5. A clear bit forces
    // alpha to 0xFF, whatever the transfer left there.
    const int rows = image.height();
    for (int r = 0; r < rows; ++r) {
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(rows - 1 - r));
        const uint8_t* src = mask.data() + size_t(r) * stride;
        for (int x = 0; x < image.width(); ++x) {
            if ((src[x / 8] >> (7 - x % 8)) & 1)
                dst[x] &= 0x00FFFFFFu;
            else
                dst[x] |= 0xFF000000u;
        }
    }
}

// Brings embedded pictures to one of the two formats this reader returns.
QImage Settled(QImage image) {
    if (image.isNull()) return image;
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
    return image;
}

// Reads the DIB whose information header starts at `at`. `offBits` is the file header's
// pixel-data offset (counted from the start of `b`), or 0 when there is none.
ReadStatus ReadDibAt(Bytes b, size_t at, uint32_t offBits, const DibOptions& options, QImage& out,
                     std::string* reason) {
    Header h;
    if (const ReadStatus s = ParseHeader(b, at, h, reason); s != ReadStatus::Ok) return s;
    Kind kind;
    if (const ReadStatus s = Classify(h, kind, reason); s != ReadStatus::Ok) return s;
    // Only a plane count of 1 is accepted.
    if (h.planes != 1) return Fail(ReadStatus::Invalid, reason, "planes must be 1");
    // Icon images may only be uncompressed or bitfields; they cannot be run-length, PNG or JPEG
    // DIBs.
    if (options.iconMask && kind != Kind::Indexed && kind != Kind::Direct &&
        kind != Kind::Bitfields)
        return Fail(ReadStatus::Invalid, reason, "icon images are not compressed");
    // INT32_MIN is refused together with zero sizes and negative widths.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return Fail(ReadStatus::Invalid, reason, "width or height is zero or negative");
    const bool topDown = h.height < 0;
    int64_t rows = topDown ? -int64_t(h.height) : h.height;
    // An icon's height covers the colour rows and the mask rows, so it is halved: 64 gives 32
    // rows, and an odd 65 also gives 32. Top-down icons are refused.
    if (options.iconMask) {
        if (topDown || rows < 2) return Fail(ReadStatus::Invalid, reason, "bad icon height");
        rows /= 2;
    }
    // All size limits are applied before any allocation.
    if (h.width > kMaxImageSide || rows > kMaxImageSide ||
        uint64_t(h.width) * uint64_t(rows) > kMaxImagePixels)
        return Fail(ReadStatus::Invalid, reason, "the picture is too large");
    const bool rle = kind == Kind::Rle4 || kind == Kind::Rle8;
    if (topDown && rle)
        return Fail(ReadStatus::Invalid, reason, "run-length pictures cannot be top-down");
    // Run-length data gets a tighter limit, because a few escape bytes can cover any area.
    if (rle && uint64_t(h.width) * uint64_t(rows) > kMaxRunLengthPixels)
        return Fail(ReadStatus::Invalid, reason, "the run-length picture is too large");

    // Masks: inside headers of 52 bytes and more, after a 40-byte one.
    uint32_t masks[4] = {};
    size_t tableStart = at + h.size;
    if (kind == Kind::Bitfields) {
        // Four masks are read when the compression asks for alpha or when the header is long
        // enough to hold an alpha mask. A 40-byte header with three masks gives masksEnd = at +
        // 52, which becomes the table start. A 108-byte header keeps its table start at at + 108.
        const bool alphaMask = h.compression == kCompressionAlphaBitfields || h.size >= 56;
        const size_t masksEnd = at + kMasksOffset + (alphaMask ? 16 : 12);
        if (b.size() < masksEnd)
            return Fail(ReadStatus::Truncated, reason, "the file ends inside the bitfield masks");
        for (int i = 0; i < (alphaMask ? 4 : 3); ++i)
            masks[i] = LittleEndian32(&b[at + kMasksOffset + 4 * i]);
        tableStart = std::max(tableStart, masksEnd);
    }

    // The colour table: what the header declares, unless the pixel data begins inside it.
    const size_t entryBytes = h.core ? 3 : 4;
    // Indexed depths need 1 << bpp entries, for example 16 for 4 bits; direct colour needs 0.
    const uint32_t depthEntries = h.bitsPerPixel <= 8 ? 1u << h.bitsPerPixel : 0;
    // Core headers carry no colour count, so they always have a full table. A clrUsed of 0 also
    // means a full table.
    uint64_t declared = h.core ? depthEntries : (h.clrUsed ? h.clrUsed : depthEntries);
    if (declared > kMaxColourEntries) {
        if (depthEntries) return Fail(ReadStatus::Invalid, reason, "the colour table is too large");
        declared = 0; // an optional table of a direct-colour picture: not needed
    }
    // Example: at = 14, a 40-byte header and 16 four-byte entries give tableStart 54 and tableEnd
    // 118.
    const size_t tableEnd = tableStart + size_t(declared) * entryBytes;
    size_t dataOffset = tableEnd;
    uint64_t available = declared;
    // A usable file-header offset marks where the pixels start, and the table is cut to the
    // entries that fit before it. Example: tableStart 54 and offBits 118 leave 16 entries. ReadDib
    // passes 0, which never qualifies, so there the rows follow the table.
    if (offBits >= tableStart && offBits < b.size()) {
        dataOffset = offBits;
        available = std::min<uint64_t>(declared, (offBits - tableStart) / entryBytes);
    }
    // Entries beyond the depth are never copied; direct colour copies none.
    const uint32_t used = uint32_t(std::min<uint64_t>(available, depthEntries));
    // Only the entries that will be copied must be present in the file.
    if ((b.size() - std::min(b.size(), tableStart)) / entryBytes < used)
        return Fail(ReadStatus::Truncated, reason, "the file ends inside the colour table");

    if (kind == Kind::Jpeg || kind == Kind::Png) {
        if (dataOffset >= b.size())
            return Fail(ReadStatus::Truncated, reason, "the embedded picture is missing");
        Bytes data = b.subspan(dataOffset);
        // A non-zero sizeImage smaller than the remaining data trims trailing bytes off the
        // embedded picture.
        if (h.sizeImage != 0 && h.sizeImage < data.size()) data = data.first(h.sizeImage);
        QImage image = Settled(DecodeEmbedded(data, kind == Kind::Png ? "PNG" : "JPEG"));
        if (image.isNull())
            return Fail(ReadStatus::Invalid, reason, "the embedded picture does not decode");
        out = std::move(image);
        return ReadStatus::Ok;
    }

    // Run-length data is expanded to 8-bit indices, so the stride and the transfer use 8 bits per
    // pixel even for RLE4.
    const uint16_t bpp = rle ? 8 : h.bitsPerPixel;
    const uint64_t stride = DibRowStride(uint32_t(h.width), bpp);
    Bytes rowData;
    std::vector<uint8_t> expanded;
    if (rle) {
        // Clamping gives an empty span, which ExpandRle reports as truncated.
        if (dataOffset > b.size()) dataOffset = b.size();
        expanded.assign(size_t(stride * uint64_t(rows)), 0);
        const ReadStatus s = ExpandRle(b.subspan(dataOffset), kind == Kind::Rle4, h.width,
                                       int32_t(rows), expanded, size_t(stride), reason);
        if (s != ReadStatus::Ok) return s;
        rowData = expanded;
    } else {
        // The last row need not include its padding. Example: width 3 at 24 bits needs 9 bytes for
        // that row, not a full stride.
        const uint64_t lastRow = (uint64_t(h.width) * bpp + 7) / 8;
        const uint64_t needed = stride * uint64_t(rows - 1) + lastRow;
        auto fits = [&](size_t offset) {
            return offset <= b.size() && b.size() - offset >= needed;
        };
        if (!fits(dataOffset)) {
            // A pixel-data offset beyond the file: the rows may follow the colour table.
            if (offBits >= b.size() && fits(tableEnd))
                dataOffset = tableEnd;
            else
                return Fail(ReadStatus::Truncated, reason, "the pixel data ends early");
        }
        rowData = b.subspan(dataOffset, size_t(needed));
    }

    // The canonical header for the transfer.
    Canonical canonical;
    bool alphaDecoded = false;
    // The alpha compression code and the fourth word are used only when the alpha mask is
    // non-zero.
    if (kind == Kind::Bitfields) {
        const bool alpha = masks[3] != 0;
        canonical =
            MakeCanonical(h.width, int32_t(rows), topDown, bpp,
                          alpha ? kCompressionAlphaBitfields : uint32_t(DIB_COMPRESSION_BITFIELDS),
                          alpha ? 4 : 3);
        for (int i = 0; i < (alpha ? 4 : 3); ++i)
            PutWord(canonical, i, masks[i]);
        alphaDecoded = alpha;
    } else if (kind == Kind::Direct) {
        canonical = MakeCanonical(h.width, int32_t(rows), topDown, bpp, DIB_COMPRESSION_RGB, 0);
        // For uncompressed 32-bit data, the alpha bytes are kept only for icons.
        alphaDecoded = options.iconMask && bpp == 32;
    } else {
        // Run-length indices are 8-bit, so the canonical table always has 256 words; entries the
        // file lacks stay 0.
        const size_t entries = rle ? 256 : depthEntries;
        canonical =
            MakeCanonical(h.width, int32_t(rows), topDown, bpp, DIB_COMPRESSION_RGB, entries);
        for (uint32_t i = 0; i < used; ++i) {
            const uint8_t* q = b.data() + tableStart + i * entryBytes;
            // Each file entry is stored as B, G, R and becomes the word 0x00RRGGBB. The fourth
            // byte of a 4-byte entry is not used.
            PutWord(canonical, i, uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
        }
    }

    QImage image(h.width, int(rows), QImage::Format_ARGB32);
    if (image.isNull())
        return Fail(ReadStatus::Invalid, reason, "not enough memory for the picture");
    if (!Transfer(image, canonical, rowData, alphaDecoded))
        return Fail(ReadStatus::Invalid, reason, "the pixel rows could not be transferred");

    if (options.iconMask) {
        // A 32-bit icon with alpha uses it; every other one its AND mask.
        if (!(alphaDecoded && AnyAlpha(image))) {
            const uint64_t maskStride = DibRowStride(uint32_t(h.width), 1);
            const size_t maskOffset = dataOffset + size_t(stride * uint64_t(rows));
            const uint64_t maskBytes = maskStride * uint64_t(rows);
            if (maskOffset > b.size() || b.size() - maskOffset < maskBytes)
                return Fail(ReadStatus::Truncated, reason, "the file ends inside the icon's mask");
            ApplyMask(image, b.subspan(maskOffset, size_t(maskBytes)), size_t(maskStride));
        }
    } else if (alphaDecoded && !AnyAlpha(image)) {
        MakeOpaque(image); // an alpha mask whose every value is 0 means the writer kept none
    }
    // EmbeddedProfile finds no profile for headers shorter than version 5, and ConvertToSrgb then
    // leaves the picture unchanged.
    ConvertToSrgb(image, EmbeddedProfile(b, at));
    SettleFormat(image);
    out = std::move(image);
    return ReadStatus::Ok;
}

// Qt's decoders report broken data on the message log; a reader stays silent.
QtMessageHandler g_previousHandler = nullptr;
// Discards every message.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// PNG goes through libpng directly: Qt leaves libpng's default error handler in place, which
// prints to stderr.
struct PngJob {
    // data is the input bytes. position is the read cursor that PngRead advances. rows points into
    // image's scanlines for png_read_image.
    Bytes data;
    size_t position = 0;
    QImage image;
    std::vector<png_bytep> rows;
};

// A short read calls png_error, which reaches PngError and jumps back to RunPng's setjmp.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->data.size() - job->position < count) png_error(png, "truncated");
    std::memcpy(out, job->data.data() + job->position, count);
    job->position += count;
}
// Never returns to libpng: it jumps to the setjmp in RunPng, which then returns false.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
// Warnings are dropped.
void PngWarning(png_structp, png_const_charp) {}

// Everything that may jump back lives in `job`, outside this frame.
bool RunPng(png_structp png, png_infop info, PngJob& job) {
    // After a longjmp from PngError, setjmp returns non-zero here and the decode fails.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &job, PngRead);
    // libpng refuses widths or heights beyond the side limit.
    png_set_user_limits(png, uint32_t(kMaxImageSide), uint32_t(kMaxImageSide));
    // A chunk's buffer (and a decompressed text or profile) may not grow beyond what the data
    // could hold: a forged length would otherwise allocate gigabytes.
    png_set_chunk_malloc_max(
        png, std::min<size_t>(kMaxPngChunkBytes, job.data.size() * kMaxDeflateRatio));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The total pixel count is checked before any buffer is allocated.
    if (uint64_t(width) * height > kMaxImagePixels) return false;
    // Deflate packs at most about 1032 bytes into one: a picture that its data cannot hold is
    // refused before its pixels are allocated.
    const uint64_t filteredBytes = uint64_t(height) * (png_get_rowbytes(png, info) + 1);
    if (filteredBytes / kMaxDeflateRatio > job.data.size()) return false;
    // These transforms yield 8-bit B, G, R plus alpha, with 0xFF filled in where the source has no
    // alpha. That is Format_ARGB32's byte order on a little-endian machine.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms, each pixel must be exactly 4 bytes.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
    job.image = QImage(int(width), int(height), QImage::Format_ARGB32);
    if (job.image.isNull()) return false;
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = job.image.scanLine(int(y));
    png_read_image(png, job.rows.data());
    return true;
}

// libpng allocates a chunk's claimed length before reading it; a forged length in a small file
// must not cost gigabytes. Every chunk up to IEND (or the end of the data) must fit.
bool PngChunksFit(Bytes data) {
    // Each chunk's length must fit in the bytes that follow its 8-byte length and type. The CRC
    // after the data is not required to be present.
    constexpr size_t kSignatureBytes = 8, kChunkOverhead = 12; // length, type, CRC
    size_t p = kSignatureBytes;
    while (data.size() - p >= 8) {
        const uint32_t length = platform::BigEndian32(&data[p]);
        if (length > data.size() - p - 8) return false;
        if (std::memcmp(data.data() + p + 4, "IEND", 4) == 0) return true;
        // The min keeps p from running past the end; the loop stops once fewer than 8 bytes
        // remain.
        p += std::min(data.size() - p, size_t(length) + kChunkOverhead);
    }
    return true;
}

QImage DecodePng(Bytes data) {
    // The 8 bytes cover the signature's length; the signature itself is not compared here.
    if (data.size() < 8 || !PngChunksFit(data)) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    PngJob job;
    job.data = data;
    const bool ok = info != nullptr && RunPng(png, info, job);
    // Frees the structures on success and on failure alike.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok ? job.image : QImage();
}

} // namespace

QImage DecodeEmbedded(std::span<const uint8_t> data, const char* format) {
    // QImage::fromData takes an int length, so larger inputs are refused along with empty ones.
    if (data.empty() || data.size() > size_t(INT32_MAX)) return {};
    QImage image;
    if (std::strcmp(format, "PNG") == 0) {
        image = DecodePng(data);
    } else {
        g_previousHandler = qInstallMessageHandler(DropMessage);
        image = QImage::fromData(data.data(), int(data.size()), format);
        qInstallMessageHandler(g_previousHandler);
    }
    // The side limit is applied again to the decoded result, whatever the decoder allowed.
    if (!image.isNull() && (image.width() > kMaxImageSide || image.height() > kMaxImageSide))
        return {};
    return image;
}

ReadStatus ReadDib(std::span<const uint8_t> dib, const DibOptions& options, QImage& out,
                   std::string* reason) {
    // The header starts at 0 and there is no pixel offset, so the rows follow the colour table.
    return ReadDibAt(dib, 0, 0, options, out, reason);
}

ReadStatus ReadBmp(std::span<const uint8_t> file, QImage& out, std::string* reason) {
    if (file.empty()) return Fail(ReadStatus::Truncated, reason, "the file is empty");
    // A single 'B' byte passes this check, so a one-byte file is reported as truncated rather than
    // invalid.
    if (file[0] != 'B' || (file.size() > 1 && file[1] != 'M'))
        return Fail(ReadStatus::Invalid, reason, "not a BMP file");
    if (file.size() < kFileHeaderBytes)
        return Fail(ReadStatus::Truncated, reason, "the file ends inside the file header");
    // The pixel-data offset is the file header's 32-bit field at bytes 10 to 13.
    return ReadDibAt(file, kFileHeaderBytes, LittleEndian32(&file[10]), DibOptions{}, out, reason);
}

} // namespace imageio
