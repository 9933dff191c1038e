/*
 * Builds a conversion from an ICC profile in one of two ways: a MatrixShaper for RGB pixels whose
 * profile it accepts, otherwise a LittleCMS transform to sRGB. Once built, IsIdentity runs test
 * colours through ConvertRow, and a conversion that leaves them in place is thrown away. With
 * neither fast_ nor transform_ set the conversion is inactive: ConvertRow does nothing and
 * ConvertPalette returns at once.
 */
#include "plugins/common/colour_profile.h"

#include <cstdlib>
#include <vector>

#include "plugins/common/lcms_handles.h"
#include "plugins/common/matrix_shaper.h"

namespace spi {

namespace {

// Profiles of real pictures are a few kilobytes, LUT-based ones up to a few megabytes.
constexpr size_t kMaxProfileBytes = size_t(16) << 20;
// A conversion that moves no test colour further than this is no conversion.
constexpr int kIdentityTolerance = 1;
// With the 256 greys, 16 values per channel give 4096 cube colours, so an RGB input is tested with
// 4352 pixels.
constexpr int kCubeStep = 17; // 0, 17, ... 255: a 16-step cube

// The profile colour space each pixel layout needs; the constructor refuses a profile of any other
// space.
cmsColorSpaceSignature ExpectedSpace(InputPixels input) {
    switch (input) {
    case InputPixels::Grey:
    case InputPixels::GreyRgba:
        return cmsSigGrayData;
    case InputPixels::Cmyk:
    case InputPixels::Cmyk16:
    case InputPixels::InvertedCmyk:
        return cmsSigCmykData;
    default:
        return cmsSigRgbData;
    }
}

cmsUInt32Number FormatOf(InputPixels input) {
    switch (input) {
    case InputPixels::Bgr:
        return TYPE_BGR_8;
    case InputPixels::Rgba:
        return TYPE_RGBA_8;
    case InputPixels::Bgra:
        return TYPE_BGRA_8;
    case InputPixels::Grey:
        return TYPE_GRAY_8;
    case InputPixels::GreyRgba:
        // GreyRgba is described to LittleCMS as one grey channel followed by three extra bytes
        // that it skips.
        return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(3) | BYTES_SH(1);
    case InputPixels::Cmyk:
        return TYPE_CMYK_8;
    case InputPixels::Cmyk16:
        return TYPE_CMYK_16;
    case InputPixels::InvertedCmyk:
        return TYPE_CMYK_8_REV;
    }
    return TYPE_BGR_8;
}

RgbLayout LayoutOf(InputPixels input) {
    return input == InputPixels::Rgba   ? kRgbaPixels
           : input == InputPixels::Bgra ? kBgraPixels
                                        : kBgrPixels;
}

} // namespace

ColourConversion::ColourConversion(std::span<const uint8_t> profile, InputPixels input)
    : input_(input) {
    // An empty or oversized profile leaves fast_ and transform_ null, which is the inactive state.
    if (profile.empty() || profile.size() > kMaxProfileBytes) return;
    const ProfileHandle source(
        cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
    if (!source || cmsGetColorSpace(source.get()) != ExpectedSpace(input)) return;
    // Only the three RGB layouts try the matrix path; a null result falls through to the LittleCMS
    // transform.
    if (input == InputPixels::Bgr || input == InputPixels::Rgba || input == InputPixels::Bgra)
        fast_ = MatrixShaper::ForProfile(source.get());
    if (!fast_) {
        const ProfileHandle srgb(cmsCreate_sRGBProfile());
        if (!srgb) return;
        // transform_ stays null when LittleCMS cannot build the transform, and the conversion is
        // then inactive.
        transform_ = cmsCreateTransform(source.get(), FormatOf(input), srgb.get(), TYPE_BGR_8,
                                        INTENT_PERCEPTUAL, 0);
    }
    // IsIdentity calls ConvertRow, so it must run after fast_ or transform_ is set; afterwards
    // both are cleared, making ConvertRow a no-op.
    if (active() && IsIdentity()) {
        fast_.reset();
        if (transform_) cmsDeleteTransform(transform_);
        transform_ = nullptr;
    }
}

ColourConversion::~ColourConversion() {
    if (transform_) cmsDeleteTransform(transform_);
}

void ColourConversion::ConvertRow(const uint8_t* in, uint8_t* bgr, uint32_t width) const {
    if (fast_)
        fast_->Convert(in, LayoutOf(input_), bgr, width);
    else if (transform_)
        cmsDoTransform(transform_, in, bgr, width);
}

void ColourConversion::ConvertPalette(DibRgbQuad* palette, uint32_t entries) const {
    // Palettes are converted only for Grey and Bgr input, whose entries fit one-byte and
    // three-byte pixels.
    if (!active() || (input_ != InputPixels::Grey && input_ != InputPixels::Bgr)) return;
    std::vector<uint8_t> in, out(size_t(entries) * 3);
    for (uint32_t i = 0; i < entries; ++i) {
        const DibRgbQuad& q = palette[i];
        // A grey entry is read from its red byte; a colour entry is packed as blue, green, red,
        // like a DIB row.
        if (input_ == InputPixels::Grey)
            in.push_back(q.rgbRed);
        else
            in.insert(in.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
    }
    // The whole table goes through as one row of `entries` pixels and is written back with the
    // fourth field zeroed.
    ConvertRow(in.data(), out.data(), entries);
    for (uint32_t i = 0; i < entries; ++i)
        palette[i] = DibRgbQuad{out[i * 3], out[i * 3 + 1], out[i * 3 + 2], 0};
}

bool ColourConversion::IsIdentity() const {
    // The matrix path decided this when it was built, from the profile's exact maths.
    if (fast_) return fast_->IsSrgb();
    // CMYK pixels have no BGR value they could keep unchanged, so a CMYK conversion is never
    // dropped.
    if (ExpectedSpace(input_) == cmsSigCmykData) return false;
    // The test colours in the input's layout, and the BGR each should stay.
    std::vector<uint8_t> in, expected;
    auto add = [&](uint8_t r, uint8_t g, uint8_t b) {
        if (input_ == InputPixels::Grey)
            in.push_back(g);
        else if (input_ == InputPixels::GreyRgba)
            in.insert(in.end(), {g, g, g, 255});
        else if (input_ == InputPixels::Rgba)
            in.insert(in.end(), {r, g, b, 255});
        else if (input_ == InputPixels::Bgra)
            in.insert(in.end(), {b, g, r, 255});
        else
            in.insert(in.end(), {b, g, r});
        expected.insert(expected.end(), {b, g, r});
    };
    for (int v = 0; v < 256; ++v)
        add(uint8_t(v), uint8_t(v), uint8_t(v));
    // Grey inputs test only the 256 greys; every other layout also tests the cube.
    if (input_ != InputPixels::Grey && input_ != InputPixels::GreyRgba)
        for (int r = 0; r < 256; r += kCubeStep)
            for (int g = 0; g < 256; g += kCubeStep)
                for (int b = 0; b < 256; b += kCubeStep)
                    add(uint8_t(r), uint8_t(g), uint8_t(b));
    std::vector<uint8_t> out(expected.size());
    ConvertRow(in.data(), out.data(), uint32_t(expected.size() / 3));
    // Any channel more than one level off, such as 128 turning into 130, keeps the conversion.
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs(int(out[i]) - int(expected[i])) > kIdentityTolerance) return false;
    return true;
}

} // namespace spi
