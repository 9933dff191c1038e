#include "plugins/common/orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace spi {

namespace {

// Stored rows gathered before they are written as columns: long enough runs per DIB row to use
// the cache well, small enough to stay in it.
constexpr uint32_t kBandRows = 64;

template <size_t N> void ReversePixels(uint8_t* row, uint32_t width) {
    uint8_t* a = row;
    uint8_t* b = row + size_t(width - 1) * N;
    for (; a < b; a += N, b -= N)
        for (size_t i = 0; i < N; ++i)
            std::swap(a[i], b[i]);
}

void Reverse(uint8_t* row, uint32_t width, size_t pixelBytes) {
    if (width < 2) return;
    if (pixelBytes == 1)
        ReversePixels<1>(row, width);
    else if (pixelBytes == 3)
        ReversePixels<3>(row, width);
    else
        ReversePixels<4>(row, width);
}

// Columns of stored rows gathered at a time: the band's rows and the DIB rows they become stay
// within the cache and its address translations while a block is turned.
constexpr uint32_t kBlockColumns = 16;

// Column c of `rows` stored rows (each `storedWidth` pixels) becomes `rows` consecutive pixels of
// one DIB row, from `firstX` on, forwards or backwards.
template <size_t N>
void ColumnsToRows(const uint8_t* band, uint32_t storedWidth, uint32_t rows, DibOutput& out,
                   bool lastColumnOnTop, uint32_t firstX, bool backwards) {
    const size_t bandStride = size_t(storedWidth) * N;
    uint8_t* targets[kBlockColumns];
    for (uint32_t c0 = 0; c0 < storedWidth; c0 += kBlockColumns) {
        const uint32_t columns = std::min(kBlockColumns, storedWidth - c0);
        for (uint32_t i = 0; i < columns; ++i) {
            const uint32_t c = c0 + i;
            targets[i] =
                out.row(int32_t(lastColumnOnTop ? storedWidth - 1 - c : c)) + size_t(firstX) * N;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* from = band + size_t(r) * bandStride + size_t(c0) * N;
            const ptrdiff_t at =
                backwards ? -ptrdiff_t(r) * ptrdiff_t(N) : ptrdiff_t(r) * ptrdiff_t(N);
            for (uint32_t i = 0; i < columns; ++i, from += N)
                std::memcpy(targets[i] + at, from, N);
        }
    }
}

} // namespace

Orientation OrientationFromTag(uint32_t value) {
    if (value < 1 || value > 8) return Orientation::AsStored;
    return Orientation(value);
}

size_t OrientedWriter::BandBytes(Orientation orientation, uint32_t storedWidth, int bytesPerPixel) {
    return SwapsSides(orientation) ? size_t(kBandRows) * storedWidth * size_t(bytesPerPixel) : 0;
}

OrientedWriter::OrientedWriter(DibOutput& out, Orientation orientation, uint32_t storedWidth,
                               uint32_t storedHeight, int bytesPerPixel, uint8_t* band)
    : out_(out), orientation_(orientation), width_(storedWidth), height_(storedHeight),
      pixelBytes_(size_t(bytesPerPixel)), band_(band) {}

uint32_t OrientedWriter::RowsAtOnce(uint32_t y) const {
    const uint32_t left = height_ - y;
    if (!SwapsSides(orientation_)) return left;
    return std::min(left, kBandRows - y % kBandRows);
}

uint8_t* OrientedWriter::Row(uint32_t y) {
    switch (orientation_) {
    case Orientation::AsStored:
    case Orientation::Mirrored:
        return out_.row(int32_t(y));
    case Orientation::Rotated180:
    case Orientation::Flipped:
        return out_.row(int32_t(height_ - 1 - y));
    default:
        return band_ + size_t(y % kBandRows) * width_ * pixelBytes_;
    }
}

void OrientedWriter::RowDone(uint32_t y) {
    if (orientation_ == Orientation::Mirrored || orientation_ == Orientation::Rotated180) {
        Reverse(Row(y), width_, pixelBytes_);
    } else if (SwapsSides(orientation_) && (y % kBandRows == kBandRows - 1 || y == height_ - 1)) {
        const uint32_t first = y - y % kBandRows;
        WriteBand(first, y - first + 1);
    }
}

void OrientedWriter::WriteBand(uint32_t firstRow, uint32_t rows) {
    // Stored row r becomes upright column r (first row at the left) or height - 1 - r.
    const bool rowsFromRight =
        orientation_ == Orientation::RotatedClockwise || orientation_ == Orientation::Transversed;
    const bool lastColumnOnTop = orientation_ == Orientation::Transversed ||
                                 orientation_ == Orientation::RotatedAnticlockwise;
    const uint32_t firstX = rowsFromRight ? height_ - 1 - firstRow : firstRow;
    if (filter_)
        for (uint32_t r = 0; r < rows; ++r)
            filter_(filterContext_, band_ + size_t(r) * width_ * pixelBytes_, width_);
    if (pixelBytes_ == 1)
        ColumnsToRows<1>(band_, width_, rows, out_, lastColumnOnTop, firstX, rowsFromRight);
    else if (pixelBytes_ == 3)
        ColumnsToRows<3>(band_, width_, rows, out_, lastColumnOnTop, firstX, rowsFromRight);
    else
        ColumnsToRows<4>(band_, width_, rows, out_, lastColumnOnTop, firstX, rowsFromRight);
}

} // namespace spi
