/*
 * Reads icon and cursor files, which have a 6-byte directory header followed by 16-byte entries,
 * each pointing at a PNG or at a DIB with an AND mask. ReadDirectory checks the header and the
 * entry count against the file's length. ReadIco probes every entry's first bytes for pixel count
 * and depth, sorts the entries largest and deepest first, and fully decodes up to eight of them in
 * that order, returning the first that succeeds. ReadIcoEntry decodes one chosen entry, and
 * IcoEntryCount reports the count. PNG entries go through DecodeEmbedded; DIB entries go through
 * ReadDib with iconMask set.
 */
#include "imageio/ico_reader.h"

#include <algorithm>
#include <vector>

#include "platform/byte_order.h"

namespace imageio {
namespace {

constexpr size_t kDirectoryHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 29 bytes reach IHDR's width (byte 16), height (20), bit depth (24) and colour type (25).
constexpr size_t kPngIhdrEnd = 8 + 8 + 13; // signature, chunk length and type, IHDR data
constexpr size_t kDibProbeBytes = 16;      // header size, width, height, planes, bit count
// Entries tried before giving up: a hostile directory may point thousands of entries at one
// large broken image.
constexpr size_t kMaxEntriesTried = 8;

using Bytes = std::span<const uint8_t>;
using platform::LittleEndian16;
using platform::LittleEndian32;

ReadStatus Fail(ReadStatus status, std::string* reason, const char* text) {
    if (reason) *reason = text;
    return status;
}

ReadStatus ReadDirectory(Bytes file, uint16_t& count, std::string* reason) {
    if (file.size() < kDirectoryHeaderBytes) {
        // Even a cut directory must begin like one.
        const uint8_t start[4] = {0, 0, 0, 0};
        // Only bytes 0 and 1 are compared, and both must be zero. Example: a 2-byte file 00 00 is
        // truncated, while 01 00 is invalid.
        for (size_t i = 0; i < file.size() && i < 3; ++i)
            if (i != 2 && file[i] != start[i])
                return Fail(ReadStatus::Invalid, reason, "not an icon or cursor file");
        return Fail(ReadStatus::Truncated, reason, "the file ends before its directory");
    }
    const uint16_t type = LittleEndian16(&file[2]);
    if (LittleEndian16(&file[0]) != 0 || (type != kTypeIcon && type != kTypeCursor))
        return Fail(ReadStatus::Invalid, reason, "not an icon or cursor file");
    count = LittleEndian16(&file[4]);
    if (count == 0) return Fail(ReadStatus::Invalid, reason, "the icon has no images");
    // At most 65535 entries of 16 bytes each, so this sum cannot overflow.
    if (file.size() < kDirectoryHeaderBytes + size_t(count) * kEntryBytes)
        return Fail(ReadStatus::Truncated, reason, "the file ends inside its directory");
    return ReadStatus::Ok;
}

// An entry's bytes: from its offset to the end of the file. The size the directory gives is
// not trusted (writers get it wrong); each image format knows where it ends.
ReadStatus EntryBytes(Bytes file, size_t index, Bytes& data, std::string* reason) {
    // The offset is the entry's 32-bit field at byte 12. The caller keeps index below the count
    // that ReadDirectory validated, so the entry lies inside the file.
    const uint32_t offset = LittleEndian32(&file[kDirectoryHeaderBytes + index * kEntryBytes + 12]);
    if (offset >= file.size())
        return Fail(ReadStatus::Truncated, reason, "an icon image lies beyond the end of the file");
    data = file.subspan(offset);
    return ReadStatus::Ok;
}

bool IsPng(Bytes data) {
    return data.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
}

ReadStatus ReadEntry(Bytes file, size_t index, QImage& out, std::string* reason) {
    Bytes data;
    if (const ReadStatus s = EntryBytes(file, index, data, reason); s != ReadStatus::Ok) return s;
    if (IsPng(data)) {
        QImage image = DecodeEmbedded(data, "PNG");
        if (image.isNull())
            return Fail(ReadStatus::Invalid, reason, "a PNG icon image does not decode");
        out = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                            : QImage::Format_RGB32);
        return ReadStatus::Ok;
    }
    // An entry that does not start with the PNG signature is read as a DIB whose mask rows follow
    // its colour rows.
    return ReadDib(data, DibOptions{.iconMask = true}, out, reason);
}

// How an entry ranks when choosing what to show; unreadable ones rank last.
struct Candidate {
    size_t index;
    uint64_t pixels = 0;
    uint32_t depth = 0;
};

Candidate Probe(Bytes file, size_t index) {
    Candidate c{index};
    Bytes data;
    if (EntryBytes(file, index, data, nullptr) != ReadStatus::Ok) return c;
    if (IsPng(data)) {
        if (data.size() < kPngIhdrEnd) return c;
        // Channels by colour type: gray 1, RGB 3, palette 1, gray plus alpha 2, RGBA 4; types 1
        // and 5 give 0. Depth is bit depth times channels, so 8-bit RGBA ranks as 32.
        static constexpr uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4}; // by PNG colour type
        const uint8_t colourType = data[25];
        c.pixels = uint64_t(platform::BigEndian32(&data[16])) * platform::BigEndian32(&data[20]);
        c.depth = colourType < 7 ? data[24] * kChannels[colourType] : 0;
        return c;
    }
    if (data.size() < kDibProbeBytes) return c;
    const auto width = int32_t(LittleEndian32(&data[4]));
    const auto height = int32_t(LittleEndian32(&data[8]));
    // The DIB height includes the mask rows, so it is halved: 32 by 64 ranks as 1024 pixels.
    if (width > 0 && height > 0) c.pixels = uint64_t(width) * uint64_t(height / 2);
    c.depth = LittleEndian16(&data[14]);
    return c;
}

} // namespace

size_t IcoEntryCount(std::span<const uint8_t> file) {
    uint16_t count = 0;
    return ReadDirectory(file, count, nullptr) == ReadStatus::Ok ? count : 0;
}

ReadStatus ReadIcoEntry(std::span<const uint8_t> file, size_t index, QImage& out,
                        std::string* reason) {
    uint16_t count = 0;
    if (const ReadStatus s = ReadDirectory(file, count, reason); s != ReadStatus::Ok) return s;
    if (index >= count) return Fail(ReadStatus::Invalid, reason, "no such icon image");
    return ReadEntry(file, index, out, reason);
}

ReadStatus ReadIco(std::span<const uint8_t> file, QImage& out, std::string* reason) {
    uint16_t count = 0;
    if (const ReadStatus s = ReadDirectory(file, count, reason); s != ReadStatus::Ok) return s;
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < count; ++i)
        candidates.push_back(Probe(file, i));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         // Ranks by pixels descending, then by depth. The stable sort keeps
                         // directory order for ties, and entries that could not be probed rank
                         // last with 0 pixels.
                         return a.pixels != b.pixels ? a.pixels > b.pixels : a.depth > b.depth;
                     });
    // The best entry's failure is the one reported when none can be read.
    ReadStatus first = ReadStatus::Invalid;
    std::string firstReason;
    // At most kMaxEntriesTried entries are decoded, however many the directory lists.
    for (size_t i = 0; i < candidates.size() && i < kMaxEntriesTried; ++i) {
        std::string why;
        const ReadStatus s = ReadEntry(file, candidates[i].index, out, &why);
        if (s == ReadStatus::Ok) return s;
        // Only the top-ranked entry's failure is kept, so the reason matches the picture that
        // would have been shown.
        if (i == 0) {
            first = s;
            firstReason = why;
        }
    }
    if (reason) *reason = firstReason;
    return first;
}

} // namespace imageio
