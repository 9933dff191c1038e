// The two ways of reading a TIFF's first page into a DIB.
#pragma once

#include <cstdint>
#include <functional>

#include <tiffio.h>

#include "plugins/common/spi_dib.h"
#include "plugins/common/spi_entry.h"
#include "plugins/iftiff/tiff_layout.h"
#include "plugins/iftiff/tiff_samples.h"
#include "plugins/iftiff/tiff_stream.h"

namespace iftiff {

// Palette, grey and bilevel pictures, kept indexed. Data that ends early or turns invalid (a read
// that fails or makes libtiff report an error) keeps the rows read before; SPI_BROKEN_DATA when
// not even the first row can be read.
int32_t ReadIndexed(const TiffStream& stream, const Layout& layout, spi::Progress& progress,
                    spi::DibOutput& out);

// Everything else through libtiff's RGBA reader, as 24-bit BGR (transparent parts over black).
// An RGB profile converts RGB, YCbCr and palette pictures, a grey one grey pictures.
int32_t ReadColour(const TiffStream& stream, const Layout& layout, spi::Progress& progress,
                   spi::DibOutput& out);

// CMYK pictures with an embedded profile, and 16-bit CMYK pictures (8 or 16-bit samples, in
// strips or tiles, interleaved or in planes): their ink values converted through the profile, or
// by the plain ink formula; 8-bit ink with a profile that cannot be used, as ReadColour.
bool ReadsInk(const TiffStream& stream, const Layout& layout);
int32_t ReadInk(const TiffStream& stream, const Layout& layout, spi::Progress& progress,
                spi::DibOutput& out);

// Grey pictures that do not stay indexed, 8 or 16-bit: their grey values (the first sample of
// each pixel) through their grey profile, or as they are.
bool ReadsGrey(const TiffStream& stream, const Layout& layout);
int32_t ReadGrey(const TiffStream& stream, const Layout& layout, spi::Progress& progress,
                 spi::DibOutput& out);

// Turns one stored row (interleaved samples, as deep as asked for) into one row of BGR pixels.
using SamplesToBgr = std::function<void(const uint8_t* samples, uint8_t* bgr)>;

// Reads the stored samples row by row into a 24-bit DIB turned upright. Data that ends early or
// turns invalid keeps the rows read before and leaves the rest black; SPI_BROKEN_DATA when not
// even the first row can be read.
int32_t ReadStoredColour(const TiffStream& stream, const Layout& layout, spi::Progress& progress,
                         spi::DibOutput& out, SampleDepth depth, const SamplesToBgr& convert);

} // namespace iftiff
