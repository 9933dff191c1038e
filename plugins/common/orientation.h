// Turning a picture's stored rows upright while they are written into the DIB: the eight
// orientations of the EXIF and TIFF Orientation tag (where the stored first row and first column
// belong in the upright picture).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/common/spi_dib.h"

namespace spi {

enum class Orientation : uint8_t {
    AsStored = 1,             // first row at the top, first column at the left
    Mirrored = 2,             // first row at the top, first column at the right
    Rotated180 = 3,           // first row at the bottom, first column at the right
    Flipped = 4,              // first row at the bottom, first column at the left
    Transposed = 5,           // first row at the left, first column at the top
    RotatedClockwise = 6,     // first row at the right, first column at the top
    Transversed = 7,          // first row at the right, first column at the bottom
    RotatedAnticlockwise = 8, // first row at the left, first column at the bottom
};

// A tag value; anything outside 1 to 8 means as stored.
Orientation OrientationFromTag(uint32_t value);

// Whether the upright picture's width is the stored height (values 5 to 8).
inline bool SwapsSides(Orientation o) {
    return uint8_t(o) >= uint8_t(Orientation::Transposed);
}

// Writes stored rows, each as it comes, into a DIB already allocated at the upright size.
// Rows that stay rows are written in place (a mirrored row is reversed where it lies); rows that
// become columns are gathered in a small band and then written across the DIB's rows, so that
// every orientation costs at most one more pass over the pixels. The band is the caller's
// (BandBytes() long), so that the writer itself owns nothing and may be jumped over.
class OrientedWriter {
public:
    static size_t BandBytes(Orientation orientation, uint32_t storedWidth, int bytesPerPixel);

    OrientedWriter(DibOutput& out, Orientation orientation, uint32_t storedWidth,
                   uint32_t storedHeight, int bytesPerPixel, uint8_t* band);

    // Where stored row `y` is to be put. Rows y to y + RowsAtOnce(y) - 1 may be filled together
    // before each is marked done, in order.
    uint8_t* Row(uint32_t y);
    uint32_t RowsAtOnce(uint32_t y) const;
    void RowDone(uint32_t y);

    // A change made to each gathered stored row before it is written (a colour conversion,
    // while the band is still in the cache); for orientations 5 to 8 only.
    using BandFilter = void (*)(const void* context, uint8_t* row, uint32_t width);
    void SetBandFilter(BandFilter filter, const void* context) {
        filter_ = filter;
        filterContext_ = context;
    }

    // Whether each stored row, once done, is a complete DIB row (orientations 1 to 4), and
    // whether those fill the DIB from its bottom row up.
    bool RowsInOrder() const { return !SwapsSides(orientation_); }
    bool RowsFromBottom() const {
        return orientation_ == Orientation::Rotated180 || orientation_ == Orientation::Flipped;
    }

private:
    void WriteBand(uint32_t firstRow, uint32_t rows);

    DibOutput& out_;
    Orientation orientation_;
    uint32_t width_;
    uint32_t height_;
    size_t pixelBytes_;
    uint8_t* band_; // stored rows waiting to become columns
    BandFilter filter_ = nullptr;
    const void* filterContext_ = nullptr;
};

} // namespace spi
