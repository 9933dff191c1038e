/*
 * Turns the map mode and the window and viewport origins and extents into one logical-to-page
 * transform. Fixed modes scale physical units to the page resolution with y flipped upward, the
 * scalable modes use viewport extent over window extent, and text mode is one to one. The setters
 * drop out-of-range modes and zero or unused extents, so the divisions in PageTransform stay
 * defined.
 */
#include "imageio/metafile/mapping.h"

#include <cmath>

namespace imageio::metafile {
namespace {

// Millimetres per logical unit of the fixed modes.
double MillimetresPerUnit(int mode) {
    switch (mode) {
    case kMmLoMetric:
        return 0.1;
    case kMmHiMetric:
        return 0.01;
    case kMmLoEnglish:
        return 0.254;
    case kMmHiEnglish:
        return 0.0254;
    case kMmTwips:
        return 25.4 / 1440.0;
    default:
        return 0.0;
    }
}

bool Scalable(int mode) {
    return mode == kMmIsotropic || mode == kMmAnisotropic;
}

} // namespace

void Mapping::SetMode(int newMode) {
    if (newMode < kMmText || newMode > kMmAnisotropic) return;
    mode = newMode;
}

void Mapping::SetWindowExt(QPointF ext) {
    // A zero extent would make PageTransform divide by zero; outside the scalable modes the extent
    // is dropped, so a file must select its mode first.
    if (!Scalable(mode) || ext.x() == 0 || ext.y() == 0) return;
    windowExt = ext;
}

void Mapping::SetViewportExt(QPointF ext) {
    if (!Scalable(mode) || ext.x() == 0 || ext.y() == 0) return;
    viewportExt = ext;
}

QTransform Mapping::PageTransform(QPointF pageUnitsPerMm) const {
    double sx = 1, sy = 1;
    if (mode == kMmText) {
        sx = sy = 1;
    } else if (Scalable(mode)) {
        sx = viewportExt.x() / windowExt.x();
        sy = viewportExt.y() / windowExt.y();
        // Viewport 200x100 over window 100x100 gives sx 2, sy 1; isotropic makes both 1, keeping
        // each sign so flipped axes stay flipped.
        if (mode == kMmIsotropic) {
            // The viewport shrinks along the longer axis so that a unit is as long both ways.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    } else {
        const double mm = MillimetresPerUnit(mode);
        sx = mm * pageUnitsPerMm.x();
        // Negated so that y grows upwards; LoMetric at 10 page units per mm gives sx 1, sy -1.
        sy = -mm * pageUnitsPerMm.y();
    }
    // page = (logical - windowOrg) * s + viewportOrg
    return QTransform(sx, 0, 0, sy, viewportOrg.x() - windowOrg.x() * sx,
                      viewportOrg.y() - windowOrg.y() * sy);
}

} // namespace imageio::metafile
