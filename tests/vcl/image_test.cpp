// The image control: default size, AutoSize, the drawing surface and the smooth stretched drawing.
#include "vcl/forms.h"
#include "vcl/graphics/bitmap.h"
#include "vcl/image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <random>

namespace {

// Builds a solid 32-bit bitmap of w by h in one colour; the caller hands the unique_ptr to
// SetGraphic.
std::unique_ptr<vcl::TBitmap> Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return std::make_unique<vcl::TBitmap>(image);
}

// The control starts at 105 by 105. With AutoSize on, a 30 by 20 picture resizes it and keeps its
// top-left corner at 7,9. Clearing the graphic, or giving it an empty bitmap of size 0 by 0,
// leaves the last size, so the size is taken only when width and height are both positive.
TEST(ImageTest, AutoSizeTakesThePictureSizeOnlyWhenBothArePositive) {
    vcl::TImage image(nullptr);
    EXPECT_EQ(image.size(), QSize(105, 105));
    image.SetBounds(7, 9, 105, 105);
    image.SetAutoSize(true);
    image.Picture()->SetGraphic(Filled(30, 20, Qt::red));
    EXPECT_EQ(image.geometry(), QRect(7, 9, 30, 20));
    image.Picture()->SetGraphic(nullptr);
    EXPECT_EQ(image.size(), QSize(30, 20));
    image.Picture()->SetGraphic(std::make_unique<vcl::TBitmap>());
    EXPECT_EQ(image.size(), QSize(30, 20));
}

TEST(ImageTest, WithoutAutoSizeTheControlKeepsItsSize) {
    vcl::TImage image(nullptr);
    image.Picture()->SetGraphic(Filled(30, 20, Qt::red));
    EXPECT_EQ(image.size(), QSize(105, 105));
}

// The first Canvas() call gives the picture a bitmap of the control's own 69 by 61. A later
// graphic replaces that bitmap, and Canvas() still answers.
TEST(ImageTest, CanvasIsABlankBitmapOfTheControlsSizeUntilAGraphicReplacesIt) {
    vcl::TImage image(nullptr);
    image.SetBounds(0, 0, 69, 61);
    vcl::TCanvas* canvas = image.Canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(image.Picture()->Bitmap(), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 69);
    EXPECT_EQ(image.Picture()->Height(), 61);
    // A second call hands back the same canvas rather than making a new bitmap each time.
    EXPECT_EQ(image.Canvas(), canvas);
    image.Picture()->SetGraphic(Filled(5, 5, Qt::blue));
    EXPECT_NE(image.Canvas(), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 5);
}

// The shot starts black, so any pixel the control does not paint reads as 0,0,0.
QImage Grab(vcl::TImage& image) {
    QImage shot(image.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

// The blue channel is uniform over 0 to 255, with a mean of 127.5 and a spread of about 74. Each
// of the 69 by 61 output pixels covers about 11.6 by 9.8, or roughly 114, source pixels. Averaging
// them cuts the spread to about 74 / sqrt(114), or roughly 7, which is under the limit of 20,
// while point sampling would keep it near 74.
TEST(ImageTest, StretchedPictureIsAnAreaAverageNotASample) {
    // Random noise: sampling keeps its spread, a real average flattens it.
    QImage noise(800, 600, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the measured numbers, the same on every run.
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(0, 0, random() & 0xFF));
    vcl::TImage image(nullptr);
    image.SetBounds(0, 0, 69, 61);
    image.SetStretch(true);
    image.Picture()->SetGraphic(std::make_unique<vcl::TBitmap>(noise));
    const QImage shot = Grab(image);
    double sum = 0, sumSq = 0;
    const int n = shot.width() * shot.height();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const double b = qBlue(shot.pixel(x, y));
            sum += b;
            sumSq += b * b;
        }
    const double mean = sum / n;
    // The standard deviation is taken as the square root of the mean of squares minus the square
    // of the mean.
    const double spread = std::sqrt(sumSq / n - mean * mean);
    EXPECT_NEAR(mean, 127.5, 10);
    EXPECT_LT(spread, 20) << "aliased: the downscale sampled instead of averaging";
}

TEST(ImageTest, StretchedPictureOnAScaledScreenKeepsTheDetailOfEveryDevicePixel) {
    // A browser pane, drawn at a device pixel ratio of 2. The picture is a checkerboard of 2 x 2
    // blocks, four times the pane's size: averaged down to the device's pixels it is a
    // checkerboard of single pixels; averaged to the pane's own pixels and blown up, even grey.
    constexpr int kPaneWidth = 69, kPaneHeight = 61;
    // The board is 276 by 244, and its 2 by 2 blocks alternate by (x/2 + y/2) parity. Device pixel
    // x,y covers source columns 2x to 2x+1 and rows 2y to 2y+1, which is exactly one block. Its
    // exact colour therefore follows (x + y) parity.
    QImage board(4 * kPaneWidth, 4 * kPaneHeight, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    vcl::TImage image(nullptr);
    image.SetBounds(0, 0, kPaneWidth, kPaneHeight);
    image.SetStretch(true);
    image.Picture()->SetGraphic(std::make_unique<vcl::TBitmap>(board));
    QImage shot(2 * kPaneWidth, 2 * kPaneHeight, QImage::Format_RGB32);
    shot.setDevicePixelRatio(2);
    // Red cannot come from the picture, so it marks any device pixel the control left unpainted.
    shot.fill(qRgb(255, 0, 0));
    image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.size(), QSize(kPaneWidth, kPaneHeight)) << "the layout stays in its own pixels";
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb expected = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            // Every mismatch is counted, but only the first is reported in full, which keeps the
            // output short.
            if (shot.pixel(x, y) != expected && wrong++ == 0)
                ADD_FAILURE() << "device pixel " << x << "," << y << " is " << std::hex
                              << shot.pixel(x, y) << ", not " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// Each of the 2 by 2 outputs covers 2 columns and 3 rows. Red is 0 or 200 by column half, so it
// never mixes. Green averages y*10 over three rows, giving (0+10+20)/3 = 10 and (30+40+50)/3 = 40.
// Blue stays 7.
TEST(ImageTest, SmoothScaledAveragesEverySourcePixelOfItsArea) {
    QImage source(4, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(x < 2 ? 0 : 200, y * 10, 7));
    const QImage out = vcl::SmoothScaled(source, QSize(2, 2));
    ASSERT_EQ(out.size(), QSize(2, 2));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 10, 7)); // rows 0-2: 0, 10, 20
    EXPECT_EQ(out.pixel(1, 0), qRgb(200, 10, 7));
    EXPECT_EQ(out.pixel(1, 1), qRgb(200, 40, 7)); // rows 3-5: 30, 40, 50
}

