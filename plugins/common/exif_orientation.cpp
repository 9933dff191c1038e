/*
 * Finds the Orientation tag by walking a TIFF header and its first directory. The byte-order mark
 * decides how Reader decodes numbers, the header gives the directory's offset, and each 12-byte
 * entry's tag is compared. ExifOrientation only checks and strips the six-byte EXIF signature
 * before handing the rest on. Any check that fails gives AsStored rather than a guess.
 */
#include "plugins/common/exif_orientation.h"

#include <cstring>

#include "platform/byte_order.h"

namespace spi {

namespace {

constexpr uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;

// Reads whole numbers of the structure's byte order; every read is bounds-checked.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    // Comparing with a subtraction means a huge offset read from the file cannot overflow at + n.
    bool Has(size_t at, size_t n) const { return at <= bytes_.size() && bytes_.size() - at >= n; }
    uint32_t Get(size_t at, size_t n) const {
        return uint32_t(platform::ReadUnsigned(&bytes_[at], n, bigEndian_));
    }

private:
    std::span<const uint8_t> bytes_;
    bool bigEndian_;
};

} // namespace

Orientation TiffStructureOrientation(std::span<const uint8_t> tiff) {
    // Eight bytes hold the byte-order mark, the magic number 42 and the directory's offset.
    if (tiff.size() < kHeaderBytes) return Orientation::AsStored;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return Orientation::AsStored;
    const Reader r(tiff, bigEndian);
    if (r.Get(2, 2) != kTiffMagic) return Orientation::AsStored;
    // The offset counts from the start of the TIFF structure, not from the APP1 payload.
    const size_t ifd = r.Get(4, 4);
    if (!r.Has(ifd, 2)) return Orientation::AsStored;
    const size_t count = r.Get(ifd, 2);
    // A directory that does not fit is damaged: nothing in it is trusted.
    if (!r.Has(ifd + 2, count * kEntryBytes)) return Orientation::AsStored;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + i * kEntryBytes;
        if (r.Get(entry, 2) != kOrientationTag) continue;
        const uint32_t type = r.Get(entry + 2, 2);
        // A count of zero means the entry stores no value.
        if (r.Get(entry + 4, 4) < 1) return Orientation::AsStored;
        // The value sits in the entry itself, left-justified.
        const uint32_t value = type == kTypeShort  ? r.Get(entry + 8, 2)
                               : type == kTypeLong ? r.Get(entry + 8, 4)
                                                   : 0;
        // The first Orientation entry decides; any later one is never looked at.
        return OrientationFromTag(value);
    }
    return Orientation::AsStored;
}

Orientation ExifOrientation(std::span<const uint8_t> payload) {
    if (payload.size() < sizeof kExifSignature ||
        std::memcmp(payload.data(), kExifSignature, sizeof kExifSignature) != 0)
        return Orientation::AsStored;
    return TiffStructureOrientation(payload.subspan(sizeof kExifSignature));
}

} // namespace spi
