/*
 * Draws a graphic held only as a ready-made downscale, which the painter scales smoothly onto any
 * rectangle.
 */
#include "vcl/graphics/downscaled_bitmap.h"

#include "vcl/sysutils.h"

#include <QPainter>

namespace vcl {

void TDownscaledBitmap::Draw(QPainter& painter, const QRect& rect) const {
    if (downscale_.isNull() || rect.isEmpty()) return;
    // Saved and restored so that the smoothing hint does not stay set on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect), downscale_);
    painter.restore();
}

void TDownscaledBitmap::LoadFromBytes(std::span<const uint8_t>) {
    throw EInvalidGraphic("ビットマップ イメージが不正です");
}

std::unique_ptr<TGraphic> TDownscaledBitmap::Clone() const {
    return std::make_unique<TDownscaledBitmap>(width_, height_, downscale_);
}

} // namespace vcl
