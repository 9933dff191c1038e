// CMYK TIFF pictures that carry a CMYK profile: their ink values are read as stored and
// converted through the profile. libtiff's RGBA reader would turn them into colours by the plain
// ink formula first, losing what the profile says about the press.
#include <cstring>
#include <vector>

#include "plugins/common/colour_profile.h"
#include "plugins/common/orientation.h"
#include "plugins/iftiff/tiff_read.h"

namespace iftiff {

namespace {

constexpr int kColourBits = 24;
constexpr uint16_t kInkSamples = 4;

// Contiguous 8-bit C, M, Y, K samples in strips libtiff decodes itself.
bool IsPlainInk(TIFF* tif, const Layout& l) {
    uint16_t planar = PLANARCONFIG_CONTIG, inkSet = INKSET_CMYK, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return l.photometric == PHOTOMETRIC_SEPARATED && l.samplesPerPixel == kInkSamples &&
           l.bitsPerSample == 8 && l.sampleFormat == SAMPLEFORMAT_UINT &&
           planar == PLANARCONFIG_CONTIG && inkSet == INKSET_CMYK && !l.tiled &&
           compression != COMPRESSION_OJPEG && compression != COMPRESSION_JPEG;
}

} // namespace

bool ReadsInk(const TiffStream& stream, const Layout& l) {
    return !l.profile.empty() && IsPlainInk(stream.get(), l);
}

int32_t ReadInk(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                spi::DibOutput& out) {
    const spi::ColourConversion conversion(l.profile, spi::InputPixels::Cmyk);
    if (!conversion.active()) return ReadColour(stream, l, progress, out);
    TIFF* tif = stream.get();
    const uint64_t scanline = TIFFScanlineSize64(tif);
    if (scanline < uint64_t(l.width) * kInkSamples) return SPI_BROKEN_DATA;
    if (const int32_t rc =
            out.Allocate(int32_t(l.uprightWidth()), int32_t(l.uprightHeight()), kColourBits, 0);
        rc != SPI_OK)
        return rc;
    std::vector<uint8_t> row(static_cast<size_t>(scanline));
    std::vector<uint8_t> band(spi::OrientedWriter::BandBytes(l.orientation, l.width, 3));
    spi::OrientedWriter writer(out, l.orientation, l.width, l.height, 3, band.data());
    for (uint32_t y = 0; y < l.height; ++y) {
        const int errorsBefore = stream.diagnostics().errors;
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0 ||
            stream.diagnostics().errors != errorsBefore) {
            // What was read before stays; the rest is black, as the other readers leave it.
            if (y == 0) return SPI_BROKEN_DATA;
            for (uint32_t rest = y; rest < l.height; ++rest) {
                std::memset(writer.Row(rest), 0, size_t(l.width) * 3);
                writer.RowDone(rest);
            }
            return SPI_OK;
        }
        conversion.ConvertRow(row.data(), writer.Row(y), l.width);
        writer.RowDone(y);
        if (!progress.Report(int32_t(y + 1), int32_t(l.height))) return SPI_ABORTED;
    }
    return SPI_OK;
}

} // namespace iftiff
