// CMYK TIFF pictures read by their ink values as stored. With a CMYK profile they are converted
// through it: libtiff's RGBA reader would turn them into colours by the plain ink formula first,
// losing what the profile says about the press. 16-bit ink, which that reader refuses, gets the
// same plain formula here.
#include <cstring>
#include <limits>

#include "plugins/common/colour_profile.h"
#include "plugins/iftiff/tiff_read.h"
#include "plugins/iftiff/tiff_samples.h"

namespace iftiff {

namespace {

constexpr uint16_t kInkSamples = 4;
constexpr uint16_t kDeepBits = 16;
constexpr uint64_t kEightBitMax = 255;

// C, M, Y and K samples, in any arrangement the stored-sample reader takes.
bool IsInk(TIFF* tif, const Layout& l) {
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    return l.photometric == PHOTOMETRIC_SEPARATED && l.samplesPerPixel == kInkSamples &&
           inkSet == INKSET_CMYK && HasStoredSamples(tif, l);
}

// The plain formula on 8 or 16-bit ink, rounded to the nearest level (libtiff's RGBA reader
// rounds 8-bit ink down, which darkens by half a level on average).
template <typename Sample> void PlainInkRow(const uint8_t* bytes, uint8_t* bgr, uint32_t width) {
    constexpr uint64_t full = std::numeric_limits<Sample>::max();
    constexpr uint64_t scale = full * full; // the product of two full amounts
    auto channel = [](uint64_t paper, Sample amount) {
        return uint8_t(((paper * (full - amount)) * kEightBitMax + scale / 2) / scale);
    };
    for (uint32_t x = 0; x < width; ++x, bytes += kInkSamples * sizeof(Sample), bgr += 3) {
        Sample ink[kInkSamples];
        std::memcpy(ink, bytes, sizeof ink);
        const uint64_t paper = full - ink[3];
        bgr[0] = channel(paper, ink[2]);
        bgr[1] = channel(paper, ink[1]);
        bgr[2] = channel(paper, ink[0]);
    }
}

} // namespace

bool ReadsInk(const TiffStream& stream, const Layout& l) {
    return (!l.profile.empty() || l.bitsPerSample == kDeepBits) && IsInk(stream.get(), l);
}

int32_t ReadInk(const TiffStream& stream, const Layout& l, spi::Progress& progress,
                spi::DibOutput& out) {
    // 16-bit ink keeps its precision up to the conversion.
    const bool deep = l.bitsPerSample == kDeepBits;
    const spi::ColourConversion conversion(l.profile, deep ? spi::InputPixels::Cmyk16
                                                           : spi::InputPixels::Cmyk);
    if (conversion.active())
        return ReadStoredColour(
            stream, l, progress, out, SampleDepth::AsStored,
            [&](const uint8_t* ink, uint8_t* bgr) { conversion.ConvertRow(ink, bgr, l.width); });
    // 8-bit ink without a usable profile is what libtiff's reader does best.
    if (!deep) return ReadColour(stream, l, progress, out);
    return ReadStoredColour(
        stream, l, progress, out, SampleDepth::AsStored,
        [&](const uint8_t* ink, uint8_t* bgr) { PlainInkRow<uint16_t>(ink, bgr, l.width); });
}

} // namespace iftiff
