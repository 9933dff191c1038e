// The ICC profile a version 5 BMP header may embed, and the conversion of the decoded picture
// to sRGB through it (the same conversion the picture plug-ins use).
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <span>

namespace imageio {

// The embedded profile of the DIB whose information header starts at `headerAt`: empty when the
// header is shorter than version 5's, declares no embedded profile, or places it outside `dib`.
std::span<const uint8_t> EmbeddedProfile(std::span<const uint8_t> dib, size_t headerAt);

// Converts `image` (Format_RGB32 or Format_ARGB32) to sRGB in place, alpha kept. Nothing
// changes for a profile that is sRGB, is not an RGB profile or does not parse.
void ConvertToSrgb(QImage& image, std::span<const uint8_t> profile);

} // namespace imageio
