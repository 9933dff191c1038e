// CMYK TIFF pictures read by their ink values as stored. With a CMYK profile they are converted
// through it: libtiff's RGBA reader would turn them into colours by the plain ink formula first,
// losing what the profile says about the press. 16-bit ink, which that reader refuses, gets the
// same plain formula here.
#include "plugins/common/colour_profile.h"
#include "plugins/iftiff/tiff_read.h"
#include "plugins/iftiff/tiff_samples.h"

namespace iftiff {

namespace {

constexpr uint16_t kInkSamples = 4;
constexpr unsigned kFullInk = 255;

// C, M, Y and K samples, in any arrangement the stored-sample reader takes.
bool IsInk(TIFF* tif, const Layout& l) {
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    return l.photometric == PHOTOMETRIC_SEPARATED && l.samplesPerPixel == kInkSamples &&
           inkSet == INKSET_CMYK && HasStoredSamples(tif, l);
}

// The plain formula, rounded as libtiff's RGBA reader rounds it for 8-bit ink.
void PlainInkRow(const uint8_t* ink, uint8_t* bgr, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, ink += kInkSamples, bgr += 3) {
        const unsigned paper = kFullInk - ink[3];
        bgr[0] = uint8_t(paper * (kFullInk - ink[2]) / kFullInk);
        bgr[1] = uint8_t(paper * (kFullInk - ink[1]) / kFullInk);
        bgr[2] = uint8_t(paper * (kFullInk - ink[0]) / kFullInk);
    }
}

} // namespace

bool ReadsInk(const TiffStream& stream, const Layout& l) {
    return (!l.profile.empty() || l.bitsPerSample != 8) && IsInk(stream.get(), l);
}

int32_t ReadInk(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                spi::DibOutput& out) {
    const spi::ColourConversion conversion(l.profile, spi::InputPixels::Cmyk);
    if (conversion.active())
        return ReadStoredColour(stream, l, progress, out, [&](const uint8_t* ink, uint8_t* bgr) {
            conversion.ConvertRow(ink, bgr, l.width);
        });
    // 8-bit ink without a usable profile is what libtiff's reader does best.
    if (l.bitsPerSample == 8) return ReadColour(stream, l, progress, out);
    return ReadStoredColour(stream, l, progress, out, [&](const uint8_t* ink, uint8_t* bgr) {
        PlainInkRow(ink, bgr, l.width);
    });
}

} // namespace iftiff
