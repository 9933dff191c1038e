/*
 * Converts device-independent bitmap rows into 0xAARRGGBB pixels. ParseLayout turns the header,
 * masks and colour table into a Layout. DibRows::Open then checks that the requested band of rows
 * fits the bits buffer. StoredRow maps a row counted from the top to its place in the stored band,
 * and ReadRow converts that row through ConvertRow. SetDIBits opens a DibRows and copies every
 * reachable row into the target, so both paths share one conversion.
 */
#include "platform/dib.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/byte_order.h"

namespace platform {
namespace {

// Alpha 0xFF in the top byte; palette slots past the colour table hold opaque black.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBlack = kOpaque;
constexpr size_t kInfoHeaderBytes = sizeof(DibInfoHeader); // 40
// Byte offsets from the start of `info`, whatever the header size: red, green and blue masks at
// 40, 44 and 48, alpha at 52.
constexpr size_t kMasksOffset = 40;                        // red, green, blue
constexpr size_t kAlphaMaskOffset = 52;

} // namespace

struct DibRows::Layout {
    // One colour channel of a bitfield layout, widened to 8 bits.
    struct Channel {
        uint32_t mask = 0;
        int shift = 0;
        int width = 0;
        // Indexed by the channel's raw value; filled by Set only when width < 8.
        uint8_t widen[256] = {}; // for channels narrower than 8 bits

        bool Set(uint32_t m) {
            mask = m;
            if (m == 0) return true; // an absent channel reads as 0
            shift = std::countr_zero(m);
            const uint32_t run = m >> shift;
            // A mask must be one contiguous run: for 0x7C00, run is 0x1F and 0x1F & 0x20 is 0; for
            // 0b101, 0b101 & 0b110 is nonzero, so it is rejected.
            if ((run & (run + 1)) != 0) return false; // not one run of bits
            width = std::popcount(m);
            if (width < 8) {
                for (uint32_t v = 0; v < (1u << width); ++v) {
                    uint32_t repeated = 0;
                    int filled = 0;
                    // Repeats the value's bits until at least 8 are filled, then keeps the top 8.
                    // Width 5, v 0x10: repeated becomes 0x210 with filled 10, and 0x210 >> 2 gives
                    // 0x84; v 0x1F gives 0xFF.
                    while (filled < 8) {
                        repeated = (repeated << width) | v;
                        filled += width;
                    }
                    widen[v] = uint8_t(repeated >> (filled - 8));
                }
            }
            return true;
        }

        uint32_t Get(uint32_t pixel) const {
            if (mask == 0) return 0;
            const uint32_t v = (pixel & mask) >> shift;
            // A channel wider than 8 bits keeps its top 8: a 10-bit value is shifted right by 2.
            return width < 8 ? widen[v] : (v >> (width - 8)) & 0xFFu;
        }
    };

