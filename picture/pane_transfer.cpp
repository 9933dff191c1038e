/*
 * Carries the rows a plug-in delivered into the pane's picture. The constructor chooses the route
 * once: it keeps only the reduced size when the pane would area-average the full size down anyway,
 * and otherwise sizes a full bitmap. Transfer then either writes the rows into that bitmap or
 * feeds them one at a time to the area average. Graphic wraps whichever result was made.
 */
#include "picture/pane_transfer.h"

#include "platform/dib.h"
#include "vcl/graphics/area_average.h"
#include "vcl/graphics/bitmap.h"
#include "vcl/graphics/downscaled_bitmap.h"
#include "vcl/image.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace picture {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

// Negative dimensions become zero, so width -5 becomes 0. The holdability check runs on both
// routes, so an oversized picture fails the same way whether or not it is reduced.
PaneTransfer::PaneTransfer(const vcl::TImage& pane, QSize size, bool reducible)
    : size_(size.expandedTo(QSize(0, 0))), bitmap_(std::make_unique<vcl::TBitmap>()) {
    vcl::CheckBitmapHoldable(size_.width(), size_.height());
    const QSize drawn = pane.StretchedDeviceSize();
    // Only where the pane's own drawing would have averaged the full-size bitmap down to the
    // same size: its pixels are then exactly those.
    if (reducible && vcl::ReducesByAreaAverage(size_, drawn))
        reducedSize_ = drawn;
    else
        bitmap_->SetSizeForTransfer(size_.width(), size_.height());
}

PaneTransfer::~PaneTransfer() = default;

void PaneTransfer::Transfer(const DeliveredPicture& delivered) {
    const DibInfoHeader& header = delivered.Header();
    if (!Reduced()) {
        const int rows = platform::SetDIBits(
            bitmap_->Handle(), 0, static_cast<uint32_t>(header.biHeight), delivered.Bits(),
            delivered.BitsBytes(), delivered.Info(), delivered.InfoBytes());
        // When SetDIBits wrote no row, the covered rectangle is empty and the whole bitmap turns
        // white. A top-down header height of -100 still covers 100 rows.
        const QRect covered =
            rows > 0 ? QRect(0, 0, header.biWidth, ClampToInt(std::abs(int64_t{header.biHeight})))
                     : QRect();
        bitmap_->FillOutside(covered, qRgb(255, 255, 255));
        return;
    }
    platform::DibRows rows;
    const bool readable = rows.Open(0, static_cast<uint32_t>(header.biHeight), delivered.Bits(),
                                    delivered.BitsBytes(), delivered.Info(), delivered.InfoBytes());
    // Row y of the bitmap a full-size transfer would have made: the delivered row where there is
    // one, white beyond it. Stored blue, green, red rows whole are averaged where they lie.
    const int width = size_.width();
    // Reads no wider than the picture. The value is 0 when the rows cannot be opened, which makes
    // every source row entirely white.
    const int deliveredWidth = readable ? std::min(width, int(rows.Width())) : 0;
    vcl::SourceRows source{size_, 4, {}};
    if (readable && rows.StoredAsBgr()) {
        source.bytesPerPixel = 3;
        const size_t deliveredBytes = size_t(deliveredWidth) * 3;
        const size_t rowBytes = size_t(width) * 3;
        source.row = [&, deliveredBytes, rowBytes](int y, uint8_t* scratch) -> const uint8_t* {
            const uint8_t* stored = rows.StoredRow(uint64_t(y));
            // The stored row is used in place only when it exists and is exactly as wide as the
            // picture. Otherwise it is copied into scratch and the rest is padded with 0xFF bytes,
            // which is white in blue, green, red order.
            if (stored && deliveredBytes == rowBytes) return stored;
            size_t filled = 0;
            if (stored) {
                std::copy_n(stored, deliveredBytes, scratch);
                filled = deliveredBytes;
            }
            std::fill(scratch + filled, scratch + rowBytes, uint8_t{0xFF});
            return scratch;
        };
    } else {
        source.row = [&](int y, uint8_t* scratch) -> const uint8_t* {
            auto* pixels = reinterpret_cast<uint32_t*>(scratch);
            int filled = 0;
            if (deliveredWidth > 0 && rows.ReadRow(uint64_t(y), pixels, deliveredWidth))
                filled = deliveredWidth;
            std::fill(pixels + filled, pixels + width, kWhite);
            return scratch;
        };
    }
    // Both row callbacks capture rows and locals by reference, so the average must read every row
    // here, before Transfer returns.
    downscale_ = vcl::AreaAverage(source, reducedSize_);
}

// On the reduced route the graphic keeps the full size with the downscale, so the pane still
// reports the picture's real dimensions.
std::unique_ptr<vcl::TGraphic> PaneTransfer::Graphic() const {
    if (Reduced())
        return std::make_unique<vcl::TDownscaledBitmap>(size_.width(), size_.height(), downscale_);
    return bitmap_->Clone();
}

} // namespace picture
