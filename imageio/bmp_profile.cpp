/*
 * Finds an ICC profile embedded in a version 5 BMP information header, and converts a decoded
 * 32-bit picture through that profile in place. EmbeddedProfile checks that the whole 124-byte
 * header lies inside the DIB, then checks the declared colour-space type, then checks that the
 * profile's offset and size, both counted from the header's start, stay inside the buffer.
 * ConvertToSrgb returns at once on an empty span, so a caller can pass EmbeddedProfile's result
 * straight in without checking it.
 */
#include "imageio/bmp_profile.h"

#include <bit>
#include <vector>

#include "plugins/common/colour_profile.h"

namespace imageio {

namespace {

constexpr size_t kVersion5HeaderBytes = 124;
constexpr size_t kColourSpaceTypeOffset = 56;
constexpr size_t kProfileOffsetOffset = 112; // from the header's start
constexpr size_t kProfileSizeOffset = 116;
constexpr uint32_t kProfileEmbedded = 0x4D424544; // 'MBED'

// Reads a little-endian 32-bit value at `at`; the caller ensures that at + 4 fits. Every offset
// used here is below 124, and EmbeddedProfile has checked that those 124 bytes exist.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

} // namespace

std::span<const uint8_t> EmbeddedProfile(std::span<const uint8_t> dib, size_t headerAt) {
    // headerAt is compared first so that the subtraction cannot wrap below zero.
    if (headerAt > dib.size() || dib.size() - headerAt < kVersion5HeaderBytes) return {};
    const std::span<const uint8_t> header = dib.subspan(headerAt);
    if (U32(header, 0) < kVersion5HeaderBytes) return {};
    if (U32(header, kColourSpaceTypeOffset) != kProfileEmbedded) return {};
    const uint64_t offset = U32(header, kProfileOffsetOffset);
    const uint64_t size = U32(header, kProfileSizeOffset);
    // The check uses a subtraction, so offset + size cannot overflow. Example: a 200-byte header
    // with offset 124 and size 100 leaves 76 bytes, fewer than 100, so the result is empty.
    if (offset > header.size() || header.size() - offset < size) return {};
    return header.subspan(size_t(offset), size_t(size));
}

void ConvertToSrgb(QImage& image, std::span<const uint8_t> profile) {
    static_assert(std::endian::native == std::endian::little, "32-bit pixels are B, G, R, A");
    if (profile.empty()) return;
    const spi::ColourConversion conversion(profile, spi::InputPixels::Bgra);
    if (!conversion.active()) return;
    const auto width = uint32_t(image.width());
    std::vector<uint8_t> bgr(size_t(width) * 3);
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* row = image.scanLine(y);
        // ConvertRow writes 3 bytes per pixel into bgr. The loop below copies them back over bytes
        // 0 to 2 of each 4-byte pixel and never writes byte 3, so alpha survives.
        conversion.ConvertRow(row, bgr.data(), width);
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 4] = bgr[x * 3];
            row[x * 4 + 1] = bgr[x * 3 + 1];
            row[x * 4 + 2] = bgr[x * 3 + 2];
        }
    }
}

} // namespace imageio
