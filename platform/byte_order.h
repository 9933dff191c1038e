// Whole numbers as files store them, read from unaligned bytes in either byte order. Header only,
// so that the plug-ins read their headers the same way without linking the platform library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The `bytes` (at most 8) at p as an unsigned number; the caller has checked they are there.
constexpr uint64_t ReadUnsigned(const uint8_t* p, size_t bytes, bool bigEndian) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | p[bigEndian ? i : bytes - 1 - i];
    return v;
}

constexpr uint16_t LittleEndian16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
constexpr uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
constexpr uint16_t BigEndian16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
constexpr uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace platform
