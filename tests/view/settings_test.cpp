// The settings commands: "設定の保存" and the start-up reads across a restart of the windows,
// stored values out of range, of the wrong type or missing, and the five saved directories.
#include "tests/view/program_fixture.h"

#include "browser/imagewin.h"
#include "settings/settings_store.h"
#include "view/viewsetup.h"
#include "view/viewwin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <optional>

namespace viewtest {
namespace {

// What a previous run (or another program) left in the settings key.
struct Stored {
    const char* name;
    // Store writes the number, then the text, under the same name, so one Stored can set either
    // one, both or neither.
    std::optional<int> number = {};       // a REG_DWORD
    std::optional<std::string> text = {}; // a REG_SZ
};

// SetUp doesn't create the windows here, so each test can put values into the settings key before
// CreateForms reads them.
class SettingsTest : public ProgramTest {
protected:
    void Store(const std::vector<Stored>& values) {
        vcl::TRegistry registry;
        // Opened with creation allowed, so Store works on a first run when there is no key yet.
        registry.OpenKey(settings::kSettingsKeyPath, true);
        for (const Stored& value : values) {
            if (value.number) registry.WriteInteger(value.name, *value.number);
            if (value.text) registry.WriteString(value.name, *value.text);
        }
    }
    int StoredNumber(const char* name) {
        vcl::TRegistry registry;
        registry.OpenKey(settings::kSettingsKeyPath, true);
        // A fresh TRegistry is used for each read, so it sees what the save commands wrote.
        return registry.ReadInteger(name);
    }
    std::string StoredText(const char* name) {
        vcl::TRegistry registry;
        registry.OpenKey(settings::kSettingsKeyPath, true);
        return registry.ReadString(name);
    }
    // The browser window's first showing puts it where start-up decided.
    QPoint ShownAt() {
        ImageForm->Show();
        // The frame geometry includes the window frame, the same size Centred centres.
        return ImageForm->frameGeometry().topLeft();
    }
    // Centred on the screen, give or take the menu bar's settling after the first showing.
    void ExpectCentred() {
        const QPoint at = ShownAt();
        const QPoint centre = Centred();
        EXPECT_LE(std::abs(at.x() - centre.x()), kCentringSlack) << at.x() << " " << centre.x();
        EXPECT_LE(std::abs(at.y() - centre.y()), kCentringSlack) << at.y() << " " << centre.y();
    }
    static constexpr int kCentringSlack = 4; // pixels
    QPoint Centred() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize outer = ImageForm->frameGeometry().size();
        // std::max pins the window to the screen's top-left corner when the frame is larger than
        // the screen; with a screen 1920 wide and a frame 800 wide, x is screen.x() + 560.
        return {screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                screen.y() + std::max(0, (screen.height() - outer.height()) / 2)};
    }
    void ExpectDialogInDesignState() {
        // The design state: interval 1, RadioButton1 checked, RadioButton2 clear, loop box clear.
        EXPECT_EQ(OKRightDlg->SpinEdit1->Value(), 1);
        EXPECT_TRUE(OKRightDlg->RadioButton1->Checked());
        EXPECT_FALSE(OKRightDlg->RadioButton2->Checked());
        EXPECT_FALSE(OKRightDlg->CheckBox1->Checked());
    }
};

TEST_F(SettingsTest, FirstRunOpensCentredWithTheDesignState) {
    CreateForms();
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_EQ(ImageForm->DirectoryItem(slot)->Caption(), "") << slot;
    EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), 0);
    ExpectDialogInDesignState();
    ExpectCentred();
    // An empty slot changes nothing.
    const std::string before = ImageForm->DirectoryListBox1->Directory();
    // Clicking an empty load slot goes through the event loop so that any box would be caught;
    // none comes and the directory stays.
    RunFromEventLoop([] { ImageForm->dir4->Click(); });
    EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, SavedSettingsComeBackAfterARestart) {
    struct Case {
        int left, top;
    };
    // Negative coordinates: the window lies partly off the left and top edges.
    for (const Case at : {Case{100, 50}, Case{-30, -20}}) {
        SCOPED_TRACE(at.left);
        CreateForms();
        ImageForm->Show();
        // The window is moved after Show, so that the saved x and y are its new place.
        ImageForm->move(at.left, at.top);
        ImageForm->FilterComboBox1->Choose(4);
        OKRightDlg->SpinEdit1->SetValue(5);
        OKRightDlg->RadioButton2->SetChecked(true);
        OKRightDlg->CheckBox1->SetChecked(true);
        // K7 saves everything: the filter index 4, spin 5, ra 1 for RadioButton2, ch 1 for the
        // checked loop box, and x and y as the window's left and top.
        ImageForm->K7Click(ImageForm->K7);
        EXPECT_EQ(StoredNumber("filter"), 4);
        EXPECT_EQ(StoredNumber("spin"), 5);
        EXPECT_EQ(StoredNumber("ra"), 1);
        EXPECT_EQ(StoredNumber("ch"), 1);
        EXPECT_EQ(StoredNumber("x"), at.left);
        EXPECT_EQ(StoredNumber("y"), at.top);

        Restart();
        EXPECT_EQ(ShownAt(), QPoint(at.left, at.top));
        EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), 4);
        // After the restart, index 4 also brings back its mask "*.jpg;*.jpe", so the filter is
        // applied and not only selected.
        EXPECT_EQ(ImageForm->FileListBox1->Mask(), "*.jpg;*.jpe");
        EXPECT_EQ(OKRightDlg->SpinEdit1->Value(), 5);
        EXPECT_TRUE(OKRightDlg->RadioButton2->Checked());
        EXPECT_FALSE(OKRightDlg->RadioButton1->Checked());
        EXPECT_TRUE(OKRightDlg->CheckBox1->Checked());
        DestroyForms();
    }
}

