// Colour TIFF pictures (and any layout the indexed reader does not take) through libtiff's RGBA
// reader, which handles every photometric, depth and planar layout it knows.
#include <bit>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "plugins/common/colour_profile.h"
#include "plugins/common/spi_limits.h"
#include "plugins/iftiff/tiff_read.h"

namespace iftiff {

namespace {

constexpr int kColourBits = 24;
constexpr int kRasterBits = 32;
static_assert(std::endian::native == std::endian::little, "raster pixels are read as R, G, B, A");

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// libtiff writes every pixel it reads with its alpha (255 when opaque); the raster starts zeroed.
bool AnyPixelWritten(const uint32_t* raster, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (raster[i] != 0) return true;
    return false;
}

// libtiff's packed pixels to BGR.
void CopyRow(const uint32_t* src, uint8_t* dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, dst += 3) {
        const uint32_t p = src[x];
        dst[0] = uint8_t(TIFFGetB(p));
        dst[1] = uint8_t(TIFFGetG(p));
        dst[2] = uint8_t(TIFFGetR(p));
    }
}

// An RGB profile applies to the colours libtiff made of RGB, YCbCr and palette pixels; a grey one
// to the grey libtiff repeats in red, green and blue (with any alpha left aside). CMYK pixels are
// already colours by the plain ink formula here: no profile applies to them.
std::optional<spi::InputPixels> RasterPixels(uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_PALETTE:
        return spi::InputPixels::Rgba;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return spi::InputPixels::GreyRgba;
    default:
        return std::nullopt;
    }
}

} // namespace

int32_t ReadColour(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                   spi::DibOutput& out) {
    TIFF* tif = stream.get();
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message)) return SPI_BROKEN_DATA;
    // libtiff's raster holds four bytes a pixel beside the DIB.
    if (const int32_t rc = spi::CheckDimensions(l.width, l.height, kRasterBits); rc != SPI_OK)
        return rc;
    if (const int32_t rc =
            out.Allocate(int32_t(l.uprightWidth()), int32_t(l.uprightHeight()), kColourBits, 0);
        rc != SPI_OK)
        return rc;
    // Zeroed lazily by the system: rows that libtiff cannot read stay black without the whole
    // raster being touched first.
    std::unique_ptr<uint32_t, FreeDeleter> raster(
        static_cast<uint32_t*>(std::calloc(size_t(l.width) * l.height, sizeof(uint32_t))));
    if (!raster) return SPI_NO_MEMORY;
    // Asked for the file's own orientation, libtiff leaves the rows as stored (it would only
    // flip them, never turn the sides of orientations 5 to 8); they are turned upright below.
    // Stop at the first unreadable strip or tile: going on would repeat the last one read in
    // its place. What was read before stays.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.get(), int(l.orientation), 1) &&
        !AnyPixelWritten(raster.get(), size_t(l.width) * l.height))
        return SPI_BROKEN_DATA;
    std::vector<uint8_t> band(spi::OrientedWriter::BandBytes(l.orientation, l.width, 3));
    spi::OrientedWriter writer(out, l.orientation, l.width, l.height, 3, band.data());
    const std::optional<spi::InputPixels> pixels = RasterPixels(l.photometric);
    const spi::ColourConversion conversion(pixels ? l.profile : std::span<const uint8_t>(),
                                           pixels.value_or(spi::InputPixels::Rgba));
    for (uint32_t y = 0; y < l.height; ++y) {
        const uint32_t* src = raster.get() + size_t(y) * l.width;
        uint8_t* dst = writer.Row(y);
        if (conversion.active())
            conversion.ConvertRow(reinterpret_cast<const uint8_t*>(src), dst, l.width);
        else
            CopyRow(src, dst, l.width);
        writer.RowDone(y);
    }
    if (!progress.Report(int32_t(l.height), int32_t(l.height))) return SPI_ABORTED;
    return SPI_OK;
}

} // namespace iftiff