    int32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint16_t bitsPerPixel = 0;
    uint64_t stride = 0;
    bool bitfields = false;
    bool alpha = false; // the pixels carry alpha that is kept
    // Always all 256 slots filled by ParseLayout for indexed pictures, so any byte read as an
    // index stays in range.
    uint32_t palette[256];
    Channel red, green, blue, alphaChannel;
};

namespace {

using Layout = DibRows::Layout;

bool ValidHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool ParseLayout(const uint8_t* info, size_t infoBytes, bool keepAlpha, Layout& out) {
    if (info == nullptr || infoBytes < kInfoHeaderBytes) return false;
    DibInfoHeader h;
    // Copied out rather than cast, as `info` may be unaligned.
    std::memcpy(&h, info, sizeof h);
    if (!ValidHeaderSize(h.biSize) || infoBytes < h.biSize) return false;
    // INT32_MIN is refused because negating it for the height would overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    out.width = h.biWidth;
    out.topDown = h.biHeight < 0;
    out.height = uint32_t(out.topDown ? -h.biHeight : h.biHeight);
    out.bitsPerPixel = h.biBitCount;
    out.stride = DibRowStride(uint32_t(h.biWidth), h.biBitCount);

    const uint32_t compression = h.biCompression;
    const uint16_t bpp = h.biBitCount;
    // The colour table starts right after the header's own biSize bytes.
    size_t tableOffset = h.biSize;
    if (compression == DIB_COMPRESSION_BITFIELDS || compression == kDibCompressionAlphaBitfields) {
        if (bpp != 16 && bpp != 32) return false;
        const bool fourMasks = compression == kDibCompressionAlphaBitfields || h.biSize >= 56;
        // Three masks end at byte 52 and four at 56; a 40-byte header does not cover them, so
        // infoBytes must.
        const size_t masksEnd = fourMasks ? kAlphaMaskOffset + 4 : kAlphaMaskOffset;
        if (infoBytes < masksEnd) return false;
        if (!out.red.Set(LittleEndian32(info + kMasksOffset)) ||
            !out.green.Set(LittleEndian32(info + kMasksOffset + 4)) ||
            !out.blue.Set(LittleEndian32(info + kMasksOffset + 8)))
            return false;
        const uint32_t alphaMask = fourMasks ? LittleEndian32(info + kAlphaMaskOffset) : 0;
        // Without keepAlpha, or with a zero alpha mask, alphaChannel stays empty and `alpha`
        // false, so every pixel comes out opaque.
        if (keepAlpha && alphaMask != 0) {
            if (!out.alphaChannel.Set(alphaMask)) return false;
            out.alpha = true;
        }
        out.bitfields = true;
        return true;
    }
    if (compression != DIB_COMPRESSION_RGB) return false;
    switch (bpp) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const uint32_t limit = 1u << bpp;
        // For example, at 4 bpp biClrUsed 0 gives 16 entries, 300 gives 16 and 5 gives 5.
        const uint32_t entries = h.biClrUsed == 0 || h.biClrUsed > limit ? limit : h.biClrUsed;
        // infoBytes >= biSize was checked above, so the subtraction cannot wrap.
        if ((infoBytes - tableOffset) / sizeof(DibRgbQuad) < entries) return false;
        for (uint32_t i = 0; i < 256; ++i) {
            if (i >= entries) {
                out.palette[i] = kBlack;
                continue;
            }
            const uint8_t* q = info + tableOffset + i * sizeof(DibRgbQuad);
            // A table entry is stored blue, green, red, reserved; the reserved byte is ignored.
            out.palette[i] = kOpaque | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
        return true;
    }
    // Set cannot fail for these contiguous masks, so its results are not checked.
    case 16: // 5-5-5, the top bit unused
        out.red.Set(0x7C00);
        out.green.Set(0x03E0);
        out.blue.Set(0x001F);
        out.bitfields = true;
        return true;
    case 24:
        return true;
    case 32:
        // The fourth byte counts as alpha only when the caller asked to keep it.
        out.alpha = keepAlpha;
        return true;
    default:
        return false;
    }
}

// Sub-byte pixels are packed from the high bits down. At 2 bpp, slot 0 shifts the byte right by 6
// and slot 3 by 0.
void ConvertIndexed(const Layout& l, const uint8_t* src, uint32_t* dst, int32_t count) {
    const int bpp = l.bitsPerPixel;
    if (bpp == 8) {
        for (int32_t x = 0; x < count; ++x)
            dst[x] = l.palette[src[x]];
        return;
    }
    // A whole byte at a time, then the pixels of the last, partly used byte.
    const int perByte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    const int32_t wholeBytes = count / perByte;
    for (int32_t b = 0; b < wholeBytes; ++b) {
        const uint32_t byte = src[b];
        for (int slot = 0; slot < perByte; ++slot)
            *dst++ = l.palette[(byte >> (8 - bpp * (slot + 1))) & mask];
    }
    // The leftover pixels of a partly used byte: width 11 at 4 bpp reads 5 whole bytes, then the
    // high nibble of src[5].
    for (int slot = 0; slot < count - wholeBytes * perByte; ++slot)
        *dst++ = l.palette[(src[wholeBytes] >> (8 - bpp * (slot + 1))) & mask];
}

void ConvertBitfields(const Layout& l, const uint8_t* src, uint32_t* dst, int32_t count) {
    const int bytes = l.bitsPerPixel / 8;
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t* p = src + size_t(x) * bytes;
        // Masked pixels are little-endian 16- or 32-bit values; ParseLayout admits no other size
        // with bitfields.
        const uint32_t v = bytes == 2 ? LittleEndian16(p) : LittleEndian32(p);
        const uint32_t a = l.alpha ? l.alphaChannel.Get(v) : 0xFFu;
        dst[x] = a << 24 | l.red.Get(v) << 16 | l.green.Get(v) << 8 | l.blue.Get(v);
    }
}

void ConvertRow(const Layout& l, const uint8_t* src, uint32_t* dst, int32_t count) {
    // Checked before the bit depth, because 16-bit BI_RGB is handled through its 5-5-5 masks.
    if (l.bitfields) return ConvertBitfields(l, src, dst, count);
    switch (l.bitsPerPixel) {
    case 24:
        for (int32_t x = 0; x < count; ++x, src += 3)
            dst[x] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        return;
    case 32:
        for (int32_t x = 0; x < count; ++x, src += 4) {
            const uint32_t a = l.alpha ? uint32_t(src[3]) << 24 : kOpaque;
            dst[x] = a | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        }
        return;
    default:
        ConvertIndexed(l, src, dst, count);
    }
}

} // namespace

