// Grey TIFF pictures that do not stay indexed (with alpha beside the grey, or stored turned)
// read by their grey values as stored: through a grey profile when they carry one, as they are
// otherwise. The alpha is no grey: it goes through no profile and, as with the other colour
// readers, is not part of the 24-bit picture. libtiff's RGBA reader is not used for them: it
// reads tiled grey with alpha from the wrong place in every tile row but the first.
#include <vector>

#include "plugins/common/colour_profile.h"
#include "plugins/iftiff/tiff_read.h"
#include "plugins/iftiff/tiff_samples.h"

namespace iftiff {

namespace {

constexpr uint8_t kWhite = 255;
constexpr uint16_t kMaxGreySamples = 2; // grey and alpha

bool IsGrey(uint16_t photometric) {
    return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
}

} // namespace

bool ReadsGrey(const TiffStream& stream, const Layout& l) {
    // One grey sample a pixel and the extra ones the file declares (alpha), as libtiff's RGBA
    // reader takes them; other counts stay refused as that reader refuses them.
    uint16_t extraCount = 0;
    const uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(stream.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    return l.route == Route::Colour && IsGrey(l.photometric) &&
           l.samplesPerPixel == extraCount + 1 && l.samplesPerPixel <= kMaxGreySamples &&
           HasStoredSamples(stream.get(), l);
}

int32_t ReadGrey(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                 spi::DibOutput& out) {
    const spi::ColourConversion conversion(l.profile, spi::InputPixels::Grey);
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    const unsigned step = l.samplesPerPixel;
    std::vector<uint8_t> grey(l.width);
    return ReadStoredColour(stream, l, progress, out, SampleDepth::Eight,
                            [&](const uint8_t* samples, uint8_t* bgr) {
                                // As shown: white is 255 whichever way the file counts.
                                for (uint32_t x = 0; x < l.width; ++x)
                                    grey[x] = inverted ? uint8_t(kWhite - samples[size_t(x) * step])
                                                       : samples[size_t(x) * step];
                                if (conversion.active()) {
                                    conversion.ConvertRow(grey.data(), bgr, l.width);
                                    return;
                                }
                                for (uint32_t x = 0; x < l.width; ++x, bgr += 3)
                                    bgr[0] = bgr[1] = bgr[2] = grey[x];
                            });
}

} // namespace iftiff
