/*
 * Copy checks the header of an uncompressed 1, 2, 4 or 8-bit DIB, copies its colour table as RGB
 * and its rows whole, and lengthens a short table with black up to the largest index found. Row
 * maps a row counted from the top to its stored position, and Picture wraps all of it in an
 * IndexedPicture whose row callback reads back through this object.
 */
#include "tools/zorvane-decode/indexed_dib.h"

#include "platform/dib_layout.h"

#include <algorithm>
#include <cstring>

namespace decodetool {
namespace {

// Any other header size is refused, so the colour table is taken to begin exactly biSize bytes
// into info.
bool KnownHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The largest index among the first `width` pixels of every row.
unsigned LargestIndex(const std::vector<uint8_t>& rows, size_t stride, int height, int width,
                      int bitDepth) {
    unsigned largest = 0;
    // Pixels sit from the high bits down: at 4 bits, perByte is 2 and mask 0xF, and x = 3 is slot
    // 1, shifted by 8 - 4 * 2 = 0, so the low nibble.
    const int perByte = 8 / bitDepth;
    const unsigned mask = (1u << bitDepth) - 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows.data() + size_t(y) * stride;
        if (bitDepth == 8) {
            // Eight-bit rows hold one index per byte; Copy guarantees width is at least 1, so
            // max_element never sees an empty range.
            largest = std::max<unsigned>(largest, *std::max_element(row, row + width));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int slot = x % perByte;
            largest = std::max(largest, (row[x / perByte] >> (8 - bitDepth * (slot + 1))) & mask);
        }
    }
    return largest;
}

} // namespace

std::optional<IndexedDib> IndexedDib::Copy(const void* info, size_t infoBytes, const void* bits,
                                           size_t bitsBytes) {
    if (!info || !bits || infoBytes < sizeof(DibInfoHeader)) return std::nullopt;
    DibInfoHeader header;
    std::memcpy(&header, info, sizeof header);
    const uint16_t bitDepth = header.biBitCount;
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) return std::nullopt;
    if (header.biCompression != DIB_COMPRESSION_RGB || !KnownHeaderSize(header.biSize) ||
        infoBytes < header.biSize)
        return std::nullopt;
    // INT32_MIN is refused because its negation below would overflow.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN)
        return std::nullopt;

    IndexedDib dib;
    dib.width_ = header.biWidth;
    // A negative height marks rows stored top first; height_ is always positive.
    dib.topDown_ = header.biHeight < 0;
    dib.height_ = dib.topDown_ ? -header.biHeight : header.biHeight;
    dib.bitDepth_ = bitDepth;
    dib.stride_ = DibRowStride(uint32_t(dib.width_), bitDepth);
    // The last row needs only its used bytes, not the padded stride: width 10 at 4 bits needs (40
    // + 7) / 8 = 5 bytes.
    const uint64_t lastRowBytes = (uint64_t(dib.width_) * bitDepth + 7) / 8;
    if (bitsBytes < dib.stride_ * (uint64_t(dib.height_) - 1) + lastRowBytes) return std::nullopt;

    const uint32_t limit = 1u << bitDepth;
    // A count of 0 or above 2^bits means the full table: 4 bits with biClrUsed 20 gives 16
    // entries.
    const uint32_t entries =
        header.biClrUsed == 0 || header.biClrUsed > limit ? limit : header.biClrUsed;
    // The table must fit in the info bytes after the header.
    if ((infoBytes - header.biSize) / sizeof(DibRgbQuad) < entries) return std::nullopt;
    const auto* table = static_cast<const uint8_t*>(info) + header.biSize;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* quad = table + i * sizeof(DibRgbQuad);
        // Each quad is stored blue, green, red, so it is reversed into red, green, blue.
        dib.palette_.push_back({quad[2], quad[1], quad[0]});
    }

    const size_t total = dib.stride_ * size_t(dib.height_);
    dib.rows_.resize(total);
    // When the bits end inside the last row's padding, only what exists is copied; resize left the
    // remaining bytes zero.
    std::memcpy(dib.rows_.data(), bits, std::min(total, bitsBytes));
    if (entries < limit) {
        const unsigned largest =
            LargestIndex(dib.rows_, dib.stride_, dib.height_, dib.width_, bitDepth);
        // Indices past a short table read as black: 3 entries with largest index 5 give 6 entries,
        // the last 3 black.
        if (largest >= entries) dib.palette_.resize(largest + 1, PaletteEntry{0, 0, 0});
    }
    return dib;
}

const uint8_t* IndexedDib::Row(int y) const {
    // Bottom-up storage puts the top row last: y = 0 reads stored row height - 1.
    const size_t stored = topDown_ ? size_t(y) : size_t(height_ - 1 - y);
    return rows_.data() + stored * stride_;
}

IndexedPicture IndexedDib::Picture() const {
    return {width_, height_, bitDepth_, palette_, [this](int y) { return Row(y); }};
}

} // namespace decodetool
