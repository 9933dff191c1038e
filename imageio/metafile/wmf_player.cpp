/*
 * Draws a parsed WMF on a Device by replaying its records in order. PlayWmf hands each RecordRef
 * to a single WmfPlayer. The player reads the record's parameters from its own slice of the file
 * and then changes the device state, creates, selects or deletes objects in the WMF object table,
 * or calls a device drawing operation. Objects keep their table slot until deleted. Selecting
 * copies the pen, brush or font into the current state, so deleting the object later leaves the
 * selection as it was. Playback stops early once the device reports that its time is up.
 */
#include "imageio/metafile/players.h"

#include "imageio/metafile/byte_reader.h"
#include "imageio/metafile/dib_image.h"
#include "imageio/metafile/gdi_device.h"
#include "imageio/metafile/records.h"
#include "imageio/metafile/text_codec.h"
#include "imageio/metafile/text_output.h"

namespace imageio::metafile {
namespace {

// Fixed width of the face-name field. A name ends at its first zero byte or at the end of the
// record, whichever comes first.
constexpr size_t kFaceNameBytes = 32;

// Red is the low byte, then green, then blue; the top byte is ignored, so 0x0000FF is pure red.
QColor ColorRef(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// WMF records store their parameters last-first: a rectangle is bottom, right, top, left.
QRectF ReadRect(ByteReader& in) {
    const int16_t bottom = in.I16(), right = in.I16(), top = in.I16(), left = in.I16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Y before x, as in every two-value point parameter here.
QPointF ReadPointYX(ByteReader& in) {
    const int16_t y = in.I16(), x = in.I16();
    return QPointF(x, y);
}

// Reads points in the x, y order used by polygon records. A count the record cannot hold gives an
// empty polygon, and the claimed bytes are skipped.
QPolygonF ReadPoints(ByteReader& in, size_t count) {
    QPolygonF points;
    if (!in.Has(count * 4)) {
        in.Skip(count * 4);
        return points;
    }
    points.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) {
        const int16_t x = in.I16(), y = in.I16();
        points.append(QPointF(x, y));
    }
    return points;
}

Font ReadFont(ByteReader& in) {
    Font font;
    font.height = in.I16();
    font.width = in.I16();
    font.escapement = in.I16();
    // The orientation is read and discarded; only the escapement sets the text angle.
    in.I16(); // orientation
    font.weight = in.I16();
    font.italic = in.U8();
    font.underline = in.U8();
    font.strikeOut = in.U8();
    font.charset = in.U8();
    in.Skip(4); // precision, quality, pitch
    const auto rest = in.Bytes(std::min(in.Remaining(), kFaceNameBytes));
    size_t len = 0;
    while (len < rest.size() && rest[len])
        ++len;
    // The face name is decoded in the font's own charset, so a name spelled in Shift_JIS reaches
    // MapFaceName as kanji.
    font.face = DecodeText(rest.first(len), font.charset);
    return font;
}

// A region object: its scans of rectangles (only the scan lists matter for drawing).
Region ReadRegion(ByteReader& in) {
    Region region;
    in.Skip(2 + 2 + 4 + 2); // next in chain, type, count, size
    const int scanCount = in.I16();
    in.Skip(2 + 8); // max scan, bounds
    // Only the scan count is used from the header; the area is rebuilt from the scans themselves.
    for (int s = 0; s < scanCount && in.Ok(); ++s) {
        const uint16_t count = in.U16();
        const int16_t top = in.I16(), bottom = in.I16();
        // Each scan lists left/right pairs. An odd count leaves one word unpaired, which is
        // skipped after the loop.
        for (int i = 0; i + 1 < count && in.Ok(); i += 2) {
            const int16_t left = in.I16(), right = in.I16();
            // Normalised so that a reversed pair still adds an area.
            region.area.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
        }
        if (count % 2) in.Skip(2);
        in.Skip(2); // count repeated
    }
    // Winding fill keeps overlapping rectangles filled instead of cancelling each other.
    region.area.setFillRule(Qt::WindingFill);
    return region;
}

// Holds the file bytes, the target device and an object table sized from the header's object
// count, for all records of one playback.
class WmfPlayer {
public:
    WmfPlayer(std::span<const uint8_t> file, const WmfHeader& header, Device& device)
        : file_(file), device_(device), objects_(header.objectCount) {}

    void Play(const RecordRef& r) {
        ByteReader in(file_.subspan(r.offset, r.size));
        DcState& s = device_.State();
        switch (r.type) {
        case wmf::kSaveDc:
            device_.SaveDc();
            break;
        case wmf::kRestoreDc:
            device_.RestoreDc(in.I16());
            break;
        case wmf::kSetBkMode:
            s.bkMode = in.U16();
            break;
        case wmf::kSetMapMode:
            s.mapping.SetMode(in.U16());
            break;
        case wmf::kSetRop2:
            s.rop2 = in.U16();
            break;
        case wmf::kSetPolyFillMode:
            s.polyFillMode = in.U16();
            break;
        case wmf::kSetTextAlign:
            s.textAlign = in.U16();
            break;
        case wmf::kSetTextCharExtra:
            s.textCharExtra = in.I16();
            break;
        case wmf::kSetBkColor:
            s.bkColor = ColorRef(in.U32());
            break;
        case wmf::kSetTextColor:
            s.textColor = ColorRef(in.U32());
            break;
        case wmf::kSetWindowOrg:
            s.mapping.windowOrg = ReadPointYX(in);
            break;
        case wmf::kSetWindowExt:
            s.mapping.SetWindowExt(ReadPointYX(in));
            break;
        case wmf::kSetViewportOrg:
            s.mapping.viewportOrg = ReadPointYX(in);
            break;
        case wmf::kSetViewportExt:
            s.mapping.SetViewportExt(ReadPointYX(in));
            break;
        case wmf::kOffsetWindowOrg:
            s.mapping.windowOrg += ReadPointYX(in);
            break;
        case wmf::kOffsetViewportOrg:
            s.mapping.viewportOrg += ReadPointYX(in);
            break;
        case wmf::kScaleWindowExt:
        case wmf::kScaleViewportExt: {
            // Fields are in reverse: y denominator, y numerator, x denominator, x numerator.
            // Example: extent (1000,800) scaled by x 1/2 and y 3/4 becomes (500,600).
            const int16_t yDen = in.I16(), yNum = in.I16(), xDen = in.I16(), xNum = in.I16();
            if (!in.Ok() || xDen == 0 || yDen == 0) break;
            Mapping& m = s.mapping;
            QPointF& ext = r.type == wmf::kScaleWindowExt ? m.windowExt : m.viewportExt;
            const QPointF scaled(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
            if (r.type == wmf::kScaleWindowExt)
                m.SetWindowExt(scaled);
            else
                m.SetViewportExt(scaled);
            break;
        }
        case wmf::kMoveTo:
            device_.MoveTo(ReadPointYX(in));
            break;
        case wmf::kLineTo:
            device_.LineTo(ReadPointYX(in));
            break;
        case wmf::kPolyline:
        case wmf::kPolygon: {
            const QPolygonF points = ReadPoints(in, in.U16());
            if (!in.Ok()) break;
            if (r.type == wmf::kPolygon)
                device_.Polygon(points);
            else
                device_.Polyline(points);
            break;
        }
        case wmf::kPolyPolygon: {
            const uint16_t count = in.U16();
            // All the sizes come first, then every polygon's points in one run; sizes 4 and 3 are
            // followed by seven points.
            std::vector<uint16_t> sizes;
            for (uint16_t i = 0; i < count && in.Ok(); ++i)
                sizes.push_back(in.U16());
            std::vector<QPolygonF> polygons;
            for (uint16_t n : sizes)
                polygons.push_back(ReadPoints(in, n));
            if (in.Ok()) device_.PolyPolygon(polygons);
            break;
        }
        case wmf::kRectangle: {
            const QRectF box = ReadRect(in);
            if (in.Ok()) device_.Rectangle(box);
            break;
        }
        case wmf::kEllipse: {
            const QRectF box = ReadRect(in);
            if (in.Ok()) device_.Ellipse(box);
            break;
        }
        case wmf::kRoundRect: {
            // The corner height and width come before the rectangle.
            const int16_t h = in.I16(), w = in.I16();
            const QRectF box = ReadRect(in);
            if (in.Ok()) device_.RoundRect(box, QSizeF(w, h));
            break;
        }
        case wmf::kArc:
        case wmf::kChord:
        case wmf::kPie: {
            // Arc records give the end point before the start point, then the bounding box.
            const QPointF end = ReadPointYX(in), start = ReadPointYX(in);
            const QRectF box = ReadRect(in);
            if (!in.Ok()) break;
            const ArcKind kind = r.type == wmf::kArc   ? ArcKind::Arc
                                 : r.type == wmf::kPie ? ArcKind::Pie
                                                       : ArcKind::Chord;
            device_.Arc(kind, box, start, end);
            break;
        }
        case wmf::kSetPixel: {
            const QColor color = ColorRef(in.U32());
            const QPointF p = ReadPointYX(in);
            if (in.Ok()) device_.SetPixel(p, color);
            break;
        }
        case wmf::kCreatePenIndirect: {
            Pen pen;
            pen.style = in.U16();
            pen.width = in.I16();
            in.I16();
            pen.color = ColorRef(in.U32());
            // Wide pens of the old kind are always solid.
            if (pen.width > 1 && (pen.style & kPsStyleMask) < kPsNull) pen.style &= ~kPsStyleMask;
            objects_.Create(pen);
            break;
        }
        case wmf::kCreateBrushIndirect: {
            Brush brush;
            brush.style = in.U16();
            brush.color = ColorRef(in.U32());
            brush.hatch = in.U16();
            // Any style other than solid, hollow or hatched is drawn as solid in the record's
            // colour.
            if (brush.style != kBsSolid && brush.style != kBsNull && brush.style != kBsHatched)
                brush.style = kBsSolid;
            objects_.Create(brush);
            break;
        }
        case wmf::kDibCreatePatternBrush: {
            in.U16(); // style
            const uint16_t usage = in.U16();
            Brush brush;
            brush.style = kBsPattern;
            brush.color = Qt::black;
            // Usage 1 is the palette-index colour usage (DIB_PAL_COLORS) and is passed on to the
            // DIB decoder as a flag.
            brush.pattern = PatternImage(DecodePackedDib(in.Bytes(in.Remaining()), usage == 1));
            // A missing or oversized pattern falls back to a solid black brush.
            if (brush.pattern.isNull()) brush.style = kBsSolid;
            objects_.Create(brush);
            break;
        }
        case wmf::kCreatePatternBrush: {
            Brush brush; // an old device bitmap we do not decode: keep the slot
            brush.color = Qt::black;
            // Without this slot, the table index of every later object would be off by one.
            objects_.Create(brush);
            break;
        }
        case wmf::kCreateFontIndirect:
            objects_.Create(ReadFont(in));
            break;
        case wmf::kCreatePalette:
            // Palettes are not used, but each one still takes a slot.
            objects_.Create(Palette{});
            break;
        case wmf::kCreateRegion:
            objects_.Create(ReadRegion(in));
            break;
        case wmf::kSelectObject:
            Select(in.U16());
            break;
        case wmf::kDeleteObject:
            objects_.Delete(in.U16());
            break;
        // Mode 5 is RGN_COPY, so the region replaces the clip. An index that is not a region
        // passes no area instead.
        case wmf::kSelectClipRegion: {
            const uint16_t index = in.U16();
            const GdiObject* object = objects_.Find(index);
            if (const Region* region = object ? std::get_if<Region>(object) : nullptr) {
                QPainterPath area;
                if (device_.ToDevice(region->area, area)) device_.CombineClip(area, 5);
            } else {
                device_.CombineClip(std::nullopt, 5);
            }
            break;
        }
        case wmf::kFillRegion:
        case wmf::kPaintRegion: {
            const GdiObject* region = objects_.Find(in.U16());
            // FillRegion names a brush after the region; PaintRegion uses the selected brush.
            const GdiObject* brush = r.type == wmf::kFillRegion ? objects_.Find(in.U16()) : nullptr;
            const Region* area = region ? std::get_if<Region>(region) : nullptr;
            if (!area) break;
            const Brush* fill = brush ? std::get_if<Brush>(brush) : nullptr;
            QPainterPath deviceArea;
            if (device_.ToDevice(area->area, deviceArea))
                device_.FillArea(deviceArea, fill ? *fill : s.brush);
            break;
        }
        case wmf::kIntersectClipRect:
        case wmf::kExcludeClipRect: {
            const QRectF box = ReadRect(in);
            if (!in.Ok()) break;
            if (r.type == wmf::kIntersectClipRect)
                device_.IntersectClipRect(box);
            else
                device_.ExcludeClipRect(box);
            break;
        }
        case wmf::kOffsetClipRgn:
            device_.OffsetClip(ReadPointYX(in));
            break;
        case wmf::kTextOut: {
            const uint16_t count = in.U16();
            const auto bytes = in.Bytes(count);
            // Strings are padded to an even length, so 5 bytes are followed by one pad byte before
            // the y, x position.
            in.Skip(count % 2);
            const QPointF at = ReadPointYX(in);
            if (!in.Ok()) break;
            TextRun run;
            run.reference = at;
            // No advances are given, so DrawText uses the font's own widths. The charset is that
            // of the currently selected font.
            run.text = DecodeText(bytes, s.font.charset);
            DrawText(device_, run);
            break;
        }
        case wmf::kExtTextOut:
            PlayExtTextOut(in);
            break;
        case wmf::kPatBlt: {
            const uint32_t rop = in.U32();
            const int16_t h = in.I16(), w = in.I16();
            const QPointF at = ReadPointYX(in);
            // The destination height comes before the width, then the y, x corner.
            if (in.Ok()) device_.PatBlt(QRectF(at, QSizeF(w, h)), rop);
            break;
        }
        case wmf::kStretchDib: {
            const uint32_t rop = in.U32();
            const uint16_t usage = in.U16();
            // Source fields are in reverse: height, width, y, x.
            const int16_t srcH = in.I16(), srcW = in.I16(), srcY = in.I16(), srcX = in.I16();
            const int16_t h = in.I16(), w = in.I16();
            const QPointF at = ReadPointYX(in);
            if (!in.Ok()) break;
            const QImage image = DecodePackedDib(in.Bytes(in.Remaining()), usage == 1);
            device_.DrawImage(QRectF(at, QSizeF(w, h)), image,
                              SourceRect(image, srcX, srcY, srcW, srcH), rop);
            break;
        }
        case wmf::kDibStretchBlt:
        case wmf::kDibBitBlt:
        case wmf::kStretchBlt:
        case wmf::kBitBlt:
            PlayBlt(in, r);
            break;
        case wmf::kSetDibToDev: {
            const uint16_t usage = in.U16();
            in.Skip(4); // scan count, start scan
            const int16_t srcY = in.I16(), srcX = in.I16(), h = in.I16(), w = in.I16();
            const QPointF at = ReadPointYX(in);
            if (!in.Ok()) break;
            const QImage image = DecodePackedDib(in.Bytes(in.Remaining()), usage == 1);
            // The source size equals the destination size, and 0x00CC0020 is SRCCOPY, a plain
            // copy.
            device_.DrawImage(QRectF(at, QSizeF(w, h)), image, SourceRect(image, srcX, srcY, w, h),
                              0x00CC0020);
            break;
        }
        default:
            break; // escapes and the rest draw nothing we show
        }
    }

private:
    static QImage PatternImage(const QImage& image) {
        // A pattern longer than kMaxPatternSide on either side is dropped.
        if (image.isNull() || image.width() > kMaxPatternSide || image.height() > kMaxPatternSide)
            return {};
        return image;
    }

    // The source rectangle in image rows counted from the top; DIB source y counts from the
    // bottom row of a bottom-up bitmap.
    static QRectF SourceRect(const QImage& image, int x, int y, int w, int h) {
        if (image.isNull()) return {};
        // Example: a 100-row image with y = 10 and h = 20 gives a top row of 100 − 10 − 20 = 70.
        return QRectF(x, image.height() - y - h, w, h);
    }

    void Select(uint16_t index) {
        // Unknown or deleted indices are ignored, leaving the state as it was.
        const GdiObject* object = objects_.Find(index);
        if (!object) return;
        DcState& s = device_.State();
        if (const Pen* pen = std::get_if<Pen>(object))
            s.pen = *pen;
        else if (const Brush* brush = std::get_if<Brush>(object))
            s.brush = *brush;
        else if (const Font* font = std::get_if<Font>(object))
            s.font = *font;
        else if (const Region* region = std::get_if<Region>(object)) {
            QPainterPath area;
            // Selecting a region sets the clip just as SelectClipRegion does, with mode 5.
            if (device_.ToDevice(region->area, area)) device_.CombineClip(area, 5);
        }
    }

    void PlayExtTextOut(ByteReader& in) {
        const QPointF at = ReadPointYX(in);
        const int16_t count = in.I16();
        const uint16_t options = in.U16();
        TextRun run;
        run.reference = at;
        run.options = options;
        // The rectangle is there only when the options use it.
        if (options & (kEtoOpaque | kEtoClipped)) {
            const int16_t left = in.I16(), top = in.I16(), right = in.I16(), bottom = in.I16();
            // These rectangle fields are in natural order, left first, unlike ReadRect.
            run.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        if (!in.Ok() || count <= 0) {
            // With no characters, only an opaque rectangle is worth drawing.
            if (in.Ok() && run.rect && (options & kEtoOpaque)) DrawText(device_, run);
            return;
        }
        const auto bytes = in.Bytes(size_t(count));
        // Skips the pad byte that follows an odd-length string.
        in.Skip(count % 2);
        if (!in.Ok()) return;
        std::vector<int> perChar;
        run.text = DecodeText(bytes, device_.State().font.charset, &perChar);
        // The spacing array is optional; it is used only when the record holds a value for every
        // byte.
        if (in.Remaining() >= size_t(count) * 2) {
            // One spacing value per byte: a double-byte character gets the sum of its two.
            std::vector<double> perByte;
            for (int i = 0; i < count; ++i)
                perByte.push_back(in.I16());
            size_t b = 0;
            // perChar has one entry per UTF-16 unit. Example: one two-byte kanji and one ASCII
            // byte with spacings 8, 8, 6 give counts 2, 1 and advances 16, 6. A 0 entry, the
            // second half of a surrogate pair, gets advance 0.
            for (int n : perChar) {
                double sum = 0;
                for (int k = 0; k < n && b < perByte.size(); ++k)
                    sum += perByte[b++];
                run.advances.push_back(sum);
            }
        }
        DrawText(device_, run);
    }

    void PlayBlt(ByteReader& in, const RecordRef& r) {
        const uint32_t rop = in.U32();
        // Stretch variants carry the source size before the source origin.
        const bool stretch = r.type == wmf::kDibStretchBlt || r.type == wmf::kStretchBlt;
        int16_t srcH = 0, srcW = 0;
        if (stretch) {
            srcH = in.I16();
            srcW = in.I16();
        }
        const int16_t srcY = in.I16(), srcX = in.I16();
        // Without a bitmap the record is a pattern fill: a reserved word and the destination.
        constexpr size_t kNoBitmapRestBytes = 5 * 2;
        // Exactly 10 remaining bytes are a reserved word plus height, width, y and x with no
        // bitmap; anything longer means a bitmap follows the destination.
        const bool withBitmap = in.Remaining() > kNoBitmapRestBytes;
        if (!withBitmap) in.Skip(2);
        const int16_t h = in.I16(), w = in.I16();
        const QPointF at = ReadPointYX(in);
        if (!in.Ok()) return;
        const QRectF dest(at, QSizeF(w, h));
        if (!withBitmap) {
            device_.PatBlt(dest, rop);
            return;
        }
        if (r.type == wmf::kBitBlt || r.type == wmf::kStretchBlt) {
            device_.PatBlt(dest, rop); // device bitmaps of the old kind: not decoded
            return;
        }
        const QImage image = DecodePackedDib(in.Bytes(in.Remaining()));
        if (!stretch) {
            // Unstretched blits copy a source area the size of the destination.
            srcW = w;
            srcH = h;
        }
        device_.DrawImage(dest, image, SourceRect(image, srcX, srcY, srcW, srcH), rop);
    }

    std::span<const uint8_t> file_;
    Device& device_;
    WmfObjectTable objects_;
};

} // namespace

void PlayWmf(std::span<const uint8_t> file, const WmfHeader& header,
             const std::vector<RecordRef>& records, Device& device) {
    WmfPlayer player(file, header, device);
    for (const RecordRef& r : records) {
        // Checked before each record, so a long file stops between records once the device's time
        // is up.
        if (device.TimeUp()) break;
        player.Play(r);
    }
}

} // namespace imageio::metafile
