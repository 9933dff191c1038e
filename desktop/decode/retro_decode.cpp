// The C interface of retro_decode.h over the decoder libraries: one table row per format, and the
// one transfer of a delivered DIB into 32-bit pixels that the program itself uses.
#include "desktop/decode/retro_decode.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/dib.h"
#include "plugins/common/spi_entry.h"
#include "plugins/common/spi_limits.h"
#include "plugins/ifmag/mag_decoder.h"
#include "plugins/ifpi/pi_decoder.h"
#include "plugins/ifpic/pic_decoder.h"
#include "plugins/ifpic2/pic2_decoder.h"
#include "plugins/ifxld4/xld4_format.h"

namespace {

using File = std::span<const uint8_t>;

// Wraps the span as pic::Bytes by pointer and size, the form the PIC and PIC2 decoders take.
pic::Bytes AsBytes(File file) {
    return {file.data(), file.size()};
}

RetroInfo MakeInfo(int32_t width, int32_t height, uint16_t xDensity, uint16_t yDensity) {
    return RetroInfo{width, height, xDensity, yDensity};
}

// Fills info only on SPI_OK and passes the code through unchanged, so a failed read leaves info as
// the caller had it.
int32_t InfoFromRecord(int32_t rc, const SpiPictureInfo& record, RetroInfo& info) {
    if (rc == SPI_OK)
        info = MakeInfo(record.width, record.height, record.xDensity, record.yDensity);
    return rc;
}

// How one format is recognised, described and decoded; the results are the plug-ins' codes.
struct FormatEntry {
    RetroFormat format;
    // Sees only the head given to retro_sniff, at most RETRO_SNIFF_BYTES and possibly fewer or
    // none, so it must judge short input on its own.
    bool (*looksLike)(File head);
    int32_t (*readInfo)(File file, RetroInfo& info);
    int32_t (*decode)(File file, spi::DibOutput& out);
};

// Strong signatures first: Pi and PIC begin with two and three letters only.
const FormatEntry kFormats[] = {
    {RETRO_FORMAT_MAG, mag::HasSignature,
     [](File file, RetroInfo& info) {
         mag::Header h;
         const int32_t rc = mag::ReadHeader(file, h);
         if (rc == SPI_OK) info = MakeInfo(h.width(), h.height(), h.xDensity(), h.yDensity());
         return rc;
     },
     [](File file, spi::DibOutput& out) { return mag::Decode(file, spi::Progress(), out); }},
    {RETRO_FORMAT_PIC2, [](File head) { return pic2::LooksLikePic2(AsBytes(head)); },
     [](File file, RetroInfo& info) {
         SpiPictureInfo record{};
         return InfoFromRecord(pic2::ReadInfo(AsBytes(file), record), record, info);
     },
     [](File file, spi::DibOutput& out) { return pic2::Decode(AsBytes(file), out); }},
    {RETRO_FORMAT_XLD4, xld4::HasSignature,
     [](File file, RetroInfo& info) {
         // retro_read_info can be called without retro_sniff first, so the signature is checked
         // again here. The size comes from fixed constants and the pixels are square (1 and 1)
         // rather than read from the file.
         if (!xld4::HasSignature(file)) return int32_t(SPI_NOT_SUPPORTED);
         info = MakeInfo(xld4::kWidth, xld4::kHeight, 1, 1);
         return int32_t(SPI_OK);
     },
     [](File file, spi::DibOutput& out) { return xld4::Decode(file, spi::Progress(), out); }},
    {RETRO_FORMAT_PIC, [](File head) { return pic::LooksLikePic(AsBytes(head)); },
     [](File file, RetroInfo& info) {
         SpiPictureInfo record{};
         return InfoFromRecord(pic::ReadInfo(AsBytes(file), record), record, info);
     },
     [](File file, spi::DibOutput& out) { return pic::Decode(AsBytes(file), out); }},
    {RETRO_FORMAT_PI, pi::LooksLikePi,
     [](File file, RetroInfo& info) {
         pi::Header h;
         const int32_t rc = pi::ReadHeader(file, h);
         if (rc == SPI_OK) info = MakeInfo(h.width, h.height, h.density().x, h.density().y);
         return rc;
     },
     [](File file, spi::DibOutput& out) { return pi::Decode(file, spi::Progress(), out); }},
};

// RETRO_FORMAT_NONE and any value outside the table give null, which the public calls turn into
// RETRO_FAILED.
const FormatEntry* Find(RetroFormat format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return &entry;
    return nullptr;
}

// Both memory codes count as too large. Every code not listed, including the SPI_INTERNAL_ERROR
// that Transfer returns, becomes RETRO_FAILED.
RetroResult FromPluginCode(int32_t rc) {
    switch (rc) {
    case SPI_OK:
        return RETRO_OK;
    case SPI_NOT_SUPPORTED:
        return RETRO_NOT_THIS_FORMAT;
    case SPI_FILE_READ_ERROR:
        return RETRO_TRUNCATED;
    case SPI_BROKEN_DATA:
        return RETRO_BROKEN;
    case SPI_NO_MEMORY:
    case SPI_MEMORY_ERROR:
        return RETRO_TOO_LARGE;
    default:
        return RETRO_FAILED;
    }
}

// The delivered DIB as top-down 0xFFRRGGBB rows, in memory the caller frees with std::free.
int32_t Transfer(spi::DibOutput& dib, RetroPicture& picture) {
    // Rows are packed with no padding, so the stride is width times 4: a 640 by 400 picture gets a
    // stride of 2560 and a buffer of 1,024,000 bytes.
    const int32_t width = dib.width(), height = dib.height();
    const size_t stride = size_t(width) * sizeof(uint32_t);
    auto* pixels = static_cast<uint32_t*>(std::malloc(stride * size_t(height)));
    if (!pixels) return SPI_NO_MEMORY;
    const platform::PixelTarget target{pixels, stride, width, height};
    // The header is followed by its palette, so SetDIBits is given both: a 16-entry palette adds
    // 64 bytes to the header's size.
    const size_t infoBytes = sizeof(DibInfoHeader) + dib.paletteEntries() * sizeof(DibRgbQuad);
    const int rows = platform::SetDIBits(target, 0, uint32_t(height), dib.bits(),
                                         dib.stride() * size_t(height), dib.header(), infoBytes);
    // A partial conversion releases the buffer, so the caller never receives half-filled pixels.
    if (rows != height) {
        std::free(pixels);
        return SPI_INTERNAL_ERROR;
    }
    picture.pixels = pixels;
    picture.stride_bytes = stride;
    return SPI_OK;
}

} // namespace

