// Pictures that carry an ICC profile are converted to sRGB, the colour space the program shows
// pixels in, with LittleCMS 2 (perceptual intent, 8 bits per channel). A picture without a
// profile, with one that does not parse or does not fit its pixels, or with an sRGB one, is shown
// as stored and costs nothing more.
//
// "sRGB" is decided by what the profile does, not by its name: a profile whose conversion moves
// no colour of a test set (a 16-step cube and every grey) by more than one level is taken as
// sRGB, and its picture stays byte for byte as decoded. For matrix-and-curves profiles (nearly all
// RGB ones) this is computed from the profile's colourants and curves, in microseconds; other
// profiles are tried through their LittleCMS transform.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "plugins/spi.h"

namespace spi {

class MatrixShaper;

// How the decoder delivers the pixels to convert.
enum class InputPixels {
    Bgr,          // 3 bytes, as in a 24-bit DIB row (converted in place)
    Rgba,         // 4 bytes, red first; the fourth is ignored
    Bgra,         // 4 bytes, blue first; the fourth is ignored
    Grey,         // 1 byte
    GreyRgba,     // 4 bytes, the grey in the first (and repeated in the next two); the rest ignored
    Cmyk,         // 4 bytes of ink amounts
    Cmyk16,       // 4 16-bit ink amounts in the machine's byte order
    InvertedCmyk, // 4 bytes, stored inverted (the Adobe convention)
};

class ColourConversion {
public:
    // An inactive conversion when the profile is empty, does not parse, describes another colour
    // space than the pixels', or is sRGB.
    ColourConversion(std::span<const uint8_t> profile, InputPixels input);
    ~ColourConversion();
    ColourConversion(const ColourConversion&) = delete;
    ColourConversion& operator=(const ColourConversion&) = delete;

    bool active() const { return fast_ || transform_; }

    // Converts `width` input pixels to BGR (`bgr` may be `in` for BGR input).
    void ConvertRow(const uint8_t* in, uint8_t* bgr, uint32_t width) const;
    // Converts a colour table in place: grey entries for grey input, colours for BGR input.
    void ConvertPalette(DibRgbQuad* palette, uint32_t entries) const;

private:
    bool IsIdentity() const;

    InputPixels input_;
    std::unique_ptr<MatrixShaper> fast_;
    void* transform_ = nullptr; // a LittleCMS transform, when there is no faster way
};

} // namespace spi
