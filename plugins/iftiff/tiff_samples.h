// A TIFF's samples read as they are stored, whatever their arrangement: strips or tiles, samples
// interleaved or in one plane each, 8 or 16 bits. Delivered as rows of interleaved samples, for
// readers that convert them themselves (through a profile) instead of libtiff's RGBA reader.
#pragma once

#include <cstdint>
#include <functional>

#include <tiffio.h>

#include "plugins/iftiff/tiff_layout.h"
#include "plugins/iftiff/tiff_stream.h"

namespace iftiff {

enum class SampleDepth {
    Eight,    // every sample as 8 bits, 16-bit ones rounded
    AsStored, // 8-bit samples as one byte, 16-bit ones as two in the machine's byte order
};

// Takes stored row `row` (counted from the first stored row): `samplesPerPixel` samples a pixel,
// `width` pixels. False stops the reading.
using StoredRowSink = std::function<bool(uint32_t row, const uint8_t* samples)>;

// Unsigned 8 or 16-bit samples, in a compression libtiff decodes to the samples as stored.
bool HasStoredSamples(TIFF* tif, const Layout& layout);

struct StoredRead {
    int32_t rc = 0;    // SPI_OK, SPI_BROKEN_DATA, SPI_NO_MEMORY or SPI_ABORTED
    uint32_t rows = 0; // rows delivered, from the first
};

// Delivers every stored row in turn. Data that ends early or turns invalid keeps the rows
// delivered before (SPI_OK with fewer rows; a strip or tile is the unit that is kept or lost when
// samples lie in planes or tiles); SPI_BROKEN_DATA when not even the first row can be read,
// SPI_NO_MEMORY when one strip, tile or band of them would be beyond the bitmap limit,
// SPI_ABORTED when the sink stopped.
StoredRead ReadStoredRows(const TiffStream& stream, const Layout& layout, SampleDepth depth,
                          const StoredRowSink& sink);

} // namespace iftiff
