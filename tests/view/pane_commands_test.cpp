// The context menu's Properties and Open commands and the properties dialog.
#include "tests/view/program_fixture.h"

#include "browser/imagewin.h"
#include "browser/unit3.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace viewtest {
namespace {

// Each test builds the program windows and gets a "pics" folder under the fixture root, where it
// writes its bitmaps.
class PaneCommandsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The windows are created only after the base SetUp has pointed the config home and
        // working directory at fresh folders, because the browser reads the working directory
        // while it is built.
        CreateForms();
        folder = MakeFolder("pics");
    }
    // Properties on slot k, as if the context menu had been opened on its pane.
    void PropertiesOf(int k) {
        // The popup component tells K5Click which pane the menu was opened on; a null component
        // leaves the dialog's texts as they were (see
        // PropertiesWithoutASourcePaneShowTheDialogAsItIs).
        ImageForm->PopupMenu1->SetPopupComponent(ImageForm->Pane(k));
        ImageForm->K5Click(ImageForm->K5);
    }
    std::vector<std::string> Texts() const {
        // Returns the file-type, location and file-name lines in that order, which is the order
        // the expectations list them in.
        return {OKBottomDlg1->Label5->Caption(), OKBottomDlg1->Label2->Caption(),
                OKBottomDlg1->Label1->Caption()};
    }
    fs::path folder;
};

TEST_F(PaneCommandsTest, PropertiesSplitThePanesPath) {
    struct Case {
        const char* title;
        std::string name; // in the pictures folder; empty: the pane shows nothing
        const char* type;
    };
    // 表示 in code page 932: its second character's trail byte is the backslash code.
    const std::string cp932 = "\x95\x5c\x8e\xa6.bmp";
    // The type line is the part of the name from its last dot onward, with its case kept, followed
    // by ファイル: "archive.tar.bmp" gives ".bmpファイル", not ".tar.bmpファイル".
    const Case cases[] = {
        {"upper-case extension", "cat.BMP", ".BMPファイル"},
        {"lower-case extension", "cat.bmp", ".bmpファイル"},
        {"two dots", "archive.tar.bmp", ".bmpファイル"},
        {"code page 932 name", cp932, ".bmpファイル"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        WriteBmp(folder / c.name, 30, 20);
        // Each case writes its own file into the same folder and points slot 3's pane at it before
        // the menu is used.
        ImageForm->All3->SetPictureName((folder / c.name).string());
        // Closing the dialog first means the isVisible check below proves that this Properties
        // showed it, and not an earlier case.
        OKBottomDlg1->Close();
        PropertiesOf(3);
        // The location line is the folder followed by a slash, and the name line carries the
        // name's bytes unchanged, so the code page 932 name must come through whole and not be cut
        // at its backslash-valued byte.
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.type, "場所 : " + folder.string() + "/",
                                                     "ファイル名 : " + c.name}));
        EXPECT_EQ(OKBottomDlg1->All1->PictureName(), (folder / c.name).string());
        EXPECT_TRUE(OKBottomDlg1->isVisible());
    }
}

// The file-name line ends short of the file-type line it shares a row with; a name too long for
// that loses its middle, keeps its start and its end, and gives its whole self as tooltip.
TEST_F(PaneCommandsTest, ALongFileNameGivesWayBeforeTheFileTypeLine) {
    struct Case {
        std::string name;
        bool shortened;
    };
    const Case cases[] = {
        {"cat.bmp", false},
        {"a_rather_long_holiday_picture_of_the_whole_family_2026.bmp", true},
        {"ずいぶん長い名前の付いた家族旅行の写真です.bmp", true},
        {"with|bar_and_a_name_long_enough_to_be_shortened_here.bmp", true},
    };
    // The same label is checked in each case: Caption() always holds the full name, while
    // DrawnText() is what fits.
    const vcl::TLabel* line = OKBottomDlg1->Label1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBmp(folder / c.name, 30, 20);
        ImageForm->All3->SetPictureName((folder / c.name).string());
        PropertiesOf(3);
        EXPECT_EQ(line->Caption(), "ファイル名 : " + c.name);
        // The name label's right edge must stay left of the type label's left edge, however long
        // the name is.
        EXPECT_LT(line->BoundsRect().right(), OKBottomDlg1->Label5->Left());
        const QString drawn = line->DrawnText();
        // The drawn text, measured in the label's own font, must fit within the label's width.
        EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(drawn), line->Width());
        EXPECT_EQ(line->Elided(), c.shortened);
        const QString name = QString::fromStdString(c.name);
        if (c.shortened) {
            // A shortened line keeps its prefix and at least the name's first character, then an
            // ellipsis, then at least its last three characters; the tooltip then holds the bare
            // name, without the prefix.
            EXPECT_TRUE(drawn.startsWith(QString::fromUtf8("ファイル名 : ") + name.left(1)));
            EXPECT_TRUE(drawn.endsWith(name.right(3))) << drawn.toStdString();
            EXPECT_TRUE(drawn.contains(QChar(0x2026)));
            EXPECT_EQ(line->toolTip(), name);
        } else {
            // A name that fits is drawn in full and leaves the tooltip empty.
            EXPECT_EQ(drawn, QString::fromUtf8("ファイル名 : ") + name);
            EXPECT_EQ(line->toolTip(), "");
        }
    }
}

