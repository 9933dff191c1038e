/*
 * Loads a WMF or EMF picture into a shared, read-only Content and plays it into a painter. Load
 * picks the format from the first four bytes and lets the format's parser build the record list.
 * SetUpWmf or SetUpEmf then derive the picture rectangle in page space, the page units per
 * millimetre, the initial mapping and the pixel size. Play maps that rectangle onto the target
 * with a scale-and-translate transform and hands the records to the matching player through a
 * fresh Device. Copies of a Document share one Content, and Play only reads it.
 */
#include "imageio/metafile/document.h"

#include "imageio/metafile/format.h"
#include "imageio/metafile/gdi_device.h"
#include "imageio/metafile/limits.h"
#include "imageio/metafile/players.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace imageio::metafile {

// Everything the players need, filled in once by Load. The records refer into `bytes` by offset.
struct Document::Content {
    std::vector<uint8_t> bytes;
    bool enhanced = false;
    WmfHeader wmf;
    std::vector<RecordRef> records;
    Mapping initialMapping;
    QRectF picture; // page space
    QPointF pageUnitsPerMm;
    QSize size;
};

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kFrameUnitsPerMm = 100.0; // the EMF frame is in 0.01 mm

// Scales both sides down together so that the longer one is at most kMaxPictureSide, keeping the
// aspect ratio. With a limit of 4000, for example, 8000 × 2000 becomes 4000 × 1000. Each side is
// rounded and kept at least 1.
QSize PixelSize(double width, double height) {
    double w = std::abs(width), h = std::abs(height);
    const double longest = std::max(w, h);
    if (longest > kMaxPictureSide) {
        w = w * kMaxPictureSide / longest;
        h = h * kMaxPictureSide / longest;
    }
    return QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
}

// A placeable header supplies the bounds and units directly. Otherwise a pre-pass over the records
// measures them, and it may report that the rectangle did not come from a window.
void SetUpWmf(Document::Content& c) {
    QRectF rect;
    double unitsPerInch;
    bool fromWindow = true;
    if (c.wmf.placeable) {
        rect = QRectF(c.wmf.bounds);
        unitsPerInch = c.wmf.unitsPerInch;
    } else {
        const WmfBounds measured = MeasureWmf(c.bytes, c.records);
        rect = measured.rect;
        unitsPerInch = measured.unitsPerInch;
        fromWindow = measured.fromWindow;
    }
    // An empty or inverted rectangle becomes 1 × 1 at the same corner, so the divisions in Play
    // stay finite.
    if (rect.width() <= 0 || rect.height() <= 0) rect = QRectF(rect.topLeft(), QSizeF(1, 1));
    // Players of the time set up a scalable mapping whose window is the picture's rectangle,
    // so that the file's own window lands on it.
    Mapping& m = c.initialMapping;
    m.mode = kMmAnisotropic;
    // When the rectangle did not come from a window, the window and viewport keep Mapping's
    // defaults, and only the mode is set.
    if (fromWindow) {
        m.windowOrg = m.viewportOrg = rect.topLeft();
        m.windowExt = m.viewportExt = QPointF(rect.width(), rect.height());
    }
    c.picture = rect;
    c.pageUnitsPerMm = QPointF(unitsPerInch / kMmPerInch, unitsPerInch / kMmPerInch);
    // If kScreenDpi is 96, a width of 1440 at 1440 units per inch gives 96 pixels.
    c.size = PixelSize(rect.width() * kScreenDpi / unitsPerInch,
                       rect.height() * kScreenDpi / unitsPerInch);
}

