// The TMetafile graphic over the player: its size, its drawing, and the exceptions a bad file
// raises.
#include "tests/imageio/metafile/record_writer.h"
#include "vcl/graphics/metafile_graphic.h"
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

using namespace metafile_test;

namespace {

TEST(TMetafile, LoadsSizesAndDraws) {
    vcl::TMetafile graphic;
    int changes = 0;
    graphic.OnChange = [&](vcl::TGraphic*) { ++changes; };
    // Both sides scale by the same ratio: 2880 and 1440 become 192 and 96, each divided by 15. The
    // rectangle covers only the left half of the picture.
    graphic.LoadFromBytes(Wmf(2880, 1440, 1440)
                              .Pen(5, 0, 0)
                              .Select(0)
                              .Brush(0, kRefRed)
                              .Select(1)
                              .Rectangle(0, 0, 1440, 1440)
                              .Build());
    EXPECT_EQ(graphic.Width(), 192);
    EXPECT_EQ(graphic.Height(), 96);
    // One load fires OnChange exactly once.
    EXPECT_EQ(changes, 1);

    QImage pane(69, 61, QImage::Format_RGB32);
    pane.fill(Qt::white);
    QPainter painter(&pane);
    // A clone is stretched to 69x61. The left half comes out red and the right half stays white,
    // so x=10 is red and x=60 is white.
    graphic.Clone()->Draw(painter, QRect(0, 0, 69, 61));
    painter.end();
    EXPECT_EQ(Pixel(pane, 10, 30), kRed);
    EXPECT_EQ(Pixel(pane, 60, 30), kWhite);
}

TEST(TMetafile, BadFilesRaiseAndKeepThePicture) {
    vcl::TMetafile graphic;
    graphic.LoadFromBytes(Emf(40, 30).Build());
    // A too-short buffer raises EReadError, while 64 filler bytes raise EInvalidGraphic. Neither
    // load changes the 40x30 size.
    const auto truncated = std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
    EXPECT_THROW(graphic.LoadFromBytes(truncated), vcl::EReadError);
    EXPECT_THROW(graphic.LoadFromBytes(std::vector<uint8_t>(64, 0x55)), vcl::EInvalidGraphic);
    EXPECT_EQ(graphic.Width(), 40);
    EXPECT_EQ(graphic.Height(), 30);
}

} // namespace