TEST_F(SettingsTest, StartUpTakesStoredValuesAsTheControlsAllowThem) {
    struct Case {
        const char* title;
        std::vector<Stored> stored;
        int interval;
        int filterIndex;
        const char* mask;
    };
    // Out-of-range numbers are pulled in: spin 0 becomes 1, spin 99 becomes 60, and filter 20
    // becomes the last index, 12, with mask "*.ico". A null mask skips the mask check.
    const Case cases[] = {
        {"interval 0", {{"spin", 0}, {"ra", 0}, {"ch", 0}}, 1, 0, nullptr},
        {"interval 99", {{"spin", 99}, {"ra", 0}, {"ch", 0}}, 60, 0, nullptr},
        {"filter past the list", {{"x", 10}, {"y", 10}, {"filter", 20}}, 1, 12, "*.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The config folder is wiped in each case so that values stored in the previous case don't
        // carry over.
        fs::remove_all(configFolder);
        Store(c.stored);
        CreateForms();
        EXPECT_EQ(OKRightDlg->SpinEdit1->Value(), c.interval);
        EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), c.filterIndex);
        if (c.mask) {
            EXPECT_EQ(ImageForm->FileListBox1->Mask(), c.mask);
        }
        DestroyForms();
    }
}

// A read that fails ends that start-up handler where it is, silently.
TEST_F(SettingsTest, AFailedStartUpReadEndsItsHandlerQuietly) {
    // These base values stay stored, and the config folder is not wiped between the blocks below,
    // so each block also keeps the values stored by the blocks before it.
    Store({{"DIR1", {}, "/somewhere"}, {"filter", 4}, {"ra", 1}, {"ch", 1}});
    {
        SCOPED_TRACE("x without y");
        Store({{"x", 100}});
        CreateForms();
        EXPECT_EQ(ImageForm->DirectoryItem(1)->Caption(), "/somewhere");
        // x was read but y was missing, so that read failed and the handler stopped before the
        // filter: the index stays 0 and the window is centred, while DIR1 was still loaded.
        EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), 0); // not reached
        ExpectCentred();
        ExpectDialogInDesignState(); // spin is absent
        DestroyForms();
    }
    {
        SCOPED_TRACE("spin as a text, y as a text");
        // y and spin are stored as text: the failed y read leaves the window centred, the failed
        // spin read stops before ra and ch, and no box is shown.
        Store({{"y", {}, "50"}, {"spin", {}, "5"}});
        CreateForms();
        ExpectCentred();
        ExpectDialogInDesignState(); // ra and ch are stored but never read
        EXPECT_TRUE(boxes.empty());
        DestroyForms();
    }
    {
        SCOPED_TRACE("DIR2 as a number");
        Store({{"DIR2", 7}});
        CreateForms();
        EXPECT_EQ(ImageForm->DirectoryItem(1)->Caption(), "/somewhere");
        // DIR2 stored as a number stops the directory reads: slot 1 keeps its path, and slot 2 and
        // each slot after it get the "No data" caption.
        for (int slot = 2; slot <= 5; ++slot)
            EXPECT_EQ(ImageForm->DirectoryItem(slot)->Caption(),
                      "SaveDirectory" + std::to_string(slot) + ": No data");
        const std::string before = ImageForm->DirectoryListBox1->Directory();
        // Clicking slot 2 reports the wrong type in one error box and leaves the directory as it
        // was.
        RunFromEventLoop([] { ImageForm->dir2->Click(); });
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"'DIR2' のﾃﾞｰﾀ型が不正です."});
        EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), before);
    }
}