// With no picture, nothing is drawn and the black of Grab shows. A 5 by 4 picture covers 0..4 by
// 0..3, so 4,3 is red and 5,3 is still black. Stretching then fills all of 20 by 20.
TEST(ImageTest, UnstretchedPictureIsDrawnAtItsSizeTopLeftAndEmptyDrawsNothing) {
    vcl::TImage image(nullptr);
    image.SetBounds(0, 0, 20, 20);
    EXPECT_EQ(Grab(image).pixel(10, 10), qRgb(0, 0, 0));
    image.Picture()->SetGraphic(Filled(5, 4, qRgb(255, 0, 0)));
    const QImage shot = Grab(image);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(5, 3), qRgb(0, 0, 0));
    image.SetStretch(true);
    EXPECT_EQ(Grab(image).pixel(19, 19), qRgb(255, 0, 0));
}

// A result from an earlier stretched draw must not be reused when the graphic is replaced by one
// of the same size, or when its own pixels change.
TEST(ImageTest, ChangedPictureOfTheSameSizeIsNotDrawnFromTheOldDownscale) {
    vcl::TImage image(nullptr);
    image.SetBounds(0, 0, 10, 10);
    image.SetStretch(true);
    image.Picture()->SetGraphic(Filled(40, 40, qRgb(255, 0, 0)));
    EXPECT_EQ(Grab(image).pixel(5, 5), qRgb(255, 0, 0));
    image.Picture()->SetGraphic(Filled(40, 40, qRgb(0, 255, 0)));
    EXPECT_EQ(Grab(image).pixel(5, 5), qRgb(0, 255, 0));
    // Stretching a 1 by 1 blue bitmap over the whole 40 by 40 changes every pixel in place while
    // the graphic and its size stay the same.
    image.Picture()->Bitmap()->Canvas()->StretchDraw(QRect(0, 0, 40, 40),
                                                     Filled(1, 1, qRgb(0, 0, 255)).get());
    EXPECT_EQ(Grab(image).pixel(5, 5), qRgb(0, 0, 255));
}

// The 200 by 150 form gives the alClient image its size. A 30 by 20 picture with AutoSize on must
// not shrink it, because the parent's layout wins.
TEST(ImageTest, AlignedControlIsLaidOutByItsParentAfterAutoSize) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    vcl::TImage image(nullptr);
    image.SetParent(&form);
    image.SetAlign(vcl::alClient);
    image.SetAutoSize(true);
    const QSize filled = image.size();
    image.Picture()->SetGraphic(Filled(30, 20, Qt::red));
    EXPECT_EQ(image.size(), filled);
    image.SetParent(nullptr);
}

} // namespace
