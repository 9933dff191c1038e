// A picture kept only as its area-averaged downscale for the one size it is drawn at: what a
// control that stretches it over a size of its own needs, without the full-size pixels. Its width
// and height are the picture's own.
#pragma once

#include "vcl/graphics/graphic.h"

#include <QImage>

namespace vcl {

class TDownscaledBitmap : public TGraphic {
public:
    TDownscaledBitmap(int width, int height, QImage downscale)
        : width_(width), height_(height), downscale_(std::move(downscale)) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The downscale, in the device pixels it is meant to be drawn at.
    const QImage& Downscale() const { return downscale_; }

    // Pixel for pixel onto a rectangle whose device pixels the downscale was made for; scaled
    // smoothly from the downscale onto any other.
    void Draw(QPainter& painter, const QRect& rect) const override;
    // Made from a picture, never read: raises EInvalidGraphic.
    void LoadFromBytes(std::span<const uint8_t> bytes) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    int width_;
    int height_;
    QImage downscale_;
};

} // namespace vcl
