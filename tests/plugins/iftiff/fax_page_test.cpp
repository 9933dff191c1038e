// A 2 KB fax page claiming 16000 x 16000 pixels: the TIFF plug-in decodes it into the bilevel
// picture it is, 32 MB, and nothing larger.
#include <gtest/gtest.h>

#include "plugins/spi.h"
#include "tests/support/fax_page.h"
#include "tests/support/spi_host.h"

namespace {

using namespace testsupport;

TEST(FaxPage, ThePluginDeliversTheBilevelPage) {
    const std::vector<uint8_t> page = FaxPage();
    ASSERT_LT(page.size(), 2200u);
    const SpiPlugin plugin("iftiff.spi");
    ASSERT_TRUE(plugin.complete());
    SpiPictureInfo info{};
    ASSERT_EQ(plugin.Info(page, info), SPI_OK);
    EXPECT_EQ(info.width, int32_t(kFaxPageSide));
    EXPECT_EQ(info.height, int32_t(kFaxPageSide));
    DeliveredDib dib;
    const long growth = PeakGrowthKiB([&] { dib = plugin.Decode(page); });
    ASSERT_EQ(dib.rc, SPI_OK);
    EXPECT_EQ(dib.header.biBitCount, 1);
    EXPECT_EQ(dib.width(), int32_t(kFaxPageSide));
    EXPECT_EQ(dib.Bgr(0, 0), 0xFFFFFFu);
    EXPECT_EQ(dib.Bgr(kFaxPageSide - 1, kFaxPageSide - 1), 0xFFFFFFu);
    // The copy the test keeps is the delivered picture again.
    EXPECT_LT(growth, 2 * kFaxPageDeliveredKiB + kFaxPageHeadroomKiB);
}

} // namespace