TEST_F(SettingsTest, APositionOffEveryScreenIsBroughtBack) {
    // Coordinates of 30000 and -30000 lie off every screen, so the window is centred; filter 2
    // being applied shows that the rest of start-up still ran.
    Store({{"x", 30000}, {"y", -30000}, {"filter", 2}});
    CreateForms();
    ExpectCentred();
    EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), 2); // the rest of start-up ran
}

TEST_F(SettingsTest, ARefusedWriteIsReportedWithTheValuesName) {
    CreateForms();
    // A settings folder that is a plain file cannot hold the hive.
    fs::remove_all(configFolder);
    // With a plain file where the settings folder should be, every write fails; K7 reports one
    // box, naming 'filter'.
    WriteBytes(configFolder, "not a folder");
    RunFromEventLoop([] { ImageForm->K7Click(ImageForm->K7); });
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"'filter' の設定に失敗しました."});
    boxes.clear();
    RunFromEventLoop([] { ImageForm->SaveDirectory21->Click(); });
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"'DIR2' の設定に失敗しました."});
    // The failed DIR2 save leaves slot 2's caption empty.
    EXPECT_EQ(ImageForm->DirectoryItem(2)->Caption(), "");
}

TEST_F(SettingsTest, SavedDirectoriesAreKeptAndGoneBackTo) {
    CreateForms();
    const fs::path first = MakePictureFolder("first", {"one.bmp"});
    const fs::path second = MakePictureFolder("second", {"two.bmp", "three.bmp"});
    OpenFolder(first);
    // SaveDirectory31 stores the open folder as DIR3 and shows it as slot 3's caption.
    ImageForm->SaveDirectory31->Click();
    EXPECT_EQ(StoredText("DIR3"), first.string());
    EXPECT_EQ(ImageForm->DirectoryItem(3)->Caption(), first.string());

    Restart();
    EXPECT_EQ(ImageForm->DirectoryItem(3)->Caption(), first.string());
    OpenFolder(second);
    ImageForm->dir3->Click();
    EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), first.string());
    // Loading a slot also moves the process's working directory, refills the file list and fills
    // the first pane.
    EXPECT_EQ(fs::current_path(), first);
    EXPECT_EQ(ImageForm->FileListBox1->Count(), 1);
    EXPECT_EQ(ImageForm->All1->PictureName(), (first / "one.bmp").string());

    // The slot of the directory already shown fills no page.
    ImageForm->All1->SetPictureName("");
    ImageForm->dir3->Click();
    EXPECT_EQ(ImageForm->All1->PictureName(), "");

    // Saving the slot again from elsewhere replaces both.
    OpenFolder(second);
    ImageForm->SaveDirectory31->Click();
    EXPECT_EQ(StoredText("DIR3"), second.string());
    EXPECT_EQ(ImageForm->DirectoryItem(3)->Caption(), second.string());
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(SettingsTest, EachSlotsMenuItemsSaveAndLoadTheirOwnSlot) {
    CreateForms();
    const fs::path elsewhere = MakePictureFolder("elsewhere", {"e.bmp"});
    std::vector<fs::path> folders;
    // Each slot is saved from its own folder and then loaded from elsewhere, so a menu item wired
    // to the wrong slot would show up as the wrong folder.
    for (int slot = 1; slot <= settings::kDirectorySlots; ++slot) {
        folders.push_back(MakePictureFolder("slot" + std::to_string(slot), {"s.bmp"}));
        OpenFolder(folders.back());
        ImageForm->SaveDirectoryItem(slot)->Click();
    }
    for (int slot = 1; slot <= settings::kDirectorySlots; ++slot) {
        SCOPED_TRACE(slot);
        const fs::path& folder = folders[size_t(slot - 1)];
        EXPECT_EQ(StoredText(("DIR" + std::to_string(slot)).c_str()), folder.string());
        EXPECT_EQ(ImageForm->DirectoryItem(slot)->Caption(), folder.string());
        OpenFolder(elsewhere);
        ImageForm->DirectoryItem(slot)->Click();
        EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), folder.string());
    }
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(SettingsTest, AStoredPathWithATerminatingZeroReadsTheSame) {
    const fs::path folder = MakePictureFolder("zero", {"z.bmp"});
    // The stored string ends in a NUL byte, which is dropped when it is read: the caption and the
    // directory equal the path without it.
    Store({{"DIR5", {}, folder.string() + std::string(1, '\0')}});
    CreateForms();
    EXPECT_EQ(ImageForm->DirectoryItem(5)->Caption(), folder.string());
    ImageForm->dir5->Click();
    EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), folder.string());
}