TEST_F(PaneCommandsTest, PropertiesOfAnEmptyPaneClearThePicture) {
    WriteBmp(folder / "a.bmp", 30, 20);
    // Slot 1 gets a picture so that the dialog holds a picture and texts before it is asked about
    // the empty slot 2.
    ImageForm->All1->SetPictureName((folder / "a.bmp").string());
    PropertiesOf(1);
    // OK hides the dialog, so the isVisible check below shows that the second Properties showed it
    // again.
    OKBottomDlg1->OKBtnClick(OKBottomDlg1->OKBtn);
    EXPECT_FALSE(OKBottomDlg1->isVisible());
    PropertiesOf(2);
    // With no picture name the type line is a bare ファイル, the location and name lines keep only
    // their labels, and the dialog's picture is emptied to width 0.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ファイル", "場所 : ", "ファイル名 : "}));
    EXPECT_EQ(OKBottomDlg1->All1->PictureName(), "");
    EXPECT_EQ(OKBottomDlg1->All1->Picture()->Width(), 0);
    EXPECT_TRUE(OKBottomDlg1->isVisible());
}

TEST_F(PaneCommandsTest, ThePictureFillsTheDialogsPane) {
    WriteBmp(folder / "big.bmp", 400, 300);
    ImageForm->All1->SetPictureName((folder / "big.bmp").string());
    PropertiesOf(1);
    // The picture's 400x300 size doesn't change the pane: it stays 89x81 and the picture is
    // stretched to fill it.
    EXPECT_EQ(OKBottomDlg1->All1->Width(), 89);
    EXPECT_EQ(OKBottomDlg1->All1->Height(), 81);
    EXPECT_TRUE(OKBottomDlg1->All1->Stretch());
}

TEST_F(PaneCommandsTest, ASecondPaneRefillsTheOpenDialog) {
    WriteBmp(folder / "a.bmp", 30, 20);
    WriteBmp(folder / "b.jpg.bmp", 30, 20);
    ImageForm->All1->SetPictureName((folder / "a.bmp").string());
    ImageForm->All2->SetPictureName((folder / "b.jpg.bmp").string());
    PropertiesOf(1);
    // The place is taken after the first showing; the second Properties refills the same dialog
    // without moving it, and exactly one top-level TOKBottomDlg1 exists.
    const QRect place = OKBottomDlg1->geometry();
    PropertiesOf(2);
    EXPECT_EQ(Texts()[2], "ファイル名 : b.jpg.bmp");
    EXPECT_EQ(OKBottomDlg1->geometry(), place);
    int dialogs = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        dialogs += dynamic_cast<TOKBottomDlg1*>(window) != nullptr;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(PaneCommandsTest, AReportedFailureStillWritesTheTextsAndShows) {
    WriteBrokenBmp(folder / "broken.bmp");
    ImageForm->All4->SetPictureName((folder / "broken.bmp").string());
    // The thumbnail's own load failed and emptied it; the dialog gets the path directly here.
    boxes.clear();
    OKBottomDlg1->ShowProperties((folder / "broken.bmp").string());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Texts()[2], "ファイル名 : broken.bmp");
    // Even with the load reported as failed, the name line is written, the picture's Error() reads
    // 2 and the dialog is shown.
    EXPECT_EQ(OKBottomDlg1->All1->Error(), 2);
    EXPECT_TRUE(OKBottomDlg1->isVisible());
}

