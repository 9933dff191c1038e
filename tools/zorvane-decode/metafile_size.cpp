#include "tools/zorvane-decode/metafile_size.h"

#include "tools/zorvane-decode/defaults.h"

#include <algorithm>
#include <cmath>

namespace decodetool {
namespace {

// The frame scaled by `scale`, no side below one pixel; rounded down when fitting a limit.
PixelSize Scaled(PixelSize frame, double scale, bool roundDown) {
    const auto side = [scale, roundDown](int length) {
        const double exact = length * scale;
        const int64_t rounded = roundDown ? int64_t(std::floor(exact + 1e-9)) : std::llround(exact);
        return static_cast<int>(std::max<int64_t>(1, rounded));
    };
    return {side(frame.width), side(frame.height)};
}

// The largest scale at which the frame fits the box and the pixel budget.
double FittingScale(PixelSize frame, int box, int64_t pixels) {
    const double longest = std::max(frame.width, frame.height);
    const double area = double(frame.width) * double(frame.height);
    return std::min(box / longest, std::sqrt(double(pixels) / area));
}

} // namespace

PixelSize MetafileOutputSize(PixelSize frame, const std::optional<RequestedSize>& requested) {
    if (frame.width <= 0 || frame.height <= 0) return {};
    if (requested && requested->height > 0) return {requested->width, requested->height};
    if (requested) {
        PixelSize size = Scaled(frame, double(requested->width) / frame.width, false);
        if (size.height > kMetafileMaxSide ||
            int64_t{size.width} * size.height > kMetafileMaxPixels) {
            size = Scaled(frame, FittingScale(frame, kMetafileMaxSide, kMetafileMaxPixels), true);
        }
        return size;
    }
    if (std::max(frame.width, frame.height) <= kMetafileDefaultBox) return frame;
    return Scaled(frame, FittingScale(frame, kMetafileDefaultBox, kMetafileMaxPixels), true);
}

} // namespace decodetool