TEST_F(SettingsTest, AVanishedDirectoryIsReportedAndTheListStays) {
    CreateForms();
    const fs::path gone = MakePictureFolder("gone", {"g.bmp"});
    const fs::path here = MakePictureFolder("here", {"h.bmp"});
    OpenFolder(gone);
    ImageForm->SaveDirectory11->Click();
    OpenFolder(here);
    // The folder is removed after slot 1 saved it; loading the slot reports "not found" and leaves
    // both lists and the first pane on "here".
    fs::remove_all(gone);
    RunFromEventLoop([] { ImageForm->dir1->Click(); });
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"ﾌｧｲﾙが見つかりません."});
    EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), here.string());
    EXPECT_EQ(ImageForm->FileListBox1->Directory(), here.string());
    EXPECT_EQ(ImageForm->All1->PictureName(), (here / "h.bmp").string());
}

TEST_F(SettingsTest, OpeningTheLoadSubmenuChangesNothing) {
    CreateForms();
    const fs::path folder = MakePictureFolder("pics", {"p.bmp"});
    OpenFolder(folder);
    ImageForm->FilterComboBox1->Choose(1);
    // K6 is the load submenu's own click; it changes neither the filter nor the directory and
    // shows no box.
    ImageForm->K6Click(ImageForm->K6);
    EXPECT_EQ(ImageForm->FilterComboBox1->ItemIndex(), 1);
    EXPECT_EQ(ImageForm->DirectoryListBox1->Directory(), folder.string());
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace viewtest
