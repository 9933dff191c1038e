// The full view window: what double-clicks and the Enlarge command put into it, how it is shown,
// its failures, and its scroll bars.
#include "tests/view/program_fixture.h"

#include "browser/imagewin.h"
#include "view/viewwin.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace viewtest {
namespace {

// Each test starts with the forms created and a folder of a.bmp and b.bmp opened; the tests expect
// these in All1 and All2.
class ViewWindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        CreateForms();
        folder = MakePictureFolder("pics", {"a.bmp", "b.bmp"});
        OpenFolder(folder);
    }
    // The first QScrollArea under the view form, or null when there is none; the scroll test
    // asserts it is found.
    QScrollArea* Scroller() const { return ViewForm->findChild<QScrollArea*>(); }
    fs::path folder;
};

TEST_F(ViewWindowTest, EveryDoubleClickLoadsItsPaneAndShowsTheWindow) {
    // Each slot k gets a k x 2k bitmap; closing the view before each double-click proves the click
    // itself brings the window back.
    for (int k = 1; k <= kSlotCount; ++k) {
        SCOPED_TRACE(k);
        const fs::path file = folder / ("slot" + std::to_string(k) + ".bmp");
        WriteBmp(file, k, 2 * k);
        ImageForm->Pane(k)->SetPictureName(file.string());
        ViewForm->Close();
        ImageForm->Pane(k)->DblClick();
        EXPECT_EQ(ViewForm->All1->PictureName(), file.string());
        EXPECT_EQ(ViewForm->All1->Width(), k); // at its own size, not stretched
        EXPECT_EQ(ViewForm->All1->Height(), 2 * k);
        EXPECT_TRUE(ViewForm->isVisible());
    }
}

TEST_F(ViewWindowTest, TheRealDoubleClickReachesTheHandler) {
    ImageForm->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ImageForm));
    // A real mouse double-click on the exposed form, not a DblClick call, so the event has to
    // reach the pane's handler.
    QTest::mouseDClick(ImageForm->All2, Qt::LeftButton);
    EXPECT_EQ(ViewForm->All1->PictureName(), (folder / "b.bmp").string());
    EXPECT_TRUE(ViewForm->isVisible());
}

TEST_F(ViewWindowTest, EachDoubleClickReadsTheFileAgain) {
    // The first load sees a.bmp at width 20; rewritten as 33 x 44, the second must show the new
    // size, so nothing is kept from the earlier load.
    ImageForm->All1->DblClick();
    EXPECT_EQ(ViewForm->All1->Width(), 20);
    WriteBmp(folder / "a.bmp", 33, 44);
    ImageForm->All1->DblClick();
    EXPECT_EQ(ViewForm->All1->Width(), 33);
    EXPECT_EQ(ViewForm->All1->Height(), 44);
}

TEST_F(ViewWindowTest, AnEmptyPaneClearsTheViewAndShowsItEmpty) {
    ImageForm->All1->DblClick();
    ViewForm->Close();
    // Cleared so the last check covers only the empty pane's double-click, which must raise no
    // box.
    boxes.clear();
    ImageForm->All12->DblClick(); // the page holds two files
    EXPECT_EQ(ViewForm->All1->PictureName(), "");
    EXPECT_EQ(ViewForm->All1->Picture()->Width(), 0);
    EXPECT_TRUE(ViewForm->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewWindowTest, AReportedFailureLeavesTheViewEmptyAndShowsIt) {
    // A broken file raises exactly one box, leaves the view without a name and keeps load error 2
    // on its pane.
    WriteBrokenBmp(folder / "a.bmp");
    boxes.clear();
    ImageForm->All1->DblClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ViewForm->All1->PictureName(), "");
    EXPECT_EQ(ViewForm->All1->Error(), 2);
    EXPECT_TRUE(ViewForm->isVisible());
}

TEST_F(ViewWindowTest, ADeletedBitmapIsReportedAndTheWindowDoesNotComeUp) {
    fs::remove(folder / "b.bmp");
    boxes.clear();
    // A missing file, unlike a broken one, keeps its name on the view's pane, gives one error text
    // and leaves the window hidden.
    RunFromEventLoop([] { ImageForm->All2->DblClick(); });
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_EQ(ViewForm->All1->PictureName(), (folder / "b.bmp").string());
    EXPECT_FALSE(ViewForm->isVisible());
}

TEST_F(ViewWindowTest, EnlargeLoadsTheSourcePaneAndAlwaysShows) {
    // K4Click loads the menu's source pane; with Button3, which is not a pane, nothing new loads
    // but the window still shows b.bmp.
    ImageForm->PopupMenu1->SetPopupComponent(ImageForm->All2);
    ImageForm->K4Click(ImageForm->K4);
    EXPECT_EQ(ViewForm->All1->PictureName(), (folder / "b.bmp").string());
    EXPECT_TRUE(ViewForm->isVisible());
    // Without a source pane the window is shown with what it holds.
    ViewForm->Close();
    ImageForm->PopupMenu1->SetPopupComponent(ImageForm->Button3);
    ImageForm->K4Click(ImageForm->K4);
    EXPECT_EQ(ViewForm->All1->PictureName(), (folder / "b.bmp").string());
    EXPECT_TRUE(ViewForm->isVisible());
}

TEST_F(ViewWindowTest, AMinimizedViewStaysMinimized) {
    ImageForm->All1->DblClick();
    // Loading another picture into a minimized view must not restore it.
    ViewForm->showMinimized();
    ImageForm->All2->DblClick();
    EXPECT_EQ(ViewForm->All1->PictureName(), (folder / "b.bmp").string());
    EXPECT_TRUE(ViewForm->isMinimized());
}

TEST_F(ViewWindowTest, ClosedWindowComesBackWithItsSizeAndPlace) {
    ImageForm->All1->DblClick();
    // The geometry set after the first load must survive close and the next double-click.
    ViewForm->setGeometry(60, 70, 300, 200);
    const QRect before = ViewForm->geometry();
    ViewForm->close();
    EXPECT_FALSE(ViewForm->isVisible());
    ImageForm->All2->DblClick();
    EXPECT_EQ(ViewForm->geometry(), before);
}

TEST_F(ViewWindowTest, ScrollBarsComeForALargePictureAndGoForASmallOne) {
    WriteBmp(folder / "large.bmp", 900, 700);
    WriteBmp(folder / "small.bmp", 100, 80);
    ImageForm->All1->SetPictureName((folder / "large.bmp").string());
    ImageForm->All2->SetPictureName((folder / "small.bmp").string());
    ImageForm->All1->DblClick();
    // A 400 x 300 window is smaller than 900 x 700 on both sides, so both bars appear; QTRY_VERIFY
    // retries while the layout settles.
    ViewForm->resize(400, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ViewForm));
    QScrollArea* area = Scroller();
    ASSERT_NE(area, nullptr);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Range is picture size less viewport: a viewport 380 wide would give a horizontal maximum of
    // 520.
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 900 - area->viewport()->width());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 700 - area->viewport()->height());

    // Scrolled first, so the small 100 x 80 picture must come back to the viewport's top-left with
    // no bars rather than keep the old offset.
    area->horizontalScrollBar()->setValue(200);
    ImageForm->All2->DblClick();
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // At the top-left corner of the client area.
    EXPECT_EQ(ViewForm->All1->mapTo(ViewForm, QPoint(0, 0)),
              area->viewport()->mapTo(ViewForm, QPoint(0, 0)));
    EXPECT_EQ(ViewForm->All1->Width(), 100);
}

} // namespace
} // namespace viewtest
