#include "vcl/graphics/area_average.h"

#include <algorithm>
#include <bit>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcl {
namespace {

// Source pixels from which the destination rows are split into two bands, each averaged on a
// thread of its own: below it, starting a thread costs more than it saves.
constexpr int64_t kTwoBandSourcePixels = int64_t{1} << 20;

// The destination's pixels, taken once: QImage's row accessors count detaches, which two
// threads may not do at once.
struct Destination {
    uchar* bits;
    qsizetype strideBytes;
    int width;
    int height;
};

// Source rows that 16-bit column sums hold whatever the bytes: 257 x 255 = 65535.
constexpr int kRowsFor16BitSums = 257;

// Source rows added to the column sums at once: the sums are then read and written once for
// every four rows.
constexpr int kRowsAtOnce = 4;

// Adds `count` (1 to kRowsAtOnce) source rows into the column sums, byte for byte. With SSE2
// sixteen bytes of each at a time: the rows then cost little more than reading them.
void AddRows(uint16_t* sums, const uint8_t* const* rows, int count, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        __m128i low = zero, high = zero;
        for (int k = 0; k < count; ++k) {
            const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(part, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(part, zero));
        }
        auto* sum = reinterpret_cast<__m128i*>(sums + i);
        _mm_storeu_si128(sum, _mm_add_epi16(_mm_loadu_si128(sum), low));
        _mm_storeu_si128(sum + 1, _mm_add_epi16(_mm_loadu_si128(sum + 1), high));
    }
#endif
    for (; i < bytes; ++i) {
        unsigned added = sums[i];
        for (int k = 0; k < count; ++k)
            added += rows[k][i];
        sums[i] = static_cast<uint16_t>(added);
    }
}

// Folds the 16-bit sums into the wide ones and clears them.
void Fold(uint16_t* narrow, uint32_t* wide, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        wide[i] += narrow[i];
        narrow[i] = 0;
    }
}

// Destination rows firstRow .. lastRow - 1 of the average. The source rows of each destination
// row are first summed per source column, then the columns of each destination pixel. The column
// sums are 16 bits wide, folded into 32-bit ones every kRowsFor16BitSums rows when a destination
// row takes more.
void AverageBand(const SourceRows& source, const Destination& out, int firstRow, int lastRow) {
    const int sw = source.size.width(), sh = source.size.height();
    const int dw = out.width, dh = out.height;
    const size_t bpp = static_cast<size_t>(source.bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(sw) * bpp;
    // Destination column dx averages the source columns start[dx] .. start[dx + 1] - 1.
    std::vector<int> start(static_cast<size_t>(dw) + 1);
    for (int dx = 0; dx <= dw; ++dx)
        start[static_cast<size_t>(dx)] = static_cast<int>(int64_t{dx} * sw / dw);
    std::vector<uint16_t> narrow(rowBytes);
    const bool folds = (sh + dh - 1) / dh > kRowsFor16BitSums;
    std::vector<uint32_t> wide(folds ? rowBytes : 0);
    // One row's room for each row added at once, in whole 32-bit words, so that a callee may
    // fill it with 32-bit pixels.
    const size_t scratchWords = (rowBytes + 3) / 4;
    std::vector<uint32_t> scratch(scratchWords * kRowsAtOnce);
    int y = static_cast<int>(int64_t{firstRow} * sh / dh);
    for (int dy = firstRow; dy < lastRow; ++dy) {
        const int yEnd = static_cast<int>(int64_t{dy + 1} * sh / dh);
        const int rows = yEnd - y;
        std::fill(narrow.begin(), narrow.end(), uint16_t{0});
        std::fill(wide.begin(), wide.end(), 0u);
        int sinceFold = 0;
        while (y < yEnd) {
            const uint8_t* group[kRowsAtOnce];
            const int count = std::min({kRowsAtOnce, yEnd - y, kRowsFor16BitSums - sinceFold});
            for (int k = 0; k < count; ++k, ++y) {
                auto* room = reinterpret_cast<uint8_t*>(&scratch[size_t(k) * scratchWords]);
                group[k] = source.row(y, room);
            }
            AddRows(narrow.data(), group, count, rowBytes);
            sinceFold += count;
            if (folds && (sinceFold == kRowsFor16BitSums || y == yEnd)) {
                Fold(narrow.data(), wide.data(), rowBytes);
                sinceFold = 0;
            }
        }
        auto* outRow = reinterpret_cast<QRgb*>(out.bits + dy * out.strideBytes);
        for (int dx = 0; dx < dw; ++dx) {
            const auto first = static_cast<size_t>(start[static_cast<size_t>(dx)]);
            const auto end = static_cast<size_t>(start[static_cast<size_t>(dx) + 1]);
            uint64_t b = 0, g = 0, r = 0;
            for (size_t x = first * bpp; x < end * bpp; x += bpp) {
                b += folds ? wide[x] : narrow[x];
                g += folds ? wide[x + 1] : narrow[x + 1];
                r += folds ? wide[x + 2] : narrow[x + 2];
            }
            const uint64_t n = uint64_t(end - first) * uint64_t(rows);
            outRow[dx] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
        }
    }
}

} // namespace

QImage AreaAverage(const SourceRows& source, QSize size) {
    if (size.isEmpty() || size.width() > source.size.width() ||
        size.height() > source.size.height())
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return {};
    const int dh = size.height();
    const Destination destination{out.bits(), out.bytesPerLine(), size.width(), dh};
    const bool twoBands =
        dh >= 2 && int64_t{source.size.width()} * source.size.height() >= kTwoBandSourcePixels;
    if (!twoBands) {
        AverageBand(source, destination, 0, dh);
        return out;
    }
    const int split = dh / 2;
    std::thread lower;
    try {
        lower = std::thread([&] { AverageBand(source, destination, split, dh); });
    } catch (const std::system_error&) {
        AverageBand(source, destination, 0, dh); // no thread to be had: one band, on this one
        return out;
    }
    AverageBand(source, destination, 0, split);
    lower.join();
    return out;
}

QImage AreaAverage(const QImage& source, QSize size) {
    static_assert(std::endian::native == std::endian::little, "32-bit pixels stored as B, G, R, A");
    return AreaAverage(SourceRows{source.size(), 4,
                                  [&source](int y, uint8_t*) { return source.constScanLine(y); }},
                       size);
}

} // namespace vcl
