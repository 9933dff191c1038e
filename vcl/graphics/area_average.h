// The area-averaged downscale: every source pixel counts once, towards the destination pixel it
// falls in. It reads its source a row at a time, so a picture can be averaged down straight from
// the rows a decoder delivered, without ever being held whole at 32 bits.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>

namespace vcl {

// Reduction from which a smooth downscale is this area average rather than Qt's filter: each
// destination pixel then averages at least this many source pixels across and down.
inline constexpr int kAreaAverageMinFactor = 2;

// True when a smooth downscale from `source` to `size` is the area average.
inline bool ReducesByAreaAverage(QSize source, QSize size) {
    return !size.isEmpty() && source.width() >= kAreaAverageMinFactor * size.width() &&
           source.height() >= kAreaAverageMinFactor * size.height();
}

// A picture read a row at a time. Each pixel is blue, green, red in its first three bytes; a
// fourth byte, when there is one, is not looked at.
struct SourceRows {
    QSize size;
    int bytesPerPixel = 4; // 3 or 4
    // Row `y` (from the top): pixels held elsewhere, or `scratch` (room for one row) filled by
    // the callee. Called from two threads at once for a large source, each row exactly once.
    std::function<const uint8_t*(int y, uint8_t* scratch)> row;
};

// The area average of the source at `size` (RGB32). Each destination side must be at most the
// source's; null otherwise.
QImage AreaAverage(const SourceRows& source, QSize size);

// The same of a 32-bit image held whole.
QImage AreaAverage(const QImage& source, QSize size);

} // namespace vcl
