// A 2 KB fax page claiming 16000 x 16000 pixels in a pane that stretches it over its own size,
// with the real TIFF plug-in: the pane takes the delivered picture's average at its size and
// never makes the 1 GB full-size bitmap.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "picture/all.h"
#include "platform/memhandle.h"
#include "tests/support/fax_page.h"

namespace {

using namespace testsupport;

TEST(FaxPage, AStretchedPaneShowsItWithoutTheFullSizeBitmap) {
    const std::vector<uint8_t> page = FaxPage();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zorvane-fax-page-" + std::to_string(::getpid()) + ".tif");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));
    const size_t handles = GlobalLiveHandles();
    picture::TAll pane(nullptr);
    pane.SetAutoSize(false);
    pane.SetBounds(0, 0, 69, 61);
    pane.SetStretch(true);
    const long growth = PeakGrowthKiB([&] { pane.SetPictureName(file.string()); });
    std::filesystem::remove(file);
    ASSERT_EQ(pane.Error(), 0);
    EXPECT_EQ(pane.Picture()->Width(), int(kFaxPageSide));
    EXPECT_EQ(pane.Picture()->Height(), int(kFaxPageSide));
    EXPECT_LT(growth, kFaxPageDeliveredKiB + kFaxPageHeadroomKiB) << "a full-size bitmap was made";
    EXPECT_EQ(GlobalLiveHandles(), handles);
    QImage shot(pane.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    pane.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(68, 60), qRgb(255, 255, 255));
}

} // namespace
