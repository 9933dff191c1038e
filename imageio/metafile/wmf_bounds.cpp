/*
 * Estimates a WMF's picture frame by reading its records once, without drawing. Window, viewport
 * and map-mode records update a local Mapping. Drawing records feed their points through Extent,
 * which keeps their bounding box after the page transform. When a window extent set in anisotropic
 * or isotropic mode is in force at the record that adds the first point, that window is returned
 * at once, with a units-per-inch guess taken from its size. Otherwise the box of all points is
 * returned at 96 units per inch.
 */
#include "imageio/metafile/players.h"

#include "imageio/metafile/byte_reader.h"
#include "imageio/metafile/mapping.h"
#include "imageio/metafile/records.h"

#include <cmath>

namespace imageio::metafile {
namespace {

// A window wider than this many units is taken to be in twips, the unit drawing programs of the
// time wrote; a smaller one in screen pixels.
constexpr double kLargestPixelWindow = 2048;
// Returned as the units per inch of any window whose longer side exceeds kLargestPixelWindow.
constexpr double kTwipsPerInch = 1440;
constexpr double kPixelsPerInch = 96;
// Rough width of a character relative to the font height, for the extent of text.
constexpr double kCharWidthPerHeight = 0.6;

// Bounding box of mapped points. Points that map to infinity or NaN are dropped, and Rect is
// meaningful only once Any is true.
class Extent {
public:
    explicit Extent(const Mapping& mapping) : mapping_(mapping) {}
    void Add(QPointF logical) {
        // The page transform is built with 96/25.4 ≈ 3.78 on both axes, the number of pixels in a
        // millimetre at 96 dots per inch.
        const QPointF p =
            mapping_.PageTransform(QPointF(kPixelsPerInch / 25.4, kPixelsPerInch / 25.4))
                .map(logical);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
        // The first point seeds both corners, so the box never takes in the default origin by
        // accident.
        if (!any_) low_ = high_ = p;
        low_ = QPointF(std::min(low_.x(), p.x()), std::min(low_.y(), p.y()));
        high_ = QPointF(std::max(high_.x(), p.x()), std::max(high_.y(), p.y()));
        any_ = true;
    }
    void Add(const QRectF& r) {
        Add(r.topLeft());
        Add(r.bottomRight());
    }
    bool Any() const { return any_; }
    QRectF Rect() const { return QRectF(low_, high_); }

private:
    const Mapping& mapping_;
    QPointF low_, high_;
    bool any_ = false;
};

// WMF stores point parameters last-first, so y is read before x.
QPointF PointYX(ByteReader& in) {
    const int16_t y = in.I16(), x = in.I16();
    return QPointF(x, y);
}

// Reads bottom, right, top, left in file order. The rectangle may be unnormalised, which Extent
// tolerates because it keeps minima and maxima.
QRectF RectBRTL(ByteReader& in) {
    const int16_t b = in.I16(), r = in.I16(), t = in.I16(), l = in.I16();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

WmfBounds MeasureWmf(std::span<const uint8_t> file, const std::vector<RecordRef>& records) {
    Mapping mapping;
    // Starts anisotropic, so a window extent given before any SetMapMode record still sets
    // windowSet.
    mapping.mode = kMmAnisotropic;
    Extent extent(mapping);
    bool windowSet = false;
    // Default text height in logical units. Only the last created font counts, whether or not it
    // was ever selected.
    double fontHeight = 12;
    // Normalised window rectangle. Example: origin (0,0) with extent (4000,-3000) becomes
    // 4000×3000, and because its longer side exceeds 2048 it is taken as 1440 units per inch.
    auto window = [&]() -> WmfBounds {
        const QRectF rect =
            QRectF(mapping.windowOrg, QSizeF(mapping.windowExt.x(), mapping.windowExt.y()))
                .normalized();
        const double side = std::max(rect.width(), rect.height());
        return {rect, side > kLargestPixelWindow ? kTwipsPerInch : kPixelsPerInch, true};
    };
    for (const RecordRef& r : records) {
        // The reader sees only this record's parameter bytes.
        ByteReader in(file.subspan(r.offset, r.size));
        const bool drewBefore = extent.Any();
        switch (r.type) {
        case wmf::kSetMapMode:
            mapping.SetMode(in.U16());
            break;
        case wmf::kSetWindowOrg:
            mapping.windowOrg = PointYX(in);
            break;
        case wmf::kSetWindowExt: {
            const QPointF ext = PointYX(in);
            // A zero extent on either axis is ignored, as is a record too short to hold an extent.
            if (in.Ok() && ext.x() != 0 && ext.y() != 0) {
                mapping.SetWindowExt(ext);
                // A window extent counts as the picture frame only in the two modes where the file
                // chooses the scale.
                windowSet = mapping.mode == kMmAnisotropic || mapping.mode == kMmIsotropic;
            }
            break;
        }
        case wmf::kSetViewportOrg:
            mapping.viewportOrg = PointYX(in);
            break;
        case wmf::kCreateFontIndirect: {
            const int16_t h = in.I16();
            // Only the magnitude is kept, because the sign selects cell height or character
            // height, not a direction.
            if (in.Ok() && h != 0) fontHeight = std::abs(h);
            break;
        }
        case wmf::kMoveTo:
        case wmf::kLineTo:
            extent.Add(PointYX(in));
            break;
        case wmf::kPolygon:
        case wmf::kPolyline: {
            const uint16_t n = in.U16();
            // Points stop at the end of the record data even if the count claims more.
            for (uint16_t i = 0; i < n && in.Has(4); ++i) {
                const int16_t x = in.I16(), y = in.I16();
                extent.Add(QPointF(x, y));
            }
            break;
        }
        case wmf::kPolyPolygon: {
            const uint16_t polys = in.U16();
            // 64-bit total: 65535 polygons of 65535 points each cannot overflow it.
            uint64_t total = 0;
            for (uint16_t i = 0; i < polys && in.Has(2); ++i)
                total += in.U16();
            for (uint64_t i = 0; i < total && in.Has(4); ++i) {
                const int16_t x = in.I16(), y = in.I16();
                extent.Add(QPointF(x, y));
            }
            break;
        }
        case wmf::kRectangle:
        case wmf::kEllipse:
            extent.Add(RectBRTL(in));
            break;
        case wmf::kRoundRect:
            in.Skip(4);
            extent.Add(RectBRTL(in));
            break;
        case wmf::kArc:
        case wmf::kPie:
        case wmf::kChord:
            in.Skip(8);
            extent.Add(RectBRTL(in));
            break;
        case wmf::kTextOut:
        case wmf::kExtTextOut: {
            QPointF at;
            int count = 0;
            if (r.type == wmf::kTextOut) {
                count = in.U16();
                // The string is padded to an even length, so 5 characters take 6 bytes before the
                // y, x reference point.
                in.Skip(size_t(count) + count % 2);
                at = PointYX(in);
            } else {
                at = PointYX(in);
                // A negative count is treated as zero, which gives a zero-width box that still
                // covers the line height.
                count = std::max<int>(in.I16(), 0);
            }
            if (!in.Ok()) break;
            // Rough width: 10 characters at height 12 span 10 × 12 × 0.6 = 72 units. The box
            // reaches one font height above and one below the reference point.
            const double w = count * fontHeight * kCharWidthPerHeight;
            extent.Add(QRectF(at.x(), at.y() - fontHeight, w, 2 * fontHeight));
            break;
        }
        case wmf::kPatBlt: {
            // Skips the raster-operation code.
            in.Skip(4);
            const int16_t h = in.I16(), w = in.I16();
            extent.Add(QRectF(PointYX(in), QSizeF(w, h)));
            break;
        }
        case wmf::kStretchDib:
        case wmf::kDibStretchBlt: {
            // StretchDIB has a usage word after its 4-byte raster operation. Both records then
            // skip the four source values before the destination height and width.
            in.Skip(r.type == wmf::kStretchDib ? 6 : 4);
            in.Skip(8);
            const int16_t h = in.I16(), w = in.I16();
            extent.Add(QRectF(PointYX(in), QSizeF(w, h)));
            break;
        }
        default:
            break;
        }
        // The window in force when drawing starts is the picture.
        if (windowSet && !drewBefore && extent.Any()) return window();
    }
    if (windowSet) return window();
    // Without such a window, the box of the drawn points is the frame; with no points at all it is
    // an empty rectangle at the origin.
    return {extent.Rect().normalized(), kPixelsPerInch, false};
}

} // namespace imageio::metafile
