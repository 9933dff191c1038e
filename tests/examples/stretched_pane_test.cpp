// A pane that stretches its picture over a size of its own, with the real plug-ins and the
// repository's example pictures: it draws exactly what the full-size picture averaged down to it
// gives, and holds no full-size bitmap where nothing but drawing needs one.
#include "tests/examples/examples.h"

#include "picture/all.h"
#include "platform/memhandle.h"
#include "vcl/extctrls.h"
#include "vcl/graphics/bitmap.h"
#include "vcl/image.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

namespace {

// Small enough for every example (160 x 120) to be averaged down to it.
constexpr int kPaneWidth = 50, kPaneHeight = 37;

// The control drawn on a device of `ratio` device pixels to its own.
QImage Grab(vcl::TImage& image, qreal ratio = 1) {
    QImage shot((QSizeF(image.size()) * ratio).toSize(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    shot.fill(qRgb(255, 0, 255));
    image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

// Pixels of `shot` that differ from `expected`.
int Differences(const QImage& shot, const QImage& expected) {
    if (shot.size() != expected.size()) return shot.width() * shot.height();
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            wrong += shot.pixel(x, y) != expected.pixel(x, y);
    return wrong;
}

struct Example {
    const char* file;
    bool reduced; // only the downscale is kept (no palette, no reshaping after the transfer)
};

TEST(StretchedPaneTest, DrawsTheFullPictureAveragedDownToIt) {
    const Example examples[] = {
        {"jpeg.jpg", true}, {"gif.gif", true},  {"tiff.tif", true},
        {"mag.mag", true},  {"pi.pi", true},    {"xld4.q4", true},
        {"pic.pic", false}, {"pic2.p2", false}, {"bmp.bmp", false},
    };
    for (const Example& example : examples) {
        const std::string file = examples::Path(example.file).string();
        SCOPED_TRACE(file);
        const size_t handles = GlobalLiveHandles();
        picture::TAll full(nullptr);
        full.SetPictureName(file);
        ASSERT_EQ(full.Error(), 0);
        const vcl::TBitmap* bitmap = full.Picture()->Bitmap();
        ASSERT_NE(bitmap, nullptr);
        const QImage expected = vcl::SmoothScaled(bitmap->Image(), QSize(kPaneWidth, kPaneHeight));

        picture::TAll pane(nullptr);
        pane.SetAutoSize(false);
        pane.SetBounds(0, 0, kPaneWidth, kPaneHeight);
        pane.SetStretch(true);
        pane.SetPictureName(file);
        ASSERT_EQ(pane.Error(), 0);
        EXPECT_EQ(pane.Picture()->Width(), full.Picture()->Width()) << "the picture's own size";
        EXPECT_EQ(pane.Picture()->Height(), full.Picture()->Height());
        EXPECT_EQ(pane.Picture()->Bitmap() == nullptr, example.reduced)
            << "a full-size bitmap only where more than drawing needs it";
        EXPECT_EQ(Differences(Grab(pane), expected), 0);
        EXPECT_EQ(GlobalLiveHandles(), handles);
    }
}

TEST(StretchedPaneTest, AlignedToItsParentItKeepsTheParentsSizeAndOnlyTheDownscale) {
    // The browser's panes: AutoSize on, but laid out over the client area of their panel.
    const std::string file = examples::Path("jpeg.jpg").string();
    vcl::TPanel panel(nullptr);
    panel.SetBounds(0, 0, kPaneWidth + 4, kPaneHeight + 4);
    picture::TAll pane(nullptr);
    pane.SetParent(&panel);
    pane.SetAlign(vcl::alClient);
    pane.SetStretch(true);
    const QSize laidOut = pane.size();
    pane.SetPictureName(file);
    ASSERT_EQ(pane.Error(), 0);
    EXPECT_EQ(pane.size(), laidOut);
    EXPECT_EQ(pane.Picture()->Bitmap(), nullptr);

    picture::TAll full(nullptr);
    full.SetPictureName(file);
    EXPECT_EQ(
        Differences(Grab(pane), vcl::SmoothScaled(full.Picture()->Bitmap()->Image(), laidOut)), 0);

    // Not stretched, the same pane's picture is the full-size bitmap again.
    pane.SetStretch(false);
    pane.SetPictureName(file);
    EXPECT_NE(pane.Picture()->Bitmap(), nullptr);
}

// Run on a scaled screen (examples_stretched_pane_scaled sets QT_SCALE_FACTOR=2): the average is
// made for the device's pixels, not the layout's, and drawn as it is.
TEST(StretchedPaneTest, OnAScaledScreenTheAverageIsMadeForTheDevicePixels) {
    picture::TAll pane(nullptr);
    const qreal ratio = pane.devicePixelRatioF();
    if (ratio < 2) GTEST_SKIP() << "the screen is not scaled";
    // Averaged at least by half at a ratio of 2: a quarter of the example's sides.
    const QSize size(40, 30);
    const std::string file = examples::Path("jpeg.jpg").string();
    pane.SetAutoSize(false);
    pane.SetBounds(0, 0, size.width(), size.height());
    pane.SetStretch(true);
    pane.SetPictureName(file);
    ASSERT_EQ(pane.Error(), 0);
    EXPECT_EQ(pane.Picture()->Bitmap(), nullptr);
    picture::TAll full(nullptr);
    full.SetPictureName(file);
    const QImage expected =
        vcl::SmoothScaled(full.Picture()->Bitmap()->Image(), (QSizeF(size) * ratio).toSize());
    EXPECT_EQ(Differences(Grab(pane, ratio), expected), 0);
}

} // namespace
