// The conversion of 8-bit RGB through a matrix-and-curves profile to sRGB, done with tables and
// a fixed-point matrix: what LittleCMS 2 computes for such a pair of profiles, at the speed of a
// table look-up per channel (LittleCMS's own 8-bit path is several times slower than decoding
// the picture). The curves and colourants are read and evaluated by LittleCMS.
#pragma once

#include <cstdint>
#include <memory>

#include <lcms2.h>

namespace spi {

// Where the three channels lie in an input pixel.
struct RgbLayout {
    uint8_t bytesPerPixel, red, green, blue;
};
inline constexpr RgbLayout kBgrPixels{3, 2, 1, 0};
inline constexpr RgbLayout kRgbaPixels{4, 0, 1, 2};
inline constexpr RgbLayout kBgraPixels{4, 2, 1, 0};

class MatrixShaper {
public:
    // Null when the profile is not a matrix-and-curves RGB profile, or its matrix to sRGB is
    // beyond the fixed-point range.
    static std::unique_ptr<MatrixShaper> ForProfile(cmsHPROFILE profile);

    // Whether the profile is sRGB for 8-bit pixels: converting, computed exactly, would move no
    // grey and no colour of a 16-step cube by more than one level.
    bool IsSrgb() const { return srgb_; }

    // Converts `width` pixels to BGR; `bgr` may be `in` for BGR input.
    void Convert(const uint8_t* in, RgbLayout layout, uint8_t* bgr, uint32_t width) const;

private:
    MatrixShaper() = default;

    // products_[out][in][v]: the share of input channel `in` at 8-bit value v in output channel
    // `out`'s linear light: the matrix entry times the input curve, looked up instead of computed.
    int32_t products_[3][3][256];
    bool srgb_ = false;
};

} // namespace spi