void SetUpEmf(Document::Content& c, const EmfHeader& h) {
    // Without complete reference-device metrics, page units default to screen pixels per
    // millimetre.
    QPointF perMm(kScreenDpi / kMmPerInch, kScreenDpi / kMmPerInch);
    if (h.devicePixelsX > 0 && h.devicePixelsY > 0 && h.deviceMillimetersX > 0 &&
        h.deviceMillimetersY > 0)
        perMm = QPointF(double(h.devicePixelsX) / h.deviceMillimetersX,
                        double(h.devicePixelsY) / h.deviceMillimetersY);
    c.pageUnitsPerMm = perMm;
    const double frameW = double(h.frame.right()) - h.frame.left();
    const double frameH = double(h.frame.bottom()) - h.frame.top();
    // A frame from 0 to 2540 in 0.01 mm is 25.4 mm wide. Its picture width is 2540 × perMm.x /
    // 100, and its pixel width is 2540 × kScreenDpi / 2540, which is one inch at screen
    // resolution.
    if (frameW > 0 && frameH > 0) {
        c.picture =
            QRectF(h.frame.left() * perMm.x() / kFrameUnitsPerMm,
                   h.frame.top() * perMm.y() / kFrameUnitsPerMm,
                   frameW * perMm.x() / kFrameUnitsPerMm, frameH * perMm.y() / kFrameUnitsPerMm);
        c.size = PixelSize(frameW * kScreenDpi / (kMmPerInch * kFrameUnitsPerMm),
                           frameH * kScreenDpi / (kMmPerInch * kFrameUnitsPerMm));
        return;
    }
    // No frame: the bounds, in reference-device pixels, inclusive.
    const double w = std::max(1.0, double(h.bounds.right()) - h.bounds.left() + 1);
    const double hh = std::max(1.0, double(h.bounds.bottom()) - h.bounds.top() + 1);
    c.picture = QRectF(h.bounds.left(), h.bounds.top(), w, hh);
    c.size = PixelSize(w * kScreenDpi / (perMm.x() * kMmPerInch),
                       hh * kScreenDpi / (perMm.y() * kMmPerInch));
}

} // namespace

LoadStatus Document::Load(std::span<const uint8_t> file, Document& out, std::string* reason) {
    auto content = std::make_shared<Content>();
    std::string why;
    EmfHeader emfHeader;
    LoadStatus status;
    // An enhanced file begins with record type 1 as a little-endian word. Anything else is handed
    // to the WMF parser.
    const bool enhanced =
        file.size() >= 4 && file[0] == 1 && file[1] == 0 && file[2] == 0 && file[3] == 0;
    if (enhanced)
        status = ParseEmf(file, emfHeader, content->records, why);
    else
        status = ParseWmf(file, content->wmf, content->records, why);
    // On failure `out` keeps whatever content it had before.
    if (status != LoadStatus::Ok) {
        if (reason) *reason = why;
        return status;
    }
    content->enhanced = enhanced;
    // The bytes are copied, so the caller's span need not outlive the Document.
    content->bytes.assign(file.begin(), file.end());
    if (enhanced)
        SetUpEmf(*content, emfHeader);
    else
        SetUpWmf(*content);
    out.content_ = std::move(content);
    if (reason) reason->clear();
    return LoadStatus::Ok;
}

QSize Document::Size() const {
    return content_ ? content_->size : QSize();
}

void Document::Play(QPainter& painter, const QRectF& target) const {
    // Nothing is drawn without loaded content, an active painter and a valid, non-empty target.
    if (!content_ || !painter.isActive() || target.isEmpty() || !target.isValid()) return;
    const Content& c = *content_;
    // The picture's width and height are positive here, because both set-up paths ensure at least
    // 1.
    const double sx = target.width() / c.picture.width();
    const double sy = target.height() / c.picture.height();
    // Maps the picture's corner onto the target's corner. A picture at (100,100) sized 200 × 100,
    // drawn into a target at (0,0) sized 400 × 200, gives sx = sy = 2 and a translation of
    // (-200,-200).
    const QTransform fit(sx, 0, 0, sy, target.left() - c.picture.left() * sx,
                         target.top() - c.picture.top() * sy);
    Device device(painter, target, fit, c.pageUnitsPerMm);
    // Each play starts from the mapping computed at load, so repeated plays draw the same way.
    device.State().mapping = c.initialMapping;
    if (c.enhanced)
        PlayEmf(c.bytes, c.records, device);
    else
        PlayWmf(c.bytes, c.wmf, c.records, device);
}

} // namespace imageio::metafile
