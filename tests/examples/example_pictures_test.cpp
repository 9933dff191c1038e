// Every example picture through a pane with the real plug-ins and the built-in loaders: it loads
// without a message, at its size, and shows the scene that Qt's own reader finds in the BMP
// example. The pictures differ only in their label, so the label's rows are left out.
#include "picture/all.h"
#include "platform/memhandle.h"
#include "tests/examples/examples.h"
#include "vcl/dialogs.h"
#include "vcl/graphics/graphic.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The rows of the scene (in the 160 x 120 reference) that hold the format's name.
constexpr int kLabelTop = 56;
constexpr int kLabelBottom = 86;

struct ExampleCase {
    const char* file;
    int width;
    int height;
    int channelTolerance; // a pixel matches when no channel is further off
    double matchingShare; // of the compared pixels, at least this share match
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
    *os << c.file << " at " << c.width << "x" << c.height;
}

const ExampleCase kExamples[] = {
    {"bmp.bmp", 160, 120, 0, 1.0},    {"gif.gif", 160, 120, 0, 1.0}, {"tiff.tif", 160, 120, 0, 1.0},
    {"pic2.p2", 160, 120, 0, 1.0},    {"mag.mag", 160, 120, 0, 1.0}, {"pi.pi", 160, 120, 0, 1.0},
    {"pic.pic", 160, 120, 8, 1.0},    // 15-bit colour: the low three bits of each channel go
    {"jpeg.jpg", 160, 120, 24, 0.95}, // lossy: edges ring
    {"xld4.q4", 640, 400, 0, 0.99},   // the scene drawn at its own size: edges fall elsewhere
    {"wmf.wmf", 160, 120, 0, 0.97},   // drawn again from its records: edges fall elsewhere
    {"emf.emf", 160, 120, 0, 0.97},
};

QImage Reference() {
    return QImage(QString::fromStdString(examples::Path("bmp.bmp").string()))
        .convertToFormat(QImage::Format_RGB32);
}

// The pane's picture drawn at its own size onto white.
QImage Drawn(const picture::TAll& pane) {
    const vcl::TGraphic* graphic = pane.Picture()->Graphic();
    QImage image(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic->Draw(painter, image.rect());
    return image;
}

int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The share of the reference's pixels outside the label whose counterpart in `shown` (scaled to
// the reference) is within `tolerance`.
double MatchingShare(const QImage& reference, const QImage& shown, int tolerance) {
    int compared = 0, matching = 0;
    for (int y = 0; y < reference.height(); ++y) {
        if (y >= kLabelTop && y <= kLabelBottom) continue;
        const int shownY = int((y + 0.5) * shown.height() / reference.height());
        for (int x = 0; x < reference.width(); ++x) {
            const int shownX = int((x + 0.5) * shown.width() / reference.width());
            ++compared;
            if (ChannelDistance(reference.pixel(x, y), shown.pixel(shownX, shownY)) <= tolerance)
                ++matching;
        }
    }
    return double(matching) / compared;
}

class ExamplePictureTest : public ::testing::TestWithParam<ExampleCase> {
protected:
    ExamplePictureTest()
        : answerer_([this](const vcl::MessageBoxRequest& request) {
              messages.push_back(request.text);
              return vcl::MsgButton::Ok;
          }) {}

    std::vector<std::string> messages;

private:
    vcl::ScopedMessageBoxAnswerer answerer_;
};

TEST_P(ExamplePictureTest, ShowsTheSceneAtItsSize) {
    const ExampleCase c = GetParam();
    const QImage reference = Reference();
    ASSERT_EQ(reference.size(), QSize(160, 120));
    const size_t handles = GlobalLiveHandles();
    picture::TAll pane(nullptr);
    const std::string path = examples::Path(c.file).string();
    pane.SetPictureName(path);
    ASSERT_EQ(pane.Error(), 0) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(pane.PictureName(), path);
    EXPECT_EQ(GlobalLiveHandles(), handles);
    ASSERT_EQ(pane.Picture()->Width(), c.width);
    ASSERT_EQ(pane.Picture()->Height(), c.height);
    EXPECT_GE(MatchingShare(reference, Drawn(pane), c.channelTolerance), c.matchingShare);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePictureTest, ::testing::ValuesIn(kExamples),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(ExampleIconTest, ShowsWhatQtReadsWhereTheIconIsOpaque) {
    picture::TAll pane(nullptr);
    pane.SetPictureName(examples::Path("ico.ico").string());
    ASSERT_EQ(pane.Error(), 0);
    const QImage qt(QString::fromStdString(examples::Path("ico.ico").string()));
    ASSERT_EQ(qt.size(), QSize(32, 32));
    ASSERT_EQ(pane.Picture()->Width(), 32);
    ASSERT_EQ(pane.Picture()->Height(), 32);
    const QImage shown = Drawn(pane);
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb expected = qt.pixel(x, y);
            if (qAlpha(expected) != 255) continue;
            ++opaque;
            EXPECT_EQ(ChannelDistance(expected, shown.pixel(x, y)), 0) << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 0);
}

} // namespace
