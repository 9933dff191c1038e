// Where the rows a plug-in delivered go: into a full-size bitmap, or, for a pane that only ever
// draws the picture stretched over a size of its own, straight into the area average at that
// size. The pane then draws the same pixels without the full-size bitmap ever being made.
#pragma once

#include "picture/delivered_picture.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace vcl {
class TBitmap;
class TGraphic;
class TImage;
} // namespace vcl

namespace picture {

class PaneTransfer {
public:
    // For a picture of `size`; `reducible` when nothing but drawing needs its pixels (no palette
    // to keep, no reshaping after the transfer). Raises EOutOfResources for a size no bitmap can
    // hold, whichever way the rows go.
    PaneTransfer(const vcl::TImage& pane, QSize size, bool reducible);
    ~PaneTransfer();

    // True when only the downscale is made.
    bool Reduced() const { return !reducedSize_.isEmpty(); }
    // The full-size bitmap, empty until Transfer; only while not Reduced.
    vcl::TBitmap& Bitmap() { return *bitmap_; }

    // All rows of the delivered picture, its top-left on the picture's; what they do not reach
    // is white, as in a newly sized bitmap.
    void Transfer(const DeliveredPicture& delivered);
    // The graphic for the pane's picture, after Transfer.
    std::unique_ptr<vcl::TGraphic> Graphic() const;

private:
    QSize size_;
    QSize reducedSize_;
    std::unique_ptr<vcl::TBitmap> bitmap_;
    QImage downscale_;
};

} // namespace picture