// layout_ always exists, so the accessors dereference it without a check.
DibRows::DibRows() : layout_(std::make_unique<Layout>()) {}
DibRows::~DibRows() = default;

int32_t DibRows::Width() const {
    return layout_->width;
}
uint32_t DibRows::Height() const {
    return layout_->height;
}

bool DibRows::Open(uint32_t startScan, uint32_t scanLines, const void* bits, size_t bitsBytes,
                   const void* info, size_t infoBytes, bool keepAlpha) {
    // Cleared first so that a failed Open leaves no band: StoredRow and ReadRow then return null
    // and false.
    band_ = 0;
    Layout& layout = *layout_;
    // Resets masks, palette and flags left by an earlier Open.
    layout = Layout{};
    if (!ParseLayout(static_cast<const uint8_t*>(info), infoBytes, keepAlpha, layout)) return false;
    if (startScan >= layout.height) return false;
    // Clamped to the rows above startScan: height 100, startScan 90 and scanLines 0xFFFFFFFF give
    // a band of 10.
    const uint32_t band =
        scanLines < layout.height - startScan ? scanLines : layout.height - startScan;
    if (band == 0 || bits == nullptr) return false;

    // Every row but the last with its padding.
    const uint64_t lastRowBytes = (uint64_t(layout.width) * layout.bitsPerPixel + 7) / 8;
    uint64_t needed;
    // The overflow builtins reject a stride times row count that would wrap 64 bits instead of
    // passing the size check.
    if (__builtin_mul_overflow(layout.stride, uint64_t(band - 1), &needed) ||
        __builtin_add_overflow(needed, lastRowBytes, &needed) || needed > bitsBytes)
        return false;
    bits_ = static_cast<const uint8_t*>(bits);
    startScan_ = startScan;
    band_ = band;
    return true;
}

const uint8_t* DibRows::StoredRow(uint64_t fromTop) const {
    const Layout& layout = *layout_;
    if (band_ == 0 || fromTop >= layout.height) return nullptr;
    // Index of the row in the band, which is stored in the DIB's own order.
    const uint64_t firstFromTop = uint64_t(layout.height) - startScan_ - band_;
    if (fromTop < firstFromTop || fromTop >= firstFromTop + band_) return nullptr;
    // Top-down bands store their top row first, so row 5 is index 0. Bottom-up bands store their
    // bottom row first: index = 10 - 1 - 2 - fromTop, so row 7 is index 0 and row 5 is index 2.
    const uint64_t index = layout.topDown ? fromTop - firstFromTop
                                          : uint64_t(layout.height) - 1 - startScan_ - fromTop;
    return bits_ + index * layout.stride;
}

bool DibRows::StoredAsBgr() const {
    return layout_->bitsPerPixel == 24 && !layout_->bitfields;
}

bool DibRows::ReadRow(uint64_t fromTop, uint32_t* pixels, int32_t count) const {
    const uint8_t* stored = StoredRow(fromTop);
    if (!stored) return false;
    // Clamped to the picture's width; a count of 0 or less converts nothing but still reports the
    // row as present.
    if (count > layout_->width) count = layout_->width;
    if (count > 0) ConvertRow(*layout_, stored, pixels, count);
    return true;
}

int SetDIBits(const PixelTarget& target, uint32_t startScan, uint32_t scanLines, const void* bits,
              size_t bitsBytes, const void* info, size_t infoBytes, bool keepAlpha) {
    if (target.width < 0 || target.height < 0) return 0;
    if (target.pixels == nullptr && target.width > 0 && target.height > 0) return 0;
    // Each target row must hold width 32-bit pixels.
    if (target.strideBytes < size_t(target.width) * sizeof(uint32_t)) return 0;

    DibRows rows;
    if (!rows.Open(startScan, scanLines, bits, bitsBytes, info, infoBytes, keepAlpha)) return 0;
    // Rows below the target's height are skipped and columns past its width are cut by ReadRow's
    // count. Rows outside the band make ReadRow return false, leaving those target rows as they
    // were.
    const uint64_t reachable = std::min<uint64_t>(rows.Height(), uint64_t(target.height));
    auto* base = reinterpret_cast<uint8_t*>(target.pixels);
    for (uint64_t fromTop = 0; fromTop < reachable; ++fromTop)
        rows.ReadRow(fromTop, reinterpret_cast<uint32_t*>(base + fromTop * target.strideBytes),
                     target.width);
    // The band's row count, whatever clipping dropped.
    return int(rows.BandRows());
}

} // namespace platform
