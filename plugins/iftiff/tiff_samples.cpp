#include "plugins/iftiff/tiff_samples.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "plugins/common/spi_limits.h"
#include "plugins/spi.h"

namespace iftiff {

namespace {

constexpr uint32_t kSixteenBitMax = 65535;
constexpr uint32_t kEightBitMax = 255;
static_assert(std::endian::native == std::endian::little, "samples are read as little-endian");

// Whether a read succeeded without libtiff reporting an error on the way.
bool ReadOk(const TiffStream& stream, int errorsBefore, tmsize_t result) {
    return result >= 0 && stream.diagnostics().errors == errorsBefore;
}

// Copies `count` stored samples, `srcStep` samples apart, to samples `dstStep` apart: kept at
// 16 bits, or as 8 bits (16-bit samples rounded). 16-bit samples come in the machine's byte order
// (libtiff swapped them).
void CopySamples(const uint8_t* src, size_t srcStep, uint8_t* dst, size_t dstStep, size_t count,
                 unsigned storedBytes, unsigned deliveredBytes) {
    if (storedBytes == 1) {
        for (size_t i = 0; i < count; ++i)
            dst[i * dstStep] = src[i * srcStep];
    } else if (deliveredBytes == 2) {
        for (size_t i = 0; i < count; ++i)
            std::memcpy(dst + i * dstStep * 2, src + i * srcStep * 2, 2);
    } else {
        for (size_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, src + i * srcStep * 2, 2);
            dst[i * dstStep] = uint8_t((v * kEightBitMax + kSixteenBitMax / 2) / kSixteenBitMax);
        }
    }
}

// The picture's arrangement, and the band of full-width 8-bit rows it is gathered into.
struct Arrangement {
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned samples = 0;        // per pixel
    unsigned bytesPerSample = 0; // 1 or 2
    unsigned deliveredBytes = 0; // 1, or 2 when 16-bit samples are kept
    bool planar = false;         // one plane per sample
    unsigned planes() const { return planar ? samples : 1; }
    unsigned samplesPerChunk() const { return planar ? 1 : samples; } // in a strip or tile pixel
    size_t rowBytes() const { return size_t(width) * samples * deliveredBytes; } // gathered
};

Arrangement ArrangementOf(TIFF* tif, const Layout& l, SampleDepth depth) {
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const unsigned stored = l.bitsPerSample / 8;
    return Arrangement{l.width,
                       l.height,
                       l.samplesPerPixel,
                       stored,
                       depth == SampleDepth::AsStored ? stored : 1,
                       planar == PLANARCONFIG_SEPARATE && l.samplesPerPixel > 1};
}

// Interleaved strips, row by row, so that a strip cut short keeps its rows read before the cut.
StoredRead ReadContiguousStrips(const TiffStream& stream, const Arrangement& a,
                                const StoredRowSink& sink) {
    TIFF* tif = stream.get();
    const uint64_t scanline = TIFFScanlineSize64(tif);
    if (scanline < uint64_t(a.width) * a.samples * a.bytesPerSample) return {SPI_BROKEN_DATA, 0};
    if (scanline > spi::kMaxBitmapBytes) return {SPI_NO_MEMORY, 0};
    // Samples delivered as stored are delivered from where libtiff put them.
    const bool asStored = a.bytesPerSample == a.deliveredBytes;
    std::vector<uint8_t> stored(static_cast<size_t>(scanline)), row(asStored ? 0 : a.rowBytes());
    for (uint32_t y = 0; y < a.height; ++y) {
        const int errorsBefore = stream.diagnostics().errors;
        if (!ReadOk(stream, errorsBefore, TIFFReadScanline(tif, stored.data(), y, 0)))
            return {y > 0 ? SPI_OK : SPI_BROKEN_DATA, y};
        if (!asStored)
            CopySamples(stored.data(), 1, row.data(), 1, size_t(a.width) * a.samples,
                        a.bytesPerSample, a.deliveredBytes);
        if (!sink(y, asStored ? stored.data() : row.data())) return {SPI_ABORTED, y};
    }
    return {SPI_OK, a.height};
}

// Strips of planes, or tiles: read one band of strips or tiles at a time into full-width rows.
class BandReader {
public:
    BandReader(const TiffStream& stream, const Layout& l, const Arrangement& a)
        : stream_(stream), tif_(stream.get()), layout_(l), a_(a) {}

