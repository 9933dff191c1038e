/*
 * Replays EMF records onto a Device. Each RecordRef's bytes are decoded with a ByteReader into
 * mapping and state changes, object-table updates or drawing calls. EmfPlayer keeps the current
 * record's bytes, so offset-based fields (bitmaps, strings, spacing arrays) are resolved from the
 * record's start. It also owns the object table that create, select, delete and fill records use.
 * Records must be played in file order, since later ones rely on the state and objects that
 * earlier ones set. PlayEmf stops early once the device reports that time is up.
 */
#include "imageio/metafile/players.h"

#include "imageio/metafile/byte_reader.h"
#include "imageio/metafile/dib_image.h"
#include "imageio/metafile/gdi_device.h"
#include "imageio/metafile/limits.h"
#include "imageio/metafile/records.h"
#include "imageio/metafile/text_codec.h"
#include "imageio/metafile/text_output.h"

#include <cmath>

namespace imageio::metafile {
namespace {

constexpr size_t kRecordHeaderBytes = 8;
constexpr size_t kBoundsBytes = 16;
constexpr size_t kFaceNameUnits = 32;
constexpr uint32_t kEtoPdy = 0x2000;
constexpr uint32_t kDibPalColors = 1;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// A colour reference holds red in the low byte, then green, then blue; the top byte is ignored.
// For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
QColor ColorRef(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QPointF ReadPoint(ByteReader& in) {
    const int32_t x = in.I32(), y = in.I32();
    return QPointF(x, y);
}

QRectF ReadRect(ByteReader& in) {
    const int32_t left = in.I32(), top = in.I32(), right = in.I32(), bottom = in.I32();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Points are pairs of 16-bit (small) or 32-bit signed coordinates. An excessive count or a short
// record puts the reader into failure by skipping one byte past the end, so callers drop the
// record when Ok() is false. The count is 64-bit so the byte product cannot wrap.
QPolygonF ReadPoints(ByteReader& in, uint64_t count, bool small) {
    QPolygonF points;
    const uint64_t bytes = count * (small ? 4 : 8);
    if (count > kMaxPolyPoints || !in.Has(bytes)) {
        in.Skip(in.Remaining() + 1);
        return points;
    }
    points.reserve(static_cast<qsizetype>(count));
    for (uint64_t i = 0; i < count; ++i) {
        if (small) {
            const int16_t x = in.I16(), y = in.I16();
            points.append(QPointF(x, y));
        } else {
            points.append(ReadPoint(in));
        }
    }
    return points;
}

// Region data: a header and its rectangles, in page units.
std::optional<QPainterPath> ReadRegionData(ByteReader& in, uint32_t bytes) {
    // Region data starts with a header of at least 32 bytes, and all of `bytes` must still be in
    // the record.
    if (bytes < 32 || !in.Has(bytes)) return std::nullopt;
    const size_t start = in.Position();
    const uint32_t headerBytes = in.U32();
    in.U32(); // type
    const uint32_t count = in.U32();
    in.Skip(4 + 16);
    // The header may be longer than the fields read here, so the rectangles start at headerBytes.
    // With a 32-byte header and 3 rectangles, `bytes` must be at least 32 + 48 = 80.
    if (headerBytes < 32 || headerBytes > bytes) return std::nullopt;
    in.Seek(start + headerBytes);
    if (uint64_t(count) * 16 > bytes - headerBytes) return std::nullopt;
    QPainterPath area;
    // Winding fill makes overlapping rectangles merge rather than cancel each other.
    area.setFillRule(Qt::WindingFill);
    for (uint32_t i = 0; i < count; ++i)
        area.addRect(ReadRect(in).normalized());
    return area;
}

// Holds one record at a time in record_, and keeps the object table across records.
class EmfPlayer {
public:
    EmfPlayer(std::span<const uint8_t> file, Device& device) : file_(file), device_(device) {}

    void Play(const RecordRef& r) {
        // r.offset points at the payload. Stepping back 8 bytes restores the whole record, so the
        // offsets inside it, which count from the record's start, work with At(). The reader
        // itself starts after the type and size.
        record_ = file_.subspan(r.offset - kRecordHeaderBytes, r.size + kRecordHeaderBytes);
        ByteReader in(record_, kRecordHeaderBytes);
        DcState& s = device_.State();
        switch (r.type) {
        case emf::kSetWindowExtEx:
            s.mapping.SetWindowExt(ReadPoint(in));
            break;
        case emf::kSetWindowOrgEx:
            s.mapping.windowOrg = ReadPoint(in);
            break;
        case emf::kSetViewportExtEx:
            s.mapping.SetViewportExt(ReadPoint(in));
            break;
        case emf::kSetViewportOrgEx:
            s.mapping.viewportOrg = ReadPoint(in);
            break;
        case emf::kScaleViewportExtEx:
        case emf::kScaleWindowExtEx: {
            const int32_t xNum = in.I32(), xDen = in.I32(), yNum = in.I32(), yDen = in.I32();
            // A short record or a zero denominator leaves the extent unchanged. An extent of
            // (100,200) scaled by 3/2 and 1/4 becomes (150,50).
            if (!in.Ok() || xDen == 0 || yDen == 0) break;
            Mapping& m = s.mapping;
            const bool window = r.type == emf::kScaleWindowExtEx;
            const QPointF ext = window ? m.windowExt : m.viewportExt;
            const QPointF scaled(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
            if (window)
                m.SetWindowExt(scaled);
            else
                m.SetViewportExt(scaled);
            break;
        }
        case emf::kSetMapMode:
            s.mapping.SetMode(in.I32());
            break;
        case emf::kSetBkMode:
            s.bkMode = in.I32();
            break;
        case emf::kSetPolyFillMode:
            s.polyFillMode = in.I32();
            break;
        case emf::kSetRop2:
            s.rop2 = in.I32();
            break;
        case emf::kSetTextAlign:
            s.textAlign = in.U32();
            break;
        case emf::kSetTextColor:
            s.textColor = ColorRef(in.U32());
            break;
        case emf::kSetBkColor:
            s.bkColor = ColorRef(in.U32());
            break;
        case emf::kSetArcDirection:
            s.arcDirection = in.I32();
            break;
        case emf::kMoveToEx:
            device_.MoveTo(ReadPoint(in));
            break;
        case emf::kLineTo:
            device_.LineTo(ReadPoint(in));
            break;
        case emf::kSaveDc:
            device_.SaveDc();
            break;
        case emf::kRestoreDc:
            device_.RestoreDc(in.I32());
            break;
        case emf::kSetWorldTransform: {
            const QTransform t = ReadTransform(in);
            // A transform with non-finite, oversized or singular terms is ignored, and the
            // previous world transform stays.
            if (in.Ok() && Usable(t)) s.world = t;
            break;
        }
        case emf::kModifyWorldTransform: {
            const QTransform t = ReadTransform(in);
            const uint32_t mode = in.U32();
            if (!in.Ok()) break;
            QTransform next = s.world;
            // Mode 1 resets to the identity, 2 applies t before the current world transform (in
            // Qt's row-vector order, t * world maps through t first), 3 applies it after, and 4
            // replaces it. Any other mode keeps the current transform.
            switch (mode) {
            case 1:
                next = QTransform();
                break;
            case 2:
                next = t * s.world;
                break;
            case 3:
                next = s.world * t;
                break;
            case 4:
                next = t;
                break;
            default:
                break;
            }
            if (Usable(next)) s.world = next;
            break;
        }
        case emf::kPolygon:
        case emf::kPolyline:
        case emf::kPolyBezier:
        case emf::kPolyBezierTo:
        case emf::kPolylineTo:
        case emf::kPolygon16:
        case emf::kPolyline16:
        case emf::kPolyBezier16:
        case emf::kPolyBezierTo16:
        case emf::kPolylineTo16:
            PlayPoly(in, r.type);
            break;
        case emf::kPolyPolygon:
        case emf::kPolyPolyline:
        case emf::kPolyPolygon16:
        case emf::kPolyPolyline16:
            PlayPolyPoly(in, r.type);
            break;
        case emf::kRectangle: {
            const QRectF box = ReadRect(in);
            // Shapes are drawn only when every coordinate was read.
            if (in.Ok()) device_.Rectangle(box);
            break;
        }
        case emf::kEllipse: {
            const QRectF box = ReadRect(in);
            if (in.Ok()) device_.Ellipse(box);
            break;
        }
        case emf::kRoundRect: {
            const QRectF box = ReadRect(in);
            const QPointF corner = ReadPoint(in);
            // The third point gives the width and height of the ellipse used for the corners.
            if (in.Ok()) device_.RoundRect(box, QSizeF(corner.x(), corner.y()));
            break;
        }
        case emf::kArc:
        case emf::kChord:
        case emf::kPie:
        case emf::kArcTo: {
            const QRectF box = ReadRect(in);
            const QPointF start = ReadPoint(in), end = ReadPoint(in);
            if (!in.Ok()) break;
            if (r.type == emf::kArcTo)
                device_.ArcTo(box, start, end);
            else
                device_.Arc(r.type == emf::kArc   ? ArcKind::Arc
                            : r.type == emf::kPie ? ArcKind::Pie
                                                  : ArcKind::Chord,
                            box, start, end);
            break;
        }
        case emf::kAngleArc: {
            const QPointF center = ReadPoint(in);
            const uint32_t radius = in.U32();
            const float start = in.F32(), sweep = in.F32();
            // The angles are 32-bit floats, passed on as read.
            if (in.Ok()) device_.AngleArc(center, radius, start, sweep);
            break;
        }
        case emf::kSetPixelV: {
            const QPointF p = ReadPoint(in);
            const QColor color = ColorRef(in.U32());
            if (in.Ok()) device_.SetPixel(p, color);
            break;
        }
        case emf::kBeginPath:
            device_.BeginPath();
            break;
        case emf::kEndPath:
            device_.EndPath();
            break;
        case emf::kAbortPath:
            device_.AbortPath();
            break;
        case emf::kCloseFigure:
            device_.CloseFigure();
            break;
        case emf::kFillPath:
            device_.FillPath();
            break;
        case emf::kStrokePath:
            device_.StrokePath();
            break;
        case emf::kStrokeAndFillPath:
            device_.StrokeAndFillPath();
            break;
        case emf::kSelectClipPath:
            device_.SelectClipPath(in.I32());
            break;
        case emf::kIntersectClipRect:
        case emf::kExcludeClipRect: {
            const QRectF box = ReadRect(in);
            if (!in.Ok()) break;
            if (r.type == emf::kIntersectClipRect)
                device_.IntersectClipRect(box);
            else
                device_.ExcludeClipRect(box);
            break;
        }
        case emf::kOffsetClipRgn:
            device_.OffsetClip(ReadPoint(in));
            break;
        case emf::kExtSelectClipRgn: {
            const uint32_t bytes = in.U32();
            const int32_t mode = in.I32();
            if (!in.Ok()) break;
            std::optional<QPainterPath> area = ReadRegionData(in, bytes);
            // The region's rectangles are in page units and are mapped to device space before
            // combining. A missing or malformed region still reaches CombineClip, as nullopt,
            // together with its mode.
            if (area) *area = device_.PageToDevice().map(*area);
            device_.CombineClip(area, mode);
            break;
        }
        case emf::kFillRgn:
        case emf::kPaintRgn: {
            in.Skip(kBoundsBytes);
            const uint32_t bytes = in.U32();
            // Paint uses the brush that is selected. Fill names a brush by index, and an unknown
            // index or a non-brush object drops the record.
            std::optional<Brush> brush = s.brush;
            if (r.type == emf::kFillRgn) brush = BrushAt(in.U32());
            if (!in.Ok() || !brush) break;
            const std::optional<QPainterPath> area = ReadRegionData(in, bytes);
            if (area) device_.FillArea(device_.PageToDevice().map(*area), *brush);
            break;
        }
        case emf::kSelectObject:
            Select(in.U32());
            break;
        case emf::kDeleteObject:
            objects_.Delete(in.U32());
            break;
        case emf::kCreatePen: {
            const uint32_t index = in.U32();
            Pen pen;
            pen.style = in.U32();
            pen.width = in.I32();
            in.I32();
            pen.color = ColorRef(in.U32());
            // When the width is above 1, any dash style below kPsNull has its style bits cleared
            // to style 0. Other flag bits stay.
            if (pen.width > 1 && (pen.style & kPsStyleMask) < kPsNull) pen.style &= ~kPsStyleMask;
            if (in.Ok()) objects_.Create(index, pen);
            break;
        }
        case emf::kExtCreatePen: {
            const uint32_t index = in.U32();
            in.Skip(16); // the pattern bitmap of a pen: drawn with its colour
            Pen pen;
            pen.style = in.U32();
            pen.width = in.U32();
            const uint32_t brushStyle = in.U32();
            pen.color = ColorRef(in.U32());
            in.U32(); // hatch
            const uint32_t entries = in.U32();
            if (!in.Ok()) break;
            // A cosmetic pen (no geometric flag) is one pixel wide whatever its width.
            constexpr uint32_t kGeometric = 0x00010000;
            // A width of 0 is what marks a one-pixel pen from here on.
            if (!(pen.style & kGeometric)) pen.width = 0;
            // A null brush gives the pen the null style while keeping its other flag bits.
            if (brushStyle == kBsNull) pen.style = (pen.style & ~kPsStyleMask) | kPsNull;
            // At most 16 dash entries are kept, and only as many as the record actually holds.
            for (uint32_t i = 0; i < entries && i < 16 && in.Has(4); ++i)
                pen.dashes.push_back(in.U32());
            objects_.Create(index, pen);
            break;
        }
        case emf::kCreateBrushIndirect: {
            const uint32_t index = in.U32();
            Brush brush;
            brush.style = static_cast<int>(in.U32());
            brush.color = ColorRef(in.U32());
            brush.hatch = static_cast<int>(in.U32());
            // Styles other than solid, null and hatched fall back to solid, keeping the record's
            // colour.
            if (brush.style != kBsSolid && brush.style != kBsNull && brush.style != kBsHatched)
                brush.style = kBsSolid;
            if (in.Ok()) objects_.Create(index, brush);
            break;
        }
        case emf::kCreateDibPatternBrushPt:
        case emf::kCreateMonoBrush: {
            const uint32_t index = in.U32();
            const uint32_t usage = in.U32();
            const uint32_t offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(),
                           cbBits = in.U32();
            if (!in.Ok()) break;
            Brush brush;
            brush.style = kBsPattern;
            brush.color = Qt::black;
            const QImage image = Bitmap(offBmi, cbBmi, offBits, cbBits, usage);
            // A pattern that cannot be decoded, or is larger than kMaxPatternSide on either side,
            // leaves a solid black brush. The object is still created, so later selects by this
            // index find it.
            if (!image.isNull() && image.width() <= kMaxPatternSide &&
                image.height() <= kMaxPatternSide)
                brush.pattern = image;
            else
                brush.style = kBsSolid;
            objects_.Create(index, brush);
            break;
        }
        case emf::kExtCreateFontIndirectW: {
            const uint32_t index = in.U32();
            Font font;
            font.height = in.I32();
            font.width = in.I32();
            font.escapement = in.I32();
            in.I32(); // orientation
            font.weight = in.I32();
            font.italic = in.U8();
            font.underline = in.U8();
            font.strikeOut = in.U8();
            font.charset = in.U8();
            in.Skip(4);
            QString face;
            // The face name is at most 32 UTF-16 units and stops at the first zero unit.
            for (size_t i = 0; i < kFaceNameUnits && in.Has(2); ++i) {
                const uint16_t unit = in.U16();
                if (unit == 0) break;
                face.append(QChar(unit));
            }
            font.face = face;
            if (in.Ok()) objects_.Create(index, font);
            break;
        }
        case emf::kCreatePalette:
            // A palette gets a slot so that later select or delete records by that index find an
            // object. Its colours are not kept.
            objects_.Create(in.U32(), Palette{});
            break;
        case emf::kExtTextOutA:
        case emf::kExtTextOutW:
            PlayText(in, r.type == emf::kExtTextOutW);
            break;
        case emf::kBitBlt:
        case emf::kStretchBlt:
            PlayBlt(in, r.type == emf::kStretchBlt);
            break;
        case emf::kStretchDiBits: {
            in.Skip(kBoundsBytes);
            const int32_t x = in.I32(), y = in.I32(), srcX = in.I32(), srcY = in.I32();
            const int32_t srcW = in.I32(), srcH = in.I32();
            const uint32_t offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(),
                           cbBits = in.U32();
            const uint32_t usage = in.U32(), rop = in.U32();
            const int32_t w = in.I32(), h = in.I32();
            if (!in.Ok()) break;
            const QImage image = Bitmap(offBmi, cbBmi, offBits, cbBits, usage);
            // A null image from Bitmap reaches DrawImage as is, with an empty source rectangle.
            device_.DrawImage(QRectF(x, y, w, h), image, SourceRect(image, srcX, srcY, srcW, srcH),
                              rop);
            break;
        }
        case emf::kSetDiBitsToDevice: {
            in.Skip(kBoundsBytes);
            const int32_t x = in.I32(), y = in.I32(), srcX = in.I32(), srcY = in.I32();
            const int32_t w = in.I32(), h = in.I32();
            const uint32_t offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(),
                           cbBits = in.U32();
            const uint32_t usage = in.U32();
            if (!in.Ok()) break;
            const QImage image = Bitmap(offBmi, cbBmi, offBits, cbBits, usage);
            // The source size equals the destination size, and the raster op is always a plain
            // copy.
            device_.DrawImage(QRectF(x, y, w, h), image, SourceRect(image, srcX, srcY, w, h),
                              kSrcCopy);
            break;
        }
        default:
            break; // comments (and the EMF+ records inside them) and the rest
        }
    }

private:
    // Six 32-bit floats, in the order m11, m12, m21, m22, dx, dy.
    static QTransform ReadTransform(ByteReader& in) {
        const float m11 = in.F32(), m12 = in.F32(), m21 = in.F32(), m22 = in.F32();
        const float dx = in.F32(), dy = in.F32();
        return QTransform(m11, m12, m21, m22, dx, dy);
    }

    // Accepts only finite terms within kMaxDeviceCoordinate and a non-zero determinant, so the
    // transform can always be inverted.
    static bool Usable(const QTransform& t) {
        const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
        for (double v : values)
            if (!std::isfinite(v) || std::abs(v) > kMaxDeviceCoordinate) return false;
        return t.determinant() != 0;
    }

    // Turns the source y into a QImage top edge by flipping it against the image height. For a
    // 100-row image, srcY 10 and h 20 give a top edge at 100 − 10 − 20 = 70. A null image gives an
    // empty rectangle.
    static QRectF SourceRect(const QImage& image, int x, int y, int w, int h) {
        if (image.isNull()) return {};
        return QRectF(x, image.height() - double(y) - h, w, h);
    }

    // Both offsets count from the start of the record. An out-of-range or empty header or pixel
    // area yields a null image. A usage of kDibPalColors means the table holds palette indices,
    // which are drawn as greys.
    QImage Bitmap(uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                  uint32_t usage) const {
        ByteReader whole(record_);
        const auto info = whole.At(offBmi, cbBmi);
        const auto bits = whole.At(offBits, cbBits);
        if (info.empty() || bits.empty()) return {};
        return DecodeDib(info, bits, usage == kDibPalColors);
    }

    // Returns nullopt for an unknown index or for an object that is not a brush.
    std::optional<Brush> BrushAt(uint32_t index) const {
        const std::optional<GdiObject> object = objects_.Find(index);
        if (!object) return std::nullopt;
        if (const Brush* brush = std::get_if<Brush>(&*object)) return *brush;
        return std::nullopt;
    }

    // An unknown index, or an object that is not a pen, brush or font, such as a palette, leaves
    // the state unchanged.
    void Select(uint32_t index) {
        const std::optional<GdiObject> object = objects_.Find(index);
        if (!object) return;
        DcState& s = device_.State();
        if (const Pen* pen = std::get_if<Pen>(&*object))
            s.pen = *pen;
        else if (const Brush* brush = std::get_if<Brush>(&*object))
            s.brush = *brush;
        else if (const Font* font = std::get_if<Font>(&*object))
            s.font = *font;
    }

    void PlayPoly(ByteReader& in, uint32_t type) {
        // Every type from kPolyBezier16 upward is read with 16-bit points.
        const bool small = type >= emf::kPolyBezier16;
        in.Skip(kBoundsBytes);
        const uint32_t count = in.U32();
        const QPolygonF points = ReadPoints(in, count, small);
        if (!in.Ok()) return;
        switch (type) {
        case emf::kPolygon:
        case emf::kPolygon16:
            device_.Polygon(points);
            break;
        case emf::kPolyline:
        case emf::kPolyline16:
            device_.Polyline(points);
            break;
        case emf::kPolyBezier:
        case emf::kPolyBezier16:
            device_.PolyBezier(points);
            break;
        case emf::kPolyBezierTo:
        case emf::kPolyBezierTo16:
            device_.PolyBezierTo(points);
            break;
        default:
            // PolylineTo and PolylineTo16 are the types that remain here.
            device_.PolylineTo(points);
            break;
        }
    }

    void PlayPolyPoly(ByteReader& in, uint32_t type) {
        const bool small = type == emf::kPolyPolygon16 || type == emf::kPolyPolyline16;
        in.Skip(kBoundsBytes);
        const uint32_t polygons = in.U32();
        const uint32_t total = in.U32();
        // All per-polygon counts must be present, and their sum must equal the declared total or
        // the record is dropped. Counts of 3 and 4 need a total of 7.
        if (!in.Ok() || !in.Has(uint64_t(polygons) * 4)) return;
        std::vector<uint32_t> counts(polygons);
        uint64_t sum = 0;
        for (uint32_t& c : counts)
            sum += (c = in.U32());
        if (sum != total) return;
        std::vector<QPolygonF> shapes;
        for (uint32_t c : counts) {
            // One shape with too many points or short data fails the reader and drops the whole
            // record before anything is drawn.
            shapes.push_back(ReadPoints(in, c, small));
            if (!in.Ok()) return;
        }
        if (type == emf::kPolyPolygon || type == emf::kPolyPolygon16)
            device_.PolyPolygon(shapes);
        else
            device_.PolyPolyline(shapes);
    }

    void PlayText(ByteReader& in, bool wide) {
        in.Skip(kBoundsBytes);
        in.Skip(4 + 4 + 4); // graphics mode, scales
        TextRun run;
        run.reference = ReadPoint(in);
        const uint32_t chars = in.U32();
        const uint32_t offString = in.U32();
        run.options = in.U32();
        const QRectF rect = ReadRect(in);
        const uint32_t offDx = in.U32();
        if (!in.Ok()) return;
        // The rectangle is kept only when the options ask for opaque filling or clipping.
        if (run.options & (kEtoOpaque | kEtoClipped)) run.rect = rect;
        ByteReader whole(record_);
        // Caps the character count before any bytes are read or stored.
        if (chars > kMaxTextChars * 4) return;
        const uint64_t textBytes = uint64_t(chars) * (wide ? 2 : 1);
        const auto bytes = whole.At(offString, textBytes);
        // A non-empty string must lie wholly inside the record.
        if (chars && bytes.empty()) return;
        std::vector<int> perChar;
        if (wide) {
            for (uint32_t i = 0; i < chars; ++i)
                run.text.append(QChar(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8))));
            perChar.assign(chars, 1);
        } else {
            run.text = DecodeText(bytes, device_.State().font.charset, &perChar);
        }
        // With kEtoPdy each spacing entry is an x,y pair, and only x is used.
        const uint32_t step = (run.options & kEtoPdy) ? 2 : 1;
        const auto dx =
            offDx ? whole.At(offDx, uint64_t(chars) * 4 * step) : std::span<const uint8_t>{};
        if (!dx.empty()) {
            ByteReader spacing(dx);
            std::vector<double> perUnit;
            for (uint32_t i = 0; i < chars; ++i) {
                perUnit.push_back(spacing.I32());
                if (step == 2) spacing.I32();
            }
            // Sums the unit spacings of each character: a character taking two bytes with spacings
            // 6 and 4 gets one advance of 10. When the spacing array is absent or out of range,
            // the advances stay empty.
            size_t b = 0;
            for (int n : perChar) {
                double sum = 0;
                for (int k = 0; k < n && b < perUnit.size(); ++k)
                    sum += perUnit[b++];
                run.advances.push_back(sum);
            }
        }
        DrawText(device_, run);
    }

    void PlayBlt(ByteReader& in, bool stretch) {
        in.Skip(kBoundsBytes);
        const int32_t x = in.I32(), y = in.I32(), w = in.I32(), h = in.I32();
        const uint32_t rop = in.U32();
        const int32_t srcX = in.I32(), srcY = in.I32();
        in.Skip(24 + 4); // source transform, background colour
        const uint32_t usage = in.U32();
        const uint32_t offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(), cbBits = in.U32();
        int32_t srcW = w, srcH = h;
        if (stretch) {
            srcW = in.I32();
            srcH = in.I32();
        }
        const QRectF dest(x, y, w, h);
        // A record too short for the source fields is taken as a pattern fill. The raster op is
        // read again from its place after the bounds and the destination rectangle.
        if (!in.Ok()) {
            // A block transfer without a source is a pattern fill.
            ByteReader again(record_, kRecordHeaderBytes + kBoundsBytes + 16);
            const uint32_t patternRop = again.U32();
            if (again.Ok()) device_.PatBlt(dest, patternRop);
            return;
        }
        // An empty header or empty pixel area also means there is no source bitmap.
        if (cbBmi == 0 || cbBits == 0) {
            device_.PatBlt(dest, rop);
            return;
        }
        const QImage image = Bitmap(offBmi, cbBmi, offBits, cbBits, usage);
        device_.DrawImage(dest, image, SourceRect(image, srcX, srcY, srcW, srcH), rop);
    }

    std::span<const uint8_t> file_;
    std::span<const uint8_t> record_;
    Device& device_;
    // Objects created by index. They live across records until a delete record removes them.
    EmfObjectTable objects_;
};

} // namespace

void PlayEmf(std::span<const uint8_t> file, const std::vector<RecordRef>& records, Device& device) {
    EmfPlayer player(file, device);
    for (const RecordRef& r : records) {
        // Stops mid-picture when the device reports that time is up; what was already drawn stays.
        if (device.TimeUp()) break;
        player.Play(r);
    }
}

} // namespace imageio::metafile
