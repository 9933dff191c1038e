// A pane stretched over a size of its own against scripted plug-ins: whatever the delivered
// rows look like beside the picture's size, it draws what the full-size transfer, averaged down,
// gives, and keeps no full-size bitmap.
#include "pane_fixture.h"

#include "vcl/graphics/bitmap.h"

#include <QImage>

using spiscript::InfoReply;
using spiscript::PictureReply;

namespace {

// The stretched pane's fixed size, also the size the expected image is scaled to.
constexpr int kPaneWidth = 40, kPaneHeight = 30;

struct StretchedCase {
    const char* what;
    const char* file;
    bool preview;
    InfoReply info; // queued for a JPEG only
    PictureReply picture;
};

void PrintTo(const StretchedCase& c, std::ostream* out) {
    *out << c.what;
}

class StretchedLoadTest : public PaneTest, public ::testing::WithParamInterface<StretchedCase> {
protected:
    // The plug-in is chosen from the upper-case extension, and only a JPEG gets an info reply; the
    // test calls this once per pane because each load consumes its replies.
    void Queue(const StretchedCase& c) {
        const bool jpeg = std::string(c.file).ends_with(".JPG");
        const std::string plugin = jpeg ? "ifjpeg" : "ifgif";
        if (jpeg) spiscript::QueueInfo(plugin, c.info);
        spiscript::QueuePicture(plugin, c.preview ? "GetPreview" : "GetPicture", c.picture);
    }
};

// Pixels the pane does not paint stay magenta and so cannot match the expected image.
QImage Grab(vcl::TImage& image) {
    QImage shot(image.size(), QImage::Format_RGB32);
    shot.fill(qRgb(255, 0, 255));
    image.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

// The fixture's auto-sized pane loads first, and its full-size bitmap scaled with SmoothScaled is
// what the stretched pane must draw pixel for pixel.
TEST_P(StretchedLoadTest, DrawsTheFullSizeTransferAveragedDown) {
    const StretchedCase& c = GetParam();
    pane->SetPreView(c.preview);
    Queue(c);
    pane->SetPictureName(c.file);
    ASSERT_EQ(pane->Error(), 0);
    ASSERT_NE(pane->Picture()->Bitmap(), nullptr);
    const QImage expected =
        vcl::SmoothScaled(pane->Picture()->Bitmap()->Image(), QSize(kPaneWidth, kPaneHeight));

    // This pane belongs to the test body and is destroyed before TearDown checks plug-ins and
    // handles.
    picture::TAll stretched(nullptr);
    stretched.SetAutoSize(false);
    stretched.SetBounds(0, 0, kPaneWidth, kPaneHeight);
    stretched.SetStretch(true);
    stretched.SetPreView(c.preview);
    Queue(c);
    stretched.SetPictureName(c.file);
    ASSERT_EQ(stretched.Error(), 0);
    EXPECT_EQ(stretched.Picture()->Bitmap(), nullptr) << "only the downscale is kept";
    // The stretched pane keeps only the downscale, yet still reports the picture's full width and
    // height.
    EXPECT_EQ(stretched.Picture()->Width(), pane->Picture()->Width());
    EXPECT_EQ(stretched.Picture()->Height(), pane->Picture()->Height());
    const QImage shot = Grab(stretched);
    int wrong = 0;
    for (int y = 0; y < kPaneHeight; ++y)
        for (int x = 0; x < kPaneWidth; ++x)
            if (shot.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shot.pixel(x, y)
                              << ", not " << expected.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// Each case pits the delivered rows against the reported size: 30 x 20 preview rows under 641 x
// 481 info, 130 x 90 rows under 100 x 80, a negative height, 32-bit rows, 8-bit and 1-bit indices
// with pixel 200 and 1, and bit count 7, whose rows Deliver leaves zeroed.
INSTANTIATE_TEST_SUITE_P(
    Deliveries, StretchedLoadTest,
    ::testing::Values(
        StretchedCase{"preview rows narrower and lower than the bitmap",
                      "/pics/A.JPG",
                      true,
                      {SPI_OK, 641, 481},
                      {SPI_OK, 30, 20, 24}},
        StretchedCase{"rows wider and taller than the record",
                      "/pics/A.JPG",
                      false,
                      {SPI_OK, 100, 80},
                      {SPI_OK, 130, 90, 24}},
        StretchedCase{"top-down rows", "/pics/A.GIF", false, {}, {SPI_OK, 100, -80, 24}},
        StretchedCase{"32-bit rows", "/pics/A.GIF", false, {}, {SPI_OK, 100, 80, 32}},
        StretchedCase{"8-bit indices", "/pics/A.GIF", false, {}, {SPI_OK, 100, 80, 8, 0, -1, 200}},
        StretchedCase{"1-bit indices", "/pics/A.GIF", false, {}, {SPI_OK, 100, 80, 1, 0, -1, 1}},
        StretchedCase{"rows the transfer cannot read: all white",
                      "/pics/A.GIF",
                      false,
                      {},
                      {SPI_OK, 100, 80, 7}}));

} // namespace