    StoredRead Read(const StoredRowSink& sink) {
        if (const int32_t rc = Prepare(); rc != SPI_OK) return {rc, 0};
        for (uint32_t y0 = 0; y0 < a_.height; y0 += bandRows_) {
            const uint32_t rows = std::min(bandRows_, a_.height - y0);
            uint32_t complete = rows; // rows every strip or tile of the band reached
            for (unsigned plane = 0; plane < a_.planes() && complete > 0; ++plane)
                complete = std::min(complete, layout_.tiled ? GatherTiles(y0, rows, plane)
                                                            : GatherStrip(y0, rows, plane));
            for (uint32_t r = 0; r < complete; ++r)
                if (!sink(y0 + r, band_.get() + r * a_.rowBytes())) return {SPI_ABORTED, y0 + r};
            if (complete < rows)
                return {y0 + complete > 0 ? SPI_OK : SPI_BROKEN_DATA, y0 + complete};
            if (a_.height - y0 <= bandRows_) break; // no wrap past the last row
        }
        return {SPI_OK, a_.height};
    }

private:
    int32_t Prepare() {
        const uint64_t pixelBytes = uint64_t(a_.samplesPerChunk()) * a_.bytesPerSample;
        uint64_t chunkBytes = 0;
        if (layout_.tiled) {
            chunkBytes = TIFFTileSize64(tif_);
            chunkRowBytes_ = TIFFTileRowSize64(tif_);
            chunkWidth_ = layout_.tileWidth;
            bandRows_ = layout_.tileLength;
            if (chunkWidth_ == 0 || chunkRowBytes_ < chunkWidth_ * pixelBytes)
                return SPI_BROKEN_DATA;
        } else {
            uint32_t rowsPerStrip = a_.height;
            TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            bandRows_ = std::min(rowsPerStrip, a_.height);
            chunkRowBytes_ = TIFFScanlineSize64(tif_);
            chunkWidth_ = a_.width;
            chunkBytes = chunkRowBytes_ * bandRows_;
            if (chunkRowBytes_ < a_.width * pixelBytes) return SPI_BROKEN_DATA;
        }
        if (bandRows_ == 0 || chunkBytes == 0 || chunkRowBytes_ * bandRows_ > chunkBytes)
            return SPI_BROKEN_DATA;
        if (chunkBytes > spi::kMaxBitmapBytes ||
            uint64_t(bandRows_) * a_.rowBytes() > spi::kMaxBitmapBytes)
            return SPI_NO_MEMORY;
        // Left as allocated: only what is decoded is ever touched, so a strip that claims far more
        // than the file holds costs no memory it does not fill.
        chunkSize_ = static_cast<size_t>(chunkBytes);
        chunk_.reset(new (std::nothrow) uint8_t[chunkSize_]);
        band_.reset(new (std::nothrow) uint8_t[size_t(bandRows_) * a_.rowBytes()]);
        return chunk_ && band_ ? SPI_OK : SPI_NO_MEMORY;
    }

    // Copies rows of the chunk just read, `width` pixels from column x0, into the band.
    void Place(uint32_t rows, uint32_t x0, uint32_t width, unsigned plane) {
        const unsigned perPixel = a_.samplesPerChunk();
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* src = chunk_.get() + r * chunkRowBytes_;
            uint8_t* dst = band_.get() + r * a_.rowBytes() +
                           (size_t(x0) * a_.samples + plane) * a_.deliveredBytes;
            if (a_.planar)
                CopySamples(src, 1, dst, a_.samples, width, a_.bytesPerSample, a_.deliveredBytes);
            else
                CopySamples(src, 1, dst, 1, size_t(width) * perPixel, a_.bytesPerSample,
                            a_.deliveredBytes);
        }
    }

    // The rows of one plane's strip that were read whole.
    uint32_t GatherStrip(uint32_t y0, uint32_t rows, unsigned plane) {
        const int errorsBefore = stream_.diagnostics().errors;
        const tmsize_t n = TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, y0, uint16_t(plane)),
                                                chunk_.get(), tmsize_t(chunkSize_));
        if (!ReadOk(stream_, errorsBefore, n)) return 0;
        const auto whole = uint32_t(std::min<uint64_t>(rows, uint64_t(n) / chunkRowBytes_));
        Place(whole, 0, a_.width, plane);
        return whole;
    }

    // All rows of a band of one plane's tiles, or none.
    uint32_t GatherTiles(uint32_t y0, uint32_t rows, unsigned plane) {
        for (uint32_t x0 = 0; x0 < a_.width; x0 += chunkWidth_) {
            const int errorsBefore = stream_.diagnostics().errors;
            if (!ReadOk(stream_, errorsBefore,
                        TIFFReadTile(tif_, chunk_.get(), x0, y0, 0, uint16_t(plane))))
                return 0;
            Place(rows, x0, std::min(chunkWidth_, a_.width - x0), plane);
            if (a_.width - x0 <= chunkWidth_) break;
        }
        return rows;
    }

    const TiffStream& stream_;
    TIFF* tif_;
    const Layout& layout_;
    Arrangement a_;
    uint32_t bandRows_ = 0;
    uint32_t chunkWidth_ = 0;    // pixels a strip or tile row holds
    uint64_t chunkRowBytes_ = 0; // bytes a strip or tile row takes
    size_t chunkSize_ = 0;
    std::unique_ptr<uint8_t[]> chunk_; // one strip or tile as decoded
    std::unique_ptr<uint8_t[]> band_;  // full-width 8-bit rows
};

} // namespace

bool HasStoredSamples(TIFF* tif, const Layout& l) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return (l.bitsPerSample == 8 || l.bitsPerSample == 16) && l.sampleFormat == SAMPLEFORMAT_UINT &&
           l.samplesPerPixel > 0 && compression != COMPRESSION_OJPEG &&
           compression != COMPRESSION_JPEG;
}

StoredRead ReadStoredRows(const TiffStream& stream, const Layout& l, SampleDepth depth,
                          const StoredRowSink& sink) {
    const Arrangement a = ArrangementOf(stream.get(), l, depth);
    if (!l.tiled && !a.planar) return ReadContiguousStrips(stream, a, sink);
    return BandReader(stream, l, a).Read(sink);
}

} // namespace iftiff
