/*
 * Opens the bytes as a TIFF, reads the first page's layout and checks its upright size and depth
 * before anything else is done. ReadTiffInfo turns that layout into the picture's size, density
 * and depth. DecodeTiff passes the open stream and layout to exactly one reader. Each call builds
 * its own stream and layout, so nothing is shared between calls.
 */
#include "plugins/iftiff/tiff_decoder.h"

#include <cmath>

#include "plugins/common/spi_density.h"
#include "plugins/iftiff/tiff_layout.h"
#include "plugins/iftiff/tiff_read.h"
#include "plugins/iftiff/tiff_stream.h"

namespace iftiff {

namespace {

// Resolutions are rationals; their ratio is kept to this many fractional steps.
constexpr double kResolutionSteps = 1000.0;
// Larger resolutions give no density, which keeps the scaled values well inside llround's range.
constexpr double kMaxResolution = 1e9;

spi::Density DensityOf(const Layout& l) {
    // Zero, negative, NaN or oversized resolutions give an empty density. For example, 300 by 150
    // is passed on as 300000 and 150000.
    if (!(l.xResolution > 0) || !(l.yResolution > 0) || l.xResolution > kMaxResolution ||
        l.yResolution > kMaxResolution)
        return {};
    return spi::ReducedDensity(uint64_t(std::llround(l.xResolution * kResolutionSteps)),
                               uint64_t(std::llround(l.yResolution * kResolutionSteps)));
}

// The size check uses the upright size, so a picture stored turned is checked as it will be
// delivered.
int32_t OpenFirstPage(TiffStream& stream, Bytes bytes, Layout& layout) {
    if (const int32_t rc = stream.Open(bytes); rc != SPI_OK) return rc;
    if (const int32_t rc = ReadLayout(stream.get(), layout); rc != SPI_OK) return rc;
    return spi::CheckDimensions(layout.uprightWidth(), layout.uprightHeight(), layout.outputBits);
}

} // namespace

int32_t ReadTiffInfo(Bytes bytes, SpiPictureInfo& info) {
    TiffStream stream;
    Layout layout;
    if (const int32_t rc = OpenFirstPage(stream, bytes, layout); rc != SPI_OK) return rc;
    // Clears every field first, so fields not set below are left at their defaults.
    info = SpiPictureInfo{};
    info.width = int32_t(layout.uprightWidth());
    info.height = int32_t(layout.uprightHeight());
    const spi::Density d = DensityOf(layout);
    info.xDensity = d.x;
    info.yDensity = d.y;
    info.bitsPerPixel = int16_t(layout.outputBits);
    return SPI_OK;
}

int32_t DecodeTiff(Bytes bytes, spi::Progress progress, spi::DibOutput& out) {
    TiffStream stream;
    Layout layout;
    if (const int32_t rc = OpenFirstPage(stream, bytes, layout); rc != SPI_OK) return rc;
    // Indexed pictures come first because ReadsGrey accepts only the Colour route. Ink (separated,
    // four samples) and grey photometrics cannot both match, and anything left over goes to the
    // RGBA reader.
    if (layout.route == Route::Indexed) return ReadIndexed(stream, layout, progress, out);
    if (ReadsInk(stream, layout)) return ReadInk(stream, layout, progress, out);
    if (ReadsGrey(stream, layout)) return ReadGrey(stream, layout, progress, out);
    return ReadColour(stream, layout, progress, out);
}

} // namespace iftiff