extern "C" {

size_t retro_max_input_bytes(void) {
    return size_t(spi::kMaxInputBytes);
}

RetroFormat retro_sniff(const uint8_t* head, size_t size) {
    if (!head) return RETRO_FORMAT_NONE;
    // The view is clamped to RETRO_SNIFF_BYTES. The table is tried in order and the first match
    // wins, which is why the weak Pi and PIC signatures come last.
    const File bytes(head, std::min<size_t>(size, RETRO_SNIFF_BYTES));
    for (const FormatEntry& entry : kFormats)
        if (entry.looksLike(bytes)) return entry.format;
    return RETRO_FORMAT_NONE;
}

RetroResult retro_read_info(RetroFormat format, const uint8_t* file, size_t size, RetroInfo* info) {
    const FormatEntry* entry = Find(format);
    if (!entry || !file || !info) return RETRO_FAILED;
    // Larger files are refused before any decoder sees them, using the same limit the plug-ins
    // apply.
    if (size > spi::kMaxInputBytes) return RETRO_TOO_LARGE;
    return FromPluginCode(spi::Guarded([&] {
        RetroInfo read{};
        // The header is read into a local copy and stored only on SPI_OK, so *info is unchanged on
        // failure.
        const int32_t rc = entry->readInfo(File(file, size), read);
        if (rc == SPI_OK) *info = read;
        return rc;
    }));
}

RetroResult retro_decode(RetroFormat format, const uint8_t* file, size_t size,
                         RetroPicture* picture) {
    const FormatEntry* entry = Find(format);
    if (!entry || !file || !picture) return RETRO_FAILED;
    if (size > spi::kMaxInputBytes) return RETRO_TOO_LARGE;
    return FromPluginCode(spi::Guarded([&] {
        RetroPicture decoded{};
        // The header is read first: a mismatch ends the call as RETRO_NOT_THIS_FORMAT before
        // decoding starts, and the densities kept in the result come from this read.
        if (const int32_t rc = entry->readInfo(File(file, size), decoded.info); rc != SPI_OK)
            return rc;
        spi::DibOutput dib;
        if (const int32_t rc = entry->decode(File(file, size), dib); rc != SPI_OK) return rc;
        // The header and the delivered picture agree for every format; trust what was decoded.
        decoded.info.width = dib.width();
        decoded.info.height = dib.height();
        if (const int32_t rc = Transfer(dib, decoded); rc != SPI_OK) return rc;
        *picture = decoded;
        return int32_t(SPI_OK);
    }));
}

int retro_aspect_dpi(const RetroInfo* info, double* x_dpi, double* y_dpi) {
    if (!info || !x_dpi || !y_dpi) return 0;
    const unsigned x = info->x_density, y = info->y_density;
    // Zero, missing or equal densities state no aspect. For x 2 and y 1, denser is 2, giving x_dpi
    // 96*2/2 = 96 and y_dpi 96*1/2 = 48.
    if (x == 0 || y == 0 || x == y) return 0;
    const double denser = std::max(x, y);
    *x_dpi = RETRO_NOMINAL_DPI * x / denser;
    *y_dpi = RETRO_NOMINAL_DPI * y / denser;
    return 1;
}

// Pairs with the std::malloc in Transfer; a null pointer is allowed and does nothing.
void retro_free_pixels(void* pixels) {
    std::free(pixels);
}

// RETRO_FAILED, and any value outside the enum, falls through to the general sentence after the
// switch.
const char* retro_result_text(RetroResult result) {
    switch (result) {
    case RETRO_OK:
        return "no error";
    case RETRO_NOT_THIS_FORMAT:
        return "the file is not a picture of this format";
    case RETRO_TRUNCATED:
        return "the file ends before its picture";
    case RETRO_BROKEN:
        return "the picture's data is broken";
    case RETRO_TOO_LARGE:
        return "the picture is larger than this reader accepts, or memory is short";
    case RETRO_FAILED:
        break;
    }
    return "the picture could not be decoded";
}

} // extern "C"
