// Pictures whose stored samples this plug-in turns into colours itself, row by row, into a
// 24-bit DIB turned upright.
#include <cstring>
#include <vector>

#include "plugins/common/orientation.h"
#include "plugins/iftiff/tiff_read.h"
#include "plugins/iftiff/tiff_samples.h"

namespace iftiff {

namespace {

constexpr int kColourBits = 24;
constexpr int kBgrBytes = 3;

} // namespace

int32_t ReadStoredColour(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                         spi::DibOutput& out, SampleDepth depth, const SamplesToBgr& convert) {
    if (const int32_t rc =
            out.Allocate(int32_t(l.uprightWidth()), int32_t(l.uprightHeight()), kColourBits, 0);
        rc != SPI_OK)
        return rc;
    std::vector<uint8_t> band(spi::OrientedWriter::BandBytes(l.orientation, l.width, kBgrBytes));
    spi::OrientedWriter writer(out, l.orientation, l.width, l.height, kBgrBytes, band.data());
    const StoredRead read =
        ReadStoredRows(stream, l, depth, [&](uint32_t y, const uint8_t* samples) {
            convert(samples, writer.Row(y));
            writer.RowDone(y);
            return progress.Report(int32_t(y + 1), int32_t(l.height));
        });
    if (read.rc != SPI_OK) return read.rc;
    // What was read before stays; the rest is black, as the other readers leave it.
    for (uint32_t rest = read.rows; rest < l.height; ++rest) {
        std::memset(writer.Row(rest), 0, size_t(l.width) * kBgrBytes);
        writer.RowDone(rest);
    }
    return SPI_OK;
}

} // namespace iftiff
