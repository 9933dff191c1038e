// Start-up as the program runs it: the splash up while the first page is filled, real boxes for
// the pictures that fail there, and the first page after the stored settings are applied.
#include "fixture.h"

#include "shell/splash1.h"

#include "tests/support/real_boxes.h"

#include <QPointer>
#include <QTest>

#include <fstream>

using namespace browsertest;
namespace fs = std::filesystem;

namespace {

using StartupTest = BrowserFixture;

// The failure box takes the activation from the splash, which releases itself inside the box's
// own loop; the box, the window being built and the rest of the page live on.
TEST_F(StartupTest, AFailingFirstPageWhileTheSplashIsUpReportsAndStarts) {
    const fs::path folder = Folder("pics", 3);
    std::ofstream(folder / "f01x.bmp") << "BM this is no bitmap";
    QPointer<TSplashWindow> splash = new TSplashWindow(nullptr);
    SplashWindow = splash.data();
    splash->Show();
    splash->Update();
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash.data()));

    answerer_.reset(); // real boxes
    testsupport::RealBoxAnswerer person;
    TImageForm* form = Open(folder);
    ASSERT_EQ(person.Count(), 1);
    EXPECT_TRUE(person.Texts()[0].endsWith("f01x.bmp]")) << person.Texts()[0].toStdString();
    EXPECT_TRUE(splash.isNull()) << "the splash went when the box took the activation";
    EXPECT_EQ(SplashWindow, nullptr);
    EXPECT_EQ(PaneNames(), (std::vector<std::string>{"f00.bmp", "f01.bmp", "", "f02.bmp", "", "",
                                                     "", "", "", "", "", ""}));
    form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
}

// The stored filter's read fills a page and leaves the cursor past it; the first page still
// starts at entry 0.
TEST_F(StartupTest, AStoredFilterOtherThanTheFirstEntryStartsAtEntryZero) {
    StoreInteger("x", 0);
    StoreInteger("y", 0);
    StoreInteger("filter", 1);
    TImageForm* form = Open(Folder("thirty", 30));
    EXPECT_EQ(form->FilterComboBox1->ItemIndex(), 1);
    EXPECT_EQ(PaneNames(), Expected(0, 11));
    EXPECT_EQ(form->FileListBox1->Tag(), 12);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
}

} // namespace