TEST_F(PaneCommandsTest, AnEscapingFailureKeepsTheOldTextsAndDoesNotShow) {
    WriteBmp(folder / "a.bmp", 30, 20);
    WriteBmp(folder / "b.bmp", 30, 20);
    ImageForm->All1->SetPictureName((folder / "a.bmp").string());
    ImageForm->All2->SetPictureName((folder / "b.bmp").string());
    PropertiesOf(1);
    OKBottomDlg1->Close();
    const std::vector<std::string> before = Texts();
    // b.bmp is removed after slot 2 was filled, so loading it fails; one error box is recorded,
    // the texts stay those of slot 1, and the dialog stays hidden.
    fs::remove(folder / "b.bmp");
    boxes.clear();
    RunFromEventLoop([this] { PropertiesOf(2); });
    EXPECT_EQ(ErrorTexts().size(), 1u);
    EXPECT_EQ(Texts(), before);
    EXPECT_FALSE(OKBottomDlg1->isVisible());
}

TEST_F(PaneCommandsTest, PropertiesWithoutASourcePaneShowTheDialogAsItIs) {
    WriteBmp(folder / "a.bmp", 30, 20);
    ImageForm->All1->SetPictureName((folder / "a.bmp").string());
    PropertiesOf(1);
    OKBottomDlg1->Close();
    const std::vector<std::string> before = Texts();
    // With no source pane, K5Click only shows the dialog and keeps the texts from slot 1.
    ImageForm->PopupMenu1->SetPopupComponent(nullptr);
    ImageForm->K5Click(ImageForm->K5);
    EXPECT_EQ(Texts(), before);
    EXPECT_TRUE(OKBottomDlg1->isVisible());
}

TEST_F(PaneCommandsTest, EnterInTheDialogPressesOk) {
    PropertiesOf(1);
    // Key clicks need the dialog to be active: Escape leaves it open, while Return presses OK and
    // hides it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(OKBottomDlg1));
    QTest::keyClick(OKBottomDlg1, Qt::Key_Escape);
    EXPECT_TRUE(OKBottomDlg1->isVisible());
    QTest::keyClick(OKBottomDlg1, Qt::Key_Return);
    EXPECT_FALSE(OKBottomDlg1->isVisible());
}

// A stand-in opener first on PATH records its working directory and its arguments.
class OpenTest : public PaneCommandsTest {
protected:
    // A shell script named xdg-open is written into a bin folder put first on PATH, so the Open
    // command runs it. It appends the working directory, the argument count and the first argument
    // to a .part file, then renames that file to the log, so the log only appears once it is
    // complete.
    void SetUp() override {
        PaneCommandsTest::SetUp();
        const fs::path bin = MakeFolder("bin");
        log = root / "opened";
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\n{ pwd; echo \"$#\"; printf '%s\\n' \"$1\"; } >> \"" << log.string()
            << ".part\"\nmv \"" << log.string() << ".part\" \"" << log.string() << "\"\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        // An unset PATH is saved as empty; TearDown restores the saved value before the base
        // cleanup removes the root that holds bin.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        PaneCommandsTest::TearDown();
    }
    void OpenOn(vcl::TComponent* component) {
        ImageForm->PopupMenu1->SetPopupComponent(component);
        ImageForm->Open1Click(ImageForm->Open1);
    }
    std::string WaitForLog() {
        // Polls every 10 ms for up to 5 seconds; if the log never appears, the stream fails to
        // open and an empty string comes back, which fails the expectation.
        const QDeadlineTimer deadline(5000);
        while (!fs::exists(log) && !deadline.hasExpired())
            QTest::qWait(10);
        std::ifstream in(log);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path log;

private:
    std::string savedPath_;
};

TEST_F(OpenTest, OpensThePanesFileInItsFolder) {
    WriteBmp(folder / "cat.bmp", 30, 20);
    ImageForm->All5->SetPictureName((folder / "cat.bmp").string());
    // Without a source pane there is no file to pass: nothing is started.
    OpenOn(ImageForm->Button3);
    OpenOn(ImageForm->All5);
    // The opener ran in the picture's folder with exactly one argument, the full path, and no
    // message box was shown.
    EXPECT_EQ(WaitForLog(), folder.string() + "\n1\n" + (folder / "cat.bmp").string() + "\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OpenTest, AnEmptyPanePassesAnEmptyFileAndFolder) {
    // All6 holds no picture, yet the opener is still started, with a single empty argument.
    OpenOn(ImageForm->All6);
    // An empty folder leaves the opener in the program's own working directory.
    EXPECT_EQ(WaitForLog(), fs::current_path().string() + "\n1\n\n");
}

} // namespace
} // namespace viewtest
