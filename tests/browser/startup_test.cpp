// Start-up as the program runs it: the splash up while the first page is filled, real boxes for
// the pictures that fail there, and the first page after the stored settings are applied.
#include "fixture.h"

#include "shell/splash1.h"
#include "shell/start_folder.h"
#include "vcl/sysutils.h"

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

// zorvane [FOLDER | FILE]: the folder, or the file's folder, becomes the working directory the
// browser lists first; a path that cannot be used raises the folder error and moves nothing.
TEST_F(StartupTest, TheStartPathGivesTheFolderOrTheFilesFolder) {
    const fs::path pictures = Folder("pictures", 2);
    const fs::path locked = Folder("locked", 2);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path elsewhere = Folder("elsewhere", 0);
    struct Case {
        std::string path;
        fs::path folder; // empty: refused, the working directory stays
        int errorCode;
    };
    const Case cases[] = {
        {pictures.string(), pictures, 0},
        {(pictures / "f01.bmp").string(), pictures, 0},
        {"../pictures/f00.bmp", pictures, 0}, // relative to the working directory
        {"../pictures", pictures, 0},
        {(pictures / "missing.bmp").string(), {}, 2},
        {(root_ / "gone" / "f00.bmp").string(), {}, 2},
        {(pictures / "f00.bmp" / "x").string(), {}, 3},
        {"", {}, 3},
        {locked.string(), {}, 5},
        {(locked / "f00.bmp").string(), {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::current_path(elsewhere);
        ScopedUnprivileged user;
        if (!user.Holds()) GTEST_SKIP() << "root could not act as an unprivileged user";
        try {
            EnterStartFolder(c.path);
            EXPECT_EQ(c.errorCode, 0) << "entered";
        } catch (const vcl::EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), c.errorCode);
        }
        EXPECT_EQ(fs::current_path(), c.folder.empty() ? elsewhere : c.folder);
    }
}

} // namespace
