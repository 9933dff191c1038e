// A fax-coded TIFF of about 2 KB that claims 16000 x 16000 pixels, within what a photograph may
// be, and the peak memory a piece of work takes: for the tests that hold its decoding, and the
// showing of it, to what such a page really needs.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/bit_writer.h"

namespace testsupport {

inline constexpr uint32_t kFaxPageSide = 16000;
// The bilevel picture the plug-in delivers: one bit a pixel, rows padded to four bytes.
inline constexpr long kFaxPageDeliveredKiB = long(kFaxPageSide / 8) * kFaxPageSide / 1024;
// What decoding or showing it may take beyond the delivered picture (libraries, strip buffers,
// a pane): far below the gigabyte a full-size 32-bit bitmap of the page takes.
inline constexpr long kFaxPageHeadroomKiB = 96 * 1024;

// A classic little-endian TIFF of one strip, CCITT group 4, white is zero: every row is one
// vertical-mode code "1" (the same changes as the white row above it), then the end of block.
inline std::vector<uint8_t> FaxPage() {
    BitWriter strip;
    for (uint32_t row = 0; row < kFaxPageSide; ++row)
        strip.PutBit(true);
    strip.Put("000000000001000000000001");
    const std::vector<uint8_t> data = strip.bytes();
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    const uint32_t dataOffset = 8;
    const Entry entries[] = {
        {256, kLong, kFaxPageSide},          // width
        {257, kLong, kFaxPageSide},          // length
        {258, kShort, 1},                    // bits per sample
        {259, kShort, 4},                    // compression: group 4 fax
        {262, kShort, 0},                    // white is zero
        {273, kLong, dataOffset},            // strip offset
        {277, kShort, 1},                    // samples per pixel
        {278, kLong, kFaxPageSide},          // rows per strip
        {279, kLong, uint32_t(data.size())}, // strip bytes
    };
    std::vector<uint8_t> file = {'I', 'I', 42, 0};
    PutLe32(file, dataOffset + uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    PutLe16(file, uint32_t(std::size(entries)));
    for (const Entry& e : entries) {
        PutLe16(file, e.tag);
        PutLe16(file, e.type);
        PutLe32(file, 1);
        if (e.type == kShort) {
            PutLe16(file, e.value);
            PutLe16(file, 0);
        } else {
            PutLe32(file, e.value);
        }
    }
    PutLe32(file, 0);
    return file;
}

inline long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// The growth of the peak resident size over `work`: the peak is reset first where the system
// allows, so that an earlier, larger peak of the process cannot hide this one.
inline long PeakGrowthKiB(const std::function<void()>& work) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = StatusKiB("VmRSS:");
    work();
    return StatusKiB("VmHWM:") - before;
}

} // namespace testsupport
