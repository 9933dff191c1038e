// How the first page of a TIFF is laid out, and which way it is decoded: indexed pictures
// (palette, grey, bilevel) stay indexed; everything else becomes 24-bit colour.
#pragma once

#include <cstdint>
#include <span>

#include <tiffio.h>

#include "plugins/common/orientation.h"

namespace iftiff {

enum class Route {
    Indexed, // one sample per pixel, read row by row into a 1, 4 or 8-bit DIB
    Colour,  // libtiff's RGBA reader, delivered as 24-bit
};

struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    bool tiled = false;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    spi::Orientation orientation = spi::Orientation::AsStored; // how the stored rows stand
    bool bottomUp = false; // rows stored from the bottom of the picture
    Route route = Route::Colour;
    int outputBits = 24; // bits per pixel of the delivered DIB
    uint32_t paletteEntries = 0;
    // The delivered picture's size: the stored one, turned upright.
    uint32_t uprightWidth() const { return spi::SwapsSides(orientation) ? height : width; }
    uint32_t uprightHeight() const { return spi::SwapsSides(orientation) ? width : height; }
    std::span<const uint8_t> profile; // the embedded ICC profile, held by libtiff
    float xResolution = 0;
    float yResolution = 0;
};

// Reads the current directory's layout. SPI_OK, or SPI_BROKEN_DATA when the size is missing.
int32_t ReadLayout(TIFF* tif, Layout& layout);

} // namespace iftiff
