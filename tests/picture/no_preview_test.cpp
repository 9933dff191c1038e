// A JPEG plug-in without GetPreview: full-size loads never need it; only a preview load is
// refused, as a plug-in lacking an entry point its path calls.
#include "pane_fixture.h"

namespace {

using NoPreviewTest = PaneTest;

TEST_F(NoPreviewTest, FullSizeLoadsCallOnlyTheEntryPointsTheyUse) {
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 6, 5});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_OK, 6, 5, 24});
    pane->SetPictureName("/p/a.jpg");
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(PictureSize(), QSize(6, 5));
    EXPECT_EQ(pane->PictureName(), "/p/a.jpg");
}

TEST_F(NoPreviewTest, APreviewLoadIsRefusedWithNothingCalled) {
    pane->SetPreView(true);
    pane->SetPictureName("/p/a.jpg");
    EXPECT_EQ(pane->Error(), picture::kLoadPluginIncomplete);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "その他のエラー [/p/a.jpg]");
    EXPECT_TRUE(EntryCalls().empty());
}

} // namespace
